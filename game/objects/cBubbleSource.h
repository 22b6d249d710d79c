#pragma once
// A vent that streams bubbles as particles (upwards, or downwards when flipped vertically) while
// it is awake. The hero refills its air by touching it.

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/cUnit.h"

namespace Wexo {

class cBubbleSource : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeBubbleSource;
  static constexpr std::uint16_t kCategory = 0x400;
  static constexpr int kEmitters = 3;

  cBubbleSource() = default;

  // Start place, category, and the three endless emitters.
  void Init() override;
  // One tick of each emitter.
  void Update() override;

  ParticleEmitter mEmitters[kEmitters];
};

}  // namespace Wexo

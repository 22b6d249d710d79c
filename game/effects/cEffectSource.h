#pragma once
// Type 214: an endless fire-and-smoke source in the level's particle system. While the level
// updates it its two embedded emitters spawn flames and smoke around the centre of its own box;
// outside the active area it stops emitting (without a backlog), and what it spawned lives on
// in the level's system.

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/cBoundInstance.h"

namespace Wexo {

class cEffectSource : public cBoundInstance {
 public:
  static constexpr int kEmitterSlots = 3;

  // Tag 145 (a byte) is the off switch.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Local box; then, unless off and when the level has a particle system, the flame and the
  // smoke emitter start with that system as their owner.
  void Init() override;
  // One step of each emitter in use.
  void Update() override;

  // Not 0: the source starts nothing. A source without the tag stays off.
  std::uint8_t mOff = 1;
  std::uint8_t mEmitterCount = 0;
  // The third is never used.
  ParticleEmitter mEmitters[kEmitterSlots];
};

}  // namespace Wexo

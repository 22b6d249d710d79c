#pragma once
// A harmful area (spikes, embers): it hurts and throws the hero, knocks out enemies that touch
// it, and by its kind keeps two or three particle plumes rising from it.

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/HeroViews.h"
#include "game/world/cBoundInstance.h"

namespace Wexo {



class cSpike : public cBoundInstance, public SpikeView {
 public:
  static constexpr int kEmitterCount = 3;

  // Tag 145 the kind.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Starts the plumes of its kind.
  void Init() override;
  void Update() override;
  void OnTouch(cInstance* other) override;

  int SpikeKind() const override { return mKind; }
  // The number of plumes kind `kind` runs.
  static int EmitterCountOf(std::uint8_t kind);

  ParticleEmitter mEmitters[kEmitterCount];
  std::uint8_t mKind = 0;
};

}  // namespace Wexo

#pragma once
// Layout type 3, subtype 6: a screen's particle host. It owns a particle system sized by its
// keys, into which the emitter sprites that name it spawn, and draws it.

#include "game/particles/cParticleSystem.h"
#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct cParticleInterface : sSprite {
  static constexpr int kMaxParticles = 65536;
  static constexpr int kMaxEmitters = 4096;

  // "_intMaxParticles" and "_intMaxEmitters", 0 when absent; a negative count allocates
  // nothing.
  void LoadProperties() override;
  // Only while visible: a hidden host freezes its particles.
  void Draw(Graphics* g) override;
  void Update(int updateCount) override;

  cParticleSystem mSystem;
};

}  // namespace Wexo

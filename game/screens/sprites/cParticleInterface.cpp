/*
 * Gathers the two limits whatever order their keys come in, sizes mSystem once after the loop,
 * then passes update and draw calls on to it.
 */
#include "game/screens/sprites/cParticleInterface.h"

#include "game/screens/sprites/LayoutKeys.h"

namespace Wexo {

void cParticleInterface::LoadProperties() {
  int particles = 0;
  int emitters = 0;
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intMaxParticles") {
      particles = LayoutCount(p.value, kMaxParticles);
    } else if (p.key == "_intMaxEmitters") {
      emitters = LayoutCount(p.value, kMaxEmitters);
    }
  }
  // Emitters go first, then particles; both are ints, so a swap would still compile.
  mSystem.Init(emitters, particles);
}

void cParticleInterface::Draw(Graphics* g) {
  if (mVisible) mSystem.Draw(g);
}

void cParticleInterface::Update(int) {
  if (mVisible) mSystem.Update();
}

}  // namespace Wexo

// The hero's drawing: the fades, the blink, the spin, the run bounce, the drop shadow on the
// floors below it and the wave of the water attack; and the sparkles of the win.

#include <cmath>

#include "game/effects/EmitterSlots.h"
#include "game/effects/EmitterTemplateTable.h"
#include "game/effects/cParticleSystem.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

void cHero::WinSparkles() {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  const float left = mX + mBoundX;
  const float bottom = mY + mBoundY + mBoundH;
  EmitterArea area;
  area.SetRect(left, bottom - 32, left + mBoundW, bottom);
  EmitterArea ring;
  ring.SetRing(0, -5, 0, 2, 1, 1);
  for (int slot : HeroSparkleTemplates) {
    ParticleEmitter* emitter = particles->FindFreeEmitter();
    if (emitter == nullptr) return;
    emitter->Start(700, area, ring, 100, EmitterTemplateTable[slot], 1000, 500, 0);
    emitter->mOwnerSystem = particles;
  }
}

void cHero::DrawShadow(FPoint /*point*/, float /*width*/, float /*depth*/, Image* /*image*/) {}

void cHero::Draw() {
  if (mWinState == 4) return;
  if (mInvulnTicks > 0 && mBlinkPhase >= 0) return;
  cActionUnit::Draw();
}

}  // namespace Wexo

#pragma once
// The hero of the generated level on a stretch of floor it runs along: warmed up through the
// runner until it has landed and runs right, then put back to the stretch's start every
// kStretchTicks ticks, before the wall that ends the stretch stops it. Every measured tick is
// then one of running right, however many the measurement takes.

#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "tools/levelrun/GeneratedLevelRun.h"

namespace wexo_bench {

// The hero's own operations of one tick.
inline void HeroOwnTick(Wexo::cHero& hero) {
  hero.Update();
  hero.PreCollide();
  hero.CollideWorld();
  hero.Move();
}

class HeroRun {
 public:
  // Ticks from one rewind to the next: 60 px at the running speed.
  static constexpr int kStretchTicks = 20;

  explicit HeroRun(Wexo::GeneratedLevelRun& run) : hero(*run.runner().context().mHero) {
    // 150 ticks of fading in, the fall to the floor, then a few steps of running.
    for (int i = 0; i < 230; ++i) run.Tick();
    mStart = hero.GetPosition();
    mVelocity = hero.mVelocity;
  }

  // Back to the stretch's start at the running speed; call after each kStretchTicks ticks.
  void Rewind() {
    hero.SetPosition(mStart);
    hero.mVelocity = mVelocity;
  }
  Wexo::FPoint Start() const { return mStart; }

  void Tick() { HeroOwnTick(hero); }

  // True while the hero is alive, on the floor and runs right at the running speed.
  bool Running() const {
    return hero.mDeathState == 0 && hero.mWinState == 0 && hero.mAirborne == 0 && hero.mVelocity.mX >= 3 &&
           hero.mAnimIndex == Wexo::cHero::kAnimRun;
  }

  Wexo::cHero& hero;

 private:
  Wexo::FPoint mStart{};
  Wexo::FPoint mVelocity{};
};

}  // namespace wexo_bench

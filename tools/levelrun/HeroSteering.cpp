#include "tools/levelrun/HeroSteering.h"

#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {
constexpr int kJumpKey = 4;
constexpr int kTurnAfterTicks = 60;
}  // namespace

void HeroSteering::Start(cContext& context) {
  if (cHero* hero = context.mHero) {
    // The floor runs along the bottom, 96 px above the level's edge.
    const float floorY = static_cast<float>(context.mLevel->mHeight) / 2 - 96;
    hero->SetPosition({static_cast<float>(-context.mLevel->mWidth / 2 + 100), floorY - hero->mBoundY - hero->mBoundH - 1});
    mLastX = hero->mX + 1;
  }
  // A press stamped 0 never counts for a direction.
  context.SetHeroKey(mRunKey, true, 1);
}

void HeroSteering::Steer(cContext& context) {
  cHero* hero = context.mHero;
  if (hero == nullptr || !hero->IsAlive()) return;
  // Stopped by a wall: the jump key, held while it stays stopped, then a double jump clears
  // the walls of the generated level; a hero that stays stopped turns round.
  const bool stopped = hero->mX == mLastX && hero->mAppearing == 0;
  context.SetHeroKey(kJumpKey, stopped && (mStoppedTicks % 20) < 10, context.mGameTime);
  if (stopped) {
    if (++mStoppedTicks > kTurnAfterTicks) {
      context.SetHeroKey(mRunKey, false, context.mGameTime);
      mRunKey = 1 - mRunKey;
      context.SetHeroKey(mRunKey, true, context.mGameTime);
      mStoppedTicks = 0;
    }
  } else {
    mStoppedTicks = 0;
  }
  mLastX = hero->mX;
}

}  // namespace Wexo

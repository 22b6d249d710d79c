#pragma once
// The hero of a generated level run put into its water and rope modes, for the hero benchmarks
// and the instruction counter: swimming in water everywhere with an attack every 60 ticks, and
// latched to a 20-point swinging rope above it (outside the level's lists), pumping every 30
// ticks and dragging the chain.

#include <cstdint>

#include "bench/HeroRun.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tests/support/game/HoldFakes.h"
#include "tools/levelrun/LevelRunner.h"

namespace wexo_bench {

// Slot 6 is slink, 1 right; a stamp of 0 never counts.
inline void SetHeroKey(Wexo::cHero& hero, int slot, bool down, std::uint32_t& stamp) {
  hero.mKeys[slot] = {++stamp, static_cast<std::uint8_t>(down ? 1 : 0)};
}

class SwimmingHero {
 public:
  SwimmingHero(Wexo::cHero& hero, Wexo::RecordingContext& context) : mHero(hero), mContext(context) {
    context.mOxygenMax = 40000;
    hero.mLevel->mSettings.mBytes[0] = Wexo::LevelSettings::kWater;
    hero.StartSwimming();
  }
  // Before each tick.
  void Step() {
    if (++mTick < 60) return;
    mTick = 0;
    SetHeroKey(mHero, 6, mHero.mSlink == 0, mStamp);
    // Hits for lack of air would end the swim in a death sequence.
    mHero.RefillOxygen();
    // The runner's context logs every oxygen change; an ever longer log would be measured.
    mContext.mEvents.clear();
  }

 private:
  Wexo::cHero& mHero;
  Wexo::RecordingContext& mContext;
  std::uint32_t mStamp = 1;
  int mTick = 0;
};

class RopeHero {
 public:
  static constexpr int kPoints = 20;

  explicit RopeHero(Wexo::cHero& hero) : mHero(hero) {
    mFolder.Setup(hero.mLevel, &mFolderProto);
    const Wexo::FPoint anchor{hero.mX, hero.mY - 300};
    for (int k = 0; k < kPoints; ++k) {
      auto& point = mPoints[k];
      point.Setup(hero.mLevel, &mPointProto);
      point.flags = Wexo::kRopeSwinging;
      point.mBoxX = point.mBoxY = point.mBoundX = point.mBoundY = -5;
      point.mBoxW = point.mBoxH = point.mBoundW = point.mBoundH = 10;
      point.mX = anchor.mX;
      point.mY = anchor.mY + 15 * static_cast<float>(k);
      mFolder.AddChild(&point);
    }
    for (auto& point : mPoints) point.Init();
    Hold();
  }
  // Hands at an arc of 150, latched.
  void Hold() {
    const Wexo::FPoint anchor = mPoints[0].GetCenter();
    mHero.mX = anchor.mX;
    mHero.mY = anchor.mY + 150 - mHero.mBoundY;
    mHero.mVelocity = {0, 0};
    mHero.mAttached = &mPoints[10];
    mHero.mAttachedNow = 1;
    Wexo::FPoint target;
    mHero.RopeTarget(target);
    mHero.mX = target.mX;
    mHero.mY = target.mY;
    mHero.LatchStair();
  }
  // Before each tick.
  void Step() {
    if (++mTick < 30) return;
    mTick = 0;
    SetHeroKey(mHero, 1, mHero.mMoveX == 0, mStamp);
  }
  // After each tick: a hero that let go is caught again; counts those catches.
  void Keep() {
    if (mHero.IsOnStair()) return;
    Hold();
    ++mCatches;
  }
  int catches() const { return mCatches; }

 private:
  Wexo::cHero& mHero;
  Wexo::cProto mFolderProto{Wexo::kTypeFolder};
  Wexo::cProto mPointProto{Wexo::kTypeRopePoint};
  Wexo::cFolder mFolder;
  Wexo::testing::FakeRopePoint mPoints[kPoints];
  std::uint32_t mStamp = 1;
  int mTick = 0;
  int mCatches = 0;
};

}  // namespace wexo_bench

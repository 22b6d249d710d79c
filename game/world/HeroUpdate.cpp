// The hero's update: controls, sequences, level-wide rules and the choice of movement mode.

#include <cmath>

#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kSpeedLimit = 50;
constexpr std::int32_t kAppearTicks = 150;
constexpr std::int32_t kVanishTicks = 150;
constexpr float kSpinDegrees = 8;

// The water rules of the level's flags: with a water line only below y 0.
bool InWaterAt(const cLevel* level, float y) {
  // Without a level the flags count as 0, so a hero outside any level is dry everywhere.
  const std::uint8_t flags = level != nullptr ? level->mSettings.Flags() : 0;
  if ((flags & LevelSettings::kWater) == 0) return false;
  return (flags & LevelSettings::kWaterBelowLine) == 0 || y > 0;
}

}  // namespace

cContext* cHero::Context() const { return mLevel != nullptr ? mLevel->mOwner : nullptr; }

bool cHero::FeetInWater() const { return InWaterAt(mLevel, mY + mBoundY + mBoundH); }

bool cHero::HalfInWater() const { return InWaterAt(mLevel, mY + mBoundY + mBoundH / 2); }

// Leaving the ground is confirmed late and landing at once: mAirborne needs more than 6 air ticks
// to set but clears at 0. A count of 3 therefore leaves a grounded hero grounded. The previous
// states are kept so that changes can be detected.
void cHero::UpdateAirState() {
  mWasAirborne = mAirborne;
  if (mAirborne == 0) {
    if (mAirTicks > 6) mAirborne = 1;
  } else if (mAirTicks == 0) {
    mAirborne = 0;
  }
  mWasInWater = mInWater;
  mInWater = FeetInWater() ? 1 : 0;
}

void cHero::SequenceStep() {
  UpdateAirState();
  mVelocity = Vec2Scale(mVelocity, kDamping);
  mVelocity.mY += kGravity;
}

void cHero::ReportLoss() {
  cContext* context = Context();
  if (context == nullptr) return;
  if (context->mNoDrop != 0) {
    context->OnLostLife();
  } else {
    context->SetLives(context->mLives - 1, 0);
  }
}

// Starts at state 2, skipping the wait for landing in state 1, and reports the win at once; later
// Update calls play out the rest.
void cHero::ForceWin() {
  mWinState = 2;
  PlayAnimation(kAnimWin, false, false, false);
  PlaySoundAt("HERO_WIN", 1);
  if (cContext* context = Context()) context->OnWin();
  SetScale(1);
  SetSpeed(1);
}

void cHero::Update() {
  cActionUnit::Update();
  cContext* context = Context();
  mLookX = mLookY = 0;
  mFreezeLookX = mFreezeLookY = (context != nullptr && context->IsStoryPlaying()) ? 1 : 0;
  mSlinking = 0;
  // Taken before this tick's movement rules, so the tunnel test below can recognise the top of a
  // jump by the change of sign.
  mPrevVelY = mVelocity.mY;

  cHeroControls::Update();
  if (mMoveX != 0) {
    mRunning = 1;
  } else {
    mMoveX = static_cast<std::int8_t>((mSteerX > 0) - (mSteerX < 0));
    if (std::abs(mAimY) >= 120) {
      mRunning = 1;
    } else {
      // Two thresholds stop the run from flickering: an aim of 120 keeps a run going but doesn't
      // start one, which takes more than 140.
      mRunning = std::abs(mAimX) > (mRunning != 0 ? 100 : 140) ? 1 : 0;
    }
  }
  if (mStoryLock == 0 && mWalk != 0) mRunning = 0;
  if (mOnElevator != 0 && mOnWideElevator == 0) mRunning = 0;

  if (mInvulnTicks > 0) --mInvulnTicks;
  // Counts from 5 down to -5 and wraps, a cycle of 11 ticks.
  mBlinkPhase = mBlinkPhase > -5 ? mBlinkPhase - 1 : 5;

  if (mAppearing != 0) {
    UpdateAirState();
    mVelocity = Vec2Scale(mVelocity, kDamping);
    ++mSequenceTicks;
    // Gravity waits until the top of the box is out of the water, so a hero appearing fully
    // submerged isn't pulled down.
    if (!InWaterAt(mLevel, mY + mBoundY)) mVelocity.mY += kGravity;
    if (mSequenceTicks > kAppearTicks) mAppearing = 0;
    return;
  }

  // While the hero holds a stair, the win, death and time limit rules are all skipped; a pending
  // sequence resumes once it lets go.
  if (!IsOnStair()) {
    if (mWinState != 0) {
      mFreezeLookX = mFreezeLookY = 1;
      SequenceStep();
      const bool exitReached = context != nullptr && context->IsExitReached();
      const bool allCoins = context != nullptr && context->AllCoinsCollected();
      switch (mWinState) {
        case 1:
          // The win animation waits for the ground; until then SequenceStep alone moves the hero.
          if (mAirborne != 0) break;
          if (exitReached || allCoins) {
            mWinState = 2;
            PlayAnimation(kAnimWin, false, false, false);
            PlaySoundAt("HERO_WIN", 1);
          } else {
            PlayAnimation(kAnimStand, true, false, false);
          }
          break;
        case 2:
          if (mAnimIndex == kAnimWin && AnimFinished()) {
            PlayAnimation(kAnimStand, true, false, false);
            mWinState = 3;
            mSequenceTicks = 0;
            WinSparkles();
          }
          break;
        case 3:
          if (++mSequenceTicks >= kVanishTicks) {
            // State 4 has no case of its own, so the report below is made once. When both
            // conditions hold, the coins take precedence over the exit.
            mWinState = 4;
            // A hero that lost on the way (a pit during the fall) has had its one report.
            if (context != nullptr && mDeathState == 0) {
              if (allCoins) {
                context->OnGatherEnd();
              } else if (exitReached) {
                context->OnWin();
              }
            }
          }
          break;
        default:
          break;
      }
      return;
    }

    // A non-null context implies a non-null mLevel, because Context() reads it from there. The win
    // sequence itself begins on the next Update; this tick still runs the movement below.
    if (context != nullptr && mDeathState == 0 && mLevel->mSettings.AllCoins() &&
        context->mCoinsCollected >= context->mStaticCoinTotal) {
      mWinState = 1;
      SetScale(1);
      SetSpeed(1);
    }

    if (mDeathState != 0) {
      mFreezeLookX = mFreezeLookY = 1;
      SequenceStep();
      // States from 3 up come from the time limit: the hero falls or stands, without the death
      // animation or ReportLoss.
      if (mDeathState >= 3) {
        if (mAirborne != 0) {
          PlayAnimation(kAnimJumpDown, false, false, false);
        } else {
          PlayAnimation(kAnimStand, true, false, false);
        }
        return;
      }
      if (mAirborne == 0 && mAnimIndex != kAnimDie) {
        PlayAnimation(kAnimDie, false, false, false);
        PlaySoundAt("HERO_DEATH", 1);
        return;
      }
      if (mAnimIndex != kAnimDie || !AnimFinished()) return;
      // Moving from 1 to 2 before reporting makes the loss count once, though this branch runs
      // again on later ticks.
      if (mDeathState == 1) {
        mDeathState = 2;
        ReportLoss();
      }
      return;
    }

    const std::uint16_t limit = mLevel != nullptr ? mLevel->mSettings.TimeLimit() : 0;
    // A limit of 0 means none; a limit of 90 runs out once mGameTime exceeds 90000. Setting
    // mDeathState sends later ticks into the branch above, so OnTimeout isn't repeated.
    if (context != nullptr && limit != 0 && context->mGameTime > static_cast<std::uint32_t>(limit) * 1000u) {
      mDeathState = 3;
      context->OnTimeout();
      SetScale(1);
      SetSpeed(1);
    }
  }

  // A hero thrown out of the water onto land (a mine in the pool, say) walks on there: the
  // swimming rules would keep it floating on dry ground.
  if (mSwimming != 0 && mAirTicks == 0 && !HalfInWater()) LandFromWater();
  // One movement mode runs per tick, the first that matches. LandFromWater clears mSwimming, so a
  // hero that has just landed can already use the later modes, while StartSwimming below takes
  // effect on the next tick.
  if (mSwimming != 0) {
    Swim();
  } else if (IsOnStair()) {
    mLeftObject = mAttached;
    if (!StairUpdate()) {
      mTouchMask |= kCategoryOneWayWall;
      LetGo();
    }
  } else if (IsOnTurningJumpad()) {
    RideJumpad();
  } else if (IsInCannon()) {
    RideCannon();
  } else if (mInTunnel != 0) {
    TunnelClimb();
  } else {
    GroundMove();
    // The mJumpState test keeps a hero that is still jumping from being turned back into a
    // swimmer.
    if (HalfInWater() && mJumpState == 0) {
      StartSwimming();
    } else if (mAirborne != 0 && ((mStoryLock == 0 && mJump != 0) || (mPrevVelY < 0 && mVelocity.mY >= 0)) &&
               FindTunnel()) {
      EnterTunnel();
    }
  }

  const std::uint8_t flags = mLevel != nullptr ? mLevel->mSettings.Flags() : 0;
  if ((flags & LevelSettings::kDeadlyGround) != 0 && mY + mBoundY + mBoundH > -1 &&
      (context == nullptr || !context->IsBootsActive())) {
    Hit(-0.25f, this, {0, 0}, 1);
  }

  // The cap must stay ahead of the grabs below, whose velocities cover the whole distance to the
  // target and would fall short if cut to 50.
  if (Vec2Length(mVelocity) > kSpeedLimit) Vec2SetLength(mVelocity, kSpeedLimit);

  // The hero jumps onto a rope point or into an object in one move, at whatever speed that takes.
  if (CanGrabStair()) {
    FPoint target;
    if (RopeTarget(target)) {
      LatchStair();
    } else {
      RopeSwingStart();
    }
    // The target is used whichever way RopeTarget answered, so it has to be filled in both cases.
    mVelocity = Vec2Sub(target, {mX, mY});
    mAttachedNow = 1;
  }
  if (CanEnterObject()) {
    mVelocity = Vec2Sub(mAttached->GetPosition(), GetCenter());
    mAttachedNow = 1;
  }

  // An attachment lasts only if mAttachedNow is set; otherwise the object is forgotten here.
  if (mAttachedNow == 0) mAttached = nullptr;
  mLeftObjectSeen = nullptr;
  mLastMoveX = mStoryLock != 0 ? 0 : mMoveX;
  mHurtAnim = 0;

  if (!IsOnTurningJumpad()) {
    if (mAnimIndex == kAnimJumpDouble) {
      // At 8 degrees a tick a full turn takes 45 ticks; the facing decides the direction. On a
      // turning pad the angle is left alone.
      mAngle += mFacing != 0 ? kSpinDegrees : -kSpinDegrees;
    } else {
      mAngle = 0;
    }
  }

  if (FeetInWater()) {
    // The same upper half of the countdown in which Swim applies its dash.
    if (mAttackTicks > 50 && mAttackTicks <= 100) {
      AttackBubbles();
    } else if (std::fabs(mVelocity.mX) > 0.1f) {
      SwimBubbles();
    } else {
      IdleBubbles();
    }
  }
  if (mInWater != 0 && mWasInWater == 0) WaterEntrySplash();
  if (mKickCooldown > 0) --mKickCooldown;
}

}  // namespace Wexo

// The hero's ordinary movement: walking, running, slinking, jumps and launches, idling, dust and
// tunnel climbing.

#include <cmath>

#include "game/core/GameRandom.h"
#include "game/core/WorldMath.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

// Replaces kDamping on slippery ground without active boots, so speed dies away slowly.
constexpr float kSlipperyDamping = 0.99f;
// Scales the ground acceleration on slippery ground: running gains 0.04 a tick instead of 1,
// walking 0.004 instead of 0.1.
constexpr float kSlipperyFactor = 0.04f;
constexpr float kWalkLimit = 1.5f;
constexpr float kSlinkLimit = 0.75f;
constexpr float kSlowStep = 0.1f;
// Length of a jump's push, whose strength falls evenly to nothing over these ticks.
constexpr std::uint32_t kJumpPushTicks = 50;
// In milliseconds, like mIdleTime, which grows by 10 a tick: 2000 is 200 ticks of standing.
constexpr std::uint32_t kIdleDelay = 2000;
constexpr int kIdleDelaySpread = 2000;
// How far each side is searched for a wall; kTunnelWidth limits the two distances together.
constexpr float kTunnelProbe = 100;
constexpr float kTunnelWidth = 100;
constexpr std::uint32_t kClimbTicks = 50;
constexpr float kClimbStep = 0.2f;
constexpr float kClimbLimit = 3;
// The middle of the 600-pixel screen and how far the pointer must be from it to look there.
constexpr int kScreenMiddleY = 300;
constexpr int kLookPointerDistance = 150;

}  // namespace

void Accelerate(float& value, float increment, float limit) {
  if (!(std::fabs(value) < limit)) return;
  value += increment;
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
}

// Zero means no wish and keeps the present side. mFacing holds 0 for right and 1 for left, and the
// flip is touched when the side changes.
void cHero::SetFacing(int direction) {
  if (direction == 0) return;
  const std::int32_t facing = direction > 0 ? 0 : 1;
  if (facing == mFacing) return;
  mFacing = facing;
  SetFlipX(facing != 0);
}

// Gives an upward kick at once and a push that GroundMove adds over the next ticks, fading. For a
// single jump the push sums to 1.7 * (50 + 49 + ... + 1) / 50 = 43.35 before damping and gravity.
// A double jump replaces whatever push was left.
void cHero::Jump(bool doubleJump) {
  mJumpState = 1;
  mDoubleJumped = doubleJump ? 1 : 0;
  if (doubleJump) {
    PlaySoundAt("HERO_DOUBLE_JUMP", 1);
    mVelocity.mY -= 2;
    mPushX = 0;
    mPushY = -1.3f;
  } else {
    PlaySoundAt("HERO_JUMP", 1);
    mVelocity.mY -= 3;
    mPushX = 0;
    mPushY = -1.7f;
  }
  // Both counters must start equal: their ratio scales the push, and the double jump is allowed by
  // the share that is left.
  mPushTicks = mPushTotal = kJumpPushTicks;
  PlayAnimation(doubleJump ? kAnimJumpDouble : kAnimJumpUp, false, false, false);
}

// Launches the hero with an impulse and a push of the given duration. False, with nothing changed,
// while it is appearing, dying or winning.
bool cHero::JumpadPush(FPoint impulse, FPoint push, std::int32_t ms) {
  if (mWinState != 0 || mDeathState != 0 || mAppearing != 0) return false;
  mVelocity = Vec2Add(mVelocity, impulse);
  mPushX = push.mX;
  mPushY = push.mY;
  PlayAnimation(kAnimJumpUp, false, false, false);
  // Ticks of 10 ms less one: 500 ms gives 49. Anything under 20 ms gives none and leaves the
  // impulse alone.
  const std::int32_t ticks = ms / 10 - 1;
  if (ticks > 0) {
    mPushTicks = mPushTotal = static_cast<std::uint32_t>(ticks);
    mJumpState = 1;
  } else {
    mPushTicks = mPushTotal = 0;
    mJumpState = 0;
  }
  // The launch counts as a first jump, so a double jump may follow while its push lasts.
  mDoubleJumped = 0;
  return true;
}

// One tick of ordinary movement: speed first, then landing and jumps, then the animation. The
// early returns let the hurt, jump, fall and kick animations keep their place, but the steering,
// damping and gravity above them have already been applied.
void cHero::GroundMove() {
  cContext* context = Context();
  const bool boots = context != nullptr && context->IsBootsActive();
  const int m = mStoryLock != 0 ? 0 : mMoveX;
  // The idle time is cleared up front and restored just on the path that stands still to the end,
  // so each early return restarts the wait.
  const std::uint32_t keptIdle = mIdleTime;
  mIdleTime = 0;
  UpdateAirState();
  // A hero crouched where the standing box does not fit creeps, whatever the keys say.
  const bool cramped = Cramped();
  const bool slink = (mSlink != 0 && mStoryLock == 0) || cramped;

  const bool ice = mSlippery != 0 && !boots;
  mVelocity = Vec2Scale(mVelocity, ice ? kSlipperyDamping : kDamping);

  if (m != 0) {
    SetFacing(m);
  } else if (mKeyboardMode == 0) {
    SetFacing(mAimX);
  }
  // Off the ice, pressing, releasing or reversing a direction stops the sideways speed at once, in
  // the air too. On ice the hero slides on.
  if (!ice && m != mLastMoveX) mVelocity.mX = 0;

  if (mAirborne != 0) {
    // In the air neither ice nor slinking nor running changes the step; each tick adds a full unit
    // up to kAirLimit.
    Accelerate(mVelocity.mX, static_cast<float>(m), kAirLimit);
  } else {
    const float k = ice ? kSlipperyFactor : 1;
    if (slink) {
      mSlinking = 1;
      Accelerate(mVelocity.mX, m * kSlowStep * k, kSlinkLimit);
    } else if (mRunning != 0) {
      Accelerate(mVelocity.mX, m * k, kRunLimit);
    } else {
      Accelerate(mVelocity.mX, m * kSlowStep * k, kWalkLimit);
    }
  }

  mVelocity.mY += kGravity;
  mLookX = mFacing == 0 ? 1 : -1;

  // The speed test keeps a jump alive while the hero still counts as grounded on its way up;
  // otherwise the push would be dropped right after take-off.
  if (mAirborne == 0 && mVelocity.mY >= 0) {
    mJumpState = 0;
    if (mWasAirborne != 0 && !FeetInWater()) {
      PlaySoundAt("HERO_LAND", 1);
      LandingDust();
    }
  }

  // Cramped holds for the crouch animation alone, so playing the damage animation under a low roof
  // would make the hero count as free to stand.
  if (mHurtAnim != 0 && !cramped) PlayAnimation(kAnimDamage, false, false, false);
  // Until the damage animation ends no jump can start and a running push neither acts nor counts
  // down.
  if (mAnimIndex == kAnimDamage && !AnimFinished()) return;

  if (mJumpState == 0) {
    if (mStoryLock == 0 && (mJump != 0 || mMoveY < 0) && mAirborne == 0 && !cramped) {
      Jump(false);
      return;
    }
  } else if (mJumpState == 1) {
    const bool newPress = mStoryLock == 0 && ((mJump != mPrevJump && mJump != 0) || (mMoveY != mPrevMoveY && mMoveY != 0));
    // With a total of 50 the second jump needs fewer than 40 ticks left, so a press in the first
    // moments is ignored. Jump refills the counters, and the new push already acts in this tick.
    if (mDoubleJumped == 0 && newPress && mPushTicks < mPushTotal * 80 / 100 && !cramped) Jump(true);
    if (mPushTicks > 0) {
      // The push is scaled by the share of ticks left: -1.7 at 50 of 50, -0.85 at 25. The total
      // cannot be zero here, since both counters are set together.
      FPoint step = Vec2Scale({mPushX, mPushY}, static_cast<float>(mPushTicks));
      Vec2DivideInPlace(step, static_cast<float>(mPushTotal));
      mVelocity = Vec2Add(mVelocity, step);
      --mPushTicks;
    } else {
      mJumpState = 0;
    }
  }

  if (mAirborne != 0 && mVelocity.mY >= 0) {
    PlayAnimation(kAnimJumpDown, false, false, false);
    return;
  }

  if (mDustyGround != 0 && std::fabs(mVelocity.mX) > 0 && !FeetInWater()) RunDust();

  if ((mAnimIndex == kAnimKick && !AnimFinished()) || mJumpState > 0) return;
  if (mRunning == 0) mFreezeLookX = 1;

  if (m != 0) {
    if (slink) {
      UpdatePeriodicSoundAt(mSounds[kSoundCrouch], *this);
      PlayAnimation(kAnimCrouch, true, false, false);
      // Held still by a stop under a roof; creeping on plays it again.
      mPlayer.mFlags |= kAnimPlaying;
    } else if (mRunning != 0) {
      UpdatePeriodicSoundAt(mSounds[kSoundRun], *this);
      PlayAnimation(kAnimRun, true, false, false);
    } else {
      UpdatePeriodicSoundAt(mSounds[kSoundWalk], *this);
      PlayAnimation(kAnimWalk, true, false, false);
    }
    return;
  }

  mFreezeLookX = 1;
  // The down key looks down. Without it, and off elevators, the pointer decides when the keyboard
  // mode is off: at 451 the view goes down, at 149 up, and from 150 to 450 it stays.
  if (mStoryLock == 0 && mMoveY > 0) {
    mLookY = 1;
  } else if (mKeyboardMode == 0 && mOnElevator == 0 &&
             std::abs(gStoredPointerPosition.mY - kScreenMiddleY) > kLookPointerDistance) {
    mLookY = gStoredPointerPosition.mY > kScreenMiddleY ? 1 : -1;
  }

  // Returning here leaves the idle time at zero, so the wait begins anew once the hero can stand.
  if (cramped) {
    // Crouched still, on the frame it stopped at, with no idle animation.
    mPlayer.mFlags &= static_cast<std::uint8_t>(~kAnimPlaying);
    return;
  }
  // The one place where the wait carries over from tick to tick.
  mIdleTime = keptIdle + 10;
  if (mIdleTime < mIdleDelay) {
    PlayAnimation(kAnimStand, true, false, false);
    return;
  }
  // The idle cycle: from standing into kAnimIdle2, or through kAnimIdle3In into kAnimIdle3 and
  // back out through kAnimIdle3In played in reverse. Both ways end standing with a new random
  // delay.
  switch (mAnimIndex) {
    case kAnimStand:
      mIdleLoops = 1 + static_cast<std::uint32_t>(NextRandomInt(gGameRandom, 3));
      if (NextRandomInt(gGameRandom, 100) < 50) {
        PlayAnimation(kAnimIdle2, true, false, false);
      } else {
        PlayAnimation(kAnimIdle3In, false, false, false);
      }
      break;
    case kAnimWalk:
    case kAnimCrouch:
    case kAnimBrake:
      PlayAnimation(kAnimStand, true, false, false);
      break;
    case kAnimIdle2:
      if (mPlayer.mLoopCount >= static_cast<std::int32_t>(mIdleLoops)) {
        PlayAnimation(kAnimStand, true, false, false);
        // Without this reset the time would still exceed the delay and the next idle animation
        // could start at once.
        mIdleTime = 0;
        mIdleDelay = kIdleDelay + static_cast<std::uint32_t>(NextRandomInt(gGameRandom, kIdleDelaySpread));
      }
      break;
    case kAnimIdle3:
      if (mPlayer.mLoopCount >= static_cast<std::int32_t>(mIdleLoops)) PlayAnimation(kAnimIdle3In, false, true, false);
      break;
    case kAnimIdle3In:
      if (AnimFinished()) {
        // The same clip leads in and out, and the reverse flag tells which has just finished.
        if ((mPlayer.mFlags & kAnimReverse) != 0) {
          PlayAnimation(kAnimStand, true, false, false);
          mIdleTime = 0;
          mIdleDelay = kIdleDelay + static_cast<std::uint32_t>(NextRandomInt(gGameRandom, kIdleDelaySpread));
        } else {
          PlayAnimation(kAnimIdle3, true, false, false);
        }
      }
      break;
    default:
      PlayAnimation(kAnimStand, true, false, false);
      break;
  }
}

// Tells whether the standing box fits above the present one. True without a level to probe.
bool cHero::RoomToStand() {
  const sAnimDesc& stand = mAnims[kAnimStand];
  // Without its picture the stand changes no box.
  if (mLevel == nullptr || stand.mImage == nullptr) return true;
  const float top = mY + mBoundY;
  // Negative when the standing box reaches higher: a top at -60 against -40 now gives a rise of
  // -20.
  const float rise = static_cast<float>(stand.mBby) - mBoundY;
  if (!(rise < 0)) return true;
  // The standing box's top edge raised from the present top: any solid surface it meets before
  // the end lies inside the standing box. One touching the end only bounds it.
  const float left = mX + static_cast<float>(stand.mBbx);
  Contact contact;
  // The contact's mT is the share of the rise covered before the hit. With a rise of 20, a roof 15
  // up gives 0.75 and no room; one exactly 20 up gives 1 and the hero fits.
  return !ProbeMove({left, top}, {left + static_cast<float>(stand.mBbxs), top}, {0, rise}, kCategorySolidWall, this,
                    false, *mLevel, false, contact) ||
         !(contact.mT < 1);
}

// Depends on the current animation, so the answer can change within a tick after PlayAnimation;
// GroundMove takes it once and reuses it.
bool cHero::Cramped() { return mAnimIndex == kAnimCrouch && !RoomToStand(); }

// Feeds one of the hero's own emitters, the first for running and the second for walking, from the
// present place of the feet. Slinking raises no dust.
void cHero::RunDust() {
  if (mSlinking != 0) return;
  ParticleEmitter& emitter = mEmitters[mRunning != 0 ? 0 : 1];
  emitter.mPositionArea = FeetArea();
  emitter.Update();
}

// Unlike the running dust, this borrows a free emitter from the level's particle system, and the
// puff is skipped when there is none.
void cHero::LandingDust() {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  ParticleEmitter* emitter = particles->FindFreeEmitter();
  if (emitter == nullptr) return;
  EmitterArea ring;
  ring.SetRing(0, -0.5f, 0, 0.5f, 5, 1);
  const int slot = GroundDustSlot(mLevel, 1);
  emitter->Start(0, FeetArea(), ring, 10, EmitterTemplateTable[slot], 500, 250, 0);
  emitter->mOwnerSystem = particles;
}

// Looks for walls to the left and right of the body's middle, level with its head and its feet.
// All four probes must hit and the gap must be at most kTunnelWidth; mTunnelX then holds its
// middle, and 0 after a failure.
bool cHero::FindTunnel() {
  mTunnelX = 0;
  if (mLevel == nullptr) return false;
  const float cx = mX + mBoundX + mBoundW / 2;
  const float top = mY + mBoundY;
  const float bottom = top + mBoundH;
  auto probe = [&](float y0, float direction, float& distance) {
    Contact contact;
    // The moving edge is one unit high, which is why the lower probes start at bottom - 1 and stay
    // inside the box.
    if (!ProbeMove({cx, y0}, {cx, y0 + 1}, {direction * kTunnelProbe, 0}, kCategorySolidWall, this, false, *mLevel,
                   false, contact)) {
      return false;
    }
    distance = contact.mT * kTunnelProbe;
    return true;
  };
  float dl = 0, dr = 0, bl = 0, br = 0;
  if (!probe(top, -1, dl) || !probe(top, 1, dr) || !probe(bottom - 1, -1, bl) || !probe(bottom - 1, 1, br)) {
    return false;
  }
  // Each side keeps the farther of its two walls, so the width is judged by the widest reach
  // found.
  if (bl > dl) dl = bl;
  if (br > dr) dr = br;
  if (dl + dr > kTunnelWidth) return false;
  // With the body at 200, a wall 30 to the left and one 50 to the right, the gap runs from 170 to
  // 250 and its middle is 200 + 20 / 2 = 210.
  mTunnelX = cx + (dr - dl) / 2;
  return true;
}

// Needs a successful FindTunnel just before it, because it steers by mTunnelX.
void cHero::EnterTunnel() {
  mInTunnel = 1;
  PlayAnimation(kAnimTunnelIn, false, false, false);
  mJumpState = 0;
  mClimbTicks = 0;
  mClimbDir = 0;
  // The whole distance to the middle becomes one tick's speed, as Move adds the velocity to the
  // position. TunnelClimb clears it again on its next run.
  mVelocity.mX = mTunnelX - (mX + mBoundX + mBoundW / 2);
  PlaySoundAt("HERO_LAND", 1);
}

// One tick inside a tunnel. No gravity is added here, so between strokes the damping brings the
// hero to rest instead of letting it fall.
void cHero::TunnelClimb() {
  UpdateAirState();
  mVelocity.mX = 0;
  mIdleTime = 0;
  mVelocity.mY *= kDamping;
  const int m = mStoryLock != 0 ? 0 : mMoveX;
  if (m != 0) {
    SetFacing(m);
  } else if (mKeyboardMode == 0) {
    SetFacing(mAimX);
  }
  // When the walls end the hero leaves the tunnel, and jumps out if its last stroke went up.
  // EnterTunnel clears the direction, so a hero that has not climbed yet leaves without a jump.
  if (!FindTunnel()) {
    mInTunnel = 0;
    if (mClimbDir == -1) Jump(false);
  }
  const bool keys = mStoryLock == 0;
  // mSteerY also works during the story lock, which silences the keys.
  if ((keys && mMoveY > 0) || mSteerY > 0 || (keys && mSlink != 0)) {
    // A held key does not restart a stroke under way; a new one begins when the last has run out
    // or the direction turns.
    if (!(mClimbTicks > 0 && mClimbDir == 1)) {
      PlayAnimation(kAnimTunnel, false, false, true);
      mClimbTicks = kClimbTicks;
      mClimbDir = 1;
      UpdatePeriodicSoundAt(mSounds[kSoundClimb], *this);
    }
    mLookY = 1;
  } else if ((keys && mMoveY < 0) || mSteerY < 0 || (keys && mJump != 0)) {
    if (!(mClimbTicks > 0 && mClimbDir == -1)) {
      PlayAnimation(kAnimTunnel, false, true, true);
      mClimbTicks = kClimbTicks;
      mClimbDir = -1;
      UpdatePeriodicSoundAt(mSounds[kSoundClimb], *this);
    }
    mLookY = -1;
  }
  if (mClimbTicks > 0) {
    --mClimbTicks;
    // Each stroke weakens as it goes: the count drops first, so it starts at 0.2 * 49 / 50 = 0.196
    // and its last tick adds nothing.
    Accelerate(mVelocity.mY, static_cast<float>(mClimbDir) * kClimbStep * static_cast<float>(mClimbTicks) / kClimbTicks,
               kClimbLimit);
  }
}

}  // namespace Wexo

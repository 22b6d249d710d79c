// The hero in water: swimming without gravity, the oxygen supply, the water attack, and the
// bubbles and splash it raises.

#include <cmath>

#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kSwimStep = 0.1f;
constexpr float kSwimLimitX = 2;
constexpr float kSwimLimitY = 1.5f;
constexpr float kWaterDrag = 0.97f;
constexpr float kSinking = 0.001f;
// Near the surface: above the first line the cat falls back, between the two a rising cat is
// braked.
constexpr float kFallBackLine = 90;
constexpr float kBrakeLine = 120;
constexpr float kBrakeFactor = 0.4f;
constexpr float kBrakeSpeed = -0.1f;
constexpr float kOxygenDrain = 10;
constexpr float kOxygenGiveBack = 0.33f;
constexpr float kOutOfOxygen = 0.01f;
constexpr std::uint32_t kAttackTicks = 100;
constexpr std::uint32_t kAttackDashTicks = 50;
constexpr float kAttackOxygen = 20;
constexpr float kAttackDash = 0.3f;
constexpr float kAttackAnimSpeed = 0.3f;
// The effects draw the water line lower than the swimming rules do.
constexpr float kEffectWaterLine = 32;
constexpr float kIdleBubbleRadius = 8;
constexpr std::int32_t kSplashMs = 200;

int Sign(int value) { return (value > 0) - (value < 0); }

bool SurfaceWater(const cLevel* level) {
  return level != nullptr && (level->mSettings.Flags() & LevelSettings::kWaterBelowLine) != 0;
}

}  // namespace

void cHero::StartSwimming() {
  mAttackTicks = 0;
  mSwimming = 1;
  RefillOxygen();
}

void cHero::StopSwimming() {
  SetScale(1);
  SetSpeed(1);
  mSwimming = 0;
  if (cContext* context = Context()) context->SetOxygen(0, 0);
  StopLoopSounds();
}

void cHero::LandFromWater() {
  // The swimming box may sit higher on the figure than the standing one: the standing box would
  // reach below the ground the swimming one rests on, where one-sided segments never push back.
  const float bottom = mY + mBoundY + mBoundH;
  StopSwimming();
  PlayAnimation(kAnimStand, true, false, false);
  mY = bottom - mBoundY - mBoundH;
}

void cHero::RefillOxygen() {
  if (cContext* context = Context()) context->SetOxygen(context->mOxygenMax, 0);
  mAirRefilled = 1;
}

void cHero::DrainOxygen() {
  cContext* context = Context();
  if (context == nullptr) return;
  if (context->mOxygen < context->mOxygenMax * 0.25f) UpdatePeriodicSoundAt(mSounds[kSoundAirWarning], *this);
  context->SetOxygen(context->mOxygen - kOxygenDrain, 0);
  if (context->mOxygen < kOutOfOxygen) {
    // A refused hit (invulnerable, or a sequence) still gives the air back.
    Hit(-1, this, {0, 0}, 1);
    context->SetOxygen(context->mOxygen + context->mOxygenMax * kOxygenGiveBack, 0);
  }
}

void cHero::Swim() {
  const bool surface = SurfaceWater(mLevel);
  const bool locked = mStoryLock != 0;
  const int moveX = locked ? 0 : mMoveX;
  const bool jump = !locked && mJump != 0;

  if (surface) {
    mWasInWater = mInWater;
    mInWater = FeetInWater() ? 1 : 0;
  }

  if (mAirRefilled != 0) {
    StartLoopedSound(mAirChargeLoop);
  } else {
    StopLoopedSound(mAirChargeLoop);
  }
  mAirRefilled = 0;

  if (moveX != 0) {
    SetFacing(moveX);
  } else if (mKeyboardMode == 0) {
    SetFacing(mAimX);
  }

  // The way the hero made through the water since the last tick: a wall it swims into takes
  // that away.
  const bool makingWay = std::fabs(mVelocity.mX) >= kSwimStep / 2;
  Accelerate(mVelocity.mX, static_cast<float>(moveX) * kSwimStep, kSwimLimitX);

  int v = locked ? 0 : mMoveY;
  if (v == 0 && mKeyboardMode == 0 && !locked) v = Sign(mSteerY);

  if (surface && mY < kFallBackLine) {
    mVelocity.mY += kGravity;
  } else if (surface && mY <= kBrakeLine && mVelocity.mY <= kBrakeSpeed) {
    mVelocity.mY *= kBrakeFactor;
  } else if (surface && jump) {
    Accelerate(mVelocity.mY, -kSwimStep, kSwimLimitY);
  } else {
    Accelerate(mVelocity.mY, static_cast<float>(v) * kSwimStep, kSwimLimitY);
  }
  mVelocity.mY += kSinking;

  // The surface is judged by the swimming box, whatever animation plays.
  const sAnimDesc& swim = mAnims[kAnimSwim];
  if (surface && mY + swim.mBby - 1.5f * swim.mBbys < 0) {
    if (jump) {
      StopSwimming();
      Jump(false);
      mSnapDown = 1;
      return;
    }
    // Floating still breathes, and so does a hero whose swim a bank holds up: its head is out
    // of the water as much as when it floats.
    if (mAnimIndex == kAnimSwimIdle || !makingWay) {
      RefillOxygen();
    } else {
      DrainOxygen();
    }
  } else {
    DrainOxygen();
  }

  mVelocity.mX *= kWaterDrag;
  mVelocity.mY *= kWaterDrag;

  if (moveX != 0) {
    if (mAnimIndex == kAnimSwimIdle) {
      PlayAnimation(kAnimSwimIdleIn, false, true, false);
    } else if (mAnimIndex != kAnimSwimIdleIn || AnimFinished()) {
      PlayAnimation(kAnimSwim, true, false, false);
      UpdatePeriodicSoundAt(mSounds[kSoundSwim], *this);
    }
  } else if (mAnimIndex == kAnimSwim) {
    PlayAnimation(kAnimSwimIdleIn, false, false, false);
  } else if (mAnimIndex != kAnimSwimIdleIn || AnimFinished()) {
    if (mAnimIndex != kAnimSwimIdle) mSnapDown = 1;
    PlayAnimation(kAnimSwimIdle, true, false, false);
  }

  const bool slinkChanged = !locked && mSlink != mPrevSlink;
  const bool newJump = !surface && jump && mPrevJump == 0;
  if ((slinkChanged || newJump) && mAttackTicks <= kAttackDashTicks) {
    PlaySoundAt("HERO_WATER_ATTACK", 1);
    mAttackTicks = kAttackTicks;
  }

  const bool floating = mAnimIndex == kAnimSwimIdle || mAnimIndex == kAnimSwimIdleIn;
  if (mAttackTicks > 0) {
    if (cContext* context = Context()) context->SetOxygen(context->mOxygen - kAttackOxygen, 0);
    --mAttackTicks;
    const float t = static_cast<float>(mAttackTicks) / static_cast<float>(kAttackTicks);
    const float st = std::sin(4 * kPiF * t) * t;
    if (floating) {
      SetScaleX(1 - 0.25f * st);
      SetScaleY(1 + 0.5f * st);
    } else {
      SetScaleX(1 + 0.5f * st);
      SetScaleY(1 - 0.25f * st);
    }
  }

  if (mAttackTicks > kAttackDashTicks) {
    SetSpeed(kAttackAnimSpeed);
    if (moveX != 0) {
      mVelocity.mX += static_cast<float>(moveX) * kAttackDash;
      mAttackAngle = moveX > 0 ? 0 : 180;
    } else if (v == 0 && mAnimIndex != kAnimSwim) {
      mVelocity.mY -= kAttackDash;
      mAttackAngle = 90;
    } else {
      mVelocity.mY += static_cast<float>(v) * kAttackDash;
      mAttackAngle = (v > 0 || mAnimIndex == kAnimSwim) ? 270 : 90;
    }
  } else {
    mAttackAngle = 0;
    SetSpeed(1);
  }

  if (mAnimIndex == kAnimSwimIdle) {
    StartLoopedSound(mWaterIdleLoop);
  } else {
    StopLoopedSound(mWaterIdleLoop);
  }

  if (floating) {
    mFreezeLookX = 1;
    mLookY = Sign(v);
  } else {
    mLookY = 0;
  }
  mLookX = mFacing == 0 ? 1 : -1;
}

void cHero::AttackBubbles() { BoxBubbles(6, 8); }

void cHero::SwimBubbles() { BoxBubbles(2, 3); }

void cHero::BoxBubbles(int first, int last) {
  const bool surface = SurfaceWater(mLevel);
  const float top = mY + mBoundY;
  const float bottom = top + mBoundH;
  if (surface && bottom < kEffectWaterLine) return;
  EmitterArea area;
  area.SetRect(mX + mBoundX, surface ? std::fmax(top, kEffectWaterLine) : top, mX + mBoundX + mBoundW, bottom);
  for (int k = first; k <= last; ++k) {
    mEmitters[k].mPositionArea = area;
    mEmitters[k].Update();
  }
}

void cHero::IdleBubbles() {
  const float top = mY + mBoundY;
  if (SurfaceWater(mLevel) && top < kEffectWaterLine) return;
  EmitterArea ring;
  ring.SetRing(mX + mBoundX + mBoundW / 2, top, 0, kIdleBubbleRadius, 1, 1);
  for (int k = 4; k <= 5; ++k) {
    mEmitters[k].mPositionArea = ring;
    mEmitters[k].Update();
  }
}

void cHero::WaterEntrySplash() {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles != nullptr) {
    EmitterArea line;
    line.mKind = kAreaSegment;
    line.mP[0] = mX + mBoundX;
    line.mP[1] = kEffectWaterLine;
    line.mP[2] = mBoundW;
    EmitterArea ring;
    ring.SetRing(0, -3, 0, 1.5f, 1, 1);
    const struct {
      int mSlot;
      float mRate;
    } bursts[] = {{HeroSplashDustTemplate, 40}, {HeroSplashSparkTemplate, 50}};
    for (const auto& burst : bursts) {
      ParticleEmitter* emitter = particles->FindFreeEmitter();
      if (emitter == nullptr) break;
      emitter->Start(kSplashMs, line, ring, burst.mRate, EmitterTemplateTable[burst.mSlot], 500, 300, 0);
      emitter->mOwnerSystem = particles;
    }
  }
  PlaySoundAt("HERO_WATER_DROP", 1);
}

}  // namespace Wexo

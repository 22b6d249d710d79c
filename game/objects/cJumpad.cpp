#include "game/objects/cJumpad.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "game/core/Angles.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cJumpadPreset.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/cPreset.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagSphereImpulseX = 67;
constexpr std::int16_t kTagSphereImpulseY = 68;
constexpr std::int16_t kTagLaunchMs = 69;
constexpr std::int16_t kTagKind = 70;
constexpr std::int16_t kTagImpulseX = 102;
constexpr std::int16_t kTagImpulseY = 103;
constexpr std::int16_t kTagTurnRate = 136;
constexpr std::int32_t kTickMs = 10;
constexpr float kHalfPi = kPiF / 2;
constexpr float kSideTolerance = 1e-6f;

// v turned by t: (v.x cos t + v.y sin t, v.y cos t - v.x sin t).
FPoint Turn(FPoint v, float t) {
  const float c = std::cos(t);
  const float s = std::sin(t);
  return {v.mX * c + v.mY * s, v.mY * c - v.mX * s};
}

}  // namespace

std::int32_t NextPhase(std::int32_t phase, std::int32_t step, std::int32_t period) {
  const std::int64_t sum = static_cast<std::int64_t>(phase) + step;
  // A phase that stays in its period, or wraps once, needs no division; the remainder is the
  // same, and the division would sit right before the sine that waits for it.
  if (period > 0 && sum >= 0) {
    if (sum < period) return static_cast<std::int32_t>(sum);
    if (sum - period < period) return static_cast<std::int32_t>(sum - period);
  }
  // In 64 bits so a negative or huge period cannot overflow the sum.
  return static_cast<std::int32_t>(sum % period);
}

bool cJumpad::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagSphereImpulseX:
      TransferS16(read, text, stream, mSphereImpulseX);
      return true;
    case kTagSphereImpulseY:
      TransferS16(read, text, stream, mSphereImpulseY);
      return true;
    case kTagLaunchMs:
      TransferU16(read, text, stream, mLaunchMs);
      return true;
    case kTagKind:
      TransferU8(read, text, stream, mKind);
      return true;
    case kTagImpulseX:
      TransferS16(read, text, stream, mImpulseX);
      return true;
    case kTagImpulseY:
      TransferS16(read, text, stream, mImpulseY);
      return true;
    case kTagTurnRate:
      TransferU16(read, text, stream, mTurnRate);
      return true;
    default:
      return cUnit::Transfer(tag, read, text, stream, type);
  }
}

cJumpadPreset* cJumpad::GetJumpadPreset(cLevel* level, std::uint8_t kind) {
  if (kind >= kJumpadKinds || level == nullptr || level->mOwner == nullptr) return nullptr;
  const JumpadKind& entry = kJumpadKindTable[kind];
  return FindOrAppendPreset<cJumpadPreset>(level->mOwner->mPresets, entry.mPreset, entry.mIniPath);
}

void cJumpad::Init() {
  InitWithStartPosition();
  mPreset = GetJumpadPreset(mLevel, mKind);
  if (mPreset == nullptr) {
    mCategory = 0;
    return;
  }
  PlayIdle();
  mCategory = mTurnRate != 0 ? kTurningCategory : kSolidCategory;
}

void cJumpad::PlayIdle() {
  mPlayer.SetDesc(&mPreset->mIdle, true);
  mPlayer.Play(0, true, false);
}

void cJumpad::Reset() {
  cUnit::Reset();
  mActive = 0;
  mSquashTimer = 0;
  mBreathPhase = 0;
  if (mPreset != nullptr) PlayIdle();
}

void cJumpad::OnTouch(cInstance* other) {
  if (mPreset == nullptr || mTurnRate != 0 || mActive != 0) return;
  if (other == nullptr || other->TypeId() != kTypeHero) return;
  Launch(other);
}

bool cJumpad::PushHero(cInstance* hero, FPoint impulse, FPoint push) {
  auto* target = dynamic_cast<cHero*>(hero);
  if (target == nullptr || !target->JumpadPush(impulse, push, mLaunchMs)) return false;
  SetActive();
  mSquashTimer = mPreset->mTime;
  PlaySoundAt(mPreset->mSound, 1.0f);
  return true;
}

void cJumpad::Launch(cInstance* hero) {
  if (mPreset == nullptr || hero == nullptr) return;
  const FPoint sphere{static_cast<float>(mSphereImpulseX) / 100.0f, static_cast<float>(mSphereImpulseY) / 100.0f};
  const FPoint impulse{static_cast<float>(mImpulseX) / 100.0f, static_cast<float>(mImpulseY) / 100.0f};
  if (mPreset->mSphere == 0) {
    PushHero(hero, impulse, Turn(impulse, mAngle * kPiF / 180.0f));
    return;
  }
  const FPoint from = hero->GetCenter();
  const FPoint centre = GetCenter();
  const float h = AngleDifference(3 * kHalfPi, std::atan2(from.mY - centre.mY, from.mX - centre.mX));
  // The sides belong to the upper half; the wrapped difference may land a rounding step past
  // them.
  if (std::fabs(h) <= kHalfPi + kSideTolerance) {
    if (PushHero(hero, Turn(sphere, h), Turn(impulse, h)) && mPreset->mDeformPeriod != 0 && mPreset->mTime != 0) {
      mDeformWeights = {std::fabs(std::sin(h)), std::fabs(std::cos(h))};
    }
  } else if (mSquashTimer == 0) {
    mDeformWeights = {std::fabs(std::sin(h)), std::fabs(std::cos(h))};
    mSquashTimer = mPreset->mTime;
  }
}

void cJumpad::SetActive() {
  if (mActive != 0) return;
  mActive = 1;
  if (mPreset->mAnimate == 0) return;
  mPlayer.SetDesc(&mPreset->mActive, true);
  mPlayer.Play(0, false, false);
}

void cJumpad::Update() {
  if (mPreset == nullptr) {
    // A pad without a preset leaves the level on its first update.
    mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
    return;
  }
  if (mTurnRate != 0) mAngle = std::fmod(static_cast<float>(mTurnRate) / 100.0f + mAngle + 360.0f, 360.0f);
  mPlayer.Step();
  const bool ended = mPlayer.mLoopCount != mPlayer.mPreviousLoopCount;
  if (mActive != 0 && ended && mPreset->mDestroy == 0) {
    mActive = 0;
    PlayIdle();
  }
  ComputeOffsets();
  CopyToBacks();
  if (mPreset->mDestroy != 0 && mSquashTimer == 0 && ended && mActive != 0) {
    mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
  }
}

void cJumpad::ComputeOffsets() {
  // First the terms, each 0 where its motion is off, then the sums: nothing is held across the
  // sine calls, and no corner is summed in memory, where wide reads of narrow stores wait.
  // Every corner starts at +0 and gains its terms in the fixed order squash, bob, breath; a sum
  // that starts at +0 never becomes -0, so adding the 0 of a motion that is off changes no bit.
  float crossX = 0;  // a sphere pad's squash: (+x, +y), (-x, +y), (-x, -y), (+x, -y)
  float crossY = 0;
  float lift = 0;  // a plain pad's squash, on the top corners
  float bob[4] = {0, 0, 0, 0};
  float breathX = 0;  // the breath, in the cross pattern
  float breathY = 0;
  const cJumpadPreset& p = *mPreset;
  const float w = mBoxW;
  const float h = mBoxH;
  // The breath first, so that only its two terms wait across the squash's sine calls.
  if (p.mBreathPeriod != 0) {
    mBreathPhase = NextPhase(mBreathPhase, kTickMs, p.mBreathPeriod);
    const float turn = 2 * kPiF * static_cast<float>(mBreathPhase) / static_cast<float>(p.mBreathPeriod);
    breathX = std::cos(turn) * w * p.mBreathDelta;
    breathY = std::sin(turn) * h * p.mBreathDelta;
  }
  if (mSquashTimer > 0) {
    mSquashTimer -= kTickMs;
    if (mSquashTimer > 0 && p.mTime != 0) {
      const float d = static_cast<float>(mSquashTimer);
      const float fade = d / static_cast<float>(p.mTime);
      if (p.mDeformPeriod != 0) {
        const float phase = kPiF * d / static_cast<float>(p.mDeformPeriod);
        if (p.mSphere != 0) {
          crossX = std::sin(phase) * mDeformWeights.mX * w * p.mDeformDelta * fade;
          crossY = std::sin(phase + kPiF) * mDeformWeights.mY * h * p.mDeformDelta * fade;
        } else {
          lift = std::sin(phase) * p.mDeformDelta * h * fade;
        }
      }
      if (p.mOffsetPeriod != 0) {
        const float o = std::cos(kPiF * d / static_cast<float>(p.mOffsetPeriod)) * p.mOffsetDelta * fade;
        if (p.mSkew == 0) {
          bob[0] = bob[1] = bob[2] = bob[3] = o;
        } else if ((ProtoFlags() & kProtoFlipX) != 0) {
          bob[1] = bob[2] = o;
        } else {
          bob[0] = bob[3] = o;
        }
      }
    }
  }
  const float zero = 0;
  mOffsets[0] = {zero + crossX + breathX, zero + crossY + lift + bob[0] + breathY};
  mOffsets[1] = {zero - crossX - breathX, zero + crossY + lift + bob[1] + breathY};
  mOffsets[2] = {zero - crossX - breathX, zero - crossY + bob[2] - breathY};
  mOffsets[3] = {zero + crossX + breathX, zero - crossY + bob[3] - breathY};
}

void cJumpad::CopyToBacks() {
  cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
  if (folder == nullptr) return;
  for (int i = 0; i < folder->mChildren.Count(); ++i) {
    cInstance* member = folder->mChildren[i];
    // The exact class is checked, which costs a fraction of a cast that searches the
    // hierarchy; nothing derives from a back.
    if (member == nullptr || member->TypeId() != cJumpadBack::kTypeId || typeid(*member) != typeid(cJumpadBack)) continue;
    auto* back = static_cast<cJumpadBack*>(member);
    back->mAngle = mAngle;
    for (int k = 0; k < 4; ++k) back->mOffsets[k] = mOffsets[k];
  }
}

void cJumpad::Draw() {
  const sAnimDesc* desc = mPlayer.mDesc;
  Image* image = desc != nullptr ? desc->mImage : nullptr;
  if (mPreset == nullptr || image == nullptr) return;
  int frame = mPlayer.Frame();
  if (frame < 0) frame = 0;
  if (image->GetRows() > 0 && frame >= image->GetRows()) frame = image->GetRows() - 1;
  DrawImage(image, frame, true, mOffsets);
}

}  // namespace Wexo

#include "game/world/ViewFollower.h"

#include <cmath>

#include "game/core/GameRandom.h"
#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

constexpr float kLookPull = 10;
constexpr float kLookPullX = 0.008f;
constexpr float kLookPullY = 0.01f;
constexpr float kLookSpeedMax = 5;
constexpr float kDampingReach = 50;
constexpr float kDeadZoneX = 30;
constexpr float kSoftZoneX = 130;
constexpr float kSoftScaleX = 100;
constexpr float kDeadZoneY = 80;
constexpr float kSoftZoneY = 160;
constexpr float kSoftScaleY = 80;
// A camera-height-limited level never shows below this.
constexpr float kCameraFloorY = -80;

float Damping(float d) {
  const float a = std::fabs(d);
  return a < kDampingReach ? 0.7f + 0.2f * a / kDampingReach : 0.9f;
}

// One axis of the base point for the target's distance e: nothing in the dead zone, a cubic
// in the excess through the soft zone, and beyond it the base keeps the target `keep` px away
// (the x axis the soft zone's width, the y axis only the dead zone's).
float FollowAxis(float e, float dead, float soft, float scale, float keep) {
  if (e > soft) return e - keep;
  if (e < -soft) return e + keep;
  if (e > dead) return (e - dead) * ((e - dead) / scale) * ((e - dead) / scale);
  if (e < -dead) return (e + dead) * ((e + dead) / scale) * ((e + dead) / scale);
  return 0;
}

float ClampAxis(float value, std::int32_t levelSize, std::int32_t screenSize) {
  const float half = static_cast<float>(levelSize / 2 - screenSize / 2);
  // A level smaller than the screen would otherwise push the camera off its centre.
  if (half < 0) return 0;
  if (value < -half) return -half;
  if (value > half) return half;
  return value;
}

}  // namespace

void ViewFollower::Init(cContext* owner, FPoint target) {
  mOwner = owner;
  mLookTarget = {};
  mLookOffset = {};
  mLookSpeed = {};
  mBase = target;
  const FPoint first = Update(target);
  if (cLevel* level = owner != nullptr ? owner->mLevel : nullptr) {
    level->SetScreen(level->mScreenWidth, level->mScreenHeight, first);
  }
  mShakeCount = 0;
  mShakeOffset = {};
  mShakeAmplitude = {};
  mShakeTicksLeft = -1;
  mShakeDuration = -1;
  mDirect = false;
  mFreezeX = 0;
  mFreezeY = 0;
}

FPoint ViewFollower::Update(FPoint target) {
  FPoint result;
  if (mDirect) {
    mBase = target;
    result = mBase;
  } else {
    FPoint d{mLookTarget.mX - mLookOffset.mX, mLookTarget.mY - mLookOffset.mY};
    if (mFreezeX != 0) d.mX = 0;
    if (mFreezeY != 0) d.mY = 0;
    FPoint pull = d;
    if (Vec2Length(d) > kLookPull) Vec2SetLength(pull, kLookPull);
    mLookSpeed.mX += pull.mX * kLookPullX;
    mLookSpeed.mY += pull.mY * kLookPullY;
    if (Vec2Length(mLookSpeed) > kLookSpeedMax) Vec2SetLength(mLookSpeed, kLookSpeedMax);
    mLookOffset.mX += mLookSpeed.mX;
    mLookOffset.mY += mLookSpeed.mY;
    mLookSpeed.mX *= Damping(d.mX);
    mLookSpeed.mY *= Damping(d.mY);
    mBase.mX += FollowAxis(target.mX - mBase.mX, kDeadZoneX, kSoftZoneX, kSoftScaleX, kSoftZoneX);
    mBase.mY += FollowAxis(target.mY - mBase.mY, kDeadZoneY, kSoftZoneY, kSoftScaleY, kDeadZoneY);
    result = {mBase.mX + mLookOffset.mX, mBase.mY + mLookOffset.mY};
  }
  result = ClampToLevel(result);
  if (mShakeCount != 0) {
    --mShakeTicksLeft;
    if (mShakeTicksLeft <= 0) --mShakeCount;
    FPoint amplitude = mShakeAmplitude;
    if (mShakeDuration > 0) {
      const float s = Sinf(static_cast<float>(mShakeTicksLeft) / static_cast<float>(mShakeDuration));
      amplitude = {amplitude.mX * s, amplitude.mY * s};
    }
    const int r1 = gGameRandom.NextSigned();
    const int r2 = gGameRandom.NextSigned();
    mShakeOffset = {static_cast<float>(r2) / 32767 * amplitude.mX, static_cast<float>(r1) / 32767 * amplitude.mY};
  } else {
    mShakeOffset = {};
  }
  // After the clamp: a shake may show a few pixels beyond the level's edge.
  return {result.mX + mShakeOffset.mX, result.mY + mShakeOffset.mY};
}

void ViewFollower::Follow(FPoint target) {
  const FPoint centre = Update(target);
  if (mOwner != nullptr && mOwner->mLevel != nullptr) mOwner->mLevel->SetCamera(centre);
}

FPoint ViewFollower::ClampToLevel(FPoint point) const {
  const cLevel* level = mOwner != nullptr ? mOwner->mLevel : nullptr;
  if (level == nullptr) return point;
  FPoint out{ClampAxis(point.mX, level->mWidth, level->mScreenWidth),
             ClampAxis(point.mY, level->mHeight, level->mScreenHeight)};
  if ((level->mSettings.Flags() & LevelSettings::kCameraFloor) != 0 && out.mY > kCameraFloorY) out.mY = kCameraFloorY;
  return out;
}

void ViewFollower::StartShake(std::int32_t durationTicks, FPoint amplitude) {
  ++mShakeCount;
  mShakeTicksLeft = durationTicks;
  mShakeDuration = durationTicks;
  mShakeAmplitude = amplitude;
}

}  // namespace Wexo

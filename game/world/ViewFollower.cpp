#include "game/world/ViewFollower.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/core/GameRandom.h"
#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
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

// The lean: how fast it moves, and how far the hero's box centre may be from the view's middle
// whatever it leans (the whole hero stays well inside the 800 x 600 view).
constexpr float kLeanStep = 5;
constexpr float kLeanKeepX = 300;
constexpr float kLeanKeepY = 220;
// Ground the hero is about to land on shows at least this far inside the view's edge.
constexpr float kLandingShown = 40;
// How far ahead along the ground under it the hero's next edge is looked for (over a second of
// full run: the lean has the time to get there), and in what steps.
constexpr float kEdgeLook = 360;
constexpr float kEdgeStep = 8;
// How much the ground may change height from one step to the next and still be walked on.
constexpr float kWalked = 12;
// How deep below an edge lower ground counts as a drop's foot (a pit's floor lies deeper, or is
// none), and how high above it a ledge's top may be.
constexpr float kDropLook = 460;
constexpr float kLedgeLook = 600;
// How far a rider of a turning pad sees ahead of the view's middle, beyond the look-ahead: the far
// side of the pit the pad throws it over.
constexpr float kPadLean = 240;
// The line below which a level with water below its line is water.
constexpr float kWaterLine = 0;

// The height at x of a walked surface (a solid segment running left to right) over x; none for
// any other segment.
std::optional<float> WalkedY(const WallSegment& s, float x) {
  if ((s.mFlags & kSegmentSolid) == 0 || !(s.mX1 < s.mX2) || x < s.mX1 || x > s.mX2) return std::nullopt;
  return s.mY1 + (s.mY2 - s.mY1) * (x - s.mX1) / (s.mX2 - s.mX1);
}

// The height of the walked surface at x between `top` and `bottom`: the highest one when
// `highest`, else the lowest.
std::optional<float> FloorAt(SegmentGrid& grid, float x, float top, float bottom, bool highest) {
  std::optional<float> found;
  grid.QueryBox(x - 1, top, x + 1, bottom, [&](WallSegment& s) {
    const std::optional<float> at = WalkedY(s, x);
    if (!at) return;
    const float y = *at;
    if (y < top || y > bottom) return;
    if (!found || (highest ? y < *found : y > *found)) found = y;
  });
  return found;
}

// The ground nearest below the feet at x, within a step's reach.
std::optional<float> WalkedAt(SegmentGrid& grid, float x, float feet) {
  std::optional<float> found;
  grid.QueryBox(x - 1, feet - kWalked, x + 1, feet + kWalked, [&](WallSegment& s) {
    const std::optional<float> at = WalkedY(s, x);
    if (!at) return;
    const float y = *at;
    if (std::fabs(y - feet) <= kWalked && (!found || std::fabs(y - feet) < std::fabs(*found - feet))) found = y;
  });
  return found;
}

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
  mLean = {};
  mLeanTarget = {};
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
    mLean.mX += std::clamp(mLeanTarget.mX - mLean.mX, -kLeanStep, kLeanStep);
    mLean.mY += std::clamp(mLeanTarget.mY - mLean.mY, -kLeanStep, kLeanStep);
    mLean.mX = std::clamp(mLean.mX, target.mX - kLeanKeepX - result.mX, target.mX + kLeanKeepX - result.mX);
    mLean.mY = std::clamp(mLean.mY, target.mY - kLeanKeepY - result.mY, target.mY + kLeanKeepY - result.mY);
    result = {result.mX + mLean.mX, result.mY + mLean.mY};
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

void ViewFollower::LeanTowardsLanding(cHero& hero) {
  cLevel* level = mOwner != nullptr ? mOwner->mLevel : nullptr;
  if (level == nullptr) return;
  const float dir = hero.mFacing == 0 ? 1.f : -1.f;
  if (hero.IsOnTurningJumpad()) {
    mLeanTarget = {dir * kPadLean, 0};
    return;
  }
  // In the air the player has acted: the view keeps leaning where it did until the hero lands.
  if (hero.mLatched == 0 && hero.mSwimming == 0 && hero.mAirTicks > 0) return;
  mLeanTarget = {};
  if (hero.mLatched != 0 || hero.mSwimming != 0 || hero.mOnElevator != 0) return;
  SegmentGrid& grid = level->mSegmentGrid;
  float x = hero.mX;
  std::optional<float> feet = WalkedAt(grid, x, hero.mY);
  // On something that moves (a plate, a lift), not on the level's ground.
  if (!feet) return;
  for (float run = 0; run < kEdgeLook; run += kEdgeStep) {
    if (const std::optional<float> next = WalkedAt(grid, x + dir * kEdgeStep, *feet)) {
      x += dir * kEdgeStep;
      feet = next;
      continue;
    }
    const float past = x + dir * kEdgeStep;
    const FPoint centre{mBase.mX + mLookOffset.mX, mBase.mY + mLookOffset.mY};
    const float half = static_cast<float>(level->mScreenHeight) / 2;
    if (std::optional<float> foot = FloorAt(grid, past, *feet + kWalked, *feet + kDropLook, true)) {
      // Over water the hero comes down into it at its line, not on the floor under it.
      const std::uint8_t flags = level->mSettings.Flags();
      if ((flags & LevelSettings::kWater) != 0) {
        if ((flags & LevelSettings::kWaterBelowLine) == 0) return;
        foot = std::min(*foot, kWaterLine);
      }
      mLeanTarget.mY = std::max(0.f, *foot + kLandingShown - (centre.mY + half));
    } else if (const std::optional<float> top = FloorAt(grid, past, *feet - kLedgeLook, *feet - kWalked, false)) {
      mLeanTarget.mY = std::min(0.f, *top - kLandingShown - (centre.mY - half));
    }
    return;
  }
}

void ViewFollower::StartShake(std::int32_t durationTicks, FPoint amplitude) {
  ++mShakeCount;
  mShakeTicksLeft = durationTicks;
  mShakeDuration = durationTicks;
  mShakeAmplitude = amplitude;
}

}  // namespace Wexo

/*
 * Simulates and draws a chain of points that belong to one folder. Init works out the line of a
 * chain that does not swing, the member with index 0 then steps the others in list order from its
 * Update, and Draw joins a point to the one before it with a band. Between steps the state lives
 * in each point's speed, swing angle and hold flag. Rigid chains skip both the stepping and the
 * bands.
 */
#include "game/objects/cStair.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/QuadDrawing.h"
#include "game/world/cFolder.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagRigid = 100;
constexpr std::int16_t kTagSwinging = 101;
constexpr float kHalfPi = kPiF / 2;
constexpr float kSwingKeep = 0.9f;
constexpr float kSwingPull = 0.02f;
constexpr float kAngleKeep = 0.6f;
constexpr float kAngleTake = 0.4f;
constexpr float kTautKeep = 0.95f;
constexpr float kTautPull = 0.05f;
// Closer first and last points than this give a taut chain no line.
constexpr float kLeastRun = 0.01f;

// The member's distance to the next one; 0 for a member that is not a way point.
float DistanceToNext(cInstance* member) {
  cWayPoint* point = member != nullptr ? member->AsWayPoint() : nullptr;
  return point != nullptr ? point->mDistanceToNext : 0.0f;
}

cStair* AsStair(cInstance* member) {
  if (member == nullptr || member->TypeId() != cStair::kTypeId) return nullptr;
  return dynamic_cast<cStair*>(member);
}

// The unit vector across the direction `from` - `to`, scaled to half the band; false when the
// two coincide.
bool BandSide(FPoint from, FPoint to, FPoint& side) {
  const float dx = from.mX - to.mX;
  const float dy = from.mY - to.mY;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Written as a negated test so that a NaN length fails too. With `from` (0, 0) and `to` (0, 40)
  // the side is (5, 0).
  if (!(length > 0) || !std::isfinite(length)) return false;
  const float half = cStair::kBandWidth / 2;
  side = {-dy / length * half, dx / length * half};
  return true;
}

}  // namespace

cStair::cStair() {
  mVelocity = {};
  mCategory = kCategory;
}

bool cStair::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == kTagRigid) {
    TransferFlagBit(read, text, stream, kRopeRigid, mFlags);
    return true;
  }
  if (tag == kTagSwinging) {
    TransferFlagBit(read, text, stream, kRopeSwinging, mFlags);
    return true;
  }
  return cWayPoint::Transfer(tag, read, text, stream, type);
}

cFolder* cStair::ParentFolder() const { return mParent != nullptr ? mParent->AsFolder() : nullptr; }

void cStair::Init() {
  cWayPoint::Init();
  if ((mFlags & kRopeSwinging) != 0) {
    mSlope = 1.0f;
    return;
  }
  mSlope = 0;
  const cFolder* folder = ParentFolder();
  if (folder == nullptr || folder->mChildren.Count() == 0) return;
  const int count = folder->mChildren.Count();
  const FPoint first = folder->mChildren[0]->GetPosition();
  const FPoint last = folder->mChildren[count - 1]->GetPosition();
  // A vertical line has no slope: its points stay where the map put them.
  if (!(std::fabs(last.mX - first.mX) > kLeastRun)) return;
  mSlope = (last.mY - first.mY) / (last.mX - first.mX);
  if (!std::isfinite(mSlope)) {
    mSlope = 0;
    return;
  }
  // Only inner points move, and only in y, so the ends stay a fixed reference in whatever order
  // the points are initialised. With ends (0, 100) and (200, 150) the slope is 0.25 and a point at
  // x 80 goes to y 120.
  if (mIndex > 0 && mIndex < count - 1) {
    mY = (mX - first.mX) * mSlope + first.mY;
    mStart = {mX, mY};
  }
}

void cStair::Update() {
  if ((mFlags & kRopeRigid) != 0 || mIndex != 0) return;
  const cFolder* folder = ParentFolder();
  if (folder == nullptr) return;
  const bool swinging = (mFlags & kRopeSwinging) != 0;
  for (int i = 0; i < folder->mChildren.Count(); ++i) {
    cStair* point = AsStair(folder->mChildren[i]);
    // The anchor itself never moves; a member the map put elsewhere in the list is skipped.
    if (point == nullptr || point->mIndex != i || i == 0) continue;
    // The index check above guarantees that mIndex - 1 is a valid entry for SwingStep. Going up
    // the list lets a swinging point hang from where its predecessor has just moved.
    if (swinging) {
      point->SwingStep(*folder);
    } else {
      point->TautStep(*folder);
    }
  }
}

void cStair::SwingStep(const cFolder& folder) {
  // A hold lasts one step: SetHeld(true) must be repeated before each step that should keep the
  // point still. mSpeed and mSwingAngle survive it.
  if (mHeld != 0) {
    mHeld = 0;
    mVelocity = {};
    return;
  }
  mSpeed *= kSwingKeep;
  cInstance* previous = folder.mChildren[mIndex - 1];
  const FPoint p = previous->GetCenter();
  const float length = DistanceToNext(previous);
  const FPoint c = GetCenter();
  // 0 when the point is straight below the previous one, a quarter turn when level with it on the
  // right, minus a quarter turn on the left; the result is then limited to that range.
  float b = kHalfPi - std::atan2(c.mY - p.mY, c.mX - p.mX);
  if (b > kPiF) b = kPiF - b;
  if (std::fabs(b) > kHalfPi) b = b < 0 ? -kHalfPi : kHalfPi;
  mSpeed -= kSwingPull * b / kHalfPi;
  // Mixing in the measured angle lets movement of the previous point reach this one. With both
  // angles at a quarter turn and no speed, the speed becomes -0.02 and the angle about 1.5508; at
  // length 50 the target is then about 1 pixel lower.
  mSwingAngle = mSpeed + mSwingAngle * kAngleKeep + b * kAngleTake;
  const FPoint target{p.mX + std::sin(mSwingAngle) * length, p.mY + std::cos(mSwingAngle) * length};
  mVelocity = {target.mX - c.mX, target.mY - c.mY};
  // The step is applied here because Move() does no more than clear the velocity.
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cStair::TautStep(const cFolder& folder) {
  // The last point is an end of the line and stays fixed, as the anchor does.
  if (mIndex >= folder.mChildren.Count() - 1) return;
  if (mHeld != 0) {
    mHeld = 0;
    mVelocity = {};
    return;
  }
  mSpeed *= kTautKeep;
  const FPoint f = folder.mChildren[0]->GetCenter();
  const FPoint c = GetCenter();
  // Height from the point to its place on the line. A point 20 pixels below the line gets a pull
  // of -20 and, from rest, moves up 1 pixel.
  const float pull = (c.mX - f.mX) * mSlope + f.mY - c.mY;
  mSpeed += pull * kTautPull;
  mVelocity.mY = mSpeed;
  mY += mSpeed;
}

void cStair::Reset() {
  cWayPoint::Reset();
  mVelocity = {};
  mSwingAngle = 0;
  mHeld = 0;
  mSpeed = 0;
}

void cStair::Draw() {
  const cFolder* folder = ParentFolder();
  if ((mFlags & kRopeRigid) != 0 || folder == nullptr) {
    cWayPoint::Draw();
    return;
  }
  if (mIndex <= 0 || mIndex >= folder->mChildren.Count()) return;
  DrawBand(*folder);
}

void cStair::DrawBand(const cFolder& folder) {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  const FPoint parallax = Parallax();
  const FPoint a = gLevelDrawTransform.ToScreen(folder.mChildren[mIndex - 1]->GetCenter(), parallax);
  const FPoint b = gLevelDrawTransform.ToScreen(GetCenter(), parallax);
  FPoint sideA;
  if (!BandSide(a, b, sideA)) return;
  FPoint sideB = sideA;
  // The far end takes the side of the next segment, which the next point uses for its near end, so
  // the two bands share corners at the bend. The last point, or one that coincides with its
  // successor, keeps its own side.
  if (mIndex + 1 < folder.mChildren.Count()) {
    const FPoint c = gLevelDrawTransform.ToScreen(folder.mChildren[mIndex + 1]->GetCenter(), parallax);
    if (!BandSide(b, c, sideB)) sideB = sideA;
  }
  const FPoint points[4] = {{a.mX + sideA.mX, a.mY + sideA.mY},
                            {b.mX + sideB.mX, b.mY + sideB.mY},
                            {b.mX - sideB.mX, b.mY - sideB.mY},
                            {a.mX - sideA.mX, a.mY - sideA.mY}};
  QuadCorner corners[4];
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(points[k].mX) || !std::isfinite(points[k].mY)) return;
    corners[k] = {points[k].mX, points[k].mY, mCornerColor[k], mAdditiveColor[k]};
  }
  DrawFrameQuad(mProto->mImage, false, false, (ProtoFlags() & kProtoAdditive) != 0, 0, corners);
}

}  // namespace Wexo

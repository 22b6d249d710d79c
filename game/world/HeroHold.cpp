// The hero holding on: catching rope and ladder points, climbing, swinging, sliding and
// hanging in a taut rope's sag while dragging the chain, riding turning pads and aiming and
// firing cannons, and letting go of each.

#include <algorithm>
#include <cmath>

#include "game/core/Angles.h"
#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/HeroViews.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cWayPoint.h"

namespace Wexo {

namespace {

constexpr float kHalfPi = kPiF / 2;
constexpr float kClimbStep = 1.5f;
constexpr float kRopeHandOffset = -15;
// Shorter ropes would divide the swing and the sag by next to nothing.
constexpr float kMinRopeLength = 0.0001f;
constexpr float kFlatSlope = 0.01f;
constexpr float kSlideFactor = 0.1f;
constexpr float kSlideLimit = 5;
constexpr float kMaxSag = 30;
constexpr float kSwingDamping = 0.97f;
constexpr float kDriveDamping = 0.986f;
constexpr float kDriveImpulse = 0.02f;
constexpr float kRestoringDrive = 0.002f;
constexpr float kDriveLimit = kPiF / 50;
constexpr float kSpeedLimit = kPiF / 10;
constexpr float kDriveToSpeed = 0.014f;
constexpr float kFullDriveArc = 50;
constexpr float kStillArc = 0.1f;
// Members placed closer than this behind the hands follow the line to the hands.
constexpr float kDragReach = -2;
constexpr float kBendMinWidth = 0.001f;
constexpr float kCannonTurn = 0.0021991148f;
// Not every new press throws the hero off a turning pad: for a
// moment after a turning pad catches the hero (cHero::kPadCatchGraceMs) a press does not throw
// it. A double jump's second press comes up to 450 ms after its first, and a pad over the
// samples' pits catches a jump some 290 ms after its press: that press arrives as the hero is
// caught, whichever way the pad points, and is no aim. A press to aim comes once the player has
// seen the pad's line.
constexpr std::int32_t kPadCatchGraceTicks = cHero::kPadCatchGraceMs / 10;
constexpr std::int32_t kExitPushMs = 500;
constexpr FPoint kExitImpulse{0, -3};
constexpr FPoint kSwingExitPush{0, -1.7f};
constexpr FPoint kRopeExitPush{0, -2};

cFolder* FolderOf(const cInstance* object) {
  return object != nullptr && object->mParent != nullptr ? object->mParent->AsFolder() : nullptr;
}

// What the hero measures as the rope's length: along the straight line for swinging chains and
// ladders, horizontally for the others.
float RopeLengthOf(const cFolder& folder, std::uint16_t flags) {
  const int count = folder.mChildren.Count();
  if (count == 0) return 0;
  const FPoint first = folder.mChildren[0]->GetCenter();
  const FPoint last = folder.mChildren[count - 1]->GetCenter();
  if ((flags & kRopeSwinging) != 0) return Vec2Length(Vec2Sub(last, first));
  return last.mX - first.mX;
}

// The member's box centre at `centre`, at rest, held for this tick when it has the view.
void PlaceMember(cWayPoint& member, FPoint centre) {
  FPoint offset;
  FPoint size;
  member.GetBox(offset, size);
  member.mX = centre.mX - offset.mX - size.mX / 2;
  member.mY = centre.mY - offset.mY - size.mY / 2;
  member.mVelocity = {0, 0};
  if (auto* rope = dynamic_cast<RopePointView*>(&member)) rope->SetHeld(true);
}

// The range [start, end) of the own span, stretched by the velocity on the side it points to.
void SpanWithVelocity(float position, float offset, float length, float velocity, float& start, float& end) {
  start = position + offset;
  end = start + length;
  if (velocity > 0) end += velocity;
  if (velocity < 0) start += velocity;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

RopePointView* AsRopePoint(cInstance* object) {
  if (object == nullptr || object->TypeId() != kTypeRopePoint) return nullptr;
  return dynamic_cast<RopePointView*>(object);
}

TurningPadView* AsTurningPad(cInstance* object) {
  if (object == nullptr || object->TypeId() != kTypeJumpad) return nullptr;
  auto* pad = dynamic_cast<TurningPadView*>(object);
  return pad != nullptr && pad->TurnRate() != 0 ? pad : nullptr;
}

CannonView* AsCannon(cInstance* object) {
  if (object == nullptr || object->TypeId() != kTypeCannon) return nullptr;
  return dynamic_cast<CannonView*>(object);
}

bool cHero::IsOnStair() const {
  return mAttachedNow != 0 && mLatched != 0 && AsRopePoint(mAttached) != nullptr;
}

bool cHero::IsOnTurningJumpad() const {
  return mAttachedNow != 0 && mLatched != 0 && AsTurningPad(mAttached) != nullptr;
}

bool cHero::IsInCannon() const { return mAttachedNow != 0 && mLatched != 0 && AsCannon(mAttached) != nullptr; }

void cHero::LetGo() {
  mPadRideTicks = 0;
  mLatched = 0;
  mAttachedNow = 0;
  mAttached = nullptr;
}

void cHero::ChooseCandidate(cInstance* other) {
  // Nothing replaces what the hero holds: a touch while held would swap the object without
  // the pull that brings the hero to it.
  if (mAttachedNow != 0) return;
  if (AsRopePoint(other) != nullptr) {
    const cFolder* folder = FolderOf(other);
    if (folder == nullptr || folder->mChildren.Count() <= 1) return;
  } else if (AsTurningPad(other) == nullptr && AsCannon(other) == nullptr) {
    return;
  }
  // Parent pointers: two objects without a parent count as one folder.
  if (mLeftObject != nullptr && mLeftObject->mParent == other->mParent) mLeftObjectSeen = mLeftObject;

  FPoint offset;
  FPoint size;
  other->GetBox(offset, size);
  const FPoint position = other->GetPosition();
  const float left = position.mX + offset.mX;
  const float top = position.mY + offset.mY;
  const float right = left + size.mX;
  const float bottom = top + size.mY;
  const float dx = right - (mX + mBoundX + mBoundW);
  const float dy = bottom - (mY + mBoundY + mBoundH);
  const float d2 = dx * dx + dy * dy;
  if (mAttached != nullptr && d2 >= mAttachDist2) return;

  // The hands take hold of ropes and cannons. A turning pad's board takes the hero wherever its
  // box meets it: a pad floats over a pit, and a jump that brushed its side with the body, or
  // rose past it on a double jump's second press, would drop the hero into the pit, neither
  // caught nor thrown.
  const bool board = AsTurningPad(other) != nullptr;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  SpanWithVelocity(mX, board ? mBoundX : mBoundX / 4, board ? mBoundW : mBoundW / 4, mVelocity.mX, x0, x1);
  SpanWithVelocity(mY, mBoundY, board ? mBoundH : mBoundH / 6, mVelocity.mY, y0, y1);
  if (x0 < right && left < x1 && y0 < bottom && top < y1) {
    mAttached = other;
    mAttachDist2 = d2;
  }
}

bool cHero::CanGrabStair() {
  if (mDeathState != 0 || mWinState != 0 || mAppearing != 0) return false;
  const bool locked = mStoryLock != 0;
  if (!locked && mJump != 0 && mVelocity.mY <= 0) return false;
  RopePointView* rope = AsRopePoint(mAttached);
  const cFolder* folder = FolderOf(mAttached);
  if (rope == nullptr || folder == nullptr || mAttachedNow != 0) return false;
  const std::uint16_t flags = rope->RopeFlags();
  const bool leftFolder = mLeftObject != nullptr && mLeftObject->mParent == mAttached->mParent;
  if (leftFolder) return false;
  if (mAirborne != 0) {
    if ((flags & kRopeSwinging) == 0 && !(mVelocity.mY > 0)) return false;
  } else {
    const bool ladder = (flags & (kRopeRigid | kRopeSwinging)) == (kRopeRigid | kRopeSwinging);
    const bool last = folder->mChildren[folder->mChildren.Count() - 1] == mAttached;
    const bool down = !locked && (mMoveY > 0 || mSteerY > 0);
    if (!ladder || last || !down) return false;
  }
  // Also refuses a length that is not a number.
  return RopeLengthOf(*folder, flags) > kMinRopeLength;
}

bool cHero::RopeTarget(FPoint& point) {
  point = {mX, mY};
  RopePointView* rope = AsRopePoint(mAttached);
  const cFolder* folder = FolderOf(mAttached);
  if (rope == nullptr || folder == nullptr || folder->mChildren.Count() == 0) return false;
  const std::uint16_t flags = rope->RopeFlags();
  const FPoint first = folder->mChildren[0]->GetCenter();
  const FPoint last = folder->mChildren[folder->mChildren.Count() - 1]->GetCenter();
  bool onSpan = false;
  if ((flags & kRopeSwinging) != 0) {
    mHandOffset = 0;
    onSpan = folder->ProjectOnRope({mX, mY + mBoundY}, mRopeArc);
    float along = mRopeArc;
    folder->PointOnRope(along, point);
  } else {
    mHandOffset = kRopeHandOffset;
    mRopeArc = mX - first.mX;
    if (mX < first.mX) {
      point = first;
    } else if (mX > last.mX) {
      point = last;
    } else {
      point = {mX, first.mY + rope->Slope() * mRopeArc};
      onSpan = true;
    }
  }
  point.mY -= mBoundY + mHandOffset;
  mRopeLength = RopeLengthOf(*folder, flags);
  return onSpan;
}

void cHero::LatchStair() {
  mTouchMask &= static_cast<std::uint16_t>(~kCategoryOneWayWall);
  mLatched = 1;
  // Only a swinging rope carries the swing over; a ladder keeps no speed from a rope before.
  RopePointView* rope = AsRopePoint(mAttached);
  const std::uint16_t flags = rope != nullptr ? rope->RopeFlags() : 0;
  if ((flags & (kRopeRigid | kRopeSwinging)) != kRopeSwinging) mRopeAngle = mRopeSpeed = mRopeDrive = 0;
}

void cHero::RopeSwingStart() {
  mRopeAngle = mRopeSpeed = mRopeDrive = 0;
  RopePointView* rope = AsRopePoint(mAttached);
  const cFolder* folder = FolderOf(mAttached);
  if (rope == nullptr || folder == nullptr || folder->mChildren.Count() == 0) return;
  if ((rope->RopeFlags() & (kRopeRigid | kRopeSwinging)) != kRopeSwinging) return;
  const FPoint anchor = folder->mChildren[0]->GetCenter();
  const float handY = mY + mBoundY + mHandOffset;
  mRopeAngle = kHalfPi - std::atan2(handY - anchor.mY, mX - anchor.mX);
  if (mRopeAngle > kPiF) mRopeAngle = kPiF - mRopeAngle;
  if (std::fabs(mRopeAngle) < kHalfPi && mRopeArc > kStillArc && mRopeLength > kMinRopeLength) {
    mRopeSpeed += mRopeArc * (1 - std::fabs(mRopeAngle) / kHalfPi) * (2 * mVelocity.mX / mRopeArc) / mRopeLength;
  }
}

bool cHero::CanEnterObject() {
  if (mDeathState != 0 || mWinState != 0 || mAppearing != 0) return false;
  if (mAttached == nullptr || mAttachedNow != 0 || mAttached->TypeId() == kTypeRopePoint) return false;
  const bool locked = mStoryLock != 0;
  // Jump held on the way up passes a cannon by; a turning pad's board catches whatever the key.
  if (!locked && mJump != 0 && mVelocity.mY <= 0 && AsTurningPad(mAttached) == nullptr) return false;
  if (mAttached == mLeftObject) return false;
  if (mAirborne != 0) return true;
  return !locked && (mMoveY > 0 || mSteerY > 0);
}

float cHero::RopeSwingSpeed() const { return std::sin(mRopeSpeed) * mRopeLength; }

bool cHero::NearLadderTop() const {
  const cFolder* folder = FolderOf(mAttached);
  if (folder == nullptr || folder->mChildren.Count() == 0) return false;
  const float top = std::fmin(folder->mChildren[0]->GetCenter().mY,
                              folder->mChildren[folder->mChildren.Count() - 1]->GetCenter().mY);
  return mY + mBoundY + mHandOffset - top <= mBoundH;
}

bool cHero::RopeRelease() {
  if (mDeathState != 0 || mWinState != 0 || mAppearing != 0) return true;
  if (mStoryLock != 0) return false;
  RopePointView* rope = AsRopePoint(mAttached);
  const std::uint16_t flags = rope != nullptr ? rope->RopeFlags() : 0;
  const bool swinging = (flags & kRopeSwinging) != 0;
  if (mJump != 0 && mPrevJump == 0) {
    if (swinging) {
      // The pointer below the hero drops it.
      if (mSteerY > 0) return true;
      JumpadPush({RopeSwingSpeed(), kExitImpulse.mY}, kSwingExitPush, kExitPushMs);
      return true;
    }
    if (mPointerDY > 0) return true;
    JumpadPush(kExitImpulse, kRopeExitPush, kExitPushMs);
    return true;
  }
  if (mSlink != mPrevSlink) return true;
  if (!swinging && mMoveY != 0 && mMoveY != mPrevMoveY) {
    if (mMoveY > 0) return true;
    JumpadPush(kExitImpulse, kRopeExitPush, kExitPushMs);
    return true;
  }
  const bool ladder = (flags & (kRopeRigid | kRopeSwinging)) == (kRopeRigid | kRopeSwinging);
  if (ladder && mKeyMoveX != 0 && mKeyMoveX != mPrevKeyMoveX) {
    // A ladder keeps no swing, so a plain sideways step only lets go: near the top that would
    // drop the hero down the ladder it has just climbed instead of onto the ledge it leads to.
    if (mMoveY < 0 || NearLadderTop()) {
      JumpadPush({RopeSwingSpeed(), kExitImpulse.mY}, kSwingExitPush, kExitPushMs);
    } else {
      mVelocity.mX += RopeSwingSpeed();
    }
    return true;
  }
  return false;
}

bool cHero::StairUpdate() {
  RopePointView* rope = AsRopePoint(mAttached);
  const cFolder* folder = FolderOf(mAttached);
  if (rope == nullptr || folder == nullptr || folder->mChildren.Count() == 0) return false;
  if (RopeRelease()) {
    PlaySoundAt("HERO_JUMP", 1);
    return false;
  }
  const std::uint16_t flags = rope->RopeFlags();
  const bool rigid = (flags & kRopeRigid) != 0;
  const bool swinging = (flags & kRopeSwinging) != 0;
  const FPoint first = folder->mChildren[0]->GetCenter();
  const float handY = mY + mBoundY + mHandOffset;
  if (rigid || swinging) {
    if (!folder->ProjectOnRope({mX, handY}, mRopeArc)) return false;
  } else {
    mRopeArc = mX - first.mX;
    if (mRopeArc < 0 || mRopeArc > mRopeLength) return false;
  }

  mPlayer.mFlags &= static_cast<std::uint8_t>(~kAnimPlaying);
  const bool locked = mStoryLock != 0;
  const int moveX = locked ? 0 : mMoveX;
  const bool down = !locked && (mMoveY > 0 || mSteerY > 0);
  const bool up = !locked && (mMoveY < 0 || mSteerY < 0);
  PeriodicSound& sound = mSounds[rigid ? kSoundStair : kSoundRope];
  const float slope = rope->Slope();
  if (swinging) {
    PlayAnimation(rigid ? kAnimStair : kAnimVRope, true, false, false);
    if (down || up) {
      mRopeArc += down ? kClimbStep : -kClimbStep;
      mPlayer.StepLoop();
      UpdatePeriodicSoundAt(sound, *this);
    }
  } else if (std::fabs(slope) > kFlatSlope) {
    PlayAnimation(kAnimDRope, true, false, false);
    mRopeSpeed = std::clamp(mRopeSpeed + slope * kSlideFactor, -kSlideLimit, kSlideLimit);
    const float step = mRopeSpeed + (moveX > 0 ? kClimbStep : moveX < 0 ? -kClimbStep : 0);
    mRopeArc += step;
    if (mRopeArc > 0 && mRopeArc < mRopeLength) {
      if (step > 0.1f) {
        SetFacing(1);
      } else if (step < 0.01f) {
        SetFacing(-1);
      }
    } else {
      SetFacing(moveX);
    }
  } else {
    PlayAnimation(kAnimHRope, true, false, false);
    if (moveX != 0) {
      mRopeArc += static_cast<float>(moveX) * kClimbStep;
      mPlayer.StepLoop();
      SetFacing(moveX);
      UpdatePeriodicSoundAt(sound, *this);
    }
  }

  FPoint target;
  if (!rigid && !swinging) {
    mRopeArc = std::clamp(mRopeArc, 0.0f, std::fmax(mRopeLength, 0.0f));
    target = {first.mX + mRopeArc, first.mY};
  } else {
    float along = mRopeArc;
    folder->PointOnRope(along, target);
  }
  if (swinging && !rigid) {
    mRopeSpeed *= kSwingDamping;
    mRopeDrive *= kDriveDamping;
    float theta = AngleDifference(kHalfPi - std::atan2(handY - first.mY, mX - first.mX), 0);
    if (mRopeArc > kStillArc) {
      // Once per new left or right press.
      const int kick = moveX != 0 && moveX != mLastMoveX ? moveX : 0;
      float share = 1;
      if (mRopeLength > kFullDriveArc) {
        if (mRopeArc < kFullDriveArc) share = std::sqrt(mRopeArc / kFullDriveArc);
      } else {
        share = std::sqrt(mRopeArc / mRopeLength);
      }
      mRopeDrive += kDriveImpulse * static_cast<float>(kick) * share;
    } else {
      mRopeSpeed = mRopeDrive = 0;
    }
    mRopeDrive -= theta * kRestoringDrive / kHalfPi;
    mRopeDrive = std::clamp(mRopeDrive, -kDriveLimit, kDriveLimit);
    mRopeSpeed = std::clamp(mRopeSpeed, -kSpeedLimit, kSpeedLimit);
    theta = std::clamp(theta, -kHalfPi, kHalfPi);
    mRopeSpeed += mRopeDrive * kDriveToSpeed;
    theta += mRopeSpeed;
    mRopeAngle = theta;
    target = {first.mX + mRopeArc * std::sin(theta), first.mY + mRopeArc * std::cos(theta)};
  } else if (!rigid && !swinging) {
    const float d = std::fabs(first.mX - mX);
    const float half = mRopeLength / 2;
    const float sag = d < half ? kMaxSag * d / half : kMaxSag * (1 - (d - half) / half);
    target.mY = first.mY + d * slope + sag;
  }
  target.mY -= mHandOffset + mBoundY;
  mVelocity = Vec2Sub(target, {mX, mY});

  if (swinging) {
    if (down) {
      mLookY = 1;
    } else if (up) {
      mLookY = -1;
    } else {
      mFreezeLookY = 1;
    }
  } else if (moveX != 0) {
    mLookX = mFacing == 0 ? 1 : -1;
  } else {
    mFreezeLookX = 1;
  }
  return true;
}

void cHero::DragRopeSwing() {
  cFolder* folder = FolderOf(mAttached);
  if (folder == nullptr || folder->mChildren.Count() <= 1) return;
  const FPoint anchor = folder->mChildren[0]->GetCenter();
  FPoint u = Vec2Sub({mX, mY + mBoundY + mHandOffset}, anchor);
  Vec2Normalize(u);
  float s = 0;
  for (int i = 1; i < folder->mChildren.Count(); ++i) {
    const cWayPoint* before = folder->mChildren[i - 1]->AsWayPoint();
    s += before != nullptr ? before->mDistanceToNext : 0;
    cWayPoint* member = folder->mChildren[i]->AsWayPoint();
    if (member == nullptr) continue;
    PlaceMember(*member, Vec2Add(anchor, Vec2Scale(u, s)));
    if (s - mRopeArc > kDragReach) break;
  }
}

void cHero::DragRopeBend() {
  cFolder* folder = FolderOf(mAttached);
  if (folder == nullptr || folder->mChildren.Count() <= 2) return;
  const int count = folder->mChildren.Count();
  const FPoint first = folder->mChildren[0]->GetCenter();
  const FPoint last = folder->mChildren[count - 1]->GetCenter();
  const FPoint hands{mX, mY + mBoundY + mHandOffset};
  for (int i = 1; i + 1 < count; ++i) {
    cWayPoint* member = folder->mChildren[i]->AsWayPoint();
    if (member == nullptr) continue;
    const FPoint centre = member->GetCenter();
    const FPoint a = centre.mX < hands.mX ? first : hands;
    const FPoint b = centre.mX < hands.mX ? hands : last;
    const float width = b.mX - a.mX;
    if (!(width > kBendMinWidth)) continue;
    PlaceMember(*member, {centre.mX, a.mY + (centre.mX - a.mX) * (b.mY - a.mY) / width});
  }
}

bool cHero::JumpadWantsRelease() const {
  if (mDeathState != 0 || mWinState != 0 || mAppearing != 0) return true;
  return mStoryLock == 0 && mJump != 0 && mPrevJump == 0 && mPadRideTicks > kPadCatchGraceTicks;
}

void cHero::RideJumpad() {
  TurningPadView* pad = AsTurningPad(mAttached);
  if (pad == nullptr) {
    LetGo();
    return;
  }
  PlayAnimation(kAnimStand, true, false, false);
  mAngle = mAttached->mAngle;
  mLeftObject = mAttached;
  ++mPadRideTicks;
  if (JumpadWantsRelease()) {
    pad->Launch(this);
    mAngle = 0;
    LetGo();
  }
}

bool cHero::CannonRelease() {
  if (mDeathState != 0 || mWinState != 0 || mAppearing != 0) return true;
  if (mStoryLock != 0 || mJump == 0 || mPrevJump != 0) return false;
  JumpadPush(kExitImpulse, kSwingExitPush, kExitPushMs);
  return true;
}

void cHero::RideCannon() {
  CannonView* cannon = AsCannon(mAttached);
  if (cannon == nullptr) {
    LetGo();
    return;
  }
  PlayAnimation(kAnimStand, true, false, false);
  SetFacing(std::fabs(AngleDifference(cannon->BarrelAngle(), 0)) < kHalfPi ? 1 : -1);
  const bool locked = mStoryLock != 0;
  if (mKeyboardMode != 0) {
    // The barrel angle grows counter-clockwise: right and down turn it clockwise. The vertical
    // input wins over the horizontal one.
    const int turn = locked ? 0 : mMoveY != 0 ? -Sign(mMoveY) : -Sign(mMoveX);
    if (turn != 0) {
      cannon->AddAngularSpeed(static_cast<float>(turn) * kCannonTurn);
      cannon->SetHeld(true);
    }
  } else {
    cannon->SetHeld(false);
    cannon->SetTargetAngle(mSteerAngle);
  }
  if (!locked && mSlink != 0) cannon->Fire();
  if (CannonRelease()) {
    // Not pulled straight back in while the box still overlaps the cannon's.
    mLeftObject = mAttached;
    LetGo();
  }
}

}  // namespace Wexo

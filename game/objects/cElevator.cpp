/*
 * Each Update works out where the platform should be as an offset from mStart and sets mVelocity
 * to the distance still missing, and Move then adds that velocity to the position. The offset
 * comes from a state machine that runs on mClock, with the sag laid on top. OnTouch leaves a flag
 * that the next Update uses up, so touches must arrive between two updates. Init has to run before
 * all this, because it stores the start point and the ungrown boxes that later steps measure from.
 */
#include "game/objects/cElevator.h"

#include <algorithm>
#include <cmath>

#include "game/world/cFolder.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::uint16_t kOutsideTicks = 500;
// Milliseconds added to mClock by one Update, so the waits and the trip time are in milliseconds.
// The conversion of mSagTime in Init rests on the same tick length.
constexpr std::uint32_t kTick = 10;
// Trips shorter than this play no travel sounds; the finish sound comes this long before the end.
constexpr std::int32_t kSoundLead = 500;
constexpr std::uint8_t kSolidAlpha = 16;
// Must agree with HasPath, which asks for more than 3 points.
constexpr std::uint32_t kMinPathMembers = 4;

// The numbers select the field in Transfer, so stored data depends on them: changing one would
// send a saved value to another field.
enum Tag : std::int16_t {
  kTagFirstWait = 53,
  kTagOffsetX = 54,
  kTagOffsetY = 55,
  kTagTripTime = 56,
  kTagWaitForHero = 57,
  kTagSagDepth = 58,
  kTagSagTime = 59,
  kTagEasing = 60,
  kTagEndWait = 61,
  kTagGrowX = 62,
  kTagGrowY = 63,
  kTagFade = 64,
  kTagUsePath = 65,
  kTagMirror = 66,
};

void Widen(FPoint& min, FPoint& max, FPoint point) {
  min = {std::min(min.mX, point.mX), std::min(min.mY, point.mY)};
  max = {std::max(max.mX, point.mX), std::max(max.mY, point.mY)};
}

}  // namespace

// The two halves mirror each other about x = 0.5, where both give 0.5. With p = 2, x = 0.25 gives
// y = 0.5 and the result 0.125, and x = 0.75 gives 0.875. A power of 1 is plain linear motion.
float EaseInOut(float x, float p) {
  const float y = x < 0.5f ? 2 * x : 2 * (1 - x);
  // The common powers without pow, which gives the same values for them.
  const float power = p == 1 ? y : (p == 2 ? y * y : std::pow(y, p));
  return x < 0.5f ? power / 2 : 1 - power / 2;
}

cElevator::cElevator() { mTickLimit = kOutsideTicks; }

bool cElevator::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagFirstWait: TransferU32(read, text, stream, mFirstWait); return true;
    case kTagOffsetX: TransferS16(read, text, stream, mOffsetX); return true;
    case kTagOffsetY: TransferS16(read, text, stream, mOffsetY); return true;
    case kTagTripTime: TransferS32(read, text, stream, mTripTime); return true;
    case kTagWaitForHero: TransferU8(read, text, stream, mWaitForHero); return true;
    case kTagSagDepth: TransferS16(read, text, stream, mSagDepth); return true;
    case kTagSagTime: TransferS32(read, text, stream, mSagTime); return true;
    case kTagEasing: TransferS16(read, text, stream, mEasing); return true;
    case kTagEndWait: TransferS32(read, text, stream, mEndWait); return true;
    case kTagGrowX: TransferS16(read, text, stream, mGrowX); return true;
    case kTagGrowY: TransferS16(read, text, stream, mGrowY); return true;
    case kTagFade: TransferU8(read, text, stream, mFade); return true;
    case kTagUsePath: TransferU8(read, text, stream, mUsePath); return true;
    case kTagMirror: TransferU8(read, text, stream, mMirrorByDirection); return true;
    default: return cInstance::Transfer(tag, read, text, stream, type);
  }
}

// Waiting for the hero comes before the timed waits. An end wait alone also selects kWaitStart,
// but it does not delay the first trip: mFirstWaitPending makes Update compare with mFirstWait,
// and if that is 0 the first tick already starts travelling.
std::int32_t cElevator::StartState() const {
  if (mWaitForHero != 0) return kWaitHero;
  if (mEndWait > 0 || mFirstWait != 0) return kWaitStart;
  return kTravel;
}

void cElevator::Init() {
  UpdateBounds();
  mStart = {mX, mY};
  // Milliseconds to ticks, in 64 bits: a map value near the 32-bit limit must not overflow.
  mSagTime = static_cast<std::int32_t>(static_cast<std::int64_t>(mSagTime) * 100 / 1000);
  mCategory = kCategory;
  // A power of 0 or below would stand still or run off to infinity at the start.
  if (mEasing <= 0) mEasing = 100;
  // GrowBoxes works from these copies and not from the current boxes, so growth does not add up
  // from tick to tick.
  mSavedBound[0] = mBoundX;
  mSavedBound[1] = mBoundY;
  mSavedBound[2] = mBoundW;
  mSavedBound[3] = mBoundH;
  mSavedBox[0] = mBoxX;
  mSavedBox[1] = mBoxY;
  mSavedBox[2] = mBoxW;
  mSavedBox[3] = mBoxH;
  mBaseAlpha = mProto != nullptr ? cProto::Channel(mProto->mColorA, 24) : 255;
  mState = StartState();
  mFinishPlayed = mStartPlayed = 0;
  // Comes after mStart is set, since the path points are stored relative to it.
  BuildPath();
}

void cElevator::BuildPath() {
  mPath.Reserve(0);
  if (mUsePath == 0 || mParent == nullptr) return;
  // A parent that is no folder gives no path: the platform uses its straight offset.
  cFolder* folder = mParent->AsFolder();
  if (folder == nullptr || static_cast<std::uint32_t>(folder->mChildren.Count()) < kMinPathMembers) return;
  mPath.Reserve(static_cast<std::uint32_t>(folder->mChildren.Count()));
  // Each member gives a point in child order, whatever its type, so the order in the folder is the
  // route. With the start at (100, 150), a member at (300, 200) becomes (200, 50).
  for (int i = 0; i < folder->mChildren.Count(); ++i) {
    const FPoint p = folder->mChildren[i]->GetPosition();
    mPath.Add({p.mX - mStart.mX, p.mY - mStart.mY});
  }
  mPath.Init();
}

// Does not touch mClock, so callers reset it themselves. The plate sounds are for platforms that
// grow without a straight offset; those with an offset get the elevator sounds in Update.
void cElevator::SetState(std::int32_t state, bool silent) {
  mFinishPlayed = mStartPlayed = 0;
  if (!silent && state == kTravel && state != mState && mOffsetX == 0 && mOffsetY == 0 &&
      (mGrowX != 0 || mGrowY != 0)) {
    PlaySoundAt(mDirection == 0 ? "PLATE_FINISH" : "PLATE_START", 1.0f);
  }
  mState = state;
}

FPoint cElevator::WayAt(float e) {
  if (HasPath()) return mPath.Evaluate(e);
  return {mOffsetX * e, mOffsetY * e};
}

// Half the growth is taken off the left and top to keep the centre in place: with mGrowX = 40 and
// u = 0.5 the width gains 20 and the left edge moves by 10. A negative growth can shrink a side to
// 0 or less, which UpdateCategory treats as not solid.
void cElevator::GrowBoxes(float u) {
  const float k = mGrowX * u;
  const float l = mGrowY * u;
  mBoundX = mSavedBound[0] - k / 2;
  mBoundY = mSavedBound[1] - l / 2;
  mBoundW = mSavedBound[2] + k;
  mBoundH = mSavedBound[3] + l;
  mBoxX = mSavedBox[0] - k / 2;
  mBoxY = mSavedBox[1] - l / 2;
  mBoxW = mSavedBox[2] + k;
  mBoxH = mSavedBox[3] + l;
}

void cElevator::SetAlphas(std::uint8_t alpha) {
  for (std::uint32_t& color : mCornerColor) color = (color & 0xFFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
}

// Reading one corner is enough because SetAlphas gives all four the same alpha. Without mFade the
// alpha is ignored and the size alone decides.
void cElevator::UpdateCategory(bool tripEnded) {
  const std::uint8_t alpha = cProto::Channel(mCornerColor[0], 24);
  // A platform that ends its trip at alpha 16 stays solid; during a trip alpha 16 is not.
  const bool visible = tripEnded ? alpha >= kSolidAlpha : alpha > kSolidAlpha;
  const bool solid = mBoundW > 0 && mBoundH > 0 && (mFade == 0 || visible);
  mCategory = solid ? kCategory : 0;
}

void cElevator::Update() {
  mClock += kTick;
  mVelocity = {0, 0};
  FPoint d{0, 0};
  float sag = 0;
  // The counter climbs one step per touched tick and falls one per untouched tick, so the platform
  // rises again as smoothly as it sank. With a depth of 20 and a time of 50 ticks, a counter of 25
  // gives a sag of 10.
  if (mSagDepth != 0 && mSagTime > 0) {
    if (mHeroTouched != 0) {
      mSagCounter = std::min(mSagCounter + 1, mSagTime);
    } else {
      mSagCounter = std::max(mSagCounter - 1, 0);
    }
    sag = mSagDepth * EaseInOut(static_cast<float>(mSagCounter) / static_cast<float>(mSagTime), 2);
  }
  d.mY = sag;

  // The states are taken in this order, so a platform that starts travelling in a tick
  // travels in that tick.
  if (mState == kWaitHero && mHeroTouched != 0) {
    mWaitForHero = 0;
    if (mEndWait > 0 || (mFirstWaitPending != 0 && mFirstWait > 0)) {
      mState = kWaitStart;
      mFinishPlayed = mStartPlayed = 0;
    } else {
      SetState(kTravel, false);
    }
    // The clock kept running while the platform stood waiting for the hero. Without this reset the
    // wait or trip would begin partly or wholly used up.
    mClock = 0;
  }
  if (mState == kWaitStart) {
    // Waits compare unsigned: an end wait below 0 never runs out.
    if (mFirstWaitPending != 0) {
      if (mClock > mFirstWait) {
        mClock = 0;
        SetState(kTravel, false);
        mFirstWaitPending = 0;
      }
    } else if (mClock > static_cast<std::uint32_t>(mEndWait)) {
      mClock = 0;
      SetState(kTravel, false);
    }
  }
  // The offset starts from zero in each tick, so the far end must be set again here or the
  // platform would jump back to its start. If the wait runs out, the travel step below begins the
  // way back at u = 1, which is the same point.
  if (mState == kWaitEnd) {
    const FPoint end = WayAt(1);
    d = {end.mX, end.mY + sag};
    if (mClock > static_cast<std::uint32_t>(mEndWait)) {
      mClock = 0;
      SetState(kTravel, false);
    }
  }
  if (mState == kTravel) {
    if ((mOffsetX != 0 || mOffsetY != 0) && mTripTime >= kSoundLead) {
      // With a trip of 2000 the finish sound is due from clock 1500; the flag stops it from
      // repeating on the following ticks.
      if (mFinishPlayed == 0 && mClock >= static_cast<std::uint32_t>(mTripTime - kSoundLead)) {
        PlaySoundAt("ELEVATOR_FINISH", 1.0f);
        mFinishPlayed = 1;
      }
      if (mStartPlayed == 0) {
        PlaySoundAt("ELEVATOR_START", 1.0f);
        mStartPlayed = 1;
      }
    }
    if (mTripTime > 0) {
      if (mClock <= static_cast<std::uint32_t>(mTripTime)) {
        // Here u is the fraction of the way out, so it runs backwards on the return: 500 of 2000
        // gives 0.25 going out and 0.75 coming back.
        float u = static_cast<float>(mClock) / static_cast<float>(mTripTime);
        if (mDirection != 0) u = 1 - u;
        const FPoint way = WayAt(EaseInOut(u, mEasing / 100.0f));
        d = {way.mX, way.mY + sag};
        // The boxes grow with u, not with the eased progress.
        GrowBoxes(u);
        if (mFade != 0) SetAlphas(static_cast<std::uint8_t>(std::lround((1 - u) * mBaseAlpha)));
        UpdateCategory(false);
      } else {
        // The clock may step over the trip's end without hitting it, as 1000 to 1010 does for a
        // trip of 1005. The exact end values for place, boxes and alpha are therefore set here.
        const bool out = mDirection == 0;
        if (out) {
          const FPoint end = WayAt(1);
          d = {end.mX, end.mY + sag};
        }
        GrowBoxes(out ? 1.0f : 0.0f);
        if (mFade != 0) SetAlphas(out ? 0 : mBaseAlpha);
        UpdateCategory(true);
        mDirection = out ? 1 : 0;
        mFinishPlayed = mStartPlayed = 0;
        mState = out ? kWaitEnd : kWaitStart;
        mClock = 0;
      }
    }
  }

  mVelocity = {mStart.mX + d.mX - mX, mStart.mY + d.mY - mY};
  // A horizontal velocity of 0 changes nothing, so a waiting platform keeps its last facing.
  if (mMirrorByDirection != 0 && mProto != nullptr) {
    if (mVelocity.mX < 0) mProto->mFlags |= kProtoFlipX;
    if (mVelocity.mX > 0) mProto->mFlags = static_cast<std::uint16_t>(mProto->mFlags & ~kProtoFlipX);
  }
  // The touch lasts for one Update; a hero who stays on must be reported again before the next
  // one.
  mHeroTouched = 0;
}

void cElevator::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cElevator::OnTouch(cInstance* other) {
  if (other != nullptr && other->TypeId() == kTypeHero) mHeroTouched = 1;
}

void cElevator::GetWorldBox(FPoint& min, FPoint& max) const {
  min = mStart;
  max = mStart;
  Widen(min, max, {mStart.mX + mOffsetX, mStart.mY + mOffsetY});
  if (HasPath()) {
    // A path platform counts as visible while any part of its way is, so it is never put to
    // sleep and reset in mid-ride.
    for (std::uint32_t i = 0; i < mPath.Count(); ++i) {
      const FPoint p = mPath.Point(i);
      Widen(min, max, {mStart.mX + p.mX, mStart.mY + p.mY});
    }
    Widen(min, max, {mX, mY});
  }
  // The local extents are added after all the points are gathered, so the box has room for the
  // platform's own size at each of them.
  min = {min.mX + mLocalMin.mX, min.mY + mLocalMin.mY};
  max = {max.mX + mLocalMax.mX, max.mY + mLocalMax.mY};
}

void cElevator::Reset() {
  cUnit::Reset();
  mDirection = 0;
  mHeroTouched = 0;
  mSagCounter = 0;
  mFinishPlayed = mStartPlayed = 0;
  mFirstWaitPending = 1;
  mClock = 0;
  // A growth of 0 puts the saved boxes back, which is why Init must have filled them before a
  // Reset.
  GrowBoxes(0);
  SetAlphas(mBaseAlpha);
  mState = StartState();
}

}  // namespace Wexo

/*
 * Moves a press through an endless cycle of waiting, going down, holding and going back. Update
 * tests the timer against the length of the current state, sets a velocity through Place, and adds
 * 10 to the timer at the end, so a new state's next test sees 10. Move then applies the velocity.
 * The looped sound runs during the way back and is also stopped by Reset, Deactivate and the
 * destructor.
 */
#include "game/enemies/cPressUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Wexo {

namespace {
constexpr std::uint16_t kPressCategory = 0x200;
}  // namespace

cPressUnit::cPressUnit() {
  if (SoundEntry* entry = FindSoundEntry(gSoundTable, "PRESS_BACK")) mBackSound.mEntry = PickLinkedSound(entry);
  mTicksOutside = 0;
  mTickLimit = 0;
  mCategory = kPressCategory;
}

cPressUnit::~cPressUnit() { ReleaseBackSound(); }

bool cPressUnit::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 104: TransferS16(read, text, stream, mTravelX); return true;
    case 105: TransferS16(read, text, stream, mTravelY); return true;
    case 106: TransferU16(read, text, stream, mDownTime); return true;
    case 107: TransferU16(read, text, stream, mBackTime); return true;
    case 108: TransferU16(read, text, stream, mHoldTime); return true;
    case 109: TransferU16(read, text, stream, mWaitTime); return true;
    case 110: TransferU16(read, text, stream, mStartOffset); return true;
    case 111: TransferU8(read, text, stream, mStartState); return true;
    default: break;
  }
  return cUnit::Transfer(tag, read, text, stream, type);
}

void cPressUnit::ReleaseBackSound() { StopLoopedSound(mBackSound); }

// A negative timer lengthens the first stay: with mStartOffset 500 and mWaitTime 1000 the press
// waits about 1500 ms once, then 1000 in later cycles. The offset has no effect when the press
// starts while moving.
void cPressUnit::Reset() {
  cUnit::Reset();
  mPressState = mStartState;
  mTimer = (mStartState == kPressWait || mStartState == kPressHold) ? -static_cast<std::int32_t>(mStartOffset) : 0;
  mVelocity = {0, 0};
  ReleaseBackSound();
}

void cPressUnit::Deactivate() { ReleaseBackSound(); }

// A length of 0 counts as already finished, which also avoids dividing by zero.
float cPressUnit::Fraction(std::int32_t timer, std::uint16_t length) {
  if (length == 0) return 1.0f;
  return static_cast<float>(timer) / static_cast<float>(length);
}

// The curve starts slowly and is fastest at the far end: f = 0.5 gives 1 - cos(pi / 4), about
// 0.29, so a travel of 200 has covered about 59. The velocity is the gap from the actual position,
// so rounding errors don't add up.
void cPressUnit::Place(float f) {
  const float factor = 1.0f - std::cos(f * std::numbers::pi_v<float> / 2.0f);
  const float tx = mStart.mX + static_cast<float>(mTravelX) * factor;
  const float ty = mStart.mY + static_cast<float>(mTravelY) * factor;
  mVelocity = {tx - mX, ty - mY};
}

void cPressUnit::Update() {
  switch (mPressState) {
    case kPressWait:
      if (mTimer > static_cast<std::int32_t>(mWaitTime)) {
        mPressState = kPressDown;
        mTimer = 0;
        mVelocity = {0, 0};
        StopLoopedSound(mBackSound);
        PlaySoundAt("PRESS_START", 1.0f);
      }
      break;
    case kPressDown:
      if (mTimer > static_cast<std::int32_t>(mDownTime)) {
        mPressState = kPressHold;
        mTimer = 0;
        mVelocity = {0, 0};
        // A descent of 0 ms never had a tick of its own: it ends at the end point.
        if (mDownTime == 0) Place(1.0f);
        StopLoopedSound(mBackSound);
        PlaySoundAt("PRESS_STOP", 1.0f);
      } else {
        Place(Fraction(mTimer, mDownTime));
      }
      break;
    case kPressHold:
      if (mTimer > static_cast<std::int32_t>(mHoldTime)) {
        mPressState = kPressBack;
        mTimer = 0;
        mVelocity = {0, 0};
        PlayLoopSoundAt(mBackSound, 1.0f);
      }
      break;
    case kPressBack:
      if (mTimer > static_cast<std::int32_t>(mBackTime)) {
        mPressState = kPressWait;
        mTimer = 0;
        mVelocity = {0, 0};
        if (mBackTime == 0) Place(0.0f);
        StopLoopedSound(mBackSound);
      } else if (mBackTime == 0) {
        Place(0.0f);
      } else {
        // The fraction counts down, so the same curve runs in reverse, leaving the end point fast
        // and slowing towards mStart. With mBackTime 400 and the timer at 100 it is 0.75.
        Place(static_cast<float>(static_cast<std::int32_t>(mBackTime) - mTimer) / static_cast<float>(mBackTime));
      }
      break;
    default:
      break;
  }
  mTimer += 10;
  UpdateLoopSoundAt(mBackSound, 1.0f);
}

void cPressUnit::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

// Spans both ends of the travel. The min and max are needed because travel may be negative: a
// start of 100 with mTravelY -80 spans 20 to 100 before the local box is added.
void cPressUnit::GetWorldBox(FPoint& min, FPoint& max) const {
  const float endX = mStart.mX + static_cast<float>(mTravelX);
  const float endY = mStart.mY + static_cast<float>(mTravelY);
  min = {std::min(mStart.mX, endX) + mLocalMin.mX, std::min(mStart.mY, endY) + mLocalMin.mY};
  max = {std::max(mStart.mX, endX) + mLocalMax.mX, std::max(mStart.mY, endY) + mLocalMax.mY};
}

}  // namespace Wexo

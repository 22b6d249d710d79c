/*
 * Takes a plate through rest, shaking, falling and gone, then back to rest. The flags add up
 * rather than replace each other, so Update and Draw test mGone before the earlier stages. Hit
 * starts the run, Update advances it, Move applies the velocity and Restore ends it. One timer
 * serves both the shake delay and the time out of sight.
 */
#include "game/objects/cFallSurface.h"

#include "game/core/GameRandom.h"
#include "game/core/cStream.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagShakeX = 126;
constexpr std::int16_t kTagShakeY = 127;
constexpr std::int16_t kTagFallDelay = 137;
constexpr std::uint16_t kOutsideTicks = 500;
constexpr std::uint32_t kTick = 10;

}  // namespace

bool cFallSurface::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagShakeX:
      TransferS16(read, text, stream, mShakeX);
      return true;
    case kTagShakeY:
      TransferS16(read, text, stream, mShakeY);
      return true;
    case kTagFallDelay:
      TransferU32(read, text, stream, mFallDelay);
      return true;
    default:
      return cInstance::Transfer(tag, read, text, stream, type);
  }
}

void cFallSurface::Init() {
  cInstance::Init();
  // Restore and the fade-in need this place, because the plate's own position moves away during
  // the fall.
  mStart = {mX, mY};
  mTickLimit = kOutsideTicks;
}

bool cFallSurface::Hit(float /*amount*/, cInstance* /*source*/, FPoint /*push*/, int /*share*/) {
  if (mTriggered == 0) {
    mTriggered = 1;
    PlaySoundAt("SHAKE_PLATE", 1.0f);
  }
  return true;
}

void cFallSurface::Deactivate() {
  if (mTriggered != 0 || mFalling != 0 || mGone != 0) Restore();
}

void cFallSurface::Restore() {
  mVelocity = {0, 0};
  mTriggered = mFalling = mGone = 0;
  mTimer = 0;
  mX = mStart.mX;
  mY = mStart.mY;
  // The position is put back first, as the grid is handed the plate itself to find the edges.
  if (mLevel != nullptr) mLevel->mSegmentGrid.EnableSegmentsInBox(*this);
}

void cFallSurface::Update() {
  if (mTriggered == 0) return;
  mTimer += kTick;
  if (mGone != 0) {
    if (mTimer > kGoneTime) Restore();
    return;
  }
  if (mFalling != 0) {
    mVelocity.mY += kGravity;
    const FPoint min{mX + mBoxX, mY + mBoxY};
    if (mLevel != nullptr && !mLevel->IsBoxInView(min, {min.mX + mBoxW, min.mY + mBoxH})) mGone = 1;
    // Holding the timer at 0 during the fall makes the gone time count from the tick the plate
    // left the view.
    mTimer = 0;
    return;
  }
  // With a delay of 500 the plate drops at timer 510, the 51st tick after the touch.
  if (mTimer > mFallDelay) {
    if (mLevel != nullptr) mLevel->mSegmentGrid.DisableSegmentsOf(*this);
    mFalling = 1;
    PlaySoundAt("FALL_PLATE", 1.0f);
  }
}

void cFallSurface::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cFallSurface::DrawAt(FPoint position) {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  // DrawImage is given no position, so the plate is moved for the call and put back afterwards.
  const float x = mX;
  const float y = mY;
  mX = position.mX;
  mY = position.mY;
  DrawImage(mProto->mImage, 0, false);
  mX = x;
  mY = y;
}

void cFallSurface::Draw() {
  if (mGone != 0) {
    if (mTimer <= kFadeInStart) return;
    // 1020000 is 4000 * 255, so alpha climbs from 0 at 4000 ms to 255 at 5000; timer 4500 gives
    // 127. The return above keeps the unsigned subtraction from wrapping.
    const std::uint32_t alpha = (mTimer * 255u - 1020000u) / 1000u;
    std::uint32_t saved[4];
    for (int k = 0; k < 4; ++k) {
      saved[k] = mCornerColor[k];
      mCornerColor[k] = (alpha & 0xFFu) << 24 | 0xFFFFFFu;
    }
    DrawAt(mStart);
    for (int k = 0; k < 4; ++k) mCornerColor[k] = saved[k];
    return;
  }
  if (mTriggered != 0 && mFalling == 0) {
    // A delay of 0 falls on the next tick and shows no shake (no 0 / 0).
    const float t = mFallDelay == 0 ? 0.0f : static_cast<float>(mTimer) / static_cast<float>(mFallDelay);
    // Drawing may run any number of times per tick, so its jitter never steps the game's
    // generator.
    const float dy = static_cast<float>(gDrawRandom.NextSigned()) / 32768.0f * (t * mShakeY * 0.01f);
    // The jitter's reach grows with t: halfway through the delay, a shake of 200 scales it by 0.5
    // * 200 * 0.01 = 1 px.
    const float dx = static_cast<float>(gDrawRandom.NextSigned()) / 32768.0f * (t * mShakeX * 0.01f);
    DrawAt({mX + dx, mY + dy});
    return;
  }
  cInstance::Draw();
}

}  // namespace Wexo

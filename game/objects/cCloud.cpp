/*
 * Moves a cloud at constant speed and brings it back on the opposite side once it has left the
 * reachable part of its layer. Loading fills the raw values, BindResources converts them, and
 * after that Update changes the real position while Draw adds the sway only for the length of the
 * base drawing.
 */
#include "game/objects/cCloud.h"

#include <cmath>

#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagSpeedX = 124;
constexpr std::int16_t kTagSpeedY = 125;
constexpr std::int16_t kTagPeriodX = 165;
constexpr std::int16_t kTagPeriodY = 166;
constexpr std::int16_t kTagSwayX = 167;
constexpr std::int16_t kTagSwayY = 168;
constexpr double kPi = 3.14159265358979323846;

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// One axis of the wrap: `offset` is the box's near edge from the position, `size` its extent.
void Wrap(float& position, float speed, float offset, float size, float low, float high) {
  // Only the side the cloud is heading for is tested. Moving right, it waits until the near edge
  // is past the high bound; otherwise until the far edge is below the low one, so it is wholly out
  // of range before it jumps.
  const float first = position + offset;
  if (speed > 0) {
    if (first > high) position = low - size;
  } else if (first + size < low) {
    position = high - offset;
  }
}

}  // namespace

bool cCloud::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagSpeedX: TransferFloat(read, text, stream, mSpeedX); return true;
    case kTagSpeedY: TransferFloat(read, text, stream, mSpeedY); return true;
    case kTagPeriodX: TransferS32(read, text, stream, mSwayPeriodX); return true;
    case kTagPeriodY: TransferS32(read, text, stream, mSwayPeriodY); return true;
    case kTagSwayX: TransferFloat(read, text, stream, mSwayX); return true;
    case kTagSwayY: TransferFloat(read, text, stream, mSwayY); return true;
    default: return cInstance::Transfer(tag, read, text, stream, type);
  }
}

int cCloud::BindResources() {
  const int result = cInstance::BindResources();
  // A map float that is not finite would carry into every position and vertex.
  mSpeedX = Finite(mSpeedX) / 100;
  mSpeedY = Finite(mSpeedY) / 100;
  mSwayX = Finite(mSwayX);
  mSwayY = Finite(mSwayY);
  return result;
}

void cCloud::Update() {
  mClock += 10;
  mX += mSpeedX;
  mY += mSpeedY;
  if (mLevel == nullptr) return;
  const FPoint parallax = Parallax();
  const float w = static_cast<float>(mLevel->mScreenWidth);
  const float h = static_cast<float>(mLevel->mScreenHeight);
  const float lw = static_cast<float>(mLevel->mWidth);
  const float lh = static_cast<float>(mLevel->mHeight);
  // The level is centred on 0, and parallax shrinks the range the view can reach. With a screen of
  // 800 and a level of 3200, parallax 1 gives -1600 to 1600, 0.5 gives -1000 to 1000, and 0 just
  // the screen, -400 to 400.
  const float left = (w / 2 - lw / 2) * parallax.mX - w / 2;
  const float right = w / 2 + (lw / 2 - w / 2) * parallax.mX;
  const float top = (h / 2 - lh / 2) * parallax.mY - h / 2;
  const float bottom = h / 2 + (lh / 2 - h / 2) * parallax.mY;
  Wrap(mX, mSpeedX, mBoxX, mBoxW, left, right);
  Wrap(mY, mSpeedY, mBoxY, mBoxH, top, bottom);
}

float cCloud::SwayAt(std::int32_t period, float amplitude) const {
  // Twice the period as an unsigned 32-bit divisor, as for every other period; a divisor of 0
  // (period 0, or -2^31 doubled) means no sway.
  const std::uint32_t divisor = static_cast<std::uint32_t>(period) * 2u;
  if (period == 0 || divisor == 0) return 0;
  // With a period of 1000 the wave repeats every 2000 ms: full amplitude at phase 0, none at 500,
  // the negative amplitude at 1000.
  const std::uint32_t phase = mClock % divisor;
  return static_cast<float>(amplitude * std::cos(kPi * static_cast<double>(phase) /
                                                 static_cast<double>(static_cast<std::uint32_t>(period))));
}

void cCloud::Draw() {
  // The position is put back after drawing; otherwise the sway would add up frame by frame and
  // disturb the wrap.
  const float x = mX;
  const float y = mY;
  mX += SwayAt(mSwayPeriodX, mSwayX);
  mY += SwayAt(mSwayPeriodY, mSwayY);
  cInstance::Draw();
  mX = x;
  mY = y;
}

}  // namespace Wexo

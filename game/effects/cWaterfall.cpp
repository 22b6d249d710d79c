/*
 * Draws the object's picture, then a second image sliding over the same quad. The clock, the
 * period and the flow angle give ScrollOffset, and Draw adds it to both ends of the second image's
 * texture range. BindResources has to run before ScrollOffset, which expects radians.
 */
#include "game/effects/cWaterfall.h"

#include <cmath>

#include "game/core/ObjectTypes.h"
#include "game/core/QuadDrawing.h"
#include "game/effects/EffectProperties.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Travel along one axis: the clock modulo the time one repetition takes along that axis, as a
// fraction of a repetition, signed like the axis' share of the direction.
double AxisScroll(std::uint32_t clock, double share, double period) {
  // A share close to 0 would make the repetition time period / share grow without bound.
  if (std::fabs(share) <= 0.001 || period == 0) return 0;
  // With period 1000 and share 0.5 one repetition takes 2000 along this axis, so clocks 500 and
  // 2500 both give 0.25. With share -0.5 fmod keeps the clock's sign and the result is -0.25.
  return std::fmod(static_cast<double>(clock), period / share) * share / period;
}

}  // namespace

bool cWaterfall::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 92: TransferFiniteFloat(read, text, stream, mFlowAngle, 0.0f); return true;
    case 93: TransferFiniteFloat(read, text, stream, mRepeatX, 0.0f); return true;
    case 94: TransferFiniteFloat(read, text, stream, mRepeatY, 0.0f); return true;
    case 95: TransferU16(read, text, stream, mPeriod); return true;
    case 96: TransferU8(read, text, stream, mAlpha); return true;
    default: break;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

int cWaterfall::BindResources() {
  cInstance::BindResources();
  // Converted in place, so this must run once for each loaded angle: a second call would treat
  // radians as degrees.
  mFlowAngle = static_cast<float>(mFlowAngle * kPi / 180);
  return 0;
}

void cWaterfall::Init() {
  cInstance::Init();
  mClock = 0;
}

FPoint cWaterfall::ScrollOffset() const {
  const double period = mPeriod;
  return {static_cast<float>(AxisScroll(mClock, std::cos(static_cast<double>(mFlowAngle)), period)),
          static_cast<float>(AxisScroll(mClock, std::sin(static_cast<double>(mFlowAngle)), period))};
}

void cWaterfall::Draw() {
  cInstance::Draw();
  if (mProto == nullptr || mProto->mImage == nullptr || mProto->mImage2 == nullptr) return;
  Image* second = mProto->mImage2;
  if (second->GetWidth() <= 0 || second->GetHeight() <= 0) return;
  // The number of repeats across the quad: mRepeatX 2, a box 300 wide and an image 100 wide give
  // 6.
  const float tu = mRepeatX * mBoxW / static_cast<float>(second->GetWidth());
  const float tv = mRepeatY * mBoxH / static_cast<float>(second->GetHeight());
  const FPoint scroll = ScrollOffset();
  QuadCorner corners[4];
  ScreenQuad(nullptr, true, corners);
  // White with the alpha in the top byte: 128 becomes 0x80FFFFFF. It replaces the corner colours
  // from ScreenQuad, so the second image fades by mAlpha alone.
  const std::uint32_t diffuse = static_cast<std::uint32_t>(mAlpha) << 24 | 0x00FFFFFFu;
  for (QuadCorner& corner : corners) {
    corner.mColor = diffuse;
    corner.mAdditive = 0;
  }
  const std::uint16_t flags = mProto->mFlags;
  // The range runs from tu to 2 * tu, which still spans tu repeats; the scroll moves both ends
  // alike and so never stretches the image.
  DrawFrameQuad2(mProto->mImage, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0,
                 (flags & kProtoAdditive) != 0, second, tu + scroll.mX, tv + scroll.mY, 2 * tu + scroll.mX,
                 2 * tv + scroll.mY, 0, corners);
}

}  // namespace Wexo

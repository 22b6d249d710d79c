#include "game/effects/cBlinkLight.h"

#include <algorithm>
#include <cmath>

#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A channel plus its share of the amplitude, dimmed and clamped. 64 bits hold every
// intermediate value: any colour, any int32 amplitude, times 255.
std::uint32_t Channel(std::uint8_t base, std::int32_t amplitude, double pulse, std::int64_t brightness) {
  const std::int64_t value = base + static_cast<std::int64_t>(RoundHalfEven(pulse * amplitude));
  const std::int64_t dimmed = value * brightness / 255;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(std::max<std::int64_t>(dimmed, 0), 255));
}

}  // namespace

bool cBlinkLight::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 53: TransferU32(read, text, stream, mPhase); return true;
    case 155: TransferU32(read, text, stream, mPeriod); return true;
    case 156: TransferU8(read, text, stream, mDim); return true;
    default: break;
  }
  if (tag >= 147 && tag <= 150) {
    TransferS32(read, text, stream, mAmplitude[tag - 147]);
    return true;
  }
  if (tag >= 151 && tag <= 153) {
    TransferS32(read, text, stream, mAdditiveAmplitude[tag - 151]);
    return true;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cBlinkLight::Update() {
  mClock += 10;
  if (mProto == nullptr) return;
  // Double precision throughout: at the half period the sine of the rounded pi is just above
  // 0, which puts the brightness step on 128, where single precision would give 127.
  double pulse = 1;
  if (mPeriod != 0) {
    const std::uint32_t time = mClock % mPeriod + mPhase;
    pulse = 0.5 + 0.5 * std::sin(2 * kPi * time / mPeriod);
  }
  const std::int64_t brightness = 255 - RoundHalfEven(mDim * pulse);
  const cProto& proto = *mProto;
  const std::uint32_t red = Channel(cProto::Channel(proto.mColorA, 16), mAmplitude[0], pulse, brightness);
  const std::uint32_t green = Channel(cProto::Channel(proto.mColorA, 8), mAmplitude[1], pulse, brightness);
  const std::uint32_t blue = Channel(cProto::Channel(proto.mColorA, 0), mAmplitude[2], pulse, brightness);
  const std::uint32_t alpha = Channel(cProto::Channel(proto.mColorA, 24), mAmplitude[3], pulse, brightness);
  const std::uint32_t additive =
      0xFF000000u | Channel(cProto::Channel(proto.mColorB, 16), mAdditiveAmplitude[0], pulse, brightness) << 16 |
      Channel(cProto::Channel(proto.mColorB, 8), mAdditiveAmplitude[1], pulse, brightness) << 8 |
      Channel(cProto::Channel(proto.mColorB, 0), mAdditiveAmplitude[2], pulse, brightness);
  for (int k = 0; k < 4; ++k) {
    // The engine's corner alpha convention: a divisor of 256, so 255 with 255 gives 254.
    const std::uint32_t cornerAlpha = proto.mAlphaMultiplier[k] * alpha / 256;
    mCornerColor[k] = cornerAlpha << 24 | red << 16 | green << 8 | blue;
    mAdditiveColor[k] = additive;
  }
}

}  // namespace Wexo

/*
 * Lays a repeating texture over the object's box with doubled multiply blending. Update runs a
 * clock round a circle of 2 x mPeriod, and TextureOrigin turns that clock and the camera into the
 * texture coordinates of the top-left corner. Draw adds the box's span in repeats and draws one
 * rectangle. TextureOrigin divides by the period and the texture sides, so Draw checks all three
 * before calling it.
 */
#include "game/effects/cWaterCaustic.h"

#include <cmath>

#include "game/core/QuadDrawing.h"
#include "game/effects/EffectProperties.h"
#include "game/world/cLevel.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool cWaterCaustic::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 53: TransferU32(read, text, stream, mStartPhase); return true;
    case 54: TransferU16(read, text, stream, mAmplitude); return true;
    case 93: TransferFiniteFloat(read, text, stream, mScaleX, 1.0f); return true;
    case 94: TransferFiniteFloat(read, text, stream, mScaleY, 1.0f); return true;
    case 95: TransferU32(read, text, stream, mPeriod); return true;
    default: break;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cWaterCaustic::Init() {
  InitWithStartPosition();
  mClock = mStartPhase;
}

void cWaterCaustic::Update() {
  // A modulo by 0 would follow otherwise; Draw shows nothing for such an object either.
  if (mPeriod == 0) return;
  // The circle's length taken in 64 bits: twice a period of 2^31 or more does not fit 32.
  mClock = static_cast<std::uint32_t>((mClock + 10u) % (2 * static_cast<std::uint64_t>(mPeriod)));
}

FPoint cWaterCaustic::TextureOrigin(const Image& texture) const {
  const double width = texture.GetWidth();
  const double height = texture.GetHeight();
  const FPoint parallax = Parallax();
  // A clock of 2 x period is a full turn. With period 4000 and clock 2000 the angle is a right
  // angle, so the circle adds one amplitude in x and two in y.
  const double angle = mClock * kPi / mPeriod;
  double levelW = 0;
  double levelH = 0;
  if (mLevel != nullptr) {
    levelW = mLevel->mWidth;
    levelH = mLevel->mHeight;
  }
  const FPoint camera = gLevelDrawTransform.mCameraCenter;
  // The layer's parallax weakens the drift: at parallax 1 the factor is 0 and the camera no longer
  // shifts the pattern.
  const double du = std::fmod((levelW + camera.mX) * mScaleX, width) * (1.0 - parallax.mX);
  const double dv = std::fmod((levelH + camera.mY) * mScaleY, height) * (1.0 - parallax.mY);
  // Adding 1 keeps the circle's share between 0 and twice the amplitude. Dividing by the texture's
  // side turns pixels into repeats.
  return {static_cast<float>(((std::cos(angle) + 1) * mAmplitude + du) / width),
          static_cast<float>(((std::sin(angle) + 1) * mAmplitude + dv) / height)};
}

void cWaterCaustic::Draw() {
  Image* texture = mProto != nullptr ? mProto->mImage : nullptr;
  if (texture == nullptr || mPeriod == 0 || gLevelGraphics == nullptr) return;
  if (texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
  // The span counted in repeats: a box 512 wide over a texture 128 wide gives 4 at scale 1 and 8
  // at scale 2, so a larger scale makes the pattern finer.
  const float su = mBoxW / static_cast<float>(texture->GetWidth()) * mScaleX;
  const float sv = mBoxH / static_cast<float>(texture->GetHeight()) * mScaleY;
  const FPoint origin = TextureOrigin(*texture);
  const FPoint parallax = Parallax();
  const FPoint topLeft = gLevelDrawTransform.ToScreen({mX + mBoxX, mY + mBoxY}, parallax);
  const FPoint bottomRight = gLevelDrawTransform.ToScreen({mX + mBoxX + mBoxW, mY + mBoxY + mBoxH}, parallax);
  // The tint is packed with alpha in the top byte, then red, green and blue.
  const std::uint32_t color = mProto->mColorA;
  Graphics& g = *gLevelGraphics;
  g.SetTintImages(true);
  g.SetDrawMode(DRAWMODE_MULTIPLY2X);
  g.SetColor(Color(cProto::Channel(color, 16), cProto::Channel(color, 8),
                   cProto::Channel(color, 0), cProto::Channel(color, 24)));
  g.DrawImageRectTex(texture, topLeft.mX, topLeft.mY, bottomRight.mX - topLeft.mX, bottomRight.mY - topLeft.mY,
                     origin.mX, origin.mY, origin.mX + su, origin.mY + sv);
  // The Graphics object is shared with other drawing, so mode and tint are put back.
  g.SetDrawMode(DRAWMODE_NORMAL);
  g.SetTintImages(false);
}

}  // namespace Wexo

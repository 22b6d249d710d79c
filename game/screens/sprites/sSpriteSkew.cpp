#include "game/screens/sprites/sSpriteSkew.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// The quad's vertices of each side's edge, by side; (x, y) and (x + w, y + h) appear in both
// triangles, and both copies move with their edge.
constexpr int kEdgeVertices[4][3] = {
    {0, 5, 4},  // left: top-left, bottom-left
    {1, 2, 3},  // right: top-right, bottom-right
    {0, 5, 1},  // top: top-left, top-right
    {2, 3, 4},  // bottom: bottom-right, bottom-left
};
// One vertex of each corner, in the order of the mouse test's edges: bottom-left, top-left,
// top-right, bottom-right.
constexpr int kCorners[4] = {4, 0, 1, 2};

// period x c rounded to the nearest.
std::int64_t StartClock(int period, float c) {
  const float value = static_cast<float>(period) * c;
  return std::isfinite(value) ? RoundHalfEven(value) : 0;
}

float Sway(std::int64_t& clock, int period, float amplitude) {
  const float sway = std::cos(static_cast<float>(clock) * kTwoPiF / static_cast<float>(period)) * amplitude;
  clock = (clock + 10) % period;
  return sway;
}

// A spring that ran away to infinity draws at rest rather than handing the rasterizer a
// coordinate it cannot place.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void sSpriteSkew::LoadProperties() {
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intSide") {
      mSide = LayoutInt(p.value);
    } else if (p.key == "_floatNoiseX") {
      mSwayAmplitudeX = LayoutFloat(p.value);
    } else if (p.key == "_floatNoiseY") {
      mSwayAmplitudeY = LayoutFloat(p.value);
    } else if (p.key == "_intNoisePeriodX") {
      mSwayPeriodX = LayoutInt(p.value);
    } else if (p.key == "_intNoisePeriodY") {
      mSwayPeriodY = LayoutInt(p.value);
    }
  }
  mSwayX = mSwayY = 0;
  mPushX = mPushY = 0;
  mSpringVelocityX = mSpringVelocityY = 0;
  mSpringOffsetX = mSpringOffsetY = 0;
  mRestoringX = mRestoringY = 0;
  const float c = static_cast<float>(gGameRandom.Next()) / 32767.0f;
  mSwayClockX = StartClock(mSwayPeriodX, c);
  mSwayClockY = StartClock(mSwayPeriodY, c);

  const float x = static_cast<float>(mX);
  const float y = static_cast<float>(mY);
  const float right = x + static_cast<float>(mWidth);
  const float bottom = y + static_cast<float>(mHeight);
  const std::uint32_t colour = static_cast<std::uint32_t>(mColor.ToInt());
  const TriangleVertex quad[6] = {
      {x, y, 0, 0, colour},          {right, y, 1, 0, colour}, {right, bottom, 1, 1, colour},
      {right, bottom, 1, 1, colour}, {x, bottom, 0, 1, colour}, {x, y, 0, 0, colour},
  };
  for (int i = 0; i < 6; ++i) mQuad[i] = quad[i];
}

void sSpriteSkew::Update(int) {
  mSpringVelocityX += mPushX * 0.00025f + mRestoringX * 0.01f;
  mSpringVelocityY += mPushY * 0.00025f + mRestoringY * 0.01f;
  mSpringOffsetX += mSpringVelocityX;
  mSpringOffsetY += mSpringVelocityY;
  for (float* v : {&mPushX, &mPushY, &mSpringVelocityX, &mSpringVelocityY, &mSpringOffsetX,
                   &mSpringOffsetY}) {
    *v *= 0.98f;
  }
  mRestoringX = -mSpringOffsetX;
  mRestoringY = -mSpringOffsetY;
  if (mSwayPeriodX > 0) mSwayX = Sway(mSwayClockX, mSwayPeriodX, mSwayAmplitudeX);
  if (mSwayPeriodY > 0) mSwayY = Sway(mSwayClockY, mSwayPeriodY, mSwayAmplitudeY);
}

void sSpriteSkew::DisplacedQuad(TriangleVertex out[6]) const {
  for (int i = 0; i < 6; ++i) out[i] = mQuad[i];
  const float springX = Finite(mSpringOffsetX);
  const float springY = Finite(mSpringOffsetY);
  const float swayX = Finite(mSwayX);
  const float swayY = Finite(mSwayY);
  if (mSide < kLeft || mSide > kBottom) return;
  // Sway x moves the edge along itself and sway y across it; the spring works in screen axes.
  const bool upright = mSide == kLeft || mSide == kRight;
  const float ox = springX + (upright ? swayY : swayX);
  const float oy = springY + (upright ? swayX : swayY);
  for (int index : kEdgeVertices[mSide]) {
    out[index].mX += ox;
    out[index].mY += oy;
  }
}

void sSpriteSkew::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr) return;
  TriangleVertex quad[6];
  DisplacedQuad(quad);
  g->DrawTexturedTriangles(mImage, quad, 2);
}

void sSpriteSkew::Push(FPoint point, FPoint movement) {
  if (!std::isfinite(movement.mX) || !std::isfinite(movement.mY)) return;
  TriangleVertex quad[6];
  DisplacedQuad(quad);
  for (int i = 0; i < 4; ++i) {
    const TriangleVertex& a = quad[kCorners[i]];
    const TriangleVertex& b = quad[kCorners[(i + 1) % 4]];
    const double cross = (static_cast<double>(point.mX) - a.mX) * (static_cast<double>(b.mY) - a.mY) -
                         (static_cast<double>(point.mY) - a.mY) * (static_cast<double>(b.mX) - a.mX);
    if (!(cross <= 0)) return;
  }
  // A sum that overflows would leave the spring at infinity for good.
  if (!std::isfinite(mPushX + movement.mX) || !std::isfinite(mPushY + movement.mY)) return;
  mPushX += movement.mX;
  mPushY += movement.mY;
}

}  // namespace Wexo

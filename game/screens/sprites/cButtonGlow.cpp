/*
 * Draws a sprite's image as a glow whose rotation, size and opacity follow one shared clock.
 * Update advances the clock by 10 per call, hidden or not, and the three Current methods turn it
 * into an angle, a scale and an alpha without storing anything. Draw combines their results each
 * time, so the phases set in the layout fix how the three motions are offset from one another.
 */
#include "game/screens/sprites/cButtonGlow.h"

#include <cmath>

#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ((clock mod 2P) + phase) x pi / P for a period P other than 0, its size taken for the
// reduction so a negative period turns the other way.
double CycleAngle(std::int64_t clock, int period, int phase) {
  // Widened before the negation, since the lowest int has no positive counterpart in 32 bits.
  const std::int64_t size = period < 0 ? -static_cast<std::int64_t>(period) : period;
  // Two periods make a full turn: with period 1000 and phase 0, clock 2500 reduces to 500, which
  // is a quarter turn.
  const std::int64_t reduced = clock % (2 * size);
  return static_cast<double>(reduced + phase) * kPi / static_cast<double>(period);
}

}  // namespace

void cButtonGlow::LoadProperties() {
  struct IntKey {
    const char* key;
    int cButtonGlow::*field;
  };
  static const IntKey kInts[] = {
      {"_intRotatePeriod", &cButtonGlow::mRotatePeriod},
      {"_intRotatePhase", &cButtonGlow::mRotatePhase},
      {"_intOpacityPeriod", &cButtonGlow::mOpacityPeriod},
      {"_intOpacityPhase", &cButtonGlow::mOpacityPhase},
      {"_intOpacityMin", &cButtonGlow::mOpacityMin},
      {"_intScalePeriod", &cButtonGlow::mScalePeriod},
      {"_intScalePhase", &cButtonGlow::mScalePhase},
  };
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_floatScaleMin") {
      mScaleMin = LayoutFloat(p.value);
    } else if (p.key == "_floatScaleMax") {
      mScaleMax = LayoutFloat(p.value);
    } else {
      for (const IntKey& k : kInts) {
        if (p.key == k.key) this->*k.field = LayoutInt(p.value);
      }
    }
  }
}

void cButtonGlow::Update(int) { mClock += 10; }

int cButtonGlow::CurrentAlpha() const {
  const int alpha = mColor.mAlpha;
  if (mOpacityPeriod <= 0) return alpha;
  const double t = CycleAngle(mClock, mOpacityPeriod, mOpacityPhase);
  // The sine is mapped to 0..1 and weights the way from the sprite's alpha to the minimum. With
  // alpha 200 and minimum 100, a sine of -1 gives 200, 0 gives 150 and 1 gives 100.
  const double swing = (std::sin(t) * 0.5 + 0.5) * (static_cast<double>(mOpacityMin) - alpha);
  const double value = alpha + static_cast<double>(RoundHalfEven(swing));
  // Layout numbers may lie outside a channel.
  return static_cast<int>(std::fmin(std::fmax(value, 0.0), 255.0));
}

float cButtonGlow::CurrentScale() const {
  if (mScalePeriod <= 0) return 1.0f;
  const double t = CycleAngle(mClock, mScalePeriod, mScalePhase);
  // With a minimum of 0.8 and a maximum of 1.2, a sine of 0 gives 0.8, 1 gives 1.2 and -1 gives
  // 0.4.
  return static_cast<float>(mScaleMin + std::sin(t) * (static_cast<double>(mScaleMax) - mScaleMin));
}

float cButtonGlow::CurrentRotation() const {
  // Only 0 stops the rotation, as a negative period is a valid reverse turn; opacity and scale
  // treat negative periods as off.
  if (mRotatePeriod == 0) return 0.0f;
  return static_cast<float>(CycleAngle(mClock, mRotatePeriod, mRotatePhase));
}

void cButtonGlow::Draw(Graphics* g) {
  // The size checks also protect the divisions by the image's width and height below.
  if (!mVisible || mImage == nullptr || mImage->GetWidth() <= 0 || mImage->GetHeight() <= 0) return;
  g->SetTintImages(true);
  g->SetDrawMode(1);
  Color colour = mColor;
  colour.mAlpha = CurrentAlpha();
  g->SetColor(colour);
  const float s = CurrentScale();
  ImageTransform transform;
  // Stretches the image to the sprite's rectangle before pulsing: an image 64 wide on a sprite 128
  // wide gets 2 x s.
  transform.Scale(s * static_cast<float>(mWidth) / static_cast<float>(mImage->GetWidth()),
                  s * static_cast<float>(mHeight) / static_cast<float>(mImage->GetHeight()));
  if (mRotatePeriod != 0) transform.Rotate(CurrentRotation());
  int cx = 0;
  int cy = 0;
  // A centre that does not convert to an int skips the drawing but still reaches the state resets
  // below.
  if (TruncToInt(mX + mWidth * 0.5, cx) && TruncToInt(mY + mHeight * 0.5, cy)) {
    g->DrawWithTransform(mImage, transform, cx, cy);
  }
  g->SetDrawMode(0);
  g->SetTintImages(false);
}

}  // namespace Wexo

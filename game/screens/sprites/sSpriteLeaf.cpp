/*
 * Swings a picture along a sine. LoadProperties turns the keys into pivot, angles, scale and a
 * phase step, Update advances the phase and derives mAngle from it, and Draw builds its matrix
 * from the results.
 */
#include "game/screens/sprites/sSpriteLeaf.h"

#include <cmath>
#include <cstdint>

#include "base/MersenneTwister.h"
#include "game/core/Angles.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Matrix3x3.h"

namespace Wexo {

void sSpriteLeaf::LoadProperties() {
  mPivotX = mPivotY = 0;
  mAngleBase = 0;
  mAngleSwing = kPiF;
  mHalfPeriod = 5000;
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intCenterX") {
      mPivotX = static_cast<float>(LayoutInt(p.value));
    } else if (p.key == "_intCenterY") {
      mPivotY = static_cast<float>(LayoutInt(p.value));
    } else if (p.key == "_floatAngleBase") {
      mAngleBase = LayoutDegrees(p.value);
    } else if (p.key == "_floatAngleDelta") {
      mAngleSwing = LayoutDegrees(p.value);
    } else if (p.key == "_intPeriod") {
      // The key's value divided by 10, multiplied in 64 bits so that it cannot overflow: 4000
      // gives 400 updates. Values from -9 to 9 truncate to 0, which stops the leaf.
      mHalfPeriod = static_cast<int>(static_cast<std::int64_t>(LayoutInt(p.value)) * 100 / 1000);
    }
  }
  mCentreX = static_cast<float>(mX + mWidth * 0.5);
  mCentreY = static_cast<float>(mY + mHeight * 0.5);
  const bool sized = mImage != nullptr && mImage->GetWidth() > 0 && mImage->GetHeight() > 0;
  mScaleX = sized ? static_cast<float>(mWidth) / static_cast<float>(mImage->GetWidth()) : 0.0f;
  mScaleY = sized ? static_cast<float>(mHeight) / static_cast<float>(mImage->GetHeight()) : 0.0f;
  // The draw is made even for a leaf that stands still, so the stream keeps its order.
  const int start = GlobalRandomBelow(mHalfPeriod);
  // Spreads half a turn over the half period; the test also avoids a division by zero.
  mStep = mHalfPeriod > 0 ? kPiF / static_cast<float>(mHalfPeriod) : 0.0f;
  mPhase = static_cast<float>(start) * mStep;
  // Needed here because Update returns early for a still leaf, whose phase 0 gives the base angle.
  mAngle = std::sin(mPhase) * mAngleSwing + mAngleBase;
}

void sSpriteLeaf::Update(int) {
  if (mHalfPeriod <= 0) return;
  // The remainder keeps the phase below one full turn, so the float does not grow and lose
  // precision.
  mPhase = std::fmod(mPhase + mStep + kTwoPiF, kTwoPiF);
  mAngle = std::sin(mPhase) * mAngleSwing + mAngleBase;
}

void sSpriteLeaf::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr) return;
  Matrix3x3 matrix;
  matrix.Translate(-mPivotX, -mPivotY);
  matrix.Rotate(mAngle);
  matrix.Scale(mScaleX, mScaleY);
  matrix.Translate(mPivotX, mPivotY);
  g->DrawWithMatrix(mImage, matrix, mCentreX, mCentreY);
}

}  // namespace Wexo

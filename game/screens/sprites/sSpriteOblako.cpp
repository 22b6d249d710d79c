/*
 * Moves a cloud by its centre: mX and mY only give the starting point. Update raises mWrapping
 * when the leading edge crosses the screen's side and, once the cloud is wholly outside, shifts
 * the centre by a screen width and clears it. Draw reads the flag to paint the second copy.
 */
#include "game/screens/sprites/sSpriteOblako.h"

#include <cstdint>

#include "app/WexoAppBase.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

float Half(int size) { return static_cast<float>(size >> 1); }

}  // namespace

int EffectScreenWidth() { return gWexoApp != nullptr ? gWexoApp->width : 0; }

void sSpriteOblako::LoadProperties() {
  mVelocity = 0;
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_floatVelocity") {
      mVelocity = LayoutFloat(p.value);
      break;
    }
  }
  // A missing or empty picture gets scale 0 instead of a division by zero.
  const bool sized = mImage != nullptr && mImage->GetWidth() > 0 && mImage->GetHeight() > 0;
  mScaleX = sized ? static_cast<float>(mWidth) / static_cast<float>(mImage->GetWidth()) : 0.0f;
  mScaleY = sized ? static_cast<float>(mHeight) / static_cast<float>(mImage->GetHeight()) : 0.0f;
  mCentreX = static_cast<float>(static_cast<std::int64_t>(mX) + (mWidth >> 1));
  mCentreY = static_cast<float>(static_cast<std::int64_t>(mY) + (mHeight >> 1));
  mWrapping = false;
}

void sSpriteOblako::Update(int) {
  mCentreX += mVelocity;
  const float screen = static_cast<float>(EffectScreenWidth());
  const float half = Half(mWidth);
  if (mVelocity < 0) {
    // With width 200 and screen 800 the flag goes up below centre 100. Below -100 the centre
    // jumps, say from -101 to 699, just where the second copy was drawn, so nothing is seen to
    // move.
    if (mCentreX - half < 0) mWrapping = true;
    if (half < -mCentreX) {
      mWrapping = false;
      mCentreX += screen;
    }
  } else if (mVelocity > 0) {
    // The same to the right: the flag goes up above 700, and 901 becomes 101.
    if (screen < mCentreX + half) mWrapping = true;
    if (screen < mCentreX - half) {
      mWrapping = false;
      mCentreX -= screen;
    }
  }
}

void sSpriteOblako::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr) return;
  ImageTransform transform;
  transform.Scale(mScaleX, mScaleY);
  g->DrawWithTransformSubpixel(mImage, transform, mCentreX, mCentreY);
  if (mWrapping) {
    const float screen = static_cast<float>(EffectScreenWidth());
    const float other = mVelocity < 0 ? mCentreX + screen : mCentreX - screen;
    g->DrawWithTransformSubpixel(mImage, transform, other, mCentreY);
  }
}

}  // namespace Wexo

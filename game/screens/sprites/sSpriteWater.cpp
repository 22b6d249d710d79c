/*
 * Lays a moving texture over a picture. LoadProperties bakes picture and mask into one image,
 * Update only counts calls, and Draw turns that count into texture coordinates through
 * ScrollOffsets. The scroll depends on mCount alone once the keys are read, and loading again
 * restarts it.
 */
#include "game/screens/sprites/sSpriteWater.h"

#include <cmath>
#include <new>

#include "app/WexoAppBase.h"
#include "display/DDImage.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"

namespace Wexo {

Image* MakeMaskedImage(Image* picture, Image* mask) {
  if (picture == nullptr) return nullptr;
  DDInterface* display = gWexoApp != nullptr ? gWexoApp->display : nullptr;
  auto* image = new (std::nothrow) DDImage(display);
  if (image == nullptr) return nullptr;
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  image->Create(width, height);
  {
    // The block ends this Graphics before the pixels are rewritten below.
    std::unique_ptr<Graphics> g(image->CreateGraphics());
    if (g != nullptr) g->DrawImage(picture, 0, 0);
  }
  // Yields null for a null mask as well as for one that is no MemoryImage, so the test below never
  // dereferences a null mask.
  auto* maskPixels = dynamic_cast<MemoryImage*>(mask);
  // One index walks both pixel arrays, so the sizes must match exactly.
  if (maskPixels != nullptr && mask->GetWidth() == width && mask->GetHeight() == height &&
      width > 0 && height > 0) {
    std::uint32_t* to = image->GetPixels();
    const std::uint32_t* from = maskPixels->GetPixels();
    if (to != nullptr && from != nullptr) {
      const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      for (std::size_t i = 0; i < count; ++i) {
        // Keeps the picture's colour and lifts the mask's red into the alpha byte: 0xFF102030 with
        // mask 0x00800000 becomes 0x80102030.
        to[i] = (to[i] & 0x00FFFFFFu) | ((from[i] & 0x00FF0000u) << 8);
      }
      image->OnPixelsChanged();
    }
  }
  return image;
}

sSpriteWater::~sSpriteWater() = default;

void sSpriteWater::LoadProperties() {
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_keyImgMask") {
      mMask = GetLayoutImage(p.value);
    } else if (p.key == "_keyImgTexture") {
      mTexture = GetLayoutImage(p.value);
    } else if (p.key == "_floatTexScaleX") {
      mTexScaleX = LayoutFloat(p.value);
    } else if (p.key == "_floatTexScaleY") {
      mTexScaleY = LayoutFloat(p.value);
    } else if (p.key == "_intVelocity") {
      mVelocity = LayoutInt(p.value);
    } else if (p.key == "_floatAngle") {
      mAngle = LayoutDegrees(p.value);
    } else if (p.key == "_colorItemWater") {
      // Replaces the whole colour, alpha included, so "_intAlphaColor" takes effect only when it
      // comes later in the list.
      mWaterColor = LayoutColor(p.value);
    } else if (p.key == "_intAlphaColor") {
      mWaterColor.mAlpha = LayoutInt(p.value);
    }
  }
  // Frees the image of an earlier load. Without both pictures it stays null and Draw uses the
  // plain rectangle.
  mMasked.reset(mMask != nullptr && mImage != nullptr ? MakeMaskedImage(mImage, mMask) : nullptr);
  mCount = 0;
}

void sSpriteWater::Update(int) { ++mCount; }

void sSpriteWater::ScrollOffsets(float& du, float& dv) const {
  const float c = std::cos(mAngle);
  const float s = std::sin(mAngle);
  const float v = static_cast<float>(mVelocity);
  const float n = static_cast<float>(mCount);
  du = 0;
  dv = 0;
  if (mVelocity == 0) return;
  // v / c is the number of updates per repetition across. At angle 0, velocity 200 and count 250
  // the remainder is 50, so du is 0.25. A nearly zero cosine is left out, as it would be divided
  // by.
  if (std::fabs(c) > 0.001f) du = c * std::fmod(n, v / c) / v;
  if (std::fabs(s) > 0.001f) dv = s * std::fmod(n, v / s) / v;
}

void sSpriteWater::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr) return;
  g->SetTintImages(false);
  g->DrawImage(mImage, mX, mY);
  if (mTexture == nullptr || mTexture->GetWidth() <= 0 || mTexture->GetHeight() <= 0) return;
  const float a = static_cast<float>(mImage->GetWidth());
  const float d = static_cast<float>(mImage->GetHeight());
  const float c = static_cast<float>(mTexture->GetWidth());
  const float f = static_cast<float>(mTexture->GetHeight());
  float du = 0;
  float dv = 0;
  ScrollOffsets(du, dv);
  const float repeatsX = a * mTexScaleX / c;
  const float repeatsY = d * mTexScaleY / f;
  // The range from ua to ub spans repeatsX whatever the shift: a picture 400 wide over a texture
  // of 100 at scale 1 runs from 4 + du to 8 + du.
  const float ua = repeatsX + du;
  const float va = repeatsY + dv;
  const float ub = 2 * repeatsX + du;
  const float vb = 2 * repeatsY + dv;
  g->SetTintImages(true);
  g->SetColor(mWaterColor);
  if (mMasked != nullptr) {
    g->DrawImageMasked(mMasked.get(), mX, mY, mTexture, ua, va, ub, vb);
  } else {
    g->DrawImageRectTex(mTexture, static_cast<float>(mX), static_cast<float>(mY), a, d, ua, va, ub, vb);
  }
  g->SetTintImages(false);
}

}  // namespace Wexo

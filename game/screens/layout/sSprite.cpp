/*
 * Draws a picture stretched into its layout rectangle, with one draw function run between two
 * lists of callbacks. The callbacks change tinting and draw mode on the Graphics they are given,
 * so an On callback needs its Off partner in the later list, or its state stays for whatever is
 * drawn next. When mLight is positive, an additive pass follows after the second list has run.
 */
#include "game/screens/layout/sSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {


// Saturating, so hostile coordinates never overflow.
int ClampToInt(double v) {
  // Written as a negated comparison so that NaN ends here too. Both limits are tested before the
  // cast, which is undefined for values out of range.
  if (!(v >= -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(v);
}

}  // namespace

void sSprite::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr || mDrawFunction == nullptr) return;
  PreDraw(g);
  mDrawFunction(this, g);
  PostDraw(g);
  if (mLight > 0) DrawImageLight(g, mImage, LayoutDestRect(*this, *g), mLight);
}

void DrawImageLight(Graphics* g, Image* image, const Rect& dest, int strength) {
  if (image == nullptr || strength <= 0) return;
  g->SetDrawMode(1);
  g->SetTintImages(true);
  g->SetColor(Color(255, 255, 255, std::min(strength, 255)));
  // The filtered stretch of pictures in memory only copies: the nearest one adds.
  const bool nearest = g->GetNearestScaling();
  g->SetNearestScaling(true);
  g->DrawImage(image, dest, Rect(0, 0, image->GetWidth(), image->GetHeight()));
  // The scaling choice returns to the caller's setting, while draw mode and tinting are reset to
  // fixed values whatever they were before.
  g->SetNearestScaling(nearest);
  g->SetDrawMode(0);
  g->SetTintImages(false);
}

void sSprite::PreDraw(Graphics* g) {
  for (DrawCallback callback : mPreDraw) callback(this, g);
}

void sSprite::PostDraw(Graphics* g) {
  for (DrawCallback callback : mPostDraw) callback(this, g);
}

void ColorizeOnCallback(sSprite* sprite, Graphics* g) {
  g->SetTintImages(true);
  g->SetColor(sprite->mColor);
}

void ColorizeOffCallback(sSprite*, Graphics* g) { g->SetTintImages(false); }

void AdditiveOnCallback(sSprite*, Graphics* g) { g->SetDrawMode(1); }

void AdditiveOffCallback(sSprite*, Graphics* g) { g->SetDrawMode(0); }

Rect LayoutDestRect(const sObject& object, const Graphics& g) {
  // With mX 100 and width -40, x becomes 140 and the width stays -40, so the mirrored picture
  // still covers 100 to 140.
  double x = object.mWidth < 0 ? static_cast<double>(object.mX) + SaturatingAbs(object.mWidth)
                               : object.mX;
  double y = object.mHeight < 0 ? static_cast<double>(object.mY) + SaturatingAbs(object.mHeight)
                                : object.mY;
  double width = object.mWidth;
  double height = object.mHeight;
  float sx = g.GetScaleX();
  float sy = g.GetScaleY();
  if (sx != 1.0f || sy != 1.0f) {
    float ox = g.GetScaleOriginX();
    float oy = g.GetScaleOriginY();
    // Scales about the origin: x 50 with origin 10 and scale 2 gives 90. Positions round down and
    // sizes round up, so a width of 5 at scale 1.5 becomes 8.
    x = std::floor((x - ox) * sx) + ox;
    y = std::floor((y - oy) * sy) + oy;
    width = std::ceil(width * sx);
    height = std::ceil(height * sy);
  }
  return Rect(ClampToInt(x), ClampToInt(y), ClampToInt(width), ClampToInt(height));
}

void DrawSpriteCallback(sSprite* sprite, Graphics* g) {
  Image* image = sprite->mImage;
  if (image == nullptr) return;
  g->DrawImage(image, LayoutDestRect(*sprite, *g),
               Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void AddDefaultDrawCallbacks(sSprite* sprite) {
  auto& pre = sprite->mPreDraw;
  // Only the first list is searched, and finding the On callback there is taken to mean that its
  // partner is present too.
  if (std::find(pre.begin(), pre.end(), &ColorizeOnCallback) != pre.end()) return;
  pre.push_back(&ColorizeOnCallback);
  sprite->mPostDraw.push_back(&ColorizeOffCallback);
}

}  // namespace Wexo

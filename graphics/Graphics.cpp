/*
 * Draws shapes, text and images onto a destination image under a current state of translation,
 * clip rectangle, colour and draw mode. Callers give positions in their own coordinates; the
 * methods add the translation, and the clip is kept in destination pixels. Unscaled drawing cuts
 * the picture to the clip here and passes on just the visible part, while stretched, subpixel,
 * rotated and matrix drawing hands the clip down to the destination image's paint call. Transform
 * drawing picks the simplest of those routes that can show the transform, and tile drawing first
 * turns a cell number into a source rectangle. State changes last until they are undone, so
 * callers bracket them with PushState and PopState or work on a copy.
 */
#include "graphics/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/ImageHost.h"
#include "graphics/IntConvert.h"

namespace Wexo {

// The two DrawQuadTexColored methods draw with this object's destination and state; while it is
// null they draw nothing.
Graphics* gLevelGraphics = nullptr;

namespace {

// Guards each narrowing from 64-bit arithmetic back to int, so an oversized coordinate is dropped
// instead of wrapping.
bool FitsInt(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

Rect WholeImage(const Image* image) { return Rect(0, 0, image->mWidth, image->mHeight); }

// Indices [first, last) of the nine-slice tiles starting at base + i * step (caller
// coordinates) that can touch the clip interval [clipStart, clipStart + clipSize). Tiles
// outside it would be clipped away entirely, so skipping them changes nothing drawn but keeps
// a huge destination from looping for ages.
std::pair<std::int64_t, std::int64_t> VisibleTiles(std::int64_t base, std::int64_t step,
                                                   std::int64_t count, float translation,
                                                   int clipStart, int clipSize) {
  // A zero step would divide by zero below, and a translation that is not finite would make the
  // final casts undefined.
  if (count <= 0 || step <= 0 || !std::isfinite(translation)) return {0, 0};
  const double origin = static_cast<double>(base) + translation;
  // The range is deliberately a little wide, by about a tile and a pixel at either end, so
  // rounding cannot lose a visible tile. With base 10, step 10, 100 tiles, no translation and a
  // clip from 50 of size 20, lo is 2.9 and hi is 6.1, which gives tiles 2 to 7.
  const double lo = (static_cast<double>(clipStart) - static_cast<double>(step) - 1.0 - origin) /
                    static_cast<double>(step);
  const double hi = (static_cast<double>(clipStart) + clipSize + 1.0 - origin) /
                    static_cast<double>(step);
  const double first = std::max(0.0, std::floor(lo));
  const double last = std::min(static_cast<double>(count), std::ceil(hi) + 1.0);
  // Past this test both values lie between 0 and count, so the casts cannot overflow; a clip that
  // misses the run of tiles ends here with an empty range.
  if (!(first < last)) return {0, 0};
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

}  // namespace

// A null destination is replaced by the image from GetEmptyImage, because the drawing methods use
// mDestImage without testing it. The clip starts as the whole destination.
Graphics::Graphics(Image* destImage) {
  mDestImage = destImage != nullptr ? destImage : GetEmptyImage();
  mClipRect = WholeImage(mDestImage);
}

// Copies just the GraphicsState base, so states saved on the other object are not carried over.
// DrawNineSlice relies on this to get scratch copies whose clip it can narrow freely.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() { mStateStack.clear(); }

// The copy is allocated with new and handed over as a raw pointer, so the caller owns it.
Graphics* Graphics::Create() { return new Graphics(*this); }

void Graphics::PushState() { mStateStack.push_back(*this); }

void Graphics::PopState() {
  // A pop without a matching push leaves the current state as it is.
  if (mStateStack.empty()) return;
  // Assigning through the base reference replaces the drawing state and leaves the stack alone. It
  // has to come before pop_back, which destroys the element being read.
  static_cast<GraphicsState&>(*this) = mStateStack.back();
  mStateStack.pop_back();
}

void Graphics::SetScale(float scaleX, float scaleY, float originX, float originY) {
  mScaleX = scaleX;
  mScaleY = scaleY;
  mScaleOrigX = originX;
  mScaleOrigY = originY;
}

// Adds to the translation already in force, so nested calls accumulate. The clip does not move
// with it, since that is held in destination pixels.
void Graphics::Translate(int dx, int dy) {
  mTransX += static_cast<float>(dx);
  mTransY += static_cast<float>(dy);
}

// Besides PopState, this is the way to widen a clip again; the translation plays no part in it.
void Graphics::ResetClip() { mClipRect = WholeImage(mDestImage); }

// Can only shrink the clip. With a translation of (100, 50) and a clip of 200 by 200 at the
// origin, the rectangle (10, 10, 150, 20) lands at (110, 60) and leaves a clip of (110, 60, 90,
// 20).
void Graphics::IntersectClip(int x, int y, int width, int height) {
  int cx = 0;
  int cy = 0;
  if (!TranslatedPoint(x, y, cx, cy)) {
    // A translation that cannot be placed clips everything away.
    mClipRect = Rect();
    return;
  }
  mClipRect = Rect::Intersection(mClipRect, Rect(cx, cy, width, height));
}

// Returns false when either sum cannot be converted to int, and the callers then draw nothing. The
// second conversion is skipped if the first fails, so the outputs must not be used after a false
// result.
bool Graphics::TranslatedPoint(int x, int y, int& outX, int& outY) const {
  return TruncToInt(mTransX + static_cast<float>(x), outX) &&
         TruncToInt(mTransY + static_cast<float>(y), outY);
}

// Trims the segment in place, first in x and then in y, and returns false if nothing of it is left
// inside the clip. The ends may come back swapped, so callers must not depend on their order.
bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return false;
  const double left = mClipRect.mX;
  const double rightEdge = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
  const double right = rightEdge - 1;
  const double top = mClipRect.mY;
  const double bottomEdge = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;
  const double bottom = bottomEdge - 1;

  // With the ends sorted by x, just the first can lie left of the clip alone and just the second
  // right of it, which halves the cases.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x1 < left) {
    if (x2 < left) return false;
    // Here x1 is below left and x2 is not, so the divisor is above zero. The y value must be moved
    // before x1 is overwritten, as the slope uses the old x1.
    y1 += (y2 - y1) / (x2 - x1) * (left - x1);
    x1 = left;
  }
  // The test uses the exclusive edge but the end is moved to the last pixel column. For a clip
  // covering x from 0 to 99, a line from (50, 0) to (150, 100) has its second end moved to (99,
  // 49).
  if (x2 >= rightEdge) {
    if (x1 >= rightEdge) return false;
    y2 += (y2 - y1) / (x2 - x1) * (right - x2);
    x2 = right;
  }

  // The same steps for y, working on the ends already trimmed in x. Both coordinates are swapped
  // together so that each end stays a point of the line.
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 < top) {
    if (y2 < top) return false;
    x1 += (x2 - x1) / (y2 - y1) * (top - y1);
    y1 = top;
  }
  if (y2 >= bottomEdge) {
    if (y1 >= bottomEdge) return false;
    x2 += (x2 - x1) / (y2 - y1) * (bottom - y2);
    y2 = bottom;
  }
  return true;
}

void Graphics::FillRect(int x, int y, int width, int height) {
  if (mColor.mAlpha == 0) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  // Reaches the image even when the intersection is empty.
  mDestImage->FillRect(Rect::Intersection(Rect(dx, dy, width, height), mClipRect), mColor,
                       mDrawMode);
}

// The outline covers width + 1 by height + 1 pixels: DrawRect(10, 10, 4, 3) touches columns 10 to
// 14 and rows 10 to 13.
void Graphics::DrawRect(int x, int y, int width, int height) {
  if (mColor.mAlpha == 0) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  // The outline's edges are formed in 64 bits; an outline whose edges do not fit an int is
  // not drawn.
  const std::int64_t w1 = static_cast<std::int64_t>(width) + 1;
  const std::int64_t h1 = static_cast<std::int64_t>(height) + 1;
  const std::int64_t hm1 = static_cast<std::int64_t>(height) - 1;
  const std::int64_t right = static_cast<std::int64_t>(x) + width;
  const std::int64_t bottom = static_cast<std::int64_t>(y) + height;
  const std::int64_t below = static_cast<std::int64_t>(y) + 1;
  if (!FitsInt(w1) || !FitsInt(h1) || !FitsInt(hm1) || !FitsInt(right) || !FitsInt(bottom) ||
      !FitsInt(below))
    return;

  const Rect outline(dx, dy, static_cast<int>(w1), static_cast<int>(h1));
  // If clipping would change nothing, the image draws the outline in one call; otherwise it is
  // built from four strips that FillRect clips one by one.
  if (Rect::Intersection(outline, mClipRect) == outline) {
    mDestImage->DrawRect(Rect(dx, dy, width, height), mColor, mDrawMode);
    return;
  }
  // The strips are given in the caller's coordinates, not dx and dy, because FillRect adds the
  // translation itself. The side strips begin one row below the top and stop above the bottom, so
  // a translucent colour is not blended twice at the corners.
  FillRect(x, y, static_cast<int>(w1), 1);
  FillRect(x, static_cast<int>(bottom), static_cast<int>(w1), 1);
  FillRect(x, static_cast<int>(below), 1, static_cast<int>(hm1));
  FillRect(static_cast<int>(right), static_cast<int>(below), 1, static_cast<int>(hm1));
}

void Graphics::DrawRect(const Rect& rect) { DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

// The fraction of the translation is kept here, unlike in the rectangle methods, and the clipping
// is done on doubles before the image sees the line.
void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  double ax = static_cast<double>(x1) + mTransX;
  double ay = static_cast<double>(y1) + mTransY;
  double bx = static_cast<double>(x2) + mTransX;
  double by = static_cast<double>(y2) + mTransY;
  if (!ClipLine(ax, ay, bx, by)) return;
  mDestImage->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

void Graphics::DrawString(const std::string& text, int x, int y) {
  if (mFont == nullptr) return;
  // The font receives the position untranslated together with this object, while the clip it
  // receives is already in destination pixels.
  mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

void Graphics::DrawImage(Image* image, int x, int y) {
  if (image == nullptr) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  const Rect c = Rect::Intersection(Rect(dx, dy, image->mWidth, image->mHeight), mClipRect);
  if (c.mWidth < 1 || c.mHeight < 1) return;
  // What the clip cuts from the left and top becomes an offset into the source. An image 64 wide
  // placed at -10 with the clip starting at 0 shows 54 columns, read from source column 10 on.
  const Rect src(static_cast<int>(static_cast<std::int64_t>(c.mX) - dx),
                 static_cast<int>(static_cast<std::int64_t>(c.mY) - dy), c.mWidth, c.mHeight);
  mDestImage->Paint(image, c.mX, c.mY, src, ImageColor(), mDrawMode);
}

namespace {

// A source rectangle that starts inside the image and does not reach past its right or
// bottom edge.
bool SourceFits(const Image* image, const Rect& src) {
  // The sums are made in 64 bits so that a huge width cannot wrap round and pass the test.
  return src.mX >= 0 && src.mY >= 0 &&
         static_cast<std::int64_t>(src.mX) + src.mWidth <= image->mWidth &&
         static_cast<std::int64_t>(src.mY) + src.mHeight <= image->mHeight;
}

}  // namespace

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect) {
  // A source reaching outside the image is refused whole, not trimmed to the part that exists.
  if (image == nullptr || !SourceFits(image, srcRect)) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  const Rect c = Rect::Intersection(Rect(dx, dy, srcRect.mWidth, srcRect.mHeight), mClipRect);
  if (c.mWidth < 1 || c.mHeight < 1) return;
  const Rect src(static_cast<int>(srcRect.mX + (static_cast<std::int64_t>(c.mX) - dx)),
                 static_cast<int>(srcRect.mY + (static_cast<std::int64_t>(c.mY) - dy)),
                 c.mWidth, c.mHeight);
  mDestImage->Paint(image, c.mX, c.mY, src, ImageColor(), mDrawMode);
}

void Graphics::DrawFlipped(Image* image, int x, int y, const Rect& srcRect) {
  if (image == nullptr || !SourceFits(image, srcRect)) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  const Rect c = Rect::Intersection(Rect(dx, dy, srcRect.mWidth, srcRect.mHeight), mClipRect);
  if (c.mWidth < 1 || c.mHeight < 1) return;
  // Mirrored: what the clip cuts on the left of the destination comes off the source's right.
  const std::int64_t srcX = static_cast<std::int64_t>(srcRect.mX) + srcRect.mWidth -
                            (static_cast<std::int64_t>(c.mX) - dx) - c.mWidth;
  const Rect src(static_cast<int>(srcX),
                 static_cast<int>(srcRect.mY + (static_cast<std::int64_t>(c.mY) - dy)),
                 c.mWidth, c.mHeight);
  mDestImage->PaintFlipped(image, c.mX, c.mY, src, ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect) {
  DrawStretched(image, destRect, srcRect, false);
}

void Graphics::DrawFlipped(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
  DrawStretched(image, destRect, srcRect, mirror);
}

// Serves both the plain and the mirrored stretch. The full destination and source go down with the
// clip instead of being trimmed here, so the ratio between them is not disturbed.
void Graphics::DrawStretched(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
  if (image == nullptr) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(destRect.mX, destRect.mY, dx, dy)) return;
  // A negative width or height mirrors over the same box: layout data stretches a picture that
  // way, and a transform with a negative x scale gives one whose x is the right edge. A mirror
  // asked for as well, or a second negative side, is the same mirror, not a second one.
  std::int64_t left = dx;
  std::int64_t top = dy;
  std::int64_t width = destRect.mWidth;
  std::int64_t height = destRect.mHeight;
  // A box at x 100 with width -40 becomes one at 60 with width 40, mirrored. The 64-bit values
  // matter because negating the smallest int does not fit an int.
  if (width < 0) {
    left += width;
    width = -width;
    mirror = true;
  }
  if (height < 0) {
    top += height;
    height = -height;
    mirror = true;
  }
  // One bound for each value is enough: the position can only have moved down, and the sizes are
  // no longer negative.
  if (left < INT_MIN || top < INT_MIN || width > INT_MAX || height > INT_MAX) return;
  const Rect dest(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                  static_cast<int>(height));
  if (mirror) {
    mDestImage->PaintScaledFlipped(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode,
                                   mFastStretch);
    return;
  }
  mDestImage->PaintScaled(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y) {
  if (image == nullptr) return;
  DrawImageSubpixel(image, x, y, WholeImage(image));
}

// Position and translation stay in float all the way, so no rounding to whole pixels happens here;
// the clip is passed on for the image to apply.
void Graphics::DrawImageSubpixel(Image* image, float x, float y, const Rect& srcRect) {
  if (image == nullptr) return;
  mDestImage->PaintSubpixel(image, mTransX + x, mTransY + y, srcRect, mClipRect, ImageColor(),
                            mDrawMode);
}

void Graphics::DrawRotatedSubpixel(Image* image, float x, float y, double angle, float centerX,
                                   float centerY, const Rect* srcRect) {
  if (image == nullptr) return;
  // A null source rectangle stands for the whole image.
  const Rect src = srcRect != nullptr ? *srcRect : WholeImage(image);
  mDestImage->PaintRotated(image, mTransX + x, mTransY + y, src, mClipRect, ImageColor(),
                           mDrawMode, angle, centerX, centerY);
}

void Graphics::DrawRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                           const Rect* srcRect) {
  DrawRotatedSubpixel(image, static_cast<float>(x), static_cast<float>(y), angle,
                      static_cast<float>(centerX), static_cast<float>(centerY), srcRect);
}

void Graphics::DrawWithMatrix(Image* image, const Matrix3x3& matrix, float x, float y) {
  if (image == nullptr) return;
  DrawWithMatrix(image, matrix, WholeImage(image), x, y);
}

void Graphics::DrawWithMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect,
                              float x, float y) {
  if (image == nullptr) return;
  mDestImage->PaintWithMatrix(image, mTransX + x, mTransY + y, matrix, mClipRect, ImageColor(),
                              mDrawMode, srcRect, mLinearBlend);
}

// The last argument, false, lets the position be reduced to whole pixels, which the Subpixel
// variants avoid wherever the chosen route allows it.
void Graphics::DrawWithTransform(Image* image, const ImageTransform& transform, int x, int y) {
  if (image == nullptr) return;
  DrawTransformed(image, transform, WholeImage(image), static_cast<float>(x),
                  static_cast<float>(y), false);
}

void Graphics::DrawWithTransformSubpixel(Image* image, const ImageTransform& transform, float x,
                                         float y) {
  if (image == nullptr) return;
  DrawTransformed(image, transform, WholeImage(image), x, y, true);
}

void Graphics::DrawWithTransformSubpixel(Image* image, const ImageTransform& transform,
                                         const Rect& srcRect, float x, float y) {
  if (image == nullptr) return;
  DrawTransformed(image, transform, srcRect, x, y, true);
}

// Places the centre of the source at (x, y) before the transform's own translations. The branches
// run from general to simple, and their order matters: the rotated branch reads no scale, so a
// transform that both rotates and scales has to be marked complex.
void Graphics::DrawTransformed(Image* image, const ImageTransform& t, const Rect& srcRect,
                               float x, float y, bool subpixel) {
  const float hw = static_cast<float>(srcRect.mWidth) * 0.5f;
  const float hh = static_cast<float>(srcRect.mHeight) * 0.5f;

  // The hardware screen draws every subpixel transform through its matrix path.
  if (t.mComplex ||
      (subpixel && gImageHost != nullptr && gImageHost->IsScreenSurfaceImage(mDestImage))) {
    DrawWithMatrix(image, t.GetMatrix(), srcRect, x, y);
    return;
  }

  if (t.mRotated) {
    // The pivot is measured from the source's top left corner, and the picture is placed so that
    // the pivot falls on the target point. For a source 40 wide with mTransX1 of 5, mTransX2 of 0
    // and x of 100, cx is 15 and px is 85.5.
    const float cx = hw - t.mTransX1;
    const float cy = hh - t.mTransY1;
    const float px = x + t.mTransX2 - cx + 0.5f;
    const float py = y + t.mTransY2 - cy + 0.5f;
    if (subpixel) {
      DrawRotatedSubpixel(image, px, py, t.mRot, cx, cy, &srcRect);
      return;
    }
    int ipx = 0, ipy = 0, icx = 0, icy = 0;
    if (!TruncToInt(px, ipx) || !TruncToInt(py, ipy) || !TruncToInt(cx, icx) ||
        !TruncToInt(cy, icy))
      return;
    DrawRotated(image, ipx, ipy, t.mRot, icx, icy, &srcRect);
    return;
  }

  if (t.mScaled) {
    // An exact flip at full size needs no scaling, so it is copied pixel for pixel. The comparison
    // is exact: any other factor goes on to the stretch below.
    if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
      int fx = 0, fy = 0;
      if (!TruncToInt(x + t.mTransX1 + t.mTransX2 - hw + 0.5f, fx) ||
          !TruncToInt(y + t.mTransY1 + t.mTransY2 - hh + 0.5f, fy))
        return;
      DrawFlipped(image, fx, fy, srcRect);
      return;
    }
    const bool mirror = t.mScaleX == -1.0f;
    // A negative scale gives a negative half size, which DrawStretched reads as a mirror. With
    // mScaleX of -1, a half width of 20, x of 100 and no translation, dx is 120 and dw is -40,
    // which becomes a mirrored box from 80 to 120.
    const float sw = t.mScaleX * hw;
    const float sh = t.mScaleY * hh;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    if (!TruncToInt(x + t.mTransX2 - sw, dx) || !TruncToInt(y + t.mTransY2 - sh, dy) ||
        !TruncToInt(2 * sw, dw) || !TruncToInt(2 * sh, dh))
      return;
    // With mirror false this is an ordinary stretch, so one call serves scaled pictures of either
    // kind.
    DrawFlipped(image, Rect(dx, dy, dw, dh), srcRect, mirror);
    return;
  }

  // Without rotation or scale the two translations simply add up. A source 41 wide at x 100 starts
  // at 100 - 20.5 + 0.5 = 80.
  const float px = x + t.mTransX1 + t.mTransX2 - hw + 0.5f;
  const float py = y + t.mTransY1 + t.mTransY2 - hh + 0.5f;
  if (subpixel) {
    DrawImageSubpixel(image, px, py, srcRect);
    return;
  }
  int ipx = 0, ipy = 0;
  if (!TruncToInt(px, ipx) || !TruncToInt(py, ipy)) return;
  DrawImage(image, ipx, ipy, srcRect);
}

void Graphics::DrawTexturedTriangles(Image* image, const TriangleVertex* vertices,
                                     int triangleCount) {
  if (image == nullptr || vertices == nullptr || triangleCount <= 0) return;
  // The vertices are not moved here; the translation travels beside them as separate arguments.
  mDestImage->PaintTriangles(image, vertices, triangleCount, mClipRect, ImageColor(), mDrawMode,
                             mTransX, mTransY, mLinearBlend);
}

void Graphics::DrawImageMasked(Image* image, int x, int y, Image* mask, float maskLeft,
                               float maskTop, float maskRight, float maskBottom) {
  if (image == nullptr || mask == nullptr) return;
  int dx = 0;
  int dy = 0;
  if (!TranslatedPoint(x, y, dx, dy)) return;
  const Rect c = Rect::Intersection(Rect(dx, dy, image->mWidth, image->mHeight), mClipRect);
  if (c.mWidth < 1 || c.mHeight < 1) return;
  const Rect src(static_cast<int>(static_cast<std::int64_t>(c.mX) - dx),
                 static_cast<int>(static_cast<std::int64_t>(c.mY) - dy), c.mWidth, c.mHeight);
  // The mask bounds are passed unchanged even when the clip has cut the picture, so the full image
  // size goes along with the cut source rectangle to show which part is being painted.
  mDestImage->PaintMasked(image, static_cast<float>(c.mX), static_cast<float>(c.mY),
                          static_cast<float>(image->mWidth), static_cast<float>(image->mHeight),
                          src, ImageColor(), mDrawMode, mask, maskLeft, maskTop, maskRight,
                          maskBottom, 0);
}

void Graphics::DrawImageRectTex(Image* image, float x, float y, float width, float height,
                                float texLeft, float texTop, float texRight, float texBottom) {
  if (image == nullptr) return;
  const float fx = mTransX + x;
  const float fy = mTransY + y;
  const FloatRect clip(static_cast<float>(mClipRect.mX), static_cast<float>(mClipRect.mY),
                       static_cast<float>(mClipRect.mWidth),
                       static_cast<float>(mClipRect.mHeight));
  const FloatRect c = FloatRect::Intersection(FloatRect(fx, fy, width, height), clip);
  // Written so that NaN sizes fail too.
  if (!(c.mWidth > 0.1f && c.mHeight > 0.1f)) return;
  const float uSpan = texRight - texLeft;
  const float vSpan = texBottom - texTop;
  // The texture edges move in proportion to what the clip removed. A picture 100 wide at 0 with
  // texture 0 to 1, clipped to 25 through 75, is painted with texture 0.25 to 0.75.
  const float left = texLeft + uSpan * (c.mX - fx) / width;
  const float right = texLeft + uSpan * (c.mX + c.mWidth - fx) / width;
  const float top = texTop + vSpan * (c.mY - fy) / height;
  const float bottom = texTop + vSpan * (c.mY + c.mHeight - fy) / height;
  mDestImage->PaintTexRect(image, c.mX, c.mY, c.mWidth, c.mHeight, ImageColor(), mDrawMode,
                           mLinearBlend, left, top, right, bottom);
}

// Draws two triangles with the state of gLevelGraphics, whichever object the caller has at hand,
// so that pointer must be set beforehand.
void Graphics::DrawQuadTexColored(Image* image, const QuadVertex* vertices) {
  Graphics* g = gLevelGraphics;
  if (g == nullptr || image == nullptr || vertices == nullptr) return;
  g->mDestImage->PaintColoredTriangles(image, vertices, 2, g->mClipRect, g->ImageColor(),
                                       g->mDrawMode, g->mTransX, g->mTransY, g->mLinearBlend);
}

void Graphics::DrawQuadTexColoredMasked(Image* image, const QuadVertex2* vertices, Image* second,
                                        int combine) {
  Graphics* g = gLevelGraphics;
  if (g == nullptr || image == nullptr || vertices == nullptr || second == nullptr) return;
  g->mDestImage->PaintColoredTrianglesMasked(image, vertices, 2, g->mClipRect, g->ImageColor(),
                                             g->mDrawMode, g->mTransX, g->mTransY,
                                             g->mLinearBlend, second, combine);
}

void Graphics::DrawNineSlice(Image* image, const Rect& destRect) {
  if (image == nullptr) return;
  DrawNineSlice(image, WholeImage(image), destRect);
}

// Cuts the source into a three by three grid. The corners are drawn once at their own size, and
// the edges and centre are repeated, not stretched, to fill the space between.
void Graphics::DrawNineSlice(Image* image, const Rect& srcRect, const Rect& destRect) {
  if (image == nullptr || srcRect.mWidth <= 0 || srcRect.mHeight <= 0) return;
  using I64 = std::int64_t;
  const I64 sx = srcRect.mX;
  const I64 sy = srcRect.mY;
  const I64 cw = srcRect.mWidth / 3;
  const I64 ch = srcRect.mHeight / 3;
  // The middle takes what the division leaves over: a source 32 wide gives corners of 10 and a
  // middle of 12. For a positive width it is at least 1, even when the corners are 0, so it can be
  // used as a divisor and a step.
  const I64 mw = srcRect.mWidth - 2 * cw;
  const I64 mh = srcRect.mHeight - 2 * ch;
  const I64 dx = destRect.mX;
  const I64 dy = destRect.mY;
  const I64 dw = destRect.mWidth;
  const I64 dh = destRect.mHeight;

  // Every piece goes through DrawImage with a source, so it is translated, clipped and tinted
  // like any image; pieces whose numbers do not fit an int are left out.
  auto piece = [image](Graphics& g, I64 x, I64 y, I64 px, I64 py, I64 pw, I64 ph) {
    if (!FitsInt(x) || !FitsInt(y) || !FitsInt(px) || !FitsInt(py)) return;
    g.DrawImage(image, static_cast<int>(x), static_cast<int>(y),
                Rect(static_cast<int>(px), static_cast<int>(py), static_cast<int>(pw),
                     static_cast<int>(ph)));
  };
  auto clipped = [](I64 x, I64 y, I64 w, I64 h, Graphics& g) {
    // A strip whose numbers do not fit an int is reported as false, and the caller then skips all
    // its tiles.
    if (!FitsInt(x) || !FitsInt(y) || !FitsInt(w) || !FitsInt(h)) return false;
    g.IntersectClip(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                    static_cast<int>(h));
    return true;
  };

  // The far corners are measured back from the destination's right and bottom, so in a destination
  // smaller than two corners they overlap the near ones.
  const I64 rightX = dx + dw - cw;
  const I64 bottomY = dy + dh - ch;
  const I64 srcRightX = sx + cw + mw;
  const I64 srcBottomY = sy + ch + mh;
  piece(*this, dx, dy, sx, sy, cw, ch);
  piece(*this, rightX, dy, srcRightX, sy, cw, ch);
  piece(*this, dx, bottomY, sx, srcBottomY, cw, ch);
  piece(*this, rightX, bottomY, srcRightX, srcBottomY, cw, ch);

  // Rounded up so the last tile may be cut. For a destination 100 wide with corners of 10 and a
  // middle of 12, seven tiles span 84 pixels over a gap of 80, and the strip's clip removes the
  // other 4.
  const I64 columns = (dw - 2 * cw + mw - 1) / mw;
  const I64 rows = (dh - 2 * ch + mh - 1) / mh;

  // The strip's clip is set on a copy, so this object's clip stays as it was. Without that clip
  // the last tile would run over the right corners.
  Graphics edges(*this);
  if (clipped(dx + cw, dy, dw - 2 * cw, dh, edges)) {
    // Tile positions are in caller coordinates but the clip is in destination pixels, so the
    // translation is passed to bring them together.
    const auto [first, last] = VisibleTiles(dx + cw, mw, columns, edges.mTransX,
                                            edges.mClipRect.mX, edges.mClipRect.mWidth);
    for (I64 i = first; i < last; ++i) {
      piece(edges, dx + cw + i * mw, dy, sx + cw, sy, mw, ch);
      piece(edges, dx + cw + i * mw, bottomY, sx + cw, srcBottomY, mw, ch);
    }
  }

  // The left and right sides follow the same scheme downwards, on a fresh copy because the one
  // above is already narrowed to its own strip.
  Graphics sides(*this);
  if (clipped(dx, dy + ch, dw, dh - 2 * ch, sides)) {
    const auto [first, last] = VisibleTiles(dy + ch, mh, rows, sides.mTransY,
                                            sides.mClipRect.mY, sides.mClipRect.mHeight);
    for (I64 j = first; j < last; ++j) {
      piece(sides, dx, dy + ch + j * mh, sx, sy + ch, cw, mh);
      piece(sides, rightX, dy + ch + j * mh, srcRightX, sy + ch, cw, mh);
    }
  }

  // The centre is bounded in both directions, so its clip keeps partial tiles off all four
  // borders.
  Graphics centre(*this);
  if (clipped(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch, centre)) {
    const auto [firstCol, lastCol] = VisibleTiles(dx + cw, mw, columns, centre.mTransX,
                                                  centre.mClipRect.mX, centre.mClipRect.mWidth);
    const auto [firstRow, lastRow] = VisibleTiles(dy + ch, mh, rows, centre.mTransY,
                                                  centre.mClipRect.mY, centre.mClipRect.mHeight);
    for (I64 i = firstCol; i < lastCol; ++i)
      for (I64 j = firstRow; j < lastRow; ++j)
        piece(centre, dx + cw + i * mw, dy + ch + j * mh, sx + cw, sy + ch, mw, mh);
  }
}

// Fills srcRect only on success; a cell outside the sheet returns false and the callers draw
// nothing. With tiles of 32 by 16, column 2 and row 1 give (64, 16, 32, 16).
bool Graphics::TileSource(Image* image, int column, int row, Rect& srcRect) const {
  if (image == nullptr || image->mColumns < 1 || image->mRows < 1) return false;
  if (column < 0 || column >= image->mColumns || row < 0 || row >= image->mRows) return false;
  const int tw = image->GetTileWidth();
  const int th = image->GetTileHeight();
  srcRect = Rect(column * tw, row * th, tw, th);
  return true;
}

// The methods that take a row alone read the first column, whatever the number of columns in the
// sheet.
bool Graphics::RowTileSource(Image* image, int row, Rect& srcRect) const {
  return TileSource(image, 0, row, srcRect);
}

void Graphics::DrawTile(Image* image, int x, int y, int tile) {
  // The column count must be checked before it is used as a divisor.
  if (image == nullptr || image->mColumns < 1) return;
  // Tiles are numbered along each row: with 4 columns, tile 6 is column 2 of row 1. A negative
  // number yields a negative column or row, which TileSource refuses.
  DrawTile(image, x, y, tile % image->mColumns, tile / image->mColumns);
}

void Graphics::DrawTile(Image* image, int x, int y, int column, int row) {
  Rect src;
  if (TileSource(image, column, row, src)) DrawImage(image, x, y, src);
}

void Graphics::DrawTile(Image* image, const Rect& destRect, int tile) {
  if (image == nullptr || image->mColumns < 1) return;
  DrawTile(image, destRect, tile % image->mColumns, tile / image->mColumns);
}

// The tile is stretched to the destination, so a negative width or height mirrors it as in
// DrawStretched.
void Graphics::DrawTile(Image* image, const Rect& destRect, int column, int row) {
  Rect src;
  if (TileSource(image, column, row, src)) DrawImage(image, destRect, src);
}

void Graphics::DrawTileSubpixel(Image* image, int row, float x, float y) {
  Rect src;
  if (RowTileSource(image, row, src)) DrawImageSubpixel(image, x, y, src);
}

void Graphics::DrawTileRotated(Image* image, int row, float x, float y, double angle,
                               int centerX, int centerY) {
  Rect src;
  if (RowTileSource(image, row, src))
    DrawRotatedSubpixel(image, x, y, angle, static_cast<float>(centerX),
                        static_cast<float>(centerY), &src);
}

void Graphics::DrawTileWithTransform(Image* image, int row, const ImageTransform& transform,
                                     float x, float y) {
  Rect src;
  // The transform is applied about the centre of the single tile, not of the sheet, because
  // DrawTransformed takes its half sizes from the source rectangle.
  if (RowTileSource(image, row, src)) DrawWithTransformSubpixel(image, transform, src, x, y);
}

}  // namespace Wexo

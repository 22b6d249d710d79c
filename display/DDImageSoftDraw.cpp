// The drawing operations of a surface image: which route each call takes (the renderer for the
// 3D screen, software straight into the surface, or the memory pixels), and the software fills
// and lines that write straight into the image's locked surface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SoftSurface.h"
#include "graphics/DrawMode.h"
#include "graphics/SoftwareTriangles.h"
#include "graphics/SourcePixels.h"

namespace Wexo {

namespace {

// Truncation toward zero of a coordinate; false for values no pixel position can hold.
bool Trunc(double v, int& out) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // Casting a double outside the int range is undefined, so the test has to come before the cast.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
  out = static_cast<int>(v);
  return true;
}

// How the plain fill and line turn a colour into pixels: either a finished pixel to store, or a
// colour term and the destination weight of a blend.
struct PlainPen {
  bool opaque = true;
  std::uint32_t pixel = 0;  // the stored pixel, or the colour term of a blend
  // From 1 to 256 for alpha 255 down to 0; at 256 the shift by 8 in Apply gives the destination
  // back unchanged.
  std::uint32_t weight = 0;  // 256 - alpha
  // Added to each destination product before its shift; the pens choose the value, and 0 means
  // plain truncation.
  std::uint32_t round[3] = {0, 0, 0};

  // Each channel is weighed in place under its own mask and masked again after the shift, so the
  // fraction bits of one channel can't leak into the one below. The top channel of a 24-bit layout
  // just fits: 0xFF0000 x 256 is 0xFF000000.
  std::uint32_t Apply(const SoftSurface& s, std::uint32_t d) const {
    if (opaque) return pixel;
    std::uint32_t out = pixel;
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t m = s.masks[i];
      out += (((d & m) * weight + round[i]) >> 8) & m;
    }
    return out;
  }
};

// The rectangle fill rounds differently on 16- and 32-bit surfaces.
PlainPen FillPen(const SoftSurface& s, const Color& c) {
  PlainPen pen;
  const std::uint32_t a = ColorAlpha(c);
  pen.opaque = a == 255;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = s.masks[i];
    const std::uint32_t v = ColorChannel(c, i);
    if (pen.opaque) {
      // With v + 1 a full channel fills its 16-bit field: 255 on mask 0xF800 gives (256 x 0xF800)
      // >> 8 = 0xF800, and 128 gives 0x7CF8, which the mask cuts to 0x7800.
      pen.pixel += (((s.Is16() ? v + 1 : v) * m) >> 8) & m;
    } else {
      // The two constants differ only on an exact half: channel 1 at alpha 128 is (128 + 128) >> 8
      // = 1 on 16 bits but (128 + 127) >> 8 = 0 on 32 bits.
      const std::uint32_t scaled = (v * a + (s.Is16() ? 128u : 127u)) >> 8;
      pen.pixel += (((scaled + 1) * m) >> 8) & m;
      // The whole mask as rounding lifts the destination share on 16-bit surfaces. At alpha 0 it
      // still changes nothing, since the mask shifted down by 8 lies below the field's lowest bit
      // and is masked away.
      pen.round[i] = s.Is16() ? m : 0;
    }
  }
  pen.weight = 256 - a;
  return pen;
}

// Lines round by half the mask on both depths and not by FillPen's v + 1, so the two pens can
// differ by a step: blue 255 on mask 0x1F is (255 x 31 + 15) >> 8 = 30 here and 31 in the 16-bit
// fill.
PlainPen LinePen(const SoftSurface& s, const Color& c) {
  PlainPen pen;
  const std::uint32_t a = ColorAlpha(c);
  pen.opaque = a == 255;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = s.masks[i];
    // A blended line carries its alpha inside the colour term already, which is why Apply weighs
    // only the destination.
    const std::uint32_t v = pen.opaque ? ColorChannel(c, i) : (ColorChannel(c, i) * a + 128) >> 8;
    pen.pixel += ((v * m + (m >> 1)) >> 8) & m;
    pen.round[i] = m >> 1;
  }
  pen.weight = 256 - a;
  return pen;
}

// Adds a colour to pixels channel by channel through the display's saturation tables.
class AdditivePen {
 public:
  // Works the colour out once as three field-sized amounts, so that each pixel costs only one
  // saturated add.
  AdditivePen(const SoftSurface& s, const DDInterface& display, const Color& c)
      : add_(s, display) {
    const int bits[3] = {display.mRedBits, display.mGreenBits, display.mBlueBits};
    const std::uint32_t a = ColorAlpha(c);
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t v = (a * ColorChannel(c, i)) / 255;
      // The amount is cut from 8 bits to the display's channel width: 200 in a 5-bit channel drops
      // 3 bits and becomes 25. A channel wider than 8 bits shifts the other way.
      const int drop = 8 - bits[i];
      // Shifting a 32-bit value by 32 or more is undefined, so widths that far out give 0 instead.
      amount_[i] = drop >= 0 ? (drop >= 32 ? 0 : v >> drop) : (-drop >= 32 ? 0 : v << -drop);
    }
  }

  std::uint32_t Apply(std::uint32_t d) const { return add_.Add(d, amount_); }

 private:
  SaturatedAdd add_;
  // In steps of each channel's field, not yet moved to the field's position in the pixel.
  std::uint32_t amount_[3] = {0, 0, 0};
};

// The columns x0 .. x1 - 1 and rows y0 .. y1 - 1 of a rectangle that lie on the surface,
// whatever the caller passed: the far edges are worked out in 64 bits and both kept inside.
void CutToSurface(const Rect& r, const SoftSurface& s, int& x0, int& y0, int& x1, int& y1) {
  // Clamping both edges to the same limits makes a rectangle off the surface empty: x 150, width
  // 10 on a surface 100 wide gives 100 .. 100. One from -10 with width 30 gives 0 .. 20. A
  // negative width leaves x1 no greater than x0, so the loops don't run.
  auto cut = [](std::int64_t v, int limit) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, limit));
  };
  x0 = cut(r.mX, s.width);
  y0 = cut(r.mY, s.height);
  x1 = cut(std::int64_t{r.mX} + r.mWidth, s.width);
  y1 = cut(std::int64_t{r.mY} + r.mHeight, s.height);
}

// The pixels of a line stepped on whole pixels with an error term; `put` gets each one.
template <typename Put>
void StepLine(double x1, double y1, double x2, double y2, Put put) {
  // An integer midpoint walk: one pixel per step of the longer axis, with err deciding when the
  // shorter axis moves too. From (0,0) to (5,2), incE is 4, incNE is -6 and err starts at -1,
  // which gives rows 0, 0, 1, 1, 2, 2. The pixels are not clipped to any surface, so `put` has to
  // test them.
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const double dx = x2 - x1, dy = y2 - y1;
  // At exactly 45 degrees the test fails and y becomes the major axis.
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  // Major axis first: (u, w) is (x, y) for an x-major line and (y, x) otherwise.
  double su = xMajor ? x1 : y1, sw = xMajor ? y1 : x1;
  double eu = xMajor ? x2 : y2, ew = xMajor ? y2 : x2;
  // The walk runs upward along the major axis, so a line gives the same pixels whichever end is
  // passed first.
  if (eu < su) {
    std::swap(su, eu);
    std::swap(sw, ew);
  }
  const double minU = xMajor ? minX : minY, maxU = xMajor ? maxX : maxY;
  const double minW = xMajor ? minY : minX, maxW = xMajor ? maxY : maxX;
  const double DU = eu - su;
  double DW = ew - sw;
  int step = 1;
  // The error terms need a non-negative minor difference; the sign is kept in `step` alone.
  if (DW < 0) {
    step = -1;
    DW = -DW;
  }
  int ui = 0, wi = 0, incE = 0, incNE = 0, err = 0;
  // DW is never above DU here, so incNE is zero or negative: a step on the minor axis pays back
  // what the incE steps built up.
  if (!Trunc(su, ui) || !Trunc(sw, wi) || !Trunc(2 * DW, incE) || !Trunc(2 * (DW - DU), incNE)) {
    return;
  }
  // Every column or row up to the end must be a pixel position.
  int base = 0, last = 0;
  // The fraction cut off the minor start is weighed into err, so a line starting at row 0.9 moves
  // to the next row sooner than one starting at 0.0.
  if (!Trunc(eu, last) || last == 0x7FFFFFFF || !Trunc(2 * DW - DU, base) ||
      !Trunc((sw - wi) * incE + base, err)) {
    return;
  }
  // Turns (u, w) back into (x, y), the only place where the axis swap is undone.
  auto emit = [&](int u, int w) { xMajor ? put(u, w) : put(w, u); };
  emit(ui, wi);
  // The counter is a double so that it can be compared with a fractional end and can step past it
  // without overflowing an int.
  for (double c = static_cast<double>(ui) + 1; c <= eu; c += 1) {
    if (err > 0) {
      wi += step;
      err += incNE;
      // Truncated starts and increments could carry the walk just outside the box of the two end
      // points; the line ends there instead. The minor position changes only in this branch, so it
      // needs no test in the other.
      if (c < minU || wi < minW || c > maxU || wi > maxW) return;
    } else {
      err += incE;
    }
    emit(static_cast<int>(c), wi);
  }
}

}  // namespace

// Tells whether the plain software forms may write into the surface. The scan must come before the
// flags are read, as they may not have been worked out yet; without a display or in 3D mode it
// isn't needed.
bool DDImage::CanDrawOnSurface() {
  if (mDDInterface == nullptr || mDDInterface->mIs3D) return false;
  ScanAlphaUsage();
  return !mHasClearPixels && !mHasPartialAlpha;
}

// True means the surface is locked and the caller must call UnlockSurface on every path, even when
// opening the descriptor fails. False means no lock is held. Callers passing false for the
// argument draw even while mNoSoftwareDraw is set.
bool DDImage::BeginSoftDraw(bool honourNoSoftwareDraw) {
  if (honourNoSoftwareDraw && mNoSoftwareDraw) return false;
  if (GetSurface() == nullptr || !LockSurface()) return false;
  // Tells the public drawing call that the surface was taken for writing, so it must drop the
  // memory forms of the pixels afterwards.
  mSoftDrew = true;
  return true;
}

// Paint lets these two images draw into their surface even in 3D mode.
bool DDImage::IsCursorArea() const {
  return mDDInterface != nullptr &&
         (this == mDDInterface->mOldCursorAreaImage || this == mDDInterface->mNewCursorAreaImage);
}

// Null without a display or while the display has no renderer, so each caller tests the result
// before drawing.
D3DInterface* DDImage::Renderer() const {
  return mDDInterface != nullptr ? mDDInterface->mD3DInterface : nullptr;
}

// The result tells whether this image is the screen, not whether anything was drawn: a screen
// without a renderer still returns true. On false nothing has been drawn.
bool DDImage::FillPoly(const Point* points, int count, const Rect& clip, const Color& color,
                       int drawMode, int tx, int ty, bool) {
  if (!IsScreenSurface()) return false;
  if (D3DInterface* renderer = Renderer()) {
    renderer->FillPoly(color, points, count, &clip, drawMode, tx, ty);
  }
  return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (IsScreenSurface()) {
    if (D3DInterface* renderer = Renderer()) renderer->FillRect(rect, color, drawMode);
    return;
  }
  if (!CanDrawOnSurface()) {
    MemoryImage::FillRect(rect, color, drawMode);
    return;
  }
  // Cleared before the software forms and set by BeginSoftDraw. If the lock was refused, it stays
  // false and the memory pixels are kept, because the surface has not changed.
  mSoftDrew = false;
  if (drawMode == DRAWMODE_NORMAL) {
    SoftFillRect(rect, color);
  } else if (drawMode == DRAWMODE_ADDITIVE) {
    SoftFillRectAdditive(rect, color);
  }
  if (mSoftDrew) FreeMemoryBits();
}

void DDImage::ClearRect(const Rect& rect) {
  if (IsScreenSurface()) return;
  // Only an image that was handed its surface is cleared in place; the others are cleared in their
  // memory pixels.
  if (!mSurfaceSet) {
    MemoryImage::ClearRect(rect);
    return;
  }
  // Through the memory pixels the image would lose the surface it was handed.
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    // The intersection keeps the writes inside the locked pixels; an empty one leaves both loops
    // without a step.
    const Rect r = Rect::Intersection(rect, Rect(0, 0, s.width, s.height));
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
      for (int x = r.mX; x < r.mX + r.mWidth; ++x) s.Set(x, y, 0);
    }
  }
  UnlockSurface();
  FreeMemoryBits();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                       int drawMode) {
  if (IsScreenSurface()) {
    if (D3DInterface* renderer = Renderer()) renderer->DrawLine(color, drawMode, x1, y1, x2, y2);
    return;
  }
  // The flags are read here without a scan because SoftLine makes sure of them later: straight
  // lines through FillRect, the others by its own scan.
  if (mDDInterface == nullptr || mDDInterface->mIs3D || mHasClearPixels || mHasPartialAlpha) {
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  SoftLine(x1, y1, x2, y2, color, drawMode, false);
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                             int drawMode) {
  if (IsScreenSurface()) {
    if (D3DInterface* renderer = Renderer()) renderer->DrawLine(color, drawMode, x1, y1, x2, y2);
    return;
  }
  // The memory and renderer routes have no smooth form here and draw the same line as DrawLine
  // does.
  if (mDDInterface == nullptr || mDDInterface->mIs3D || mHasClearPixels || mHasPartialAlpha) {
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  SoftLine(x1, y1, x2, y2, color, drawMode, true);
}

void DDImage::Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                    int drawMode) {
  if (src == nullptr) return;
  src->mDrawn = true;
  ScanAlphaUsage();
  if (IsScreenSurface()) {
    // A plain copy between surfaces needs no renderer.
    auto* surfaceSource = dynamic_cast<DDImage*>(src);
    // A blit can leave out clear pixels but can't tint, add or blend, so only white, normal paints
    // of sources without partial alpha qualify.
    if (surfaceSource != nullptr && surfaceSource->mSurface != nullptr &&
        drawMode == DRAWMODE_NORMAL && color.IsWhite() && !surfaceSource->mHasPartialAlpha) {
      BlitSurfaces(*surfaceSource, x, y, srcRect, surfaceSource->mHasClearPixels);
      return;
    }
    auto* source = dynamic_cast<MemoryImage*>(src);
    D3DInterface* renderer = Renderer();
    if (source != nullptr && renderer != nullptr) {
      renderer->Paint(source, static_cast<float>(x), static_cast<float>(y), srcRect, color,
                      drawMode);
    }
    return;
  }
  // The null test is part of this flag, so the next condition reaches mDDInterface->mIs3D only
  // when there is a display.
  const bool surfaceCondition = mDDInterface != nullptr && !mHasClearPixels && !mHasPartialAlpha;
  if (!surfaceCondition || (mDDInterface->mIs3D && !IsCursorArea())) {
    MemoryImage::Paint(src, x, y, srcRect, color, drawMode);
    return;
  }
  mSoftDrew = false;
  if (drawMode == DRAWMODE_NORMAL) {
    SoftPaint(src, x, y, srcRect, color);
  } else if (drawMode == DRAWMODE_ADDITIVE) {
    SoftPaintAdditive(src, x, y, srcRect, color);
  }
  // The memory forms are now older than the surface and would hide the paint if they were kept.
  if (mSoftDrew) FreeMemoryBits();
}

void DDImage::PaintFlipped(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                           int drawMode) {
  if (src == nullptr) return;
  src->mDrawn = true;
  ScanAlphaUsage();
  if (IsScreenSurface()) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    D3DInterface* renderer = Renderer();
    if (source != nullptr && renderer != nullptr) {
      renderer->PaintFlipped(source, static_cast<float>(x), static_cast<float>(y), srcRect,
                             color, drawMode);
    }
    return;
  }
  // Unlike Paint, this has no route to the memory pixels: off the screen, a normal or additive
  // call goes to its software form whatever the alpha flags or the 3D mode say.
  mSoftDrew = false;
  if (drawMode == DRAWMODE_NORMAL) {
    SoftPaintFlipped(src, x, y, srcRect, color);
  } else if (drawMode == DRAWMODE_ADDITIVE) {
    SoftPaintFlippedAdditive(src, x, y, srcRect, color);
  }
  if (mSoftDrew) FreeMemoryBits();
}

// Locks the surface, names its pixel layout and calls `draw` at most once with a clip inside the
// surface, the first byte, the row pitch and the format. The pointer is good only during that
// call, since the lock ends right after it.
template <typename Draw>
void DDImage::RasterizeIntoSurface(const Rect& clip, Draw draw) {
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  // 0 stands for a layout that can't be drawn, including a descriptor that did not open; the
  // surface is then only unlocked again.
  int format = 0;
  if (s.Open(mLockedSurfaceDesc)) {
    if (!s.Is16()) {
      format = kPixelFormatRGB888;
    } else if (s.masks[0] == 0xF800 && s.masks[1] == 0x07E0 && s.masks[2] == 0x001F) {
      format = kPixelFormatRGB565;
    } else if (s.masks[0] == 0x7C00 && s.masks[1] == 0x03E0 && s.masks[2] == 0x001F) {
      format = kPixelFormatRGB555;
    }
  }
  // The rasterizer writes anywhere inside its clip, so the clip is kept on the surface; other
  // 16-bit mask sets have no rasterizer.
  const Rect inside = Rect::Intersection(clip, Rect(0, 0, s.width, s.height));
  // The pitch goes on as an int, so it must be positive and fit one before the cast.
  if (format != 0 && inside.mWidth > 0 && inside.mHeight > 0 && s.pitch > 0 &&
      s.pitch <= 0x7FFFFFFF) {
    draw(inside, static_cast<void*>(s.base), static_cast<int>(s.pitch), format);
  }
  UnlockSurface();
  FreeMemoryBits();
}

void DDImage::PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix,
                              const Rect& clip, const Color& color, int drawMode,
                              const Rect& srcRect, bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (IsScreenSurface()) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    D3DInterface* renderer = Renderer();
    if (source != nullptr && renderer != nullptr) {
      // The renderer gets a fixed true as its last argument; linearBlend matters only to the
      // software route, and drawMode only to this one.
      renderer->PaintTransformed(source, &clip, color, drawMode, srcRect, matrix, x, y, true);
    }
    return;
  }
  RasterizeIntoSurface(clip, [&](const Rect& inside, void* bits, int pitch, int format) {
    PaintWithMatrixImpl(src, srcRect, x, y, matrix, inside, color, bits, pitch, format,
                        linearBlend);
  });
}

void DDImage::PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                             const Rect& clip, const Color& color, int drawMode, float tx,
                             float ty, bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (IsScreenSurface()) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    D3DInterface* renderer = Renderer();
    if (source != nullptr && renderer != nullptr && vertices != nullptr) {
      renderer->PaintTriangles(source, vertices, triangleCount, color, drawMode, tx, ty);
    }
    return;
  }
  // Tested before the lock, so an empty call neither touches the surface nor drops the memory
  // forms.
  if (vertices == nullptr || triangleCount <= 0) return;
  RasterizeIntoSurface(clip, [&](const Rect& inside, void* bits, int pitch, int format) {
    PaintTrianglesImpl(src, vertices, triangleCount, inside, color, bits, pitch, format, tx, ty,
                       linearBlend);
  });
}

void DDImage::PaintMasked(Image* src, float x, float y, float, float, const Rect& srcRect,
                          const Color& color, int drawMode, Image* mask, float maskLeft,
                          float maskTop, float maskRight, float maskBottom, int maskMode) {
  if (!IsScreenSurface()) return;
  ScanAlphaUsage();
  // dynamic_cast turns a null pointer into null, so a missing source or mask ends at the test
  // below along with images of another type.
  auto* source = dynamic_cast<MemoryImage*>(src);
  auto* maskImage = dynamic_cast<MemoryImage*>(mask);
  D3DInterface* renderer = Renderer();
  if (source == nullptr || maskImage == nullptr || renderer == nullptr) return;
  renderer->DrawQuadEx(source, maskImage, x, y, srcRect, color, drawMode, maskLeft, maskTop,
                       maskRight, maskBottom, maskMode);
}

void DDImage::PaintTexRect(Image* src, float x, float y, float width, float height,
                           const Color& color, int drawMode, bool, float texLeft, float texTop,
                           float texRight, float texBottom) {
  // Only the renderer can draw this form; on any other image the call does nothing.
  if (!IsScreenSurface()) return;
  ScanAlphaUsage();
  auto* source = dynamic_cast<MemoryImage*>(src);
  D3DInterface* renderer = Renderer();
  if (source == nullptr || renderer == nullptr) return;
  renderer->DrawQuadRect(source, x, y, width, height, color, drawMode, texLeft, texTop,
                         texRight, texBottom);
}

void DDImage::PaintColoredTriangles(Image* src, const QuadVertex* vertices, int triangleCount,
                                    const Rect&, const Color& color, int drawMode, float tx,
                                    float ty, bool) {
  if (src == nullptr) return;
  // Marked even when the tests below end the call without drawing.
  src->mDrawn = true;
  auto* source = dynamic_cast<MemoryImage*>(src);
  D3DInterface* renderer = Renderer();
  if (!IsScreenSurface() || source == nullptr || renderer == nullptr || vertices == nullptr) {
    return;
  }
  renderer->DrawVertexQuad(source, vertices, triangleCount, color, drawMode, tx, ty);
}

void DDImage::PaintColoredTrianglesMasked(Image* src, const QuadVertex2* vertices,
                                          int triangleCount, const Rect&, const Color& color,
                                          int drawMode, float tx, float ty, bool, Image* second,
                                          int combine) {
  if (src == nullptr) return;
  src->mDrawn = true;
  auto* source = dynamic_cast<MemoryImage*>(src);
  auto* secondImage = dynamic_cast<MemoryImage*>(second);
  D3DInterface* renderer = Renderer();
  // Both images are needed: without the second one nothing is drawn, not even the first alone.
  if (!IsScreenSurface() || source == nullptr || secondImage == nullptr ||
      renderer == nullptr || vertices == nullptr) {
    return;
  }
  renderer->DrawVertexQuad2(source, secondImage, vertices, triangleCount, color, drawMode, tx,
                            ty, combine);
}

void DDImage::SoftLine(double x1, double y1, double x2, double y2, const Color& color,
                       int drawMode, bool smooth) {
  // Straight lines are rectangle fills.
  if (y1 == y2 || x1 == x2) {
    // A single point has both coordinates equal and counts as a row of length 1.
    const bool row = y1 == y2;
    const double lo = row ? std::min(x1, x2) : std::min(y1, y2);
    const double hi = row ? std::max(x1, x2) : std::max(y1, y2);
    int start = 0, length = 0, other = 0;
    // The order matters: the length is taken from the truncated start. A row from 2.5 to 6 starts
    // at 2 and has length 6 - 2 + 1 = 5, so it covers 2 .. 6 with both ends included.
    if (!Trunc(lo, start) || !Trunc(hi - start + 1, length) || !Trunc(row ? y1 : x1, other)) {
      return;
    }
    // FillRect chooses its own route again and drops the memory forms itself, so nothing is left
    // to do here, and a smooth straight line gets the plain fill.
    FillRect(row ? Rect(start, other, length, 1) : Rect(other, start, 1, length), color,
             drawMode);
    return;
  }
  // Flags that were never worked out could hide partly transparent pixels, which a surface
  // cannot hold: such an image keeps drawing in memory.
  ScanAlphaUsage();
  if (mHasClearPixels || mHasPartialAlpha) {
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  mSoftDrew = false;
  if (drawMode == DRAWMODE_NORMAL) {
    smooth ? SoftDrawLineSmooth(x1, y1, x2, y2, color) : SoftDrawLine(x1, y1, x2, y2, color);
  } else if (drawMode == DRAWMODE_ADDITIVE) {
    smooth ? SoftDrawLineSmoothAdditive(x1, y1, x2, y2, color)
           : SoftDrawLineAdditive(x1, y1, x2, y2, color);
  }
  if (mSoftDrew) FreeMemoryBits();
}

void DDImage::FillCoverageSpans(const Span* spans, int count, const Color& color, int drawMode,
                                const unsigned char* coverage, int coverX, int coverY,
                                int coverRowLength, int coverHeight) {
  if (spans == nullptr || coverage == nullptr || count <= 0) return;
  if (IsScreenSurface()) {
    FillCoverageThroughImage(spans, count, color, drawMode, coverage, coverX, coverY,
                             coverRowLength, coverHeight);
    return;
  }
  if (!CanDrawOnSurface()) {
    MemoryImage::FillCoverageSpans(spans, count, color, drawMode, coverage, coverX, coverY,
                                   coverRowLength, coverHeight);
    return;
  }
  // From here on drawMode has no effect: spans written straight into the surface are always
  // blended by alpha.
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    std::uint32_t colour[3];
    for (int i = 0; i < 3; ++i) {
      // The colour is put into the fields once for all spans; its alpha is left out because it
      // joins the coverage at each pixel.
      colour[i] = ((s.masks[i] * ColorChannel(color, i)) >> 8) & s.masks[i];
    }
    const std::uint32_t alpha = ColorAlpha(color);
    // The coverage bytes the caller says it has, when it says so.
    const std::int64_t coverSize =
        coverHeight > 0 && coverRowLength > 0
            ? static_cast<std::int64_t>(coverHeight) * coverRowLength
            : INT64_MAX;
    for (int n = 0; n < count; ++n) {
      const Span& span = spans[n];
      // Rows are tested here and columns are cut below, so Get and Set see only pixels on the
      // surface.
      if (span.mWidth <= 0 || span.mY < 0 || span.mY >= s.height) continue;
      // Folds the coverage origin into one offset to which x is added. With origin (10, 5) and row
      // length 20, pixel (12, 6) has base 20 - 10 = 10 and index 22, which is row 1, column 2.
      const std::int64_t rowBase =
          (static_cast<std::int64_t>(span.mY) - coverY) * coverRowLength - coverX;
      const std::int64_t first = std::max<std::int64_t>(span.mX, 0);
      const std::int64_t end =
          std::min<std::int64_t>(static_cast<std::int64_t>(span.mX) + span.mWidth, s.width);
      for (std::int64_t x = first; x < end; ++x) {
        const std::int64_t index = rowBase + x;
        // Pixels before the coverage, or past its stated size, stay as they were. Without a stated
        // size only the lower bound works.
        if (index < 0 || index >= coverSize) continue;
        // The + 1 lets full coverage keep the colour's alpha: 256 x 255 >> 8 is 255, while
        // coverage 0 gives 255 >> 8 = 0.
        const std::uint32_t a = ((std::uint32_t{coverage[index]} + 1) * alpha) >> 8;
        const int px = static_cast<int>(x);
        const std::uint32_t d = s.Get(px, span.mY);
        std::uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
          const std::uint32_t m = s.masks[i];
          // The two weights add up to 256, so the sum can't grow past the field and needs no
          // saturation.
          out += ((colour[i] * a + (d & m) * (256 - a)) >> 8) & m;
        }
        s.Set(px, span.mY, out);
      }
    }
  }
  UnlockSurface();
  FreeMemoryBits();
}

void DDImage::FillCoverageThroughImage(const Span* spans, int count, const Color& color,
                                       int drawMode, const unsigned char* coverage, int coverX,
                                       int coverY, int coverRowLength, int coverHeight) {
  // The renderer draws images, so the spans are filled into one the size of their box and that
  // is drawn at the box's corner. The caller's spans stay as they are: a shifted copy is
  // filled.
  std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (int n = 0; n < count; ++n) {
    // Empty spans must not widen the box; when all are empty the limits stay crossed and the test
    // below ends the call.
    if (spans[n].mWidth <= 0) continue;
    left = std::min<std::int64_t>(left, spans[n].mX);
    right = std::max<std::int64_t>(right, std::int64_t{spans[n].mX} + spans[n].mWidth);
    top = std::min<std::int64_t>(top, spans[n].mY);
    bottom = std::max<std::int64_t>(bottom, std::int64_t{spans[n].mY} + 1);
  }
  // The crossed limits have to be tested first: subtracting them in their starting state would
  // overflow 64 bits.
  if (left >= right || right - left > 0x7FFFFFFF || bottom - top > 0x7FFFFFFF) return;
  const int boxX = static_cast<int>(left), boxY = static_cast<int>(top);
  const int boxW = static_cast<int>(right - left), boxH = static_cast<int>(bottom - top);
  if (!IsValidSize(boxW, boxH)) return;
  std::vector<Span> shifted(spans, spans + count);
  for (Span& span : shifted) {
    span.mX -= boxX;
    span.mY -= boxY;
  }
  MemoryImage box(mApp);
  box.Create(boxW, boxH);
  // The coverage origin moves by the same amount as the spans, so each pixel finds the same byte:
  // a span at x 50 with origin 48 becomes x 0 with origin -2, still column 2.
  box.FillCoverageSpans(shifted.data(), count, color, drawMode, coverage,
                        static_cast<int>(static_cast<std::int64_t>(coverX) - boxX),
                        static_cast<int>(static_cast<std::int64_t>(coverY) - boxY),
                        coverRowLength, coverHeight);
  // Painted in white because the box already holds the colour; passing the colour again would tint
  // it twice.
  Paint(&box, boxX, boxY, Rect(0, 0, boxW, boxH), Color::White, drawMode);
}

void DDImage::SoftFillRect(const Rect& rect, const Color& color) {
  if (!BeginSoftDraw(true)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CutToSurface(rect, s, x0, y0, x1, y1);
    const PlainPen pen = FillPen(s, color);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // An opaque pen stores without reading the pixel first; calling Apply here would need that
        // read even though it ignores the value.
        s.Set(x, y, pen.opaque ? pen.pixel : pen.Apply(s, s.Get(x, y)));
      }
    }
  }
  UnlockSurface();
}

void DDImage::SoftFillRectAdditive(const Rect& rect, const Color& color) {
  if (!BeginSoftDraw(true)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CutToSurface(rect, s, x0, y0, x1, y1);
    // The display is dereferenced without a test; FillRect comes here only after CanDrawOnSurface
    // has ruled out null.
    const AdditivePen pen(s, *mDDInterface, color);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) s.Set(x, y, pen.Apply(s.Get(x, y)));
    }
  }
  UnlockSurface();
}

void DDImage::SoftDrawLine(double x1, double y1, double x2, double y2, const Color& color) {
  if (!BeginSoftDraw(true)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    const PlainPen pen = LinePen(s, color);
    StepLine(x1, y1, x2, y2, [&](int x, int y) {
      // StepLine knows nothing of the surface, so each pixel is tested; a line that leaves the
      // surface and comes back is still drawn where it lies on it.
      if (s.Contains(x, y)) s.Set(x, y, pen.Apply(s, s.Get(x, y)));
    });
  }
  UnlockSurface();
}

void DDImage::SoftDrawLineAdditive(double x1, double y1, double x2, double y2,
                                   const Color& color) {
  if (!BeginSoftDraw(true)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    // The two line calls have sent images without a display to the memory pixels before SoftLine
    // gets here.
    const AdditivePen pen(s, *mDDInterface, color);
    StepLine(x1, y1, x2, y2, [&](int x, int y) {
      if (s.Contains(x, y)) s.Set(x, y, pen.Apply(s.Get(x, y)));
    });
  }
  UnlockSurface();
}

// Walks the longer axis and shares each step between two neighbouring pixels by the 16-bit
// fraction in acc. From (0,0) to (8,2) the slope is 16384: the first step gives row 0 weight 191
// and row 1 weight 64, and the fourth carries the line to row 1.
void DDImage::SoftDrawLineSmooth(double x1, double y1, double x2, double y2,
                                 const Color& color) {
  int xa = 0, ya = 0, xb = 0, yb = 0;
  if (!Trunc(x1, xa) || !Trunc(y1, ya) || !Trunc(x2, xb) || !Trunc(y2, yb)) return;
  // Differences that do not fit an int reach no pixel of any surface.
  if (std::fabs(x2 - x1) > 1e9 || std::fabs(y2 - y1) > 1e9) return;
  // The smooth form passes false and so draws even while mNoSoftwareDraw is set, unlike
  // SoftDrawLine.
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  if (!s.Open(mLockedSurfaceDesc)) {
    // The lock was already taken, so this early return has to release it too.
    UnlockSurface();
    return;
  }
  // After the swap y only grows and xdir alone carries the direction. The exact coordinates must
  // be swapped with the truncated ones, as the slope is taken from them.
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int dxi = xb - xa;
  const int dyi = yb - ya;
  int xdir = 1;
  double dx = x2 - x1;
  if (dxi < 0) {
    dxi = -dxi;
    xdir = -1;
    dx = -dx;
  }
  // The product of the start's two fractions in 1/65536 steps, below 0x10000; a start on a whole
  // row or column gives 0.
  std::uint32_t acc = static_cast<std::uint32_t>(std::fabs(y1 - ya) * std::fabs(x1 - xa) * 65536);
  const bool xMajor = dxi >= dyi;
  // The pixels strictly between the two ends. For ends that touch or coincide it is 0 or less: the
  // loop doesn't run, and the slope, whose divisor could then be 0, is never worked out.
  const int middle = (xMajor ? dxi : dyi) - 1;
  std::uint32_t slope = 0;
  if (middle > 0) {
    const double real = xMajor ? (y2 - y1) / dx * 65536 : dx / (y2 - y1) * 65536;
    // A minor difference that is negative within one pixel keeps the line on its row or
    // column rather than stepping the wrong way.
    slope = real > 0 ? static_cast<std::uint32_t>(real) : 0;
  }

  const std::uint32_t a = ColorAlpha(color);
  std::uint32_t pixel = 0;
  for (int i = 0; i < 3; ++i) pixel += ((ColorChannel(color, i) * s.masks[i]) >> 8) & s.masks[i];
  const std::uint32_t spread = s.Is16() ? s.SpreadMask() : 0;
  // Blends the line colour into one pixel with weight w out of 256 and drops positions off the
  // surface, so the walk needs no clipping.
  auto mix = [&](int x, int y, std::uint32_t w) {
    if (!s.Contains(x, y)) return;
    // The colour's alpha scales the coverage: alpha 127 turns 255 into 128 x 255 >> 8 = 127. At
    // alpha 255 the formula would return w unchanged, so it is skipped.
    if (a < 255) w = ((a + 1) * w) >> 8;
    const std::uint32_t d = s.Get(x, y);
    std::uint32_t out = 0;
    if (!s.Is16()) {
      // Red and blue share one multiply, because the empty byte between them takes up the product
      // of blue; green goes separately for the same reason.
      out = ((((pixel & 0xFF00FFu) * w + (d & 0xFF00FFu) * (256 - w)) >> 8) & 0xFF00FFu) |
            ((((pixel & 0xFF00u) * w + (d & 0xFF00u) * (256 - w)) >> 8) & 0xFF00u);
    } else if (spread != 0) {
      // The gaps between the spread fields have no room for 8-bit weights, so both are cut to
      // 32nds: w = 191 becomes 23 and its counterpart 65 becomes 8.
      out = Fold(((Spread(pixel, spread) * (w >> 3)) >> 5) & spread) +
            Fold(((Spread(d, spread) * ((256 - w) >> 3)) >> 5) & spread);
    } else {
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t m = s.masks[i];
        out += (((d & m) * (256 - w) + (pixel & m) * w) >> 8) & m;
      }
    }
    s.Set(x, y, out);
  };

  // The first pixel gets no partner; only the steps between the ends share their weight with a
  // neighbour.
  mix(xa, ya, 255 - ((acc >> 8) & 255));
  int x = xa, y = ya;
  for (int i = 0; i < middle; ++i) {
    acc += slope;
    if (xMajor) {
      // A carry out of the 16 fraction bits moves the line one pixel on the minor axis, and the
      // mask keeps the remainder for the next steps.
      if (acc >= 0x10000) {
        ++y;
        acc &= 0xFFFF;
      }
      x += xdir;
    } else {
      if (acc >= 0x10000) {
        x += xdir;
        acc &= 0xFFFF;
      }
      ++y;
    }
    const std::uint32_t c = 255 - ((acc >> 8) & 255);
    // The pixel at the truncated position gets more the smaller the fraction is, and its neighbour
    // further along the minor axis gets the rest of 255.
    mix(x, y, c);
    if (xMajor) {
      if (y < mHeight - 1) mix(x, y + 1, 255 - c);
    } else if (x + xdir >= 0 && x + xdir < mWidth) {
      mix(x + xdir, y, 255 - c);
    }
  }
  // Drawn at the truncated end point itself and not where the steps arrived, so the line reaches
  // its end whatever the slope lost to truncation.
  mix(xb, yb, 255 - ((acc >> 8) & 255));
  UnlockSurface();
}

}  // namespace Wexo

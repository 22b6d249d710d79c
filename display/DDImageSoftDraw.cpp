// Fills and lines of a surface image: which route a drawing call takes, and the software fills
// and lines that write straight into the image's locked surface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SoftSurface.h"
#include "graphics/DrawMode.h"

namespace Wexo {

namespace {

// Truncation toward zero of a coordinate; false for values no pixel position can hold.
bool Trunc(double v, int& out) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
  out = static_cast<int>(v);
  return true;
}

// How the plain fill and line turn a colour into pixels: either a finished pixel to store, or a
// colour term and the destination weight of a blend.
struct PlainPen {
  bool opaque = true;
  std::uint32_t pixel = 0;  // the stored pixel, or the colour term of a blend
  std::uint32_t weight = 0;  // 256 - alpha
  std::uint32_t round[3] = {0, 0, 0};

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
      pen.pixel += (((s.Is16() ? v + 1 : v) * m) >> 8) & m;
    } else {
      const std::uint32_t scaled = (v * a + (s.Is16() ? 128u : 127u)) >> 8;
      pen.pixel += (((scaled + 1) * m) >> 8) & m;
      pen.round[i] = s.Is16() ? m : 0;
    }
  }
  pen.weight = 256 - a;
  return pen;
}

PlainPen LinePen(const SoftSurface& s, const Color& c) {
  PlainPen pen;
  const std::uint32_t a = ColorAlpha(c);
  pen.opaque = a == 255;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = s.masks[i];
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
  AdditivePen(const SoftSurface& s, const DDInterface& display, const Color& c)
      : add_(s, display) {
    const int bits[3] = {display.mRedBits, display.mGreenBits, display.mBlueBits};
    const std::uint32_t a = ColorAlpha(c);
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t v = (a * ColorChannel(c, i)) / 255;
      const int drop = 8 - bits[i];
      amount_[i] = drop >= 0 ? (drop >= 32 ? 0 : v >> drop) : (-drop >= 32 ? 0 : v << -drop);
    }
  }

  std::uint32_t Apply(std::uint32_t d) const { return add_.Add(d, amount_); }

 private:
  SaturatedAdd add_;
  std::uint32_t amount_[3] = {0, 0, 0};
};

// The pixels of a line stepped on whole pixels with an error term; `put` gets each one.
template <typename Put>
void StepLine(double x1, double y1, double x2, double y2, Put put) {
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const double dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  // Major axis first: (u, w) is (x, y) for an x-major line and (y, x) otherwise.
  double su = xMajor ? x1 : y1, sw = xMajor ? y1 : x1;
  double eu = xMajor ? x2 : y2, ew = xMajor ? y2 : x2;
  if (eu < su) {
    std::swap(su, eu);
    std::swap(sw, ew);
  }
  const double minU = xMajor ? minX : minY, maxU = xMajor ? maxX : maxY;
  const double minW = xMajor ? minY : minX, maxW = xMajor ? maxY : maxX;
  const double DU = eu - su;
  double DW = ew - sw;
  int step = 1;
  if (DW < 0) {
    step = -1;
    DW = -DW;
  }
  int ui = 0, wi = 0, incE = 0, incNE = 0, err = 0;
  if (!Trunc(su, ui) || !Trunc(sw, wi) || !Trunc(2 * DW, incE) || !Trunc(2 * (DW - DU), incNE)) {
    return;
  }
  // Every column or row up to the end must be a pixel position.
  int base = 0, last = 0;
  if (!Trunc(eu, last) || last == 0x7FFFFFFF || !Trunc(2 * DW - DU, base) ||
      !Trunc((sw - wi) * incE + base, err)) {
    return;
  }
  auto emit = [&](int u, int w) { xMajor ? put(u, w) : put(w, u); };
  emit(ui, wi);
  for (double c = static_cast<double>(ui) + 1; c <= eu; c += 1) {
    if (err > 0) {
      wi += step;
      err += incNE;
      if (c < minU || wi < minW || c > maxU || wi > maxW) return;
    } else {
      err += incE;
    }
    emit(static_cast<int>(c), wi);
  }
}

}  // namespace

bool DDImage::CanDrawOnSurface() {
  if (mDDInterface == nullptr || mDDInterface->mIs3D) return false;
  ScanAlphaUsage();
  return !mHasClearPixels && !mHasPartialAlpha;
}

bool DDImage::BeginSoftDraw(bool honourNoSoftwareDraw) {
  if (honourNoSoftwareDraw && mNoSoftwareDraw) return false;
  if (GetSurface() == nullptr || !LockSurface()) return false;
  mSoftDrew = true;
  return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (IsScreenSurface() || !CanDrawOnSurface()) {
    MemoryImage::FillRect(rect, color, drawMode);
    return;
  }
  mSoftDrew = false;
  if (drawMode == DRAWMODE_NORMAL) {
    SoftFillRect(rect, color);
  } else if (drawMode == DRAWMODE_ADDITIVE) {
    SoftFillRectAdditive(rect, color);
  }
  if (mSoftDrew) FreeMemoryBits();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                       int drawMode) {
  if (IsScreenSurface() || mDDInterface == nullptr || mDDInterface->mIs3D || mHasClearPixels ||
      mHasPartialAlpha) {
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  SoftLine(x1, y1, x2, y2, color, drawMode, false);
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                             int drawMode) {
  if (IsScreenSurface()) {
    MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, drawMode);
    return;
  }
  if (mDDInterface == nullptr || mDDInterface->mIs3D || mHasClearPixels || mHasPartialAlpha) {
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  SoftLine(x1, y1, x2, y2, color, drawMode, true);
}

void DDImage::SoftLine(double x1, double y1, double x2, double y2, const Color& color,
                       int drawMode, bool smooth) {
  // Straight lines are rectangle fills.
  if (y1 == y2 || x1 == x2) {
    const bool row = y1 == y2;
    const double lo = row ? std::min(x1, x2) : std::min(y1, y2);
    const double hi = row ? std::max(x1, x2) : std::max(y1, y2);
    int start = 0, length = 0, other = 0;
    if (!Trunc(lo, start) || !Trunc(hi - start + 1, length) || !Trunc(row ? y1 : x1, other)) {
      return;
    }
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
  if (IsScreenSurface() || !CanDrawOnSurface()) {
    MemoryImage::FillCoverageSpans(spans, count, color, drawMode, coverage, coverX, coverY,
                                   coverRowLength, coverHeight);
    return;
  }
  if (spans == nullptr || coverage == nullptr || count <= 0) return;
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    std::uint32_t colour[3];
    for (int i = 0; i < 3; ++i) {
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
      if (span.mWidth <= 0 || span.mY < 0 || span.mY >= s.height) continue;
      const std::int64_t rowBase =
          (static_cast<std::int64_t>(span.mY) - coverY) * coverRowLength - coverX;
      const std::int64_t first = std::max<std::int64_t>(span.mX, 0);
      const std::int64_t end =
          std::min<std::int64_t>(static_cast<std::int64_t>(span.mX) + span.mWidth, s.width);
      for (std::int64_t x = first; x < end; ++x) {
        const std::int64_t index = rowBase + x;
        if (index < 0 || index >= coverSize) continue;
        const std::uint32_t a = ((std::uint32_t{coverage[index]} + 1) * alpha) >> 8;
        const int px = static_cast<int>(x);
        const std::uint32_t d = s.Get(px, span.mY);
        std::uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
          const std::uint32_t m = s.masks[i];
          out += ((colour[i] * a + (d & m) * (256 - a)) >> 8) & m;
        }
        s.Set(px, span.mY, out);
      }
    }
  }
  UnlockSurface();
  FreeMemoryBits();
}

void DDImage::SoftFillRect(const Rect& rect, const Color& color) {
  if (!BeginSoftDraw(true)) return;
  SoftSurface s;
  if (s.Open(mLockedSurfaceDesc)) {
    // Kept inside the surface whatever the caller passed.
    const int x0 = std::max(rect.mX, 0), y0 = std::max(rect.mY, 0);
    const int x1 = static_cast<int>(std::min<long long>(0LL + rect.mX + rect.mWidth, s.width));
    const int y1 = static_cast<int>(std::min<long long>(0LL + rect.mY + rect.mHeight, s.height));
    const PlainPen pen = FillPen(s, color);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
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
    const int x0 = std::max(rect.mX, 0), y0 = std::max(rect.mY, 0);
    const int x1 = static_cast<int>(std::min<long long>(0LL + rect.mX + rect.mWidth, s.width));
    const int y1 = static_cast<int>(std::min<long long>(0LL + rect.mY + rect.mHeight, s.height));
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
    const AdditivePen pen(s, *mDDInterface, color);
    StepLine(x1, y1, x2, y2, [&](int x, int y) {
      if (s.Contains(x, y)) s.Set(x, y, pen.Apply(s.Get(x, y)));
    });
  }
  UnlockSurface();
}

void DDImage::SoftDrawLineSmooth(double x1, double y1, double x2, double y2,
                                 const Color& color) {
  int xa = 0, ya = 0, xb = 0, yb = 0;
  if (!Trunc(x1, xa) || !Trunc(y1, ya) || !Trunc(x2, xb) || !Trunc(y2, yb)) return;
  // Differences that do not fit an int reach no pixel of any surface.
  if (std::fabs(x2 - x1) > 1e9 || std::fabs(y2 - y1) > 1e9) return;
  if (!BeginSoftDraw(false)) return;
  SoftSurface s;
  if (!s.Open(mLockedSurfaceDesc)) {
    UnlockSurface();
    return;
  }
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
  std::uint32_t acc = static_cast<std::uint32_t>(std::fabs(y1 - ya) * std::fabs(x1 - xa) * 65536);
  const bool xMajor = dxi >= dyi;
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
  auto mix = [&](int x, int y, std::uint32_t w) {
    if (!s.Contains(x, y)) return;
    if (a < 255) w = ((a + 1) * w) >> 8;
    const std::uint32_t d = s.Get(x, y);
    std::uint32_t out = 0;
    if (!s.Is16()) {
      out = ((((pixel & 0xFF00FFu) * w + (d & 0xFF00FFu) * (256 - w)) >> 8) & 0xFF00FFu) |
            ((((pixel & 0xFF00u) * w + (d & 0xFF00u) * (256 - w)) >> 8) & 0xFF00u);
    } else if (spread != 0) {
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

  mix(xa, ya, 255 - ((acc >> 8) & 255));
  int x = xa, y = ya;
  for (int i = 0; i < middle; ++i) {
    acc += slope;
    if (xMajor) {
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
    mix(x, y, c);
    if (xMajor) {
      if (y < mHeight - 1) mix(x, y + 1, 255 - c);
    } else if (x + xdir >= 0 && x + xdir < mWidth) {
      mix(x + xdir, y, 255 - c);
    }
  }
  mix(xb, yb, 255 - ((acc >> 8) & 255));
  UnlockSurface();
}

}  // namespace Wexo

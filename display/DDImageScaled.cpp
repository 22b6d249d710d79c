// Stretched and mirrored stretched paints of a surface image: the route each call takes (the 3D
// renderer, a DirectDraw stretch, the memory pixels, a filtered stretch through a temporary
// image) and the nearest-pixel software stretch straight into the locked 16- or 32-bit surface.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SoftSurface.h"
#include "graphics/DrawMode.h"
#include "graphics/IntConvert.h"
#include "graphics/SourcePixels.h"

namespace Wexo {

namespace {

std::uint32_t Byte(int v) { return static_cast<std::uint32_t>(v) & 0xFFu; }

// One destination pixel from one native source value; false leaves the pixel as it was.
struct StretchPen {
  enum Kind { kPlain, kTinted, kAdditive, kAdditiveTinted } kind = kPlain;
  std::uint32_t mask[3] = {0, 0, 0};
  int place[3] = {0, 0, 0};
  std::uint32_t alpha = 255;
  std::uint32_t tint[3] = {0, 0, 0};  // floor(channel x alpha / 255)
  const std::int32_t* table[3] = {nullptr, nullptr, nullptr};
  std::size_t tableSize[3] = {0, 0, 0};

  std::uint32_t Saturate(int i, std::uint32_t index) const {
    // Without a table (a display not set up) the channel saturates at its field; a table made
    // for other masks than the lock's is not read past its end.
    if (tableSize[i] == 0) return std::min(index, mask[i] >> place[i]);
    return static_cast<std::uint32_t>(table[i][std::min<std::size_t>(index, tableSize[i] - 1)]);
  }

  template <Kind kKind>
  bool Apply(std::uint32_t s, std::uint32_t& d) const {
    std::uint32_t out = 0;
    if constexpr (kKind == kPlain) {
      const std::uint32_t a = s >> 24;
      if (a == 0) return false;
      out = s;
      for (int i = 0; i < 3; ++i) out += (((d & mask[i]) * (256 - a)) >> 8) & mask[i];
    } else if constexpr (kKind == kTinted) {
      const std::uint32_t a = (s >> 24) * alpha / 255;
      if (a == 0) return false;
      for (int i = 0; i < 3; ++i) {
        out += (((d & mask[i]) * (256 - a) + (s & mask[i]) * tint[i]) >> 8) & mask[i];
      }
    } else if constexpr (kKind == kAdditive) {
      if (s == 0) return false;
      for (int i = 0; i < 3; ++i) {
        out |= Saturate(i, ((d & mask[i]) + (s & mask[i])) >> place[i]) << place[i];
      }
    } else {
      if (s == 0) return false;
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t add = (((s & mask[i]) >> place[i]) * tint[i]) >> 8;
        out |= Saturate(i, ((d & mask[i]) >> place[i]) + add) << place[i];
      }
    }
    d = out;
    return true;
  }
};

// Where a stretch lands and where it samples: destination rows and columns off the surface are
// left out, the others keep their samples. Positions run in 64 bits, so no step can wrap them.
struct StretchFrame {
  const SoftSurface* out;
  const std::uint32_t* native;
  const std::uint8_t* indices;  // palette form, else null
  std::size_t pitch;            // source row length
  Rect dest;
  std::int64_t sy, sx0;
  std::int64_t stepX, stepY;
  bool mirrored;
};

template <typename T, StretchPen::Kind kKind, bool kPalette>
void StretchRows(const StretchFrame& f, const StretchPen& pen) {
  const SoftSurface& out = *f.out;
  const Rect& dest = f.dest;
  // The columns c whose destination pixel lies on the surface.
  const std::int64_t first = f.mirrored
                                 ? std::max<std::int64_t>(0, std::int64_t{dest.mX} + dest.mWidth - out.width)
                                 : std::max<std::int64_t>(0, -std::int64_t{dest.mX});
  const std::int64_t end = f.mirrored
                               ? std::min<std::int64_t>(dest.mWidth, std::int64_t{dest.mX} + dest.mWidth)
                               : std::min<std::int64_t>(dest.mWidth, out.width - std::int64_t{dest.mX});
  if (first >= end) return;
  const std::int64_t firstX =
      f.mirrored ? std::int64_t{dest.mX} + dest.mWidth - 1 - first : std::int64_t{dest.mX} + first;
  const std::ptrdiff_t direction = f.mirrored ? -1 : 1;
  std::int64_t rowPos = f.sy;
  for (int j = 0; j < dest.mHeight; ++j, rowPos += f.stepY) {
    const std::int64_t y = std::int64_t{dest.mY} + j;
    if (y < 0) continue;
    if (y >= out.height) break;
    const std::size_t row = static_cast<std::size_t>(rowPos >> 16) * f.pitch;
    T* d = reinterpret_cast<T*>(out.At(static_cast<int>(firstX), static_cast<int>(y)));
    std::int64_t colPos = f.sx0 + first * f.stepX;
    for (std::int64_t c = first; c < end; ++c, colPos += f.stepX, d += direction) {
      const std::size_t at = row + static_cast<std::size_t>(colPos >> 16);
      std::uint32_t s = 0;
      if constexpr (kPalette) {
        s = f.native[f.indices[at]];
      } else {
        s = f.native[at];
      }
      std::uint32_t value = *d;
      if (pen.Apply<kKind>(s, value)) *d = static_cast<T>(value);
    }
  }
}

template <typename T, StretchPen::Kind kKind>
void StretchRows(const StretchFrame& f, const StretchPen& pen) {
  if (f.indices != nullptr) {
    StretchRows<T, kKind, true>(f, pen);
  } else {
    StretchRows<T, kKind, false>(f, pen);
  }
}

template <typename T>
void StretchRows(const StretchFrame& f, const StretchPen& pen) {
  switch (pen.kind) {
    case StretchPen::kPlain:
      StretchRows<T, StretchPen::kPlain>(f, pen);
      break;
    case StretchPen::kTinted:
      StretchRows<T, StretchPen::kTinted>(f, pen);
      break;
    case StretchPen::kAdditive:
      StretchRows<T, StretchPen::kAdditive>(f, pen);
      break;
    case StretchPen::kAdditiveTinted:
      StretchRows<T, StretchPen::kAdditiveTinted>(f, pen);
      break;
  }
}

StretchPen MakePen(const SoftSurface& s, const DDInterface& display, const Color& color,
                   int drawMode) {
  StretchPen pen;
  const bool white = color.IsWhite();
  if (drawMode == DRAWMODE_NORMAL) {
    pen.kind = white ? StretchPen::kPlain : StretchPen::kTinted;
  } else {
    pen.kind = white ? StretchPen::kAdditive : StretchPen::kAdditiveTinted;
  }
  const int shifts[3] = {display.mRedShift, display.mGreenShift, display.mBlueShift};
  const std::vector<std::int32_t>* tables[3] = {&display.mRedAddTable, &display.mGreenAddTable,
                                                &display.mBlueAddTable};
  pen.alpha = Byte(color.mAlpha);
  const std::uint32_t channel[3] = {Byte(color.mRed), Byte(color.mGreen), Byte(color.mBlue)};
  for (int i = 0; i < 3; ++i) {
    pen.mask[i] = s.masks[i];
    pen.place[i] = std::clamp(shifts[i], 0, 31);
    pen.tint[i] = channel[i] * pen.alpha / 255;
    pen.table[i] = tables[i]->data();
    pen.tableSize[i] = tables[i]->size();
  }
  return pen;
}

// The DirectDraw stretch of a surface source; a surface the caller holds locked is let go for
// the blit and taken again after it.
void BltStretch(DDImage& image, const MemoryImage& sourceImage, w32::IDirectDrawSurface* from,
                w32::IDirectDrawSurface* to, const Rect& dest, double srcX, double srcY,
                double srcWidth, double srcHeight) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!TruncToInt(srcX, left) || !TruncToInt(srcY, top) || !TruncToInt(srcX + srcWidth, right) ||
      !TruncToInt(srcY + srcHeight, bottom)) {
    return;
  }
  w32::RECT destArea{dest.mX, dest.mY, dest.mX + dest.mWidth, dest.mY + dest.mHeight};
  w32::RECT srcArea{left, top, right, bottom};
  const w32::DWORD flags =
      w32::DDBLT_WAIT | (sourceImage.mHasClearPixels ? w32::DDBLT_KEYSRC : w32::DWORD{0});
  // A failed re-lock leaves the lock without pixels: the draws still to come under it find
  // none, and the memory forms stay.
  if (!image.BltKeepingLock(to, destArea, from, srcArea, flags)) return;
  image.FreeMemoryBits();
}

// Filtered into a temporary image first, then tinted or added as any plain paint is.
void FilteredStretch(DDImage& image, Image& src, const Rect& dest, double srcX, double srcY,
                     double srcWidth, double srcHeight, const Color& color, int drawMode) {
  // Only the part on the image is made: a clip reaching past the image neither sizes the
  // temporary image by it nor asks for a paint outside the image. The filter places that part
  // exactly as within the whole rectangle.
  const Rect shown = Rect::Intersection(dest, Rect(0, 0, image.GetWidth(), image.GetHeight()));
  if (shown.mWidth <= 0 || shown.mHeight <= 0) return;
  MemoryImage filtered(image.mApp);
  filtered.Create(shown.mWidth, shown.mHeight);
  if (filtered.GetWidth() != shown.mWidth || filtered.GetHeight() != shown.mHeight) return;
  MemoryImage::PaintScaledFiltered(
      filtered, &src,
      Rect(dest.mX - shown.mX, dest.mY - shown.mY, dest.mWidth, dest.mHeight), srcX, srcY,
      srcWidth, srcHeight);
  // The paint scans the temporary image and then converts it; both in one pass is cheaper.
  filtered.ScanAndGetNativePixels(image.mDDInterface);
  image.Paint(&filtered, shown.mX, shown.mY, Rect(0, 0, shown.mWidth, shown.mHeight), color,
              drawMode);
  image.FreeMemoryBits();
}

// The nearest-pixel stretch from the source's native table into the locked surface.
void SoftStretch(DDImage& image, MemoryImage& source, const Rect& dest, double srcX,
                 double srcY, double srcWidth, double srcHeight, const Color& color,
                 int drawMode, bool mirrored) {
  source.ScanAlphaUsage();
  const std::uint32_t* native = source.GetNativePixels(image.mDDInterface);
  if (native == nullptr || image.mDDInterface == nullptr) return;
  int sy = 0, stepX = 0, stepY = 0, sx0 = 0;
  if (!TruncToInt(srcY * 65536.0, sy) || !TruncToInt(srcWidth * 65536.0 / dest.mWidth, stepX) ||
      !TruncToInt(srcHeight * 65536.0 / dest.mHeight, stepY) ||
      !TruncToInt(srcX * 65536.0, sx0)) {
    return;
  }
  if (image.GetSurface() == nullptr || !image.LockSurface()) return;
  SoftSurface out;
  if (out.Open(image.mLockedSurfaceDesc)) {
    const StretchPen pen = MakePen(out, *image.mDDInterface, color, drawMode);
    const StretchFrame frame{&out,
                             native,
                             source.mPalette != nullptr ? source.mPaletteIndices : nullptr,
                             static_cast<std::size_t>(source.mWidth),
                             dest,
                             sy,
                             sx0,
                             stepX,
                             stepY,
                             mirrored};
    if (out.Is16()) {
      StretchRows<std::uint16_t>(frame, pen);
    } else {
      StretchRows<std::uint32_t>(frame, pen);
    }
  }
  image.UnlockSurface();
  image.FreeMemoryBits();
}

// Both stretches: which way a call draws.
void Stretch(DDImage& image, Image* src, const Rect& destRect, const Rect& srcRect,
             const Rect& clip, const Color& color, int drawMode, bool fastStretch,
             bool mirrored) {
  if (src == nullptr) return;
  src->mDrawn = true;
  auto* surfaceSource = dynamic_cast<DDImage*>(src);
  auto* source = dynamic_cast<MemoryImage*>(src);
  image.ScanAlphaUsage();
  if (image.IsScreenSurface()) {
    D3DInterface* renderer = image.mDDInterface->mD3DInterface;
    if (source != nullptr && renderer != nullptr) {
      renderer->PaintScaled(source, destRect, srcRect, clip, color, drawMode, mirrored);
    }
    return;
  }
  // The stretches read their samples without a bound.
  if (!SourceRectInside(*src, srcRect)) return;
  Rect dest;
  double sx = 0, sy = 0, sw = 0, sh = 0;
  const bool visible =
      mirrored ? MemoryImage::ClipScaledFlippedPaint(destRect, dest, srcRect, clip, sx, sy, sw, sh)
               : MemoryImage::ClipScaledPaint(destRect, dest, srcRect, clip, sx, sy, sw, sh);
  if (!visible) return;

  if (!mirrored && !fastStretch) {
    if (image.mHasClearPixels || image.mHasPartialAlpha || image.mDDInterface == nullptr ||
        image.mDDInterface->mIs3D) {
      image.MemoryImage::PaintScaled(src, destRect, srcRect, clip, color, drawMode, false);
      return;
    }
    FilteredStretch(image, *src, dest, sx, sy, sw, sh, color, drawMode);
    return;
  }
  if (!mirrored && surfaceSource != nullptr && color.IsWhite() &&
      drawMode == DRAWMODE_NORMAL && !surfaceSource->mHasPartialAlpha) {
    w32::IDirectDrawSurface* from = surfaceSource->GetSurface();
    // A destination that cannot have a surface takes the software stretch instead, which
    // finds nothing to lock.
    w32::IDirectDrawSurface* to = from != nullptr ? image.GetSurface() : nullptr;
    if (to != nullptr) {
      BltStretch(image, *surfaceSource, from, to, dest, sx, sy, sw, sh);
      return;
    }
  }
  if (source != nullptr) {
    SoftStretch(image, *source, dest, sx, sy, sw, sh, color, drawMode, mirrored);
  } else {
    image.FreeMemoryBits();
  }
}

}  // namespace

void DDImage::PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect,
                          const Rect& clip, const Color& color, int drawMode, bool fastStretch) {
  Stretch(*this, src, destRect, srcRect, clip, color, drawMode, fastStretch, false);
}

void DDImage::PaintScaledFlipped(Image* src, const Rect& destRect, const Rect& srcRect,
                                 const Rect& clip, const Color& color, int drawMode,
                                 bool fastStretch) {
  Stretch(*this, src, destRect, srcRect, clip, color, drawMode, fastStretch, true);
}

}  // namespace Wexo

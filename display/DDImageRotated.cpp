// Rotated and fractionally placed paints of a surface image: the route each call takes, and the
// software path that filters every destination pixel bilinearly from four source pixels
// straight into the locked 16- or 32-bit surface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SoftSurface.h"
#include "graphics/DrawMode.h"
#include "graphics/IntConvert.h"
#include "graphics/PixelBlend.h"
#include "graphics/RotatedSampling.h"
#include "graphics/SourcePixels.h"

namespace Wexo {

namespace {

// A channel width and position a shift can use whatever the display reported.
std::uint32_t Bits(int n) { return static_cast<std::uint32_t>(std::clamp(n, 0, 16)); }
std::uint32_t Place(int s) { return static_cast<std::uint32_t>(std::clamp(s, 0, 31)); }

std::uint32_t Byte(int v) { return static_cast<std::uint32_t>(v) & 0xFFu; }

// The four block pixels' channels summed with their shares, and the weight left to the
// destination.
struct Filtered {
  std::uint32_t r, g, b, f;
};

inline Filtered Filter(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01,
                       std::uint32_t p11, const BilinearShares& q) {
  return {ChannelR(p00) * q.q00 + ChannelR(p10) * q.q10 + ChannelR(p01) * q.q01 +
              ChannelR(p11) * q.q11,
          ChannelG(p00) * q.q00 + ChannelG(p10) * q.q10 + ChannelG(p01) * q.q01 +
              ChannelG(p11) * q.q11,
          ChannelB(p00) * q.q00 + ChannelB(p10) * q.q10 + ChannelB(p01) * q.q01 +
              ChannelB(p11) * q.q11,
          256u - (q.q00 + q.q10 + q.q01 + q.q11)};
}

// The destination channels the mask formulas work through.
struct Channels {
  std::uint32_t mask[3];   // of the lock
  std::uint32_t bits[3];   // of the display
  std::uint32_t place[3];  // of the display
};

// Untinted blend on the usual 16-bit layouts: the destination weighed in 32nds in spread form,
// the filtered colour keeping its top bits.
struct Form565 {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    constexpr std::uint32_t k = 0x07E0F81Fu;
    const Filtered s = Filter(p00, p10, p01, p11, q);
    return Fold((((Spread(d, k) * (s.f >> 3)) >> 5) & k) + ((s.g >> 10) << 21) +
                ((s.r >> 11) << 11) + (s.b >> 11));
  }
};

struct Form555 {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    constexpr std::uint32_t k = 0x03E07C1Fu;
    const Filtered s = Filter(p00, p10, p01, p11, q);
    return Fold((((Spread(d, k) * (s.f >> 3)) >> 5) & k) + ((s.g >> 11) << 21) +
                ((s.r >> 11) << 10) + (s.b >> 11));
  }
};

struct Form888 {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    const Filtered s = Filter(p00, p10, p01, p11, q);
    return ((s.r >> 8) + ((ChannelR(d) * s.f) >> 8)) << 16 |
           ((s.g >> 8) + ((ChannelG(d) * s.f) >> 8)) << 8 |
           ((s.b >> 8) + ((ChannelB(d) * s.f) >> 8));
  }
};

struct FormMask {
  Channels c;
  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    const Filtered s = Filter(p00, p10, p01, p11, q);
    const std::uint32_t sum[3] = {s.r, s.g, s.b};
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      out |= ((sum[i] >> (16 - c.bits[i])) << c.place[i]) +
             ((((d & c.mask[i]) * s.f) >> 8) & c.mask[i]);
    }
    return out;
  }
};

// The tint scales every share by the colour's alpha first, then each channel by the colour's
// channel; blue is cut to eight bits before its multiply.
struct FormMaskTinted {
  Channels c;
  std::uint32_t alpha;
  std::uint32_t plus1[3];  // colour channel + 1
  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    const BilinearShares t{(q.q00 * alpha) >> 8, (q.q10 * alpha) >> 8, (q.q01 * alpha) >> 8,
                           (q.q11 * alpha) >> 8};
    const Filtered s = Filter(p00, p10, p01, p11, t);
    const std::uint32_t source[3] = {
        (s.r * plus1[0]) >> (24 - c.bits[0]),
        (s.g * plus1[1]) >> (24 - c.bits[1]),
        ((s.b >> 8) * plus1[2]) >> (16 - c.bits[2]),
    };
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      out |= (source[i] << c.place[i]) + ((((d & c.mask[i]) * s.f) >> 8) & c.mask[i]);
    }
    return out;
  }
};

// Adds the filtered, coverage-weighted and tinted colour; each channel saturates through the
// display's table. There is no destination weight.
struct FormAdditive {
  Channels c;
  std::uint32_t tint[3];  // floor(channel x alpha / 255)
  const std::int32_t* table[3];
  std::size_t tableSize[3];

  std::uint32_t Saturate(int i, std::uint32_t index) const {
    // Without a table (a display not set up) the channel saturates at its field; a table made
    // for other masks than the lock's is not read past its end.
    if (tableSize[i] == 0) return std::min(index, c.mask[i] >> c.place[i]);
    return static_cast<std::uint32_t>(table[i][std::min<std::size_t>(index, tableSize[i] - 1)]);
  }

  std::uint32_t operator()(std::uint32_t d, std::uint32_t p00, std::uint32_t p10,
                           std::uint32_t p01, std::uint32_t p11,
                           const BilinearShares& q) const {
    const Filtered s = Filter(p00, p10, p01, p11, q);
    const std::uint32_t source[3] = {
        ((s.r >> (16 - c.bits[0])) * tint[0]) >> 8,
        (s.g * tint[1]) >> (24 - c.bits[1]),
        (s.b * tint[2]) >> (24 - c.bits[2]),
    };
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      out |= Saturate(i, source[i] + ((d & c.mask[i]) >> c.place[i])) << c.place[i];
    }
    return out;
  }
};

// Everything a call fixes before its rows.
struct RotateJob {
  const SoftSurface* surface;
  int x0, y0;
  std::int64_t last;
  double height;  // rows while below this
  float dx;       // of the first column, from the centre
  float x, y, centerX, centerY;
  double c, s;
  int du, dv;
  int w, h;             // source rectangle
  std::size_t base;     // index of its top-left pixel
  std::size_t pitch;    // source row length
};

template <typename T, typename Px, typename Form>
void RotateRows(const RotateJob& job, const Px& px, const Form& form) {
  const SoftSurface& out = *job.surface;
  const std::size_t pitch = job.pitch;
  // Rows and columns off the surface are left out; the others keep their positions.
  for (std::int64_t r = std::max<std::int64_t>(0, -static_cast<std::int64_t>(job.y0));
       static_cast<double>(r) < job.height; ++r) {
    const std::int64_t rowY = static_cast<std::int64_t>(job.y0) + r;
    if (rowY >= out.height) break;
    const float dy = static_cast<float>(rowY) - job.centerY - job.y;
    int uRow = 0, vRow = 0;
    if (!RotatedRowStart(job.dx, dy, job.c, job.s, job.centerX, job.centerY, uRow, vRow)) {
      continue;
    }
    std::int64_t start = 0;
    std::int64_t end = job.last;
    if (!TrimRotatedRow(uRow, job.du, job.w, false, start, end) ||
        !TrimRotatedRow(vRow, job.dv, job.h, true, start, end)) {
      continue;
    }
    start = std::max<std::int64_t>(start, -static_cast<std::int64_t>(job.x0));
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(out.width) - 1 - job.x0);
    if (start > end) continue;
    std::uint32_t u = static_cast<std::uint32_t>(uRow + start * job.du);
    std::uint32_t v = static_cast<std::uint32_t>(vRow + start * job.dv);
    T* dst = reinterpret_cast<T*>(
        out.At(static_cast<int>(job.x0 + start), static_cast<int>(rowY)));
    for (std::int64_t col = start; col <= end; ++col) {
      const std::size_t i00 = job.base + (v >> 16) * pitch + (u >> 16);
      const std::uint32_t p00 = px[i00];
      const std::uint32_t p10 = px[i00 + 1];
      const std::uint32_t p01 = px[i00 + pitch];
      const std::uint32_t p11 = px[i00 + pitch + 1];
      const BilinearShares q =
          SampleShares(u, v, ChannelA(p00), ChannelA(p10), ChannelA(p01), ChannelA(p11));
      *dst = static_cast<T>(form(*dst, p00, p10, p01, p11, q));
      ++dst;
      u += static_cast<std::uint32_t>(job.du);
      v += static_cast<std::uint32_t>(job.dv);
    }
  }
}

}  // namespace

void DDImage::PaintSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (!IsScreenSurface()) {
    PaintRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
    return;
  }
  auto* source = dynamic_cast<MemoryImage*>(src);
  D3DInterface* renderer = mDDInterface->mD3DInterface;
  if (source == nullptr || renderer == nullptr) return;
  const DoubleRect placed = DoubleRect::Intersection(
      DoubleRect(x, y, srcRect.mWidth, srcRect.mHeight),
      DoubleRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
  if (placed.mWidth == srcRect.mWidth && placed.mHeight == srcRect.mHeight) {
    renderer->Paint(source, x, y, srcRect, color, drawMode);
  } else if (placed.mWidth > 0 && placed.mHeight > 0) {
    renderer->PaintSubpixel(source, x, y, srcRect, clip, color, drawMode);
  }
}

void DDImage::PaintRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                           const Color& color, int drawMode, double angle, float centerX,
                           float centerY) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (mNoSoftwareDraw) return;
  ScanAlphaUsage();
  if (IsScreenSurface()) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    D3DInterface* renderer = mDDInterface->mD3DInterface;
    if (source != nullptr && renderer != nullptr) {
      renderer->PaintRotated(source, x, y, clip, color, drawMode, centerX, centerY, srcRect,
                             angle);
    }
    return;
  }
  if (mHasClearPixels || mHasPartialAlpha || mDDInterface == nullptr || mDDInterface->mIs3D) {
    MemoryImage::PaintRotated(src, x, y, srcRect, clip, color, drawMode, angle, centerX,
                              centerY);
    return;
  }

  double left = 0, top = 0, boxWidth = 0, boxHeight = 0;
  if (!ClipRotatedPaint(clip, srcRect, x, y, centerX, centerY, angle, left, top, boxWidth,
                        boxHeight)) {
    return;
  }
  auto* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr) return;
  source->ScanAlphaUsage();
  // Samples are read without a bound, so the rectangle must lie in the source, and its 16.16
  // positions must hold every column and row of it.
  if (!SourceRectInside(*source, srcRect) || srcRect.mWidth > 32767 ||
      srcRect.mHeight > 32767 || !std::isfinite(angle)) {
    return;
  }
  RotateJob job{};
  job.c = std::cos(angle);
  job.s = std::sin(angle);
  if (!TruncToInt(job.c * 65536.0, job.du) || !TruncToInt(job.s * 65536.0, job.dv) ||
      !TruncToInt(left, job.x0) || !TruncToInt(top, job.y0)) {
    return;
  }
  int last = 0;
  if (!TruncToInt(boxWidth - 1.0, last)) return;
  job.last = last;
  job.height = boxHeight;
  job.x = x;
  job.y = y;
  job.centerX = centerX;
  job.centerY = centerY;
  job.dx = static_cast<float>(job.x0) - centerX - x;
  job.w = srcRect.mWidth;
  job.h = srcRect.mHeight;
  job.pitch = static_cast<std::size_t>(source->mWidth);
  job.base = static_cast<std::size_t>(srcRect.mY) * job.pitch +
             static_cast<std::size_t>(srcRect.mX);

  const DDInterface& display = *mDDInterface;
  WithSourcePixels(*source, [&](const auto& px) {
    if (GetSurface() == nullptr || !LockSurface()) return;
    SoftSurface out;
    if (out.Open(mLockedSurfaceDesc)) {
      job.surface = &out;
      Channels ch{{out.masks[0], out.masks[1], out.masks[2]},
                  {Bits(display.mRedBits), Bits(display.mGreenBits), Bits(display.mBlueBits)},
                  {Place(display.mRedShift), Place(display.mGreenShift),
                   Place(display.mBlueShift)}};
      // One formula for the whole call, for the destination's depth.
      auto draw = [&](const auto& form) {
        if (out.Is16()) {
          RotateRows<std::uint16_t>(job, px, form);
        } else {
          RotateRows<std::uint32_t>(job, px, form);
        }
      };
      if (drawMode != DRAWMODE_NORMAL) {
        const std::uint32_t a = Byte(color.mAlpha);
        FormAdditive form{ch,
                          {Byte(color.mRed) * a / 255u, Byte(color.mGreen) * a / 255u,
                           Byte(color.mBlue) * a / 255u},
                          {display.mRedAddTable.data(), display.mGreenAddTable.data(),
                           display.mBlueAddTable.data()},
                          {display.mRedAddTable.size(), display.mGreenAddTable.size(),
                           display.mBlueAddTable.size()}};
        draw(form);
      } else if (!color.IsWhite()) {
        draw(FormMaskTinted{ch,
                            Byte(color.mAlpha),
                            {Byte(color.mRed) + 1u, Byte(color.mGreen) + 1u,
                             Byte(color.mBlue) + 1u}});
      } else if (!gDisplayIsRGBOrder) {
        draw(FormMask{ch});
      } else if (out.Is16() && out.masks[1] == 0x07E0) {
        draw(Form565{});
      } else if (out.Is16() && out.masks[1] == 0x03E0) {
        draw(Form555{});
      } else if (!out.Is16()) {
        draw(Form888{});
      } else {
        draw(FormMask{ch});
      }
    }
    UnlockSurface();
    FreeMemoryBits();
  });
}

}  // namespace Wexo

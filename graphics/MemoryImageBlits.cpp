// Rotated, stretched, matrix and triangle paints of memory images.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "graphics/DrawMode.h"
#include "graphics/IntConvert.h"
#include "graphics/MemoryImage.h"
#include "graphics/PixelBlend.h"
#include "graphics/RotatedSampling.h"
#include "graphics/SoftwareTriangles.h"
#include "graphics/SourcePixels.h"
#include "graphics/Trig.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo {

namespace {

std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

bool Finite(double v) { return std::isfinite(v); }

struct RotatedPen {
  bool additive;
  bool tint;
  std::uint32_t alpha;           // colour alpha
  std::uint32_t r1, g1, b1;      // colour channel + 1
  std::uint32_t kr, kg, kb;      // colour channel x alpha / 255
};

// One destination pixel from the 2 x 2 block at 16.16 position (u, v) of the source rectangle.
template <typename Px>
inline void RotatedPixel(std::uint32_t& dst, const Px& px, std::size_t base, std::size_t pitch,
                         std::uint32_t u, std::uint32_t v, const RotatedPen& pen) {
  const std::size_t i00 = base + (v >> 16) * pitch + (u >> 16);
  const std::uint32_t p00 = px[i00];
  const std::uint32_t p10 = px[i00 + 1];
  const std::uint32_t p01 = px[i00 + pitch];
  const std::uint32_t p11 = px[i00 + pitch + 1];
  if (((p00 | p10 | p01 | p11) >> 24) == 0) return;
  const BilinearShares share =
      SampleShares(u, v, ChannelA(p00), ChannelA(p10), ChannelA(p01), ChannelA(p11));
  std::uint32_t a00 = share.q00, a10 = share.q10, a01 = share.q01, a11 = share.q11;
  if (pen.tint && !pen.additive) {
    a00 = (a00 * pen.alpha) >> 8;
    a10 = (a10 * pen.alpha) >> 8;
    a01 = (a01 * pen.alpha) >> 8;
    a11 = (a11 * pen.alpha) >> 8;
  }
  const std::uint32_t a = a00 + a10 + a01 + a11;
  if (a == 0) return;
  std::uint32_t sr = (ChannelR(p00) * a00 + ChannelR(p10) * a10 + ChannelR(p01) * a01 +
                      ChannelR(p11) * a11) >> 8;
  std::uint32_t sg = (ChannelG(p00) * a00 + ChannelG(p10) * a10 + ChannelG(p01) * a01 +
                      ChannelG(p11) * a11) >> 8;
  std::uint32_t sb = (ChannelB(p00) * a00 + ChannelB(p10) * a10 + ChannelB(p01) * a01 +
                      ChannelB(p11) * a11) >> 8;
  const std::uint32_t d = dst;
  if (pen.additive) {
    if (pen.tint) {
      sr = (sr * pen.kr) >> 8;
      sg = (sg * pen.kg) >> 8;
      sb = (sb * pen.kb) >> 8;
    }
    dst = AddSaturated(d, sr, sg, sb);
    return;
  }
  if (pen.tint) {
    sr = (sr * pen.r1) >> 8;
    sg = (sg * pen.g1) >> 8;
    sb = (sb * pen.b1) >> 8;
  }
  if (a >= 251u) {
    dst = PackArgb(255, sr, sg, sb);
    return;
  }
  const std::uint32_t da = ChannelA(d);
  const std::uint32_t t = 256u - a;
  const std::uint32_t q = 256u - (((256u - da) * t) >> 8);
  dst = PackArgb(q - 1u, ((((ChannelR(d) * da) >> 8) * t) + sr * 256u) / q,
                 ((((ChannelG(d) * da) >> 8) * t) + sg * 256u) / q,
                 ((((ChannelB(d) * da) >> 8) * t) + sb * 256u) / q);
}

}  // namespace

bool MemoryImage::ClipRotatedPaint(const Rect& clip, const Rect& srcRect, float x, float y,
                                   float centerX, float centerY, double angle, double& left,
                                   double& top, double& width, double& height) {
  const float turn = static_cast<float>(angle);
  if (!Finite(x) || !Finite(y) || !Finite(centerX) || !Finite(centerY) || !Finite(turn))
    return false;
  const double c = Cosf(turn);
  const double s = Sinf(turn);
  const double cornerX[4] = {0.0, static_cast<double>(srcRect.mWidth),
                             static_cast<double>(srcRect.mWidth), 0.0};
  const double cornerY[4] = {0.0, 0.0, static_cast<double>(srcRect.mHeight),
                             static_cast<double>(srcRect.mHeight)};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const double dx = cornerX[i] - centerX;
    const double dy = cornerY[i] - centerY;
    const double px = x + centerX + dx * c + dy * s;
    const double py = y + centerY + dy * c - dx * s;
    if (i == 0 || px < minX) minX = px;
    if (i == 0 || px > maxX) maxX = px;
    if (i == 0 || py < minY) minY = py;
    if (i == 0 || py > maxY) maxY = py;
  }
  const DoubleRect box = DoubleRect::Intersection(
      DoubleRect(minX, minY, maxX - minX, maxY - minY),
      DoubleRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
  if (!(box.mWidth > 0 && box.mHeight > 0)) return false;
  left = box.mX;
  top = box.mY;
  width = box.mWidth;
  height = box.mHeight;
  return true;
}

void MemoryImage::PaintSubpixel(Image* src, float x, float y, const Rect& srcRect,
                                const Rect& clip, const Color& color, int drawMode) {
  PaintRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::PaintRotated(Image* src, float x, float y, const Rect& srcRect,
                               const Rect& clip, const Color& color, int drawMode, double angle,
                               float centerX, float centerY) {
  if (src == nullptr) return;
  src->mDrawn = true;
  MemoryImage* source = dynamic_cast<MemoryImage*>(src);
  // 16.16 positions must hold every column and row of the source rectangle.
  if (source == nullptr || !SourceRectInside(*source, srcRect) || srcRect.mWidth > 32767 ||
      srcRect.mHeight > 32767 || !Finite(angle))
    return;
  double left = 0, top = 0, boxWidth = 0, boxHeight = 0;
  if (!ClipRotatedPaint(clip, srcRect, x, y, centerX, centerY, angle, left, top, boxWidth,
                        boxHeight))
    return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;

  const double c = std::cos(angle);
  const double s = std::sin(angle);
  int du = 0, dv = 0, x0 = 0, y0 = 0, last = 0;
  if (!TruncToInt(c * 65536.0, du) || !TruncToInt(s * 65536.0, dv) || !TruncToInt(left, x0) ||
      !TruncToInt(top, y0) || !TruncToInt(boxWidth - 1.0, last))
    return;
  RotatedPen pen{};
  pen.additive = drawMode != DRAWMODE_NORMAL;
  pen.tint = !color.IsWhite();
  pen.alpha = U(color.mAlpha);
  pen.r1 = U(color.mRed) + 1u;
  pen.g1 = U(color.mGreen) + 1u;
  pen.b1 = U(color.mBlue) + 1u;
  pen.kr = U(color.mRed) * pen.alpha / 255u;
  pen.kg = U(color.mGreen) * pen.alpha / 255u;
  pen.kb = U(color.mBlue) * pen.alpha / 255u;

  const std::size_t pitch = static_cast<std::size_t>(source->mWidth);
  const std::size_t base = static_cast<std::size_t>(srcRect.mY) * pitch +
                           static_cast<std::size_t>(srcRect.mX);
  const float dx = static_cast<float>(x0) - centerX - x;
  bool drawn = false;
  WithSourcePixels(*source, [&](const auto& px) {
    drawn = true;
    // Rows off the image are left out, as whole rows.
    for (std::int64_t r = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y0));
         static_cast<double>(r) < boxHeight; ++r) {
      const std::int64_t rowY = static_cast<std::int64_t>(y0) + r;
      if (rowY >= mHeight) break;
      const float dy = static_cast<float>(rowY) - centerY - y;
      int uRow = 0, vRow = 0;
      if (!RotatedRowStart(dx, dy, c, s, centerX, centerY, uRow, vRow)) continue;
      std::int64_t start = 0;
      std::int64_t end = last;
      if (!TrimRotatedRow(uRow, du, srcRect.mWidth, false, start, end) ||
          !TrimRotatedRow(vRow, dv, srcRect.mHeight, true, start, end))
        continue;
      // Columns off the image are left out; the others keep the positions they would have.
      start = std::max<std::int64_t>(start, -static_cast<std::int64_t>(x0));
      end = std::min<std::int64_t>(end, static_cast<std::int64_t>(mWidth) - 1 - x0);
      if (start > end) continue;
      std::uint32_t u = static_cast<std::uint32_t>(uRow + start * du);
      std::uint32_t v = static_cast<std::uint32_t>(vRow + start * dv);
      std::uint32_t* out = bits + static_cast<std::size_t>(rowY) * static_cast<std::size_t>(mWidth) +
                           static_cast<std::size_t>(static_cast<std::int64_t>(x0) + start);
      for (std::int64_t col = start; col <= end; ++col) {
        RotatedPixel(*out++, px, base, pitch, u, v, pen);
        u += static_cast<std::uint32_t>(du);
        v += static_cast<std::uint32_t>(dv);
      }
    }
  });
  if (drawn) OnPixelsChanged();
}

}  // namespace Wexo

namespace Wexo {

namespace {

bool ClipScaled(const Rect& destRect, Rect& clippedDest, const Rect& srcRect, const Rect& clip,
                double& srcX, double& srcY, double& srcWidth, double& srcHeight, bool flipped) {
  clippedDest = Rect::Intersection(clip, destRect);
  // A destination without width or height would divide by zero below; mirrored sizes are not
  // drawn by memory images either.
  if (destRect.mWidth <= 0 || destRect.mHeight <= 0) return false;
  const double kx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
  const double ky = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
  const double cutLeft =
      flipped ? (static_cast<double>(destRect.mX) + destRect.mWidth) -
                    (static_cast<double>(clippedDest.mX) + clippedDest.mWidth)
              : static_cast<double>(clippedDest.mX) - destRect.mX;
  srcX = srcRect.mX + cutLeft * kx;
  srcY = srcRect.mY + (static_cast<double>(clippedDest.mY) - destRect.mY) * ky;
  srcWidth = srcRect.mWidth + (static_cast<double>(clippedDest.mWidth) - destRect.mWidth) * kx;
  srcHeight =
      srcRect.mHeight + (static_cast<double>(clippedDest.mHeight) - destRect.mHeight) * ky;
  return clippedDest.mWidth > 0 && clippedDest.mHeight > 0 && srcWidth > 0 && srcHeight > 0;
}

// Four channel sums of one resampling cell.
struct Cell {
  std::uint32_t b, g, r, a;
  void Add(std::uint32_t p, std::uint32_t w) {
    b += ChannelB(p) * w;
    g += ChannelG(p) * w;
    r += ChannelR(p) * w;
    a += ChannelA(p) * w;
  }
  void Add(const Cell& c, std::uint32_t w) {
    b += c.b * w;
    g += c.g * w;
    r += c.r * w;
    a += c.a * w;
  }
};

// A sample position that the caller keeps inside the source; 0 for one that is not a number.
std::int64_t SampleIndex(double position) {
  int index = 0;
  return TruncToInt(position, index) ? index : 0;
}

// Weight of a share of one source pixel in 1/scale units.
std::uint32_t ShareWeight(double share, double scale) {
  int w = 0;
  if (!TruncToInt(share * scale, w)) return 0;
  return static_cast<std::uint32_t>(std::clamp(w, 0, static_cast<int>(scale)));
}

// One axis of the filtered stretch: where source line m (counted from the region's start,
// which sits at `origin`) lands among `outCount` destination lines when shrinking, handing
// each share to add(line, weight). Lines outside the destination are dropped.
template <typename Add>
void ShrinkShares(double origin, double srcPos, double k, std::int64_t m, double scale,
                  Add&& add) {
  const double l = (origin - srcPos) * k + static_cast<double>(m) * k;
  const double r = l + k;
  const double fl = std::floor(l);
  const double fr = std::floor(r);
  int line = 0;
  if (!TruncToInt(fl, line)) return;
  if (fl == fr) {
    add(line, ShareWeight(k, scale));
  } else {
    add(line, ShareWeight(fr - l, scale));
    add(static_cast<std::int64_t>(line) + 1, ShareWeight(r - fr, scale));
  }
}

struct FilterSetup {
  // Destination cells that are written: columns j0 .. j0 + outW - 1 and rows i0 .. i0 + outH - 1
  // of the clipped destination.
  int j0, outW, i0, outH;
  // The region of source pixels read, cut to the source image: columns rx0 .. rx1 - 1 and rows
  // ry0 .. ry1 - 1; sx0 and sy0 are where it started before the cut.
  std::int64_t sx0, sy0, rx0, rx1, ry0, ry1;
  double sx, sy, sw, sh;
  int cw, ch;
};

// The horizontal pass depends only on the column, so its float work is done once per call and
// every row replays it.
struct ColumnTap {
  // Enlarging: the destination's cell j mixes image columns `left` and `right` by weights wl
  // and wr; a column whose position is not a number has both weights 0.
  // Shrinking: image column `left` adds to cell `to` by wl and to cell `to2` by wr; a share
  // that falls outside the written cells goes to the spare cell 0, which is never output.
  std::uint32_t left, right;
  std::uint32_t wl, wr;
  std::uint32_t to, to2;
};

struct ColumnPlan {
  bool enlarge;
  int count;
  std::unique_ptr<ColumnTap[]> taps;
};

bool PlanColumns(const FilterSetup& f, std::int64_t imageWidth, ColumnPlan& plan) {
  plan.enlarge = f.cw > f.sw;
  plan.count = plan.enlarge ? f.outW : static_cast<int>(f.rx1 - f.rx0);
  plan.taps.reset(new (std::nothrow) ColumnTap[static_cast<std::size_t>(plan.count)]);
  if (!plan.taps) return false;
  ColumnTap* taps = plan.taps.get();
  if (plan.enlarge) {
    const double step = f.cw == 1 ? f.sw : (f.sw - 1.0) / (f.cw - 1);
    for (int j = f.j0; j < f.j0 + f.outW; ++j) {
      ColumnTap& t = taps[j - f.j0];
      t = ColumnTap{0, 0, 0, 0, 0, 0};
      const double pos = f.sx + j * step;
      int i = 0;
      if (!TruncToInt(pos, i)) continue;
      const std::uint32_t wl = ShareWeight(1.0 - (pos - static_cast<double>(i)), 257.0);
      const std::int64_t left = std::clamp<std::int64_t>(i, 0, imageWidth - 1);
      t.left = static_cast<std::uint32_t>(left);
      t.right = static_cast<std::uint32_t>(std::min(left + 1, imageWidth - 1));
      t.wl = wl;
      t.wr = 257u - wl;
    }
    return true;
  }
  const double k = f.cw / f.sw;
  for (std::int64_t x = f.rx0; x < f.rx1; ++x) {
    ColumnTap& t = taps[x - f.rx0];
    t = ColumnTap{static_cast<std::uint32_t>(x), 0, 0, 0, 0, 0};
    bool first = true;
    ShrinkShares(static_cast<double>(f.sx0), f.sx, k, x - f.sx0, 257.0,
                 [&](std::int64_t col, std::uint32_t w) {
                   const bool written = col >= f.j0 && col < f.j0 + f.outW;
                   const std::uint32_t cell =
                       written ? static_cast<std::uint32_t>(col - f.j0 + 1) : 0;
                   (first ? t.to : t.to2) = cell;
                   (first ? t.wl : t.wr) = w;
                   first = false;
                 });
  }
  return true;
}

// The horizontal pass over one image row into outW cells, stored from index 1.
template <typename Px>
void FilterRow(const FilterSetup& f, const ColumnPlan& plan, const Px& px, std::size_t rowBase,
               Cell* cells) {
  std::fill(cells, cells + f.outW + 2, Cell{0, 0, 0, 0});
  const ColumnTap* taps = plan.taps.get();
  if (plan.enlarge) {
    for (int j = 0; j < plan.count; ++j) {
      Cell& cell = cells[j + 1];
      cell.Add(px[rowBase + taps[j].left], taps[j].wl);
      cell.Add(px[rowBase + taps[j].right], taps[j].wr);
    }
    return;
  }
  for (int n = 0; n < plan.count; ++n) {
    const std::uint32_t p = px[rowBase + taps[n].left];
    cells[taps[n].to].Add(p, taps[n].wl);
    cells[taps[n].to2].Add(p, taps[n].wr);
  }
}

inline void FilterPixel(std::uint32_t& d, const Cell& c) {
  // Only float rounding of the weights can push a sum past 255.
  const std::uint32_t a = std::min(c.a >> 16, 255u);
  if (a == 0) return;
  const std::uint32_t keep = 256u - a;
  const std::uint32_t dv = d;
  const std::uint32_t da = ChannelA(dv);
  d = PackArgb(da + (255u - da) * a / 255u,
               ((std::min(c.r >> 16, 255u) * a) >> 8) + ((ChannelR(dv) * keep) >> 8),
               ((std::min(c.g >> 16, 255u) * a) >> 8) + ((ChannelG(dv) * keep) >> 8),
               ((std::min(c.b >> 16, 255u) * a) >> 8) + ((ChannelB(dv) * keep) >> 8));
}

#if defined(__SSE2__)
// Enlarging on both axes, four channels in one register. A horizontal cell is at most
// 255 x 257 = 65535, so a row of cells fits 16-bit lanes, stored less 32768 so that the signed
// multiply-add takes them; the vertical sum is at most 65535 x 256, so its top bits are at most
// 255 and need no clamp. The result is the scalar one to the bit.
class EnlargeKernel {
 public:
  // One image row into outW cells of four lanes, and after them a mark saying whether every
  // cell's alpha sum is the full 255 x 257.
  template <typename Px>
  static void Row(const ColumnPlan& plan, const Px& px, std::size_t rowBase,
                  std::uint16_t* cells) {
    const ColumnTap* taps = plan.taps.get();
    const int count = plan.count;
    // The smallest stored lanes; 32767 in the alpha lanes is 65535.
    __m128i least = _mm_set1_epi16(32767);
    auto pairOf = [&](const ColumnTap& t) {
      return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(px[rowBase + t.left])),
                               _mm_cvtsi32_si128(static_cast<int>(px[rowBase + t.right])));
    };
    auto weightsOf = [](const ColumnTap& t) {
      return _mm_set1_epi32(static_cast<int>(t.wl | (t.wr << 16)));
    };
    int j = 0;
    for (; j + 2 <= count; j += 2) {
      const __m128i both = _mm_unpacklo_epi64(pairOf(taps[j]), pairOf(taps[j + 1]));
      const __m128i zero = _mm_setzero_si128();
      const __m128i two = Sum(_mm_unpacklo_epi8(both, zero), weightsOf(taps[j]),
                              _mm_unpackhi_epi8(both, zero), weightsOf(taps[j + 1]));
      least = _mm_min_epi16(least, two);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 4 * static_cast<std::size_t>(j)), two);
    }
    if (j < count) {
      const __m128i one = _mm_unpacklo_epi8(pairOf(taps[j]), _mm_setzero_si128());
      const __m128i cell = Sum(one, weightsOf(taps[j]), one, weightsOf(taps[j]));
      least = _mm_min_epi16(least, cell);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + 4 * static_cast<std::size_t>(j)), cell);
    }
    const int lanes = _mm_movemask_epi8(_mm_cmpeq_epi16(least, _mm_set1_epi16(32767)));
    cells[4 * static_cast<std::size_t>(count)] = (lanes & 0xC0C0) == 0xC0C0;
  }

  // One destination row from its upper and lower cell rows, weighted wt and 256 - wt.
  static void Out(const std::uint16_t* top, const std::uint16_t* bottom, std::uint32_t wt,
                  std::uint32_t* d, int count) {
    const std::size_t mark = 4 * static_cast<std::size_t>(count);
    if (top[mark] != 0 && bottom[mark] != 0) {
      Opaque(top, bottom, wt, d, count);
      return;
    }
    const __m128i w = _mm_set1_epi32(static_cast<int>(wt | ((256u - wt) << 16)));
    int j = 0;
    for (; j + 2 <= count; j += 2) {
      const std::size_t at = 4 * static_cast<std::size_t>(j);
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at));
      const __m128i v = _mm_packs_epi32(Mix(_mm_unpacklo_epi16(t, b), w),
                                        Mix(_mm_unpackhi_epi16(t, b), w));
      const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + j));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), Blend(v, dv));
    }
    if (j < count) {
      const std::size_t at = 4 * static_cast<std::size_t>(j);
      const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + at));
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + at));
      const __m128i m = Mix(_mm_unpacklo_epi16(t, b), w);
      const __m128i dv = _mm_cvtsi32_si128(static_cast<int>(d[j]));
      d[j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(Blend(_mm_packs_epi32(m, m), dv)));
    }
  }

 private:
  // Two cells from their interleaved (left, right) channel bytes and weights, stored less 32768.
  static __m128i Sum(__m128i pairs0, __m128i w0, __m128i pairs1, __m128i w1) {
    const __m128i bias = _mm_set1_epi32(32768);
    return _mm_packs_epi32(_mm_sub_epi32(_mm_madd_epi16(pairs0, w0), bias),
                           _mm_sub_epi32(_mm_madd_epi16(pairs1, w1), bias));
  }

  // Between two rows of full alpha sums every vertical alpha sum is 65535 x 256, so a = 255:
  // each channel is (value x 255) >> 8 whatever lies below, and the alpha 255.
  static void Opaque(const std::uint16_t* top, const std::uint16_t* bottom, std::uint32_t wt,
                     std::uint32_t* d, int count) {
    const __m128i w = _mm_set1_epi32(static_cast<int>(wt | ((256u - wt) << 16)));
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto finish = [&](__m128i v) {
      const __m128i out = _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(v, k255), 8), alphaLanes);
      return _mm_packus_epi16(out, out);
    };
    int j = 0;
    for (; j + 2 <= count; j += 2) {
      const std::size_t at = 4 * static_cast<std::size_t>(j);
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at));
      const __m128i v = _mm_packs_epi32(Mix(_mm_unpacklo_epi16(t, b), w),
                                        Mix(_mm_unpackhi_epi16(t, b), w));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), finish(v));
    }
    if (j < count) {
      const std::size_t at = 4 * static_cast<std::size_t>(j);
      const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + at));
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + at));
      const __m128i m = Mix(_mm_unpacklo_epi16(t, b), w);
      d[j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(finish(_mm_packs_epi32(m, m))));
    }
  }

  // Interleaved (upper, lower) lanes of one cell to its four channel values.
  static __m128i Mix(__m128i pairs, __m128i w) {
    const __m128i unbias = _mm_set1_epi32(32768 * 256);
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, w), unbias), 16);
  }

  // Two filtered pixels (16-bit lanes b, g, r, a) over two destination pixels. Alpha 0 gives
  // the destination back, so no pixel needs skipping.
  static __m128i Blend(__m128i v, __m128i packedDest) {
    const __m128i d = _mm_unpacklo_epi8(packedDest, _mm_setzero_si128());
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const __m128i colour = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(v, a), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
    // da + (255 - da) x a / 255, dividing exactly by 255 for products up to 255 x 255.
    const __m128i x = _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), d), a);
    const __m128i q = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour),
                                     _mm_and_si128(alphaLanes, _mm_add_epi16(d, q)));
    return _mm_packus_epi16(out, out);
  }
};
#endif

// Destination rows of an enlarging vertical pass: each mixes two neighbouring region rows,
// which come in order, so the last two rows of cells are kept. Rows of `cellsPerRow` T; fill(row,
// cells) makes a row's cells, out(i, top, bottom, wt) writes destination row i.
template <typename T, typename Fill, typename Out>
bool EnlargeRows(const FilterSetup& f, std::size_t cellsPerRow, Fill&& fill, Out&& out) {
  std::unique_ptr<T[]> rows(new (std::nothrow) T[2 * cellsPerRow]);
  if (!rows) return false;
  T* topCells = rows.get();
  T* bottomCells = rows.get() + cellsPerRow;
  std::int64_t topRow = -1, bottomRow = -1;
  const double step = f.ch == 1 ? f.sh : (f.sh - 1.0) / (f.ch - 1);
  const double frac = f.sy - static_cast<double>(f.sy0);
  for (int i = f.i0; i < f.i0 + f.outH; ++i) {
    const double pos = frac + i * step;
    int r = 0;
    if (!TruncToInt(pos, r)) continue;
    const std::uint32_t wt = ShareWeight(1.0 - (pos - static_cast<double>(r)), 256.0);
    const std::int64_t upper = std::clamp<std::int64_t>(f.sy0 + r, f.ry0, f.ry1 - 1);
    const std::int64_t lower = std::min(upper + 1, f.ry1 - 1);
    if (topRow != upper) {
      if (bottomRow == upper) {
        std::swap(topCells, bottomCells);
        std::swap(topRow, bottomRow);
      } else {
        fill(upper, topCells);
        topRow = upper;
      }
    }
    const T* bottom = topCells;
    if (lower != upper) {
      if (bottomRow != lower) {
        fill(lower, bottomCells);
        bottomRow = lower;
      }
      bottom = bottomCells;
    }
    out(i, static_cast<const T*>(topCells), bottom, wt);
  }
  return true;
}

template <typename Px>
bool FilterStretch(const FilterSetup& f, const Px& px, std::int64_t imageWidth,
                   std::uint32_t* destBits, std::size_t destPitch, int destX, int destY) {
  ColumnPlan plan;
  if (!PlanColumns(f, imageWidth, plan)) return false;
  const std::size_t rowCells = static_cast<std::size_t>(f.outW) + 4;
  auto rowOf = [&](std::int64_t y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(imageWidth);
  };
  auto out = [&](int i) {
    return destBits + static_cast<std::size_t>(destY + i - f.i0) * destPitch +
           static_cast<std::size_t>(destX);
  };
  if (f.ch > f.sh) {
#if defined(__SSE2__)
    if (plan.enlarge) {
      return EnlargeRows<std::uint16_t>(
          f, 4 * rowCells,
          [&](std::int64_t y, std::uint16_t* cells) {
            EnlargeKernel::Row(plan, px, rowOf(y), cells);
          },
          [&](int i, const std::uint16_t* top, const std::uint16_t* bottom, std::uint32_t wt) {
            EnlargeKernel::Out(top, bottom, wt, out(i), f.outW);
          });
    }
#endif
    return EnlargeRows<Cell>(
        f, rowCells,
        [&](std::int64_t y, Cell* cells) { FilterRow(f, plan, px, rowOf(y), cells); },
        [&](int i, const Cell* top, const Cell* bottom, std::uint32_t wt) {
          std::uint32_t* d = out(i);
          for (int j = 0; j < f.outW; ++j) {
            Cell mixed{0, 0, 0, 0};
            mixed.Add(top[j + 1], wt);
            mixed.Add(bottom[j + 1], 256u - wt);
            FilterPixel(d[j], mixed);
          }
        });
  }
  // Shrinking: every region row hands its shares to one or two destination rows. The rows'
  // first lines never go back, so once a row starts past a line that line is complete: two
  // sums in turn (line parity picks one) are all that is kept, each written out when done.
  std::unique_ptr<Cell[]> buffers(new (std::nothrow) Cell[3 * rowCells]);
  if (!buffers) return false;
  Cell* row = buffers.get();
  Cell* sums[2] = {buffers.get() + rowCells, buffers.get() + 2 * rowCells};
  std::int64_t sumLine[2] = {-1, -1};
  auto flush = [&](int slot) {
    if (sumLine[slot] < 0) return;
    std::uint32_t* d = out(static_cast<int>(sumLine[slot]));
    for (int j = 0; j < f.outW; ++j) FilterPixel(d[j], sums[slot][j + 1]);
    sumLine[slot] = -1;
  };
  const double k = f.ch / f.sh;
  for (std::int64_t y = f.ry0; y < f.ry1; ++y) {
    FilterRow(f, plan, px, rowOf(y), row);
    ShrinkShares(static_cast<double>(f.sy0), f.sy, k, y - f.sy0, 256.0,
                 [&](std::int64_t line, std::uint32_t w) {
                   if (line < f.i0 || line >= f.i0 + f.outH) return;
                   const int slot = static_cast<int>(line & 1);
                   if (sumLine[slot] != line) {
                     flush(slot);
                     std::fill(sums[slot], sums[slot] + rowCells, Cell{0, 0, 0, 0});
                     sumLine[slot] = line;
                   }
                   Cell* target = sums[slot];
                   for (int j = 1; j <= f.outW; ++j) target[j].Add(row[j], w);
                 });
  }
  flush(0);
  flush(1);
  return true;
}

}  // namespace

bool MemoryImage::ClipScaledPaint(const Rect& destRect, Rect& clippedDest, const Rect& srcRect,
                                  const Rect& clip, double& srcX, double& srcY,
                                  double& srcWidth, double& srcHeight) {
  return ClipScaled(destRect, clippedDest, srcRect, clip, srcX, srcY, srcWidth, srcHeight,
                    false);
}

bool MemoryImage::ClipScaledFlippedPaint(const Rect& destRect, Rect& clippedDest,
                                         const Rect& srcRect, const Rect& clip, double& srcX,
                                         double& srcY, double& srcWidth, double& srcHeight) {
  return ClipScaled(destRect, clippedDest, srcRect, clip, srcX, srcY, srcWidth, srcHeight,
                    true);
}

void MemoryImage::PaintScaledFiltered(MemoryImage& dest, Image* src, const Rect& destRect,
                                      double srcX, double srcY, double srcWidth,
                                      double srcHeight) {
  if (src == nullptr) return;
  src->mDrawn = true;
  MemoryImage* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr || destRect.mWidth <= 0 || destRect.mHeight <= 0 || !(srcWidth > 0) ||
      !(srcHeight > 0) || !Finite(srcX) || !Finite(srcY) || !Finite(srcWidth) ||
      !Finite(srcHeight))
    return;
  FilterSetup f{};
  f.sx = srcX;
  f.sy = srcY;
  f.sw = srcWidth;
  f.sh = srcHeight;
  f.cw = destRect.mWidth;
  f.ch = destRect.mHeight;
  int sx0 = 0, sy0 = 0, cols = 0, rows = 0;
  if (!TruncToInt(std::floor(srcX), sx0) || !TruncToInt(std::floor(srcY), sy0) ||
      !TruncToInt(std::ceil(srcX - sx0 + srcWidth), cols) ||
      !TruncToInt(std::ceil(srcY - sy0 + srcHeight), rows))
    return;
  f.sx0 = sx0;
  f.sy0 = sy0;
  f.rx0 = std::max<std::int64_t>(sx0, 0);
  f.rx1 = std::min<std::int64_t>(static_cast<std::int64_t>(sx0) + cols, source->mWidth);
  f.ry0 = std::max<std::int64_t>(sy0, 0);
  f.ry1 = std::min<std::int64_t>(static_cast<std::int64_t>(sy0) + rows, source->mHeight);
  if (f.rx1 - f.rx0 < 1 || f.ry1 - f.ry0 < 1) return;
  // Only the part of the destination inside the image is computed and written.
  const Rect out = Rect::Intersection(destRect, Rect(0, 0, dest.mWidth, dest.mHeight));
  if (out.mWidth <= 0 || out.mHeight <= 0) return;
  f.j0 = out.mX - destRect.mX;
  f.i0 = out.mY - destRect.mY;
  f.outW = out.mWidth;
  f.outH = out.mHeight;
  std::uint32_t* bits = dest.GetPixels();
  if (bits == nullptr) return;
  bool drawn = false;
  WithSourcePixels(*source, [&](const auto& px) {
    drawn = FilterStretch(f, px, source->mWidth, bits, static_cast<std::size_t>(dest.mWidth),
                          out.mX, out.mY);
  });
  if (drawn) dest.OnPixelsChanged();
}

void MemoryImage::PaintScaledNearest(MemoryImage& dest, Image* src, const Rect& destRect,
                                     double srcX, double srcY, double srcWidth,
                                     double srcHeight, const Color& color) {
  if (src == nullptr) return;
  src->mDrawn = true;
  MemoryImage* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr || !color.IsWhite() || destRect.mWidth <= 0 || destRect.mHeight <= 0 ||
      !(srcWidth > 0) || !(srcHeight > 0))
    return;
  // The samples are read without a bound, so the whole region must lie in the source.
  if (!(srcX >= 0 && srcY >= 0 && srcX + srcWidth <= source->mWidth &&
        srcY + srcHeight <= source->mHeight))
    return;
  const Rect out = Rect::Intersection(destRect, Rect(0, 0, dest.mWidth, dest.mHeight));
  if (out.mWidth <= 0 || out.mHeight <= 0) return;
  std::uint32_t* bits = dest.GetPixels();
  if (bits == nullptr) return;
  const double stepX = srcWidth / destRect.mWidth;
  const double stepY = srcHeight / destRect.mHeight;
  const std::int64_t maxX = source->mWidth - 1;
  const std::int64_t maxY = source->mHeight - 1;
  bool drawn = WithSourcePixels(*source, [&](const auto& px) {
    for (int y = out.mY; y < out.mY + out.mHeight; ++y) {
      const std::int64_t sy = std::min<std::int64_t>(
          SampleIndex(srcY + (y - destRect.mY) * stepY), maxY);
      const std::size_t srcRow = static_cast<std::size_t>(sy) * static_cast<std::size_t>(source->mWidth);
      std::uint32_t* d = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(dest.mWidth);
      for (int x = out.mX; x < out.mX + out.mWidth; ++x) {
        const std::int64_t sx = std::min<std::int64_t>(
            SampleIndex(srcX + (x - destRect.mX) * stepX), maxX);
        d[x] = BlendPixel(d[x], px[srcRow + static_cast<std::size_t>(sx)]);
      }
    }
  });
  if (drawn) dest.OnPixelsChanged();
}

void MemoryImage::PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect,
                              const Rect& clip, const Color& color, int, bool fastStretch) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (dynamic_cast<MemoryImage*>(src) == nullptr) return;
  Rect clipped;
  double sx = 0, sy = 0, sw = 0, sh = 0;
  if (!ClipScaledPaint(destRect, clipped, srcRect, clip, sx, sy, sw, sh)) return;
  if (fastStretch) {
    if (SourceRectInside(*src, srcRect))
      PaintScaledNearest(*this, src, clipped, sx, sy, sw, sh, color);
  } else {
    PaintScaledFiltered(*this, src, clipped, sx, sy, sw, sh);
  }
}

}  // namespace Wexo

namespace Wexo {

namespace {

bool FinitePosition(const TriangleVertex& v) { return Finite(v.mX) && Finite(v.mY); }

}  // namespace

int MemoryImage::TriangleFormat() const {
  return mAlphaFlagsForced && !mHasClearPixels && !mHasPartialAlpha ? kPixelFormatRGB888
                                                                    : kPixelFormatARGB8888;
}

void MemoryImage::PaintWithMatrixImpl(Image* src, const Rect& srcRect, float x, float y,
                                      const Matrix3x3& matrix, const Rect& clip,
                                      const Color& color, void* bits, int pitch, int format,
                                      bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (bits == nullptr || src->mWidth <= 0 || src->mHeight <= 0) return;
  const float width = static_cast<float>(src->mWidth);
  const float height = static_cast<float>(src->mHeight);
  const float hw = static_cast<float>(srcRect.mWidth) / 2.0f;
  const float hh = static_cast<float>(srcRect.mHeight) / 2.0f;
  const float uL = static_cast<float>(srcRect.mX) / width;
  const float uR = static_cast<float>(static_cast<std::int64_t>(srcRect.mX) + srcRect.mWidth) / width;
  const float vT = static_cast<float>(srcRect.mY) / height;
  const float vB = static_cast<float>(static_cast<std::int64_t>(srcRect.mY) + srcRect.mHeight) / height;
  const float corners[4][4] = {{-hw, -hh, uL, vT}, {hw, -hh, uR, vT}, {-hw, hh, uL, vB},
                               {hw, hh, uR, vB}};
  TriangleVertex strip[4];
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = matrix.TransformVector3(Vector3{corners[i][0], corners[i][1], 1.0f});
    strip[i].mX = p.mX + (x - 0.5f);
    strip[i].mY = p.mY + (y - 0.5f);
    strip[i].mU = corners[i][2];
    strip[i].mV = corners[i][3];
    strip[i].mColor = 0xFFFFFFFFu;
    if (!FinitePosition(strip[i])) return;
  }
  DrawTriangleStrip(clip, color, strip, 4, dynamic_cast<MemoryImage*>(src), bits, pitch, format,
                    linearBlend, false);
}

void MemoryImage::PaintTrianglesImpl(Image* src, const TriangleVertex* vertices,
                                     int triangleCount, const Rect& clip, const Color& color,
                                     void* bits, int pitch, int format, float tx, float ty,
                                     bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (vertices == nullptr || bits == nullptr) return;
  MemoryImage* texture = dynamic_cast<MemoryImage*>(src);
  for (int t = 0; t < triangleCount; ++t) {
    TriangleVertex strip[3];
    bool finite = true;
    bool vertexColours = false;
    for (int i = 0; i < 3; ++i) {
      strip[i] = vertices[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(i)];
      strip[i].mX += tx;
      strip[i].mY += ty;
      finite = finite && FinitePosition(strip[i]);
      vertexColours = vertexColours || strip[i].mColor != 0;
    }
    if (finite)
      DrawTriangleStrip(clip, color, strip, 3, texture, bits, pitch, format, linearBlend,
                        vertexColours);
  }
}

void MemoryImage::PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix,
                                  const Rect& clip, const Color& color, int,
                                  const Rect& srcRect, bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (dynamic_cast<MemoryImage*>(src) == nullptr) return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  // The strip function writes anywhere inside its clip, so the clip is kept on the image.
  const Rect inside = Rect::Intersection(clip, Rect(0, 0, mWidth, mHeight));
  PaintWithMatrixImpl(src, srcRect, x, y, matrix, inside, color, bits, mWidth * 4,
                      TriangleFormat(), linearBlend);
  OnPixelsChanged();
}

void MemoryImage::PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                                 const Rect& clip, const Color& color, int, float tx, float ty,
                                 bool linearBlend) {
  if (src == nullptr) return;
  src->mDrawn = true;
  if (dynamic_cast<MemoryImage*>(src) == nullptr) return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  const Rect inside = Rect::Intersection(clip, Rect(0, 0, mWidth, mHeight));
  PaintTrianglesImpl(src, vertices, triangleCount, inside, color, bits, mWidth * 4,
                     TriangleFormat(), tx, ty, linearBlend);
  OnPixelsChanged();
}

}  // namespace Wexo

// Software fills, lines, coverage spans and the plain blit of memory images.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WEXO_BLIT_AVX2 1
#endif

#include "graphics/DrawMode.h"
#include "graphics/IntConvert.h"
#include "graphics/MemoryImage.h"
#include "graphics/PixelBlend.h"
#include "graphics/SourcePixels.h"

namespace Wexo {

namespace {

std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

// The pixel at (x, y), or null when it lies outside the image.
std::uint32_t* PixelAt(std::uint32_t* bits, int width, int height, std::int64_t x,
                       std::int64_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  return bits + y * width + x;
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, int) {
  const Rect r = Rect::Intersection(rect, Rect(0, 0, mWidth, mHeight));
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  const std::uint32_t packed = U(color.ToInt());
  const std::uint32_t w = U(color.mAlpha);
  for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
    std::uint32_t* row = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth);
    if (color.mAlpha == 255) {
      std::fill(row + r.mX, row + r.mX + r.mWidth, packed);
    } else {
      for (int x = r.mX; x < r.mX + r.mWidth; ++x)
        row[x] = BlendNormal(row[x], U(color.mRed), U(color.mGreen), U(color.mBlue), w);
    }
  }
  OnPixelsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
  const Rect r = Rect::Intersection(rect, Rect(0, 0, mWidth, mHeight));
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
    std::uint32_t* row = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth);
    std::fill(row + r.mX, row + r.mX + r.mWidth, 0u);
  }
  OnPixelsChanged();
}

namespace {

// Pixels from first to last inclusive, as a width that fits an int.
int InclusiveLength(int first, int last) {
  return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(last) - first + 1,
                                                 0x7FFFFFFF));
}

// Horizontal and vertical lines are plain fills, in every draw mode. False when the line is
// neither.
bool StraightLine(MemoryImage& image, double x1, double y1, double x2, double y2,
                  const Color& color, int drawMode) {
  int a = 0;
  int b = 0;
  int c = 0;
  if (y1 == y2) {
    if (!TruncToInt(std::min(x1, x2), a) || !TruncToInt(std::max(x1, x2), b) ||
        !TruncToInt(y1, c))
      return true;
    image.FillRect(Rect(a, c, InclusiveLength(a, b), 1), color, drawMode);
    return true;
  }
  if (x1 == x2) {
    if (!TruncToInt(std::min(y1, y2), a) || !TruncToInt(std::max(y1, y2), b) ||
        !TruncToInt(x1, c))
      return true;
    image.FillRect(Rect(c, a, 1, InclusiveLength(a, b)), color, drawMode);
    return true;
  }
  return false;
}

// Takes `steps` steps of the line walk at once, for the steps that land before the image.
// Once the error term lies in (twoDiff, twoMinor] it stays there, and the number of minor
// moves after k steps is ceil((error + (k - 1) twoMinor) / (twoMinor - twoDiff)). Answers
// false when the walk would have stopped on the way; leaves everything to the plain walk
// when the error term is not yet in that range.
bool SkipLineSteps(std::int64_t steps, std::int64_t twoMinor, std::int64_t twoDiff,
                   std::int64_t& error, std::int64_t& n, int nStep, std::int64_t boxLow,
                   std::int64_t boxHigh, std::int64_t& m) {
  const std::int64_t span = twoMinor - twoDiff;
  if (span <= 0 || error <= twoDiff || error > twoMinor) return true;
  const __int128 reach = static_cast<__int128>(error) + static_cast<__int128>(steps - 1) * twoMinor;
  __int128 moves = reach / span;
  if (reach > 0 && reach % span != 0) ++moves;
  if (moves < 0) moves = 0;
  error = static_cast<std::int64_t>(static_cast<__int128>(error) +
                                    static_cast<__int128>(steps) * twoMinor - moves * span);
  const __int128 reached = static_cast<__int128>(n) + moves * nStep;
  if (reached < boxLow || reached > boxHigh) return false;
  n = static_cast<std::int64_t>(reached);
  m += steps;
  return true;
}

// The pixel colour of a diagonal line over d.
struct LinePen {
  bool additive = false;
  std::uint32_t opaque = 0;                 // normal mode, alpha 255
  std::uint32_t keep = 0;                   // normal mode: 256 - alpha, 0 when opaque
  std::uint32_t pr = 0, pg = 0, pb = 0;     // normal mode: premultiplied channels
  std::uint32_t kr = 0, kg = 0, kb = 0;     // additive mode: channel x alpha / 255

  explicit LinePen(const Color& color, bool add) : additive(add) {
    const std::uint32_t a = U(color.mAlpha);
    const std::uint32_t r = U(color.mRed), g = U(color.mGreen), b = U(color.mBlue);
    if (additive) {
      kr = r * a / 255u;
      kg = g * a / 255u;
      kb = b * a / 255u;
    } else if (color.mAlpha == 255) {
      opaque = PackArgb(255, (r * 255u + 127u) / 256u, (g * 255u + 127u) / 256u,
                        (b * 255u + 127u) / 256u);
    } else {
      keep = 256u - a;
      pr = (((a * r + 128u) >> 8) * 255u + 127u) / 256u;
      pg = (((a * g + 128u) >> 8) * 255u + 127u) / 256u;
      pb = (((a * b + 128u) >> 8) * 255u + 127u) / 256u;
    }
  }

  std::uint32_t Apply(std::uint32_t d) const {
    if (additive) return 0xFF000000u | (AddSaturated(d, kr, kg, kb) & 0xFFFFFFu);
    if (keep == 0) return opaque;
    return PackArgb(255, (ChannelR(d) * keep + 127u) / 256u + pr,
                    (ChannelG(d) * keep + 127u) / 256u + pg,
                    (ChannelB(d) * keep + 127u) / 256u + pb);
  }
};

}  // namespace

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                           int drawMode) {
  if (StraightLine(*this, x1, y1, x2, y2, color, drawMode)) return;
  int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
  if (!TruncToInt(x1, ix1) || !TruncToInt(y1, iy1) || !TruncToInt(x2, ix2) ||
      !TruncToInt(y2, iy2))
    return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  if (drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_ADDITIVE) {
    const LinePen pen(color, drawMode == DRAWMODE_ADDITIVE);
    const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    // Major and minor coordinates, ordered so that the major one increases.
    double ma = xMajor ? x1 : y1, na = xMajor ? y1 : x1;
    double mb = xMajor ? x2 : y2, nb = xMajor ? y2 : x2;
    if (mb < ma) {
      std::swap(ma, mb);
      std::swap(na, nb);
    }
    const double dMajor = std::fabs(mb - ma);
    const double dMinor = std::fabs(nb - na);
    int twoMinor = 0, major = 0, twoDiff = 0, fracTerm = 0, mStart = 0, nStart = 0, mEnd = 0;
    if (!TruncToInt(2.0 * dMinor, twoMinor) || !TruncToInt(dMajor, major) ||
        !TruncToInt(2.0 * (dMinor - dMajor), twoDiff) || !TruncToInt(ma, mStart) ||
        !TruncToInt(na, nStart) || !TruncToInt(std::floor(mb), mEnd))
      return;
    std::int64_t error = static_cast<std::int64_t>(twoMinor) - major;
    if (!pen.additive) {
      if (!TruncToInt((na - std::floor(na)) * 2.0 * dMinor, fracTerm)) return;
      error += fracTerm;
    }
    const int nStep = nb >= na ? 1 : -1;
    int nEnd = 0;
    if (!TruncToInt(nb, nEnd)) return;
    const int boxLow = std::min(nStart, nEnd);
    const int boxHigh = std::max(nStart, nEnd);
    auto plot = [&](std::int64_t m, std::int64_t n) {
      std::uint32_t* p = xMajor ? PixelAt(bits, mWidth, mHeight, m, n)
                                : PixelAt(bits, mWidth, mHeight, n, m);
      if (p != nullptr) *p = pen.Apply(*p);
    };
    std::int64_t n = nStart;
    plot(mStart, n);
    // Past the image along the major axis nothing more can land on it.
    const std::int64_t last = std::min<std::int64_t>(mEnd, (xMajor ? mWidth : mHeight) - 1);
    std::int64_t m = static_cast<std::int64_t>(mStart) + 1;
    auto step = [&] {
      if (error > 0) {
        n += nStep;
        error += twoDiff;
        if (n < boxLow || n > boxHigh) return false;
      } else {
        error += twoMinor;
      }
      plot(m, n);
      ++m;
      return true;
    };
    bool going = m > last || step();
    if (going && m < 0 && last >= 0)
      going = SkipLineSteps(-m, twoMinor, twoDiff, error, n, nStep, boxLow, boxHigh, m);
    while (going && m <= last) going = step();
  }
  OnPixelsChanged();
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                 int drawMode) {
  if (StraightLine(*this, x1, y1, x2, y2, color, drawMode)) return;
  if (drawMode != DRAWMODE_NORMAL) {
    OnPixelsChanged();
    return;
  }
  int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
  if (!TruncToInt(x1, ix1) || !TruncToInt(y1, iy1) || !TruncToInt(x2, ix2) ||
      !TruncToInt(y2, iy2))
    return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  if (iy2 < iy1) {
    std::swap(ix1, ix2);
    std::swap(iy1, iy2);
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const std::int64_t dx = std::abs(static_cast<std::int64_t>(ix2) - ix1);
  const std::int64_t dy = static_cast<std::int64_t>(iy2) - iy1;
  const bool yMajor = dx < dy;
  const std::int64_t majorDiff = yMajor ? dy : dx;
  const std::int64_t minorDiff = yMajor ? dx : dy;
  const int xStep = ix2 >= ix1 ? 1 : -1;
  const std::uint32_t r = U(color.mRed), g = U(color.mGreen), b = U(color.mBlue);
  const std::uint32_t alpha = U(color.mAlpha);
  auto blend = [&](std::int64_t x, std::int64_t y, std::uint32_t w) {
    std::uint32_t* p = PixelAt(bits, mWidth, mHeight, x, y);
    if (p == nullptr) return;
    if (alpha < 255u) w = ((alpha + 1u) * w) >> 8;
    *p = BlendNormal(*p, r, g, b, w);
  };
  std::int64_t acc = 0;
  {
    const double fx = x1 - std::floor(x1);
    const double fy = y1 - std::floor(y1);
    int start = 0;
    if (!TruncToInt(fx * fy * 65536.0, start)) return;
    acc = start;
  }
  std::int64_t x = ix1, y = iy1;
  blend(x, y, 255u - static_cast<std::uint32_t>((acc >> 8) & 255));
  if (majorDiff > 0) {
    const std::int64_t slope = minorDiff * 65536 / majorDiff;
    std::uint32_t v = static_cast<std::uint32_t>((acc >> 8) & 255);
    // Beyond the image along the major axis no further pixel can land on it.
    const std::int64_t room = yMajor ? mHeight - y : (xStep > 0 ? mWidth - x : x + 1);
    const std::int64_t steps = std::min(majorDiff - 1, std::max<std::int64_t>(room, 0));
    // Steps whose pixels lie before the image along the major axis are taken at once: the
    // accumulator grows by the slope per step and moves the minor coordinate once per 65536.
    const std::int64_t before =
        yMajor ? -y - 1 : (xStep > 0 ? -x - 1 : x - mWidth);
    std::int64_t i = 0;
    if (before > 0 && steps > 0) {
      const std::int64_t jump = std::min(before, steps);
      const std::int64_t total = acc + jump * slope;
      const std::int64_t moves = total >> 16;
      acc = total & 0xFFFF;
      if (yMajor) {
        x += moves * xStep;
        y += jump;
      } else {
        y += moves;
        x += jump * xStep;
      }
      v = static_cast<std::uint32_t>(acc >> 8) & 255u;
      i = jump;
    }
    for (; i < steps; ++i) {
      acc += slope;
      if (acc >= 65536) {
        acc &= 0xFFFF;
        if (yMajor)
          x += xStep;
        else
          y += 1;
      }
      if (yMajor)
        y += 1;
      else
        x += xStep;
      v = static_cast<std::uint32_t>(acc >> 8) & 255u;
      blend(x, y, 255u - v);
      if (yMajor)
        blend(x + xStep, y, v);
      else
        blend(x, y + 1, v);
    }
    blend(ix2, iy2, 255u - v);
  }
  OnPixelsChanged();
}

void MemoryImage::FillCoverageSpans(const Span* spans, int count, const Color& color, int,
                                    const unsigned char* coverage, int coverX, int coverY,
                                    int coverRowLength, int) {
  if (spans == nullptr || coverage == nullptr || count <= 0) return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  const std::uint32_t r = U(color.mRed), g = U(color.mGreen), b = U(color.mBlue);
  const std::uint32_t alpha = U(color.mAlpha);
  for (int s = 0; s < count; ++s) {
    const Span& span = spans[s];
    if (span.mY < 0 || span.mY >= mHeight) continue;
    const std::int64_t rowBase =
        (static_cast<std::int64_t>(span.mY) - coverY) * coverRowLength - coverX;
    const std::int64_t first = std::max<std::int64_t>(span.mX, 0);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(span.mX) + span.mWidth, mWidth);
    std::uint32_t* row = bits + static_cast<std::size_t>(span.mY) * static_cast<std::size_t>(mWidth);
    for (std::int64_t x = first; x < end; ++x) {
      const std::int64_t index = rowBase + x;
      if (index < 0) continue;
      const std::uint32_t t = alpha * (std::uint32_t{coverage[index]} + 1u);
      if (t >= 256u) row[x] = BlendNormal(row[x], r, g, b, t >> 8);
    }
  }
  OnPixelsChanged();
}

}  // namespace Wexo

namespace Wexo {

namespace {

// One rectangle of a blit: the source pixel index of its top-left corner and the source row
// length, and the destination's top-left pixel and row length.
struct BlitRows {
  std::size_t mSrcStart;
  std::size_t mSrcPitch;
  std::uint32_t* mDst;
  std::size_t mDstPitch;
  int mWidth;
  int mHeight;
};

// One source pixel over an opaque destination: opaque copied, clear skipped, partly clear
// mixed per channel as ((s x sa) >> 8) + ((d x (256 - sa)) >> 8) with alpha 255.
inline std::uint32_t OverOpaque(std::uint32_t dv, std::uint32_t s) {
  const std::uint32_t sa = ChannelA(s);
  if (sa == 255) return s;
  if (sa == 0) return dv;
  const std::uint32_t keep = 256u - sa;
  // Red and blue share one word: each product stays below 2^16 within its lane.
  const std::uint32_t rb = ((((s & 0xFF00FFu) * sa) >> 8) & 0xFF00FFu) +
                           ((((dv & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu);
  const std::uint32_t g = ((ChannelG(s) * sa) >> 8) + ((ChannelG(dv) * keep) >> 8);
  return 0xFF000000u | rb | (g << 8);
}

#if defined(__SSE2__)
// OverOpaque for four pixels at once. An opaque pixel is mixed at weight 256, which gives the
// source exactly, and a clear one at weight 0, which keeps the destination with its alpha;
// the pixels in between get alpha 255.
inline __m128i OverOpaqueFour(__m128i d, __m128i s) {
  const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
  // Each pixel's alpha in both of its 16-bit lanes.
  const __m128i aa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(s, 8), 0xF5), 0xF5);
  const __m128i w = _mm_add_epi16(aa, _mm_srli_epi16(_mm_add_epi16(aa, _mm_set1_epi16(1)), 8));
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
  // (x * w) >> 8 as the high half of (x << 8) * w: red and blue, then green and alpha.
  const __m128i rb = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(s, 8), w),
                                   _mm_mulhi_epu16(_mm_slli_epi16(d, 8), keep));
  const __m128i ga = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(s, highBytes), w),
                                   _mm_mulhi_epu16(_mm_and_si128(d, highBytes), keep));
  const __m128i mixed = _mm_or_si128(rb, _mm_slli_epi16(ga, 8));
  const __m128i clear = _mm_cmpeq_epi16(aa, _mm_setzero_si128());
  return _mm_or_si128(mixed,
                      _mm_andnot_si128(clear, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}
#endif

#if defined(WEXO_BLIT_AVX2)
// Eight pixels at a time where the processor has them; the arithmetic is that of the scalar
// forms above, so the pixels come out the same on every machine.
bool HaveAvx2() {
  static const bool have = [] {
    // Static initialisers may run before the runtime has looked at the processor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}

// OverOpaqueFour for eight pixels.
__attribute__((target("avx2"))) inline __m256i OverOpaqueEight(__m256i d, __m256i s) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i highBytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
  // Each pixel's alpha in both of its 16-bit lanes.
  const __m256i aa = _mm256_shuffle_epi8(
      s, _mm256_set_epi64x(static_cast<long long>(0x800F800F800B800Bull),
                           static_cast<long long>(0x8007800780038003ull),
                           static_cast<long long>(0x800F800F800B800Bull),
                           static_cast<long long>(0x8007800780038003ull)));
  const __m256i w = _mm256_add_epi16(
      aa, _mm256_srli_epi16(_mm256_add_epi16(aa, _mm256_set1_epi16(1)), 8));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
  // (x * w) >> 8 as the high half of (x << 8) * w: red and blue, then green and alpha.
  const __m256i rb = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), w),
                                      _mm256_mulhi_epu16(_mm256_slli_epi16(d, 8), keep));
  const __m256i ga = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(s, highBytes), w),
                                      _mm256_mulhi_epu16(_mm256_and_si256(d, highBytes), keep));
  const __m256i mixed = _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
  const __m256i clear = _mm256_cmpeq_epi16(aa, _mm256_setzero_si256());
  return _mm256_or_si256(mixed, _mm256_andnot_si256(clear, alphaMask));
}

// Pixels p .. end - 1 of a row from 32-bit pixels; answers where it stopped (fewer than
// eight pixels before end). Groups wholly opaque are copied and groups wholly clear skipped.
__attribute__((target("avx2"))) int OverOpaqueWordsAvx2(std::uint32_t* d, const std::uint32_t* s,
                                                        int p, int end) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (; p + 8 <= end; p += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
    __m256i* at = reinterpret_cast<__m256i*>(d + p);
    if (_mm256_testc_si256(sv, alphaMask)) {
      _mm256_storeu_si256(at, sv);
    } else if (!_mm256_testz_si256(sv, alphaMask)) {
      _mm256_storeu_si256(at, OverOpaqueEight(_mm256_loadu_si256(at), sv));
    }
  }
  return p;
}

// AddFour for eight pixels, weighted: s x sa >> 8 per channel as the high half of
// s x (sa << 8). Groups wholly clear add nothing and are skipped.
__attribute__((target("avx2"))) int AddWordsAvx2(std::uint32_t* d, const std::uint32_t* s, int p,
                                                 int end, bool weighted) {
  const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i gMask = _mm256_set1_epi32(0x0000FF00);
  if (!weighted) {
    for (; p + 8 <= end; p += 8) {
      __m256i* at = reinterpret_cast<__m256i*>(d + p);
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
      _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at),
                                               _mm256_and_si256(sv, colourMask)));
    }
    return p;
  }
  // Each pixel's alpha in the high byte of both of its 16-bit lanes.
  const __m256i alphaHigh = _mm256_set_epi64x(static_cast<long long>(0x0F800F800B800B80ull),
                                              static_cast<long long>(0x0780078003800380ull),
                                              static_cast<long long>(0x0F800F800B800B80ull),
                                              static_cast<long long>(0x0780078003800380ull));
  for (; p + 8 <= end; p += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
    if (_mm256_testz_si256(sv, alphaMask)) continue;
    __m256i* at = reinterpret_cast<__m256i*>(d + p);
    const __m256i aa8 = _mm256_shuffle_epi8(sv, alphaHigh);
    const __m256i rbk = _mm256_mulhi_epu16(_mm256_and_si256(sv, rbMask), aa8);
    const __m256i gk =
        _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(sv, gMask), aa8), gMask);
    _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), _mm256_or_si256(rbk, gk)));
  }
  return p;
}
#endif

// Pixels p .. end - 1 of a row, of any classes.
template <typename Px>
inline void OverOpaqueSpan(std::uint32_t* d, const Px& px, std::size_t s0, int p, int end) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Px, WordPixels>) {
    for (; p + 4 <= end; p += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(d + p);
      _mm_storeu_si128(at, OverOpaqueFour(_mm_loadu_si128(at),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                              px.mBits + s0 + static_cast<std::size_t>(p)))));
    }
  }
#endif
  for (; p < end; ++p) d[p] = OverOpaque(d[p], px[s0 + static_cast<std::size_t>(p)]);
}

// Over an opaque destination the run table says how far each class goes: long opaque runs
// are copied and long clear runs skipped whole; short runs are mixed four pixels at a time,
// whatever their classes.
template <typename Px>
void PaintAlphaRuns(const BlitRows& b, const Px& px, const std::uint8_t* runs) {
  constexpr int kLongRun = 6;
#if defined(WEXO_BLIT_AVX2)
  // Eight pixels wide, testing each group's alphas costs less than following the runs, whose
  // lengths change too often for the branches to be foreseen.
  if constexpr (std::is_same_v<Px, WordPixels>) {
    if (HaveAvx2()) {
      for (int row = 0; row < b.mHeight; ++row) {
        const std::size_t s0 = b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
        std::uint32_t* d = b.mDst + static_cast<std::size_t>(row) * b.mDstPitch;
        OverOpaqueSpan(d, px, s0, OverOpaqueWordsAvx2(d, px.mBits + s0, 0, b.mWidth), b.mWidth);
      }
      return;
    }
  }
#endif
  for (int row = 0; row < b.mHeight; ++row) {
    const std::size_t s0 = b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
    std::uint32_t* d = b.mDst + static_cast<std::size_t>(row) * b.mDstPitch;
    int p = 0;
    while (p < b.mWidth) {
      const int run = std::max(1, std::min<int>(runs[s0 + static_cast<std::size_t>(p)], b.mWidth - p));
      if (run < kLongRun) {
        const int end = std::min(p + 4, b.mWidth);
        OverOpaqueSpan(d, px, s0, p, end);
        p = end;
        continue;
      }
      const std::uint32_t alpha = ChannelA(px[s0 + static_cast<std::size_t>(p)]);
      if (alpha == 255) {
        if constexpr (std::is_same_v<Px, WordPixels>) {
          std::memmove(d + p, px.mBits + s0 + static_cast<std::size_t>(p),
                       static_cast<std::size_t>(run) * sizeof(std::uint32_t));
        } else {
          for (int i = p; i < p + run; ++i) d[i] = px[s0 + static_cast<std::size_t>(i)];
        }
      } else if (alpha != 0) {
        OverOpaqueSpan(d, px, s0, p, p + run);
      }
      p += run;
    }
  }
}

#if defined(__SSE2__)
// BlendPixel for four pixels, each of them clear, opaque or over a clear destination pixel.
// Then the colour's share is exactly 255: each channel is (s x 255 + d) >> 8, and the new
// alpha is the source's (255 at full weight, the weight itself over a clear pixel). Answers
// false, writing nothing, when a pixel is of none of these kinds.
inline bool BlendWholeShareFour(__m128i* at, __m128i s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i d = _mm_loadu_si128(at);
  const __m128i sa = _mm_and_si128(s, alphaMask);
  const __m128i clearOver = _mm_cmpeq_epi32(sa, zero);
  const __m128i clearUnder = _mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), zero);
  const __m128i fits =
      _mm_or_si128(_mm_or_si128(clearOver, clearUnder), _mm_cmpeq_epi32(sa, alphaMask));
  if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
  // Red and blue, then green and alpha, as 16-bit lanes: c x 255 + d stays below 2^16.
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i srb = _mm_and_si128(s, low);
  const __m128i rb = _mm_srli_epi16(
      _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(srb, 8), srb), _mm_and_si128(d, low)), 8);
  const __m128i sga = _mm_srli_epi16(s, 8);
  const __m128i g = _mm_and_si128(
      _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(sga, 8), sga), _mm_srli_epi16(d, 8)),
      _mm_set1_epi32(0x0000FF00));
  const __m128i mixed = _mm_or_si128(_mm_or_si128(rb, g), sa);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(clearOver, d),
                                    _mm_andnot_si128(clearOver, mixed)));
  return true;
}
#endif

#if defined(WEXO_BLIT_AVX2)
// BlendWholeShareFour for eight pixels.
__attribute__((target("avx2"))) inline bool BlendWholeShareEight(__m256i* at, __m256i s) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i d = _mm256_loadu_si256(at);
  const __m256i sa = _mm256_and_si256(s, alphaMask);
  const __m256i clearOver = _mm256_cmpeq_epi32(sa, zero);
  const __m256i clearUnder = _mm256_cmpeq_epi32(_mm256_and_si256(d, alphaMask), zero);
  const __m256i fits = _mm256_or_si256(_mm256_or_si256(clearOver, clearUnder),
                                       _mm256_cmpeq_epi32(sa, alphaMask));
  if (_mm256_movemask_epi8(fits) != -1) return false;
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i srb = _mm256_and_si256(s, low);
  const __m256i rb = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(srb, 8), srb),
                       _mm256_and_si256(d, low)),
      8);
  const __m256i sga = _mm256_srli_epi16(s, 8);
  const __m256i g = _mm256_and_si256(
      _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(sga, 8), sga), _mm256_srli_epi16(d, 8)),
      _mm256_set1_epi32(0x0000FF00));
  const __m256i mixed = _mm256_or_si256(_mm256_or_si256(rb, g), sa);
  _mm256_storeu_si256(at, _mm256_blendv_epi8(mixed, d, clearOver));
  return true;
}

// Pixels p .. end - 1 of a row; answers where it stopped (fewer than eight pixels before end).
__attribute__((target("avx2"))) int BlendWordsAvx2(std::uint32_t* d, const std::uint32_t* s, int p,
                                                   int end) {
  for (; p + 8 <= end; p += 8) {
    if (BlendWholeShareEight(reinterpret_cast<__m256i*>(d + p),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p))))
      continue;
    for (int i = p; i < p + 8; ++i) d[i] = BlendPixel(d[i], s[i]);
  }
  return p;
}
#endif

// The untinted normal blend from 32-bit pixels, row by row: groups BlendWholeShareFour takes
// are mixed together, the others pixel by pixel.
void PaintBlendedWords(const BlitRows& b, const std::uint32_t* bits) {
  for (int row = 0; row < b.mHeight; ++row) {
    const std::uint32_t* s = bits + b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
    std::uint32_t* d = b.mDst + static_cast<std::size_t>(row) * b.mDstPitch;
    int p = 0;
#if defined(WEXO_BLIT_AVX2)
    if (HaveAvx2()) p = BlendWordsAvx2(d, s, p, b.mWidth);
#endif
#if defined(__SSE2__)
    for (; p + 4 <= b.mWidth; p += 4) {
      if (BlendWholeShareFour(reinterpret_cast<__m128i*>(d + p),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p))))
        continue;
      for (int i = p; i < p + 4; ++i) d[i] = BlendPixel(d[i], s[i]);
    }
#endif
    for (; p < b.mWidth; ++p) d[p] = BlendPixel(d[p], s[p]);
  }
}

// The full alpha blend of every source pixel that is not clear; with a tint the weight is
// colour alpha x source alpha / 255 and the channels are modulated first.
template <typename Px>
void PaintBlended(const BlitRows& b, const Px& px, const Color& color, bool tint) {
  if constexpr (std::is_same_v<Px, WordPixels>) {
    if (!tint) {
      PaintBlendedWords(b, px.mBits);
      return;
    }
  }
  const std::uint32_t cr = U(color.mRed), cg = U(color.mGreen), cb = U(color.mBlue);
  const std::uint32_t ca = U(color.mAlpha);
  for (int row = 0; row < b.mHeight; ++row) {
    const std::size_t s0 = b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
    std::uint32_t* d = b.mDst + static_cast<std::size_t>(row) * b.mDstPitch;
    for (int i = 0; i < b.mWidth; ++i) {
      const std::uint32_t s = px[s0 + static_cast<std::size_t>(i)];
      const std::uint32_t sa = ChannelA(s);
      if (!tint) {
        d[i] = BlendPixel(d[i], s);
        continue;
      }
      const std::uint32_t w = ca * sa / 255u;
      if (w == 0) continue;
      d[i] = BlendNormal(d[i], (ChannelR(s) * cr) >> 8, (ChannelG(s) * cg) >> 8,
                         (ChannelB(s) * cb) >> 8, w);
    }
  }
}

#if defined(__SSE2__)
// Four pixels of d + k per channel, saturated, keeping d's alpha bytes; k is s, or s x sa >> 8
// per channel when weighted.
inline __m128i AddFour(__m128i d, __m128i s, bool weighted) {
  const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
  if (!weighted) return _mm_adds_epu8(d, _mm_and_si128(s, colourMask));
  // Per pixel, red and blue as two 16-bit lanes, green and alpha as two more; both pairs
  // are multiplied by the alpha at once.
  const __m128i rb = _mm_and_si128(s, _mm_set1_epi32(0x00FF00FF));
  const __m128i ga = _mm_srli_epi16(s, 8);
  const __m128i aa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ga, 0xF5), 0xF5);
  const __m128i rbk = _mm_srli_epi16(_mm_mullo_epi16(rb, aa), 8);
  const __m128i gk = _mm_and_si128(_mm_mullo_epi16(ga, aa), _mm_set1_epi32(0x0000FF00));
  // Nothing is added to the alpha bytes.
  return _mm_adds_epu8(d, _mm_or_si128(rbk, gk));
}
#endif

// Pixels p .. end - 1 of a row of an untinted additive blit from 32-bit pixels.
inline void AddSpan(std::uint32_t* d, const std::uint32_t* s, int p, int end, bool weighted) {
#if defined(WEXO_BLIT_AVX2)
  if (HaveAvx2()) p = AddWordsAvx2(d, s, p, end, weighted);
#endif
#if defined(__SSE2__)
  for (; p + 4 <= end; p += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(d + p);
    _mm_storeu_si128(at, AddFour(_mm_loadu_si128(at),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p)),
                                 weighted));
  }
#endif
  for (; p < end; ++p) {
    // An unweighted pixel counts as alpha 256, which the shift undoes exactly.
    const std::uint32_t sa = weighted ? ChannelA(s[p]) : 256u;
    d[p] = AddSaturated(d[p], (ChannelR(s[p]) * sa) >> 8, (ChannelG(s[p]) * sa) >> 8,
                        (ChannelB(s[p]) * sa) >> 8);
  }
}

// Additive blit of an untinted 32-bit source.
void PaintAddWords(const BlitRows& b, const std::uint32_t* src, bool weighted) {
  for (int row = 0; row < b.mHeight; ++row) {
    const std::size_t s0 = b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
    AddSpan(b.mDst + static_cast<std::size_t>(row) * b.mDstPitch, src + s0, 0, b.mWidth,
            weighted);
  }
}

// Additive blit in the general form: palette sources and tints.
template <typename Px>
void PaintAdd(const BlitRows& b, const Px& px, const Color& color, bool tint, bool weighted) {
  std::uint32_t kr = 0, kg = 0, kb = 0;
  if (tint) {
    kr = U(color.mAlpha) * U(color.mRed) / 255u;
    kg = U(color.mAlpha) * U(color.mGreen) / 255u;
    kb = U(color.mAlpha) * U(color.mBlue) / 255u;
  }
  for (int row = 0; row < b.mHeight; ++row) {
    const std::size_t s0 = b.mSrcStart + static_cast<std::size_t>(row) * b.mSrcPitch;
    std::uint32_t* d = b.mDst + static_cast<std::size_t>(row) * b.mDstPitch;
    for (int i = 0; i < b.mWidth; ++i) {
      const std::uint32_t s = px[s0 + static_cast<std::size_t>(i)];
      std::uint32_t r = ChannelR(s), g = ChannelG(s), bl = ChannelB(s);
      if (tint) {
        r = (r * kr) >> 8;
        g = (g * kg) >> 8;
        bl = (bl * kb) >> 8;
      }
      if (weighted) {
        const std::uint32_t sa = ChannelA(s);
        r = (r * sa) >> 8;
        g = (g * sa) >> 8;
        bl = (bl * sa) >> 8;
      }
      d[i] = AddSaturated(d[i], r, g, bl);
    }
  }
}

}  // namespace

void MemoryImage::Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                        int drawMode) {
  if (src == nullptr) return;
  src->mDrawn = true;
  MemoryImage* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE))
    return;
  if (!SourceRectInside(*source, srcRect) ||
      !SourceRectInside(*this, Rect(x, y, srcRect.mWidth, srcRect.mHeight)))
    return;
  std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return;
  const std::size_t srcPitch = static_cast<std::size_t>(source->mWidth);
  const std::size_t dstPitch = static_cast<std::size_t>(mWidth);
  const BlitRows rows{static_cast<std::size_t>(srcRect.mY) * srcPitch +
                          static_cast<std::size_t>(srcRect.mX),
                      srcPitch, bits + static_cast<std::size_t>(y) * dstPitch + static_cast<std::size_t>(x),
                      dstPitch, srcRect.mWidth, srcRect.mHeight};
  const bool tint = !color.IsWhite();
  bool drawn = false;
  if (drawMode == DRAWMODE_NORMAL) {
    // The flags are read as they stand: rescanning the destination after every blit would
    // cost a pass over all of it.
    if (!tint && !mHasClearPixels && !mHasPartialAlpha) {
      const std::uint8_t* runs = source->GetAlphaRuns();
      if (runs == nullptr) return;
      drawn = WithSourcePixels(*source, [&](const auto& px) { PaintAlphaRuns(rows, px, runs); });
    } else {
      drawn = WithSourcePixels(*source, [&](const auto& px) { PaintBlended(rows, px, color, tint); });
    }
  } else {
    source->ScanAlphaUsage();
    const bool weighted = source->mHasPartialAlpha;
    drawn = WithSourcePixels(*source, [&](const auto& px) {
      if constexpr (std::is_same_v<std::decay_t<decltype(px)>, WordPixels>) {
        if (!tint) {
          PaintAddWords(rows, px.mBits, weighted);
          return;
        }
      }
      PaintAdd(rows, px, color, tint, weighted);
    });
  }
  if (drawn) OnPixelsChanged();
}

}  // namespace Wexo

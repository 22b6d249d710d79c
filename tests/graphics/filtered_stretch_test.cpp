// The filtered stretch of memory images against a plain model of its two passes, written
// straight from the formulas: every cell of the whole destination rectangle, one channel at a
// time, with no precomputed tables. The fast loops must give the same pixels to the bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/MemoryImage.h"
#include "tests/support/graphics/ReferenceBlend.h"

namespace Wexo {
namespace {

using testing::MakeImage;
using testing::Pixels;
using testing::PixelsOf;

using Sums = std::array<std::uint32_t, 4>;  // blue, green, red, alpha

std::uint32_t Channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

// int(v) for a value an int can hold; nothing otherwise.
bool ToInt(double v, std::int64_t& out) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  out = static_cast<std::int64_t>(v);
  return true;
}

std::uint32_t Weight(double share, double scale) {
  std::int64_t w = 0;
  if (!ToInt(share * scale, w)) return 0;
  const auto most = static_cast<std::int64_t>(scale);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(w, 0, most));
}

void AddTo(Sums& sum, const Sums& v, std::uint32_t w) {
  for (std::size_t c = 0; c < 4; ++c) sum[c] += v[c] * w;
}

// Source line m of the region (starting at `start`) spread over the destination lines of a
// shrinking axis: (line, weight) pairs.
std::vector<std::pair<std::int64_t, std::uint32_t>> Shares(std::int64_t start, double pos,
                                                          double k, std::int64_t m,
                                                          double scale) {
  const double l = (static_cast<double>(start) - pos) * k + static_cast<double>(m) * k;
  const double r = l + k;
  std::int64_t line = 0;
  if (!ToInt(std::floor(l), line)) return {};
  if (std::floor(l) == std::floor(r)) return {{line, Weight(k, scale)}};
  return {{line, Weight(std::floor(r) - l, scale)}, {line + 1, Weight(r - std::floor(r), scale)}};
}

struct Scene {
  Pixels src;
  int srcW, srcH;
  Pixels dest;
  int destW, destH;
};

// The stretch of source rectangle (sx, sy, sw, sh) into destination rectangle d.
Pixels ReferenceFiltered(const Scene& s, const Rect& d, double sx, double sy, double sw,
                         double sh) {
  Pixels out = s.dest;
  const std::int64_t sx0 = static_cast<std::int64_t>(std::floor(sx));
  const std::int64_t sy0 = static_cast<std::int64_t>(std::floor(sy));
  const auto cols = static_cast<std::int64_t>(std::ceil(sx - static_cast<double>(sx0) + sw));
  const auto rows = static_cast<std::int64_t>(std::ceil(sy - static_cast<double>(sy0) + sh));
  const std::int64_t rx0 = std::max<std::int64_t>(sx0, 0);
  const std::int64_t rx1 = std::min<std::int64_t>(sx0 + cols, s.srcW);
  const std::int64_t ry0 = std::max<std::int64_t>(sy0, 0);
  const std::int64_t ry1 = std::min<std::int64_t>(sy0 + rows, s.srcH);
  if (rx1 - rx0 < 1 || ry1 - ry0 < 1) return out;
  const int cw = d.mWidth, ch = d.mHeight;
  auto pixel = [&](std::int64_t x, std::int64_t y) {
    Sums v{};
    const std::uint32_t p = s.src[static_cast<std::size_t>(y * s.srcW + x)];
    for (int c = 0; c < 4; ++c) v[static_cast<std::size_t>(c)] = Channel(p, c);
    return v;
  };

  // Horizontal pass: one row of cw cells per source row of the region.
  std::vector<std::vector<Sums>> h(static_cast<std::size_t>(s.srcH));
  for (std::int64_t y = ry0; y < ry1; ++y) {
    std::vector<Sums>& cells = h[static_cast<std::size_t>(y)];
    cells.assign(static_cast<std::size_t>(cw), Sums{});
    if (cw > sw) {
      const double step = cw == 1 ? sw : (sw - 1.0) / (cw - 1);
      for (int j = 0; j < cw; ++j) {
        const double pos = sx + j * step;
        std::int64_t i = 0;
        if (!ToInt(pos, i)) continue;
        const std::uint32_t wl = Weight(1.0 - (pos - static_cast<double>(i)), 257.0);
        const std::int64_t left = std::clamp<std::int64_t>(i, 0, s.srcW - 1);
        const std::int64_t right = std::min<std::int64_t>(left + 1, s.srcW - 1);
        AddTo(cells[static_cast<std::size_t>(j)], pixel(left, y), wl);
        AddTo(cells[static_cast<std::size_t>(j)], pixel(right, y), 257u - wl);
      }
    } else {
      const double k = cw / sw;
      for (std::int64_t x = rx0; x < rx1; ++x) {
        for (auto [col, w] : Shares(sx0, sx, k, x - sx0, 257.0)) {
          if (col >= 0 && col < cw) AddTo(cells[static_cast<std::size_t>(col)], pixel(x, y), w);
        }
      }
    }
  }

  // Vertical pass into ch rows of cw cells.
  std::vector<std::vector<Sums>> v(static_cast<std::size_t>(ch),
                                   std::vector<Sums>(static_cast<std::size_t>(cw), Sums{}));
  auto addRow = [&](int i, std::int64_t y, std::uint32_t w) {
    for (int j = 0; j < cw; ++j) {
      AddTo(v[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
            h[static_cast<std::size_t>(y)][static_cast<std::size_t>(j)], w);
    }
  };
  if (ch > sh) {
    const double step = ch == 1 ? sh : (sh - 1.0) / (ch - 1);
    const double frac = sy - static_cast<double>(sy0);
    for (int i = 0; i < ch; ++i) {
      const double pos = frac + i * step;
      std::int64_t r = 0;
      if (!ToInt(pos, r)) continue;
      const std::uint32_t wt = Weight(1.0 - (pos - static_cast<double>(r)), 256.0);
      const std::int64_t upper = std::clamp<std::int64_t>(sy0 + r, ry0, ry1 - 1);
      const std::int64_t lower = std::min<std::int64_t>(upper + 1, ry1 - 1);
      addRow(i, upper, wt);
      addRow(i, lower, 256u - wt);
    }
  } else {
    const double k = ch / sh;
    for (std::int64_t y = ry0; y < ry1; ++y) {
      for (auto [line, w] : Shares(sy0, sy, k, y - sy0, 256.0)) {
        if (line >= 0 && line < ch) addRow(static_cast<int>(line), y, w);
      }
    }
  }

  // Result, for the cells on the destination image.
  for (int i = 0; i < ch; ++i) {
    for (int j = 0; j < cw; ++j) {
      const int x = d.mX + j, y = d.mY + i;
      if (x < 0 || y < 0 || x >= s.destW || y >= s.destH) continue;
      const Sums& c = v[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      const std::uint32_t a = std::min(c[3] >> 16, 255u);
      if (a == 0) continue;
      std::uint32_t& p = out[static_cast<std::size_t>(y * s.destW + x)];
      std::uint32_t result = (Channel(p, 3) + (255u - Channel(p, 3)) * a / 255u) << 24;
      for (int ch3 = 0; ch3 < 3; ++ch3) {
        const std::uint32_t value = std::min(c[static_cast<std::size_t>(ch3)] >> 16, 255u);
        result |= (((value * a) >> 8) + ((Channel(p, ch3) * (256u - a)) >> 8)) << (8 * ch3);
      }
      p = result;
    }
  }
  return out;
}

// kOneClear: opaque but for one pixel in the middle, so opaque rows meet a row that is not.
enum class Alpha { kOpaque, kOneClear, kMixed, kClear, kRandom };

Pixels Random(std::mt19937& rng, int count, Alpha alpha) {
  Pixels p(static_cast<std::size_t>(count));
  for (auto& v : p) {
    std::uint32_t a = 255;
    switch (alpha) {
      case Alpha::kOpaque:
      case Alpha::kOneClear: break;
      case Alpha::kClear: a = 0; break;
      case Alpha::kRandom: a = rng() & 0xFFu; break;
      case Alpha::kMixed: a = std::array<std::uint32_t, 4>{0, 255, 255, 128}[rng() % 4]; break;
    }
    v = (a << 24) | (rng() & 0xFFFFFFu);
  }
  if (alpha == Alpha::kOneClear) p[p.size() / 2] &= 0xFFFFFFu;
  return p;
}

struct Case {
  const char* name;
  int srcW, srcH;
  Rect dest;
  double sx, sy, sw, sh;
};

// Enlarging and shrinking on each axis apart and together, fractional and off-image source
// rectangles, destination rectangles hanging off every side of a 24 x 20 image, odd widths
// that leave a tail after whole groups of pixels, and single lines.
const Case kCases[] = {
    {"double", 8, 6, Rect(2, 1, 16, 12), 0, 0, 8, 6},
    {"enlarge fractional", 9, 7, Rect(0, 0, 23, 19), 0.37, 1.61, 6.25, 4.9},
    {"enlarge off every side", 9, 7, Rect(-5, -3, 33, 27), 0.5, 0.25, 8.5, 6.75},
    {"enlarge by a hair", 12, 10, Rect(1, 1, 13, 11), 0, 0, 12, 10},
    {"one destination pixel wide", 5, 5, Rect(3, 2, 1, 15), 1.5, 0.5, 0.75, 3},
    {"shrink", 40, 30, Rect(1, 2, 17, 13), 0, 0, 40, 30},
    {"shrink fractional", 40, 30, Rect(-3, -2, 21, 15), 2.3, 1.7, 35.9, 27.1},
    {"shrink to one pixel", 16, 12, Rect(5, 5, 1, 1), 0, 0, 16, 12},
    {"wide and short", 10, 40, Rect(0, 0, 24, 9), 0.2, 3.4, 9.1, 33.3},
    {"narrow and tall", 40, 10, Rect(0, 0, 9, 20), 3.4, 0.2, 33.3, 9.1},
    {"source off the image", 12, 10, Rect(0, 0, 24, 20), -2.5, -1.25, 15, 12.5},
    {"source past the far edges", 12, 10, Rect(3, 3, 19, 15), 6.5, 5.75, 9, 7.5},
    {"equal sizes", 12, 10, Rect(4, 4, 12, 10), 0, 0, 12, 10},
    {"equal sizes shifted", 12, 10, Rect(4, 4, 12, 10), 0.5, 0.5, 12, 10},
    {"single source pixel", 1, 1, Rect(2, 2, 7, 5), 0, 0, 1, 1},
    {"single source row", 17, 1, Rect(0, 0, 23, 6), 0, 0, 17, 1},
    {"tall odd column count", 3, 11, Rect(-1, 0, 7, 20), 0, 0, 3, 11},
};

TEST(FilteredStretchTest, MatchesThePlainTwoPassModel) {
  std::mt19937 rng(91);
  constexpr int kDestW = 24, kDestH = 20;
  for (const Case& c : kCases) {
    for (Alpha sa : {Alpha::kOpaque, Alpha::kOneClear, Alpha::kMixed, Alpha::kClear,
                     Alpha::kRandom}) {
      for (Alpha da : {Alpha::kOpaque, Alpha::kRandom}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", source alpha " << static_cast<int>(sa)
                                          << ", destination alpha " << static_cast<int>(da));
        const Scene scene{Random(rng, c.srcW * c.srcH, sa), c.srcW, c.srcH,
                          Random(rng, kDestW * kDestH, da), kDestW, kDestH};
        auto src = MakeImage(c.srcW, c.srcH, scene.src);
        auto dest = MakeImage(kDestW, kDestH, scene.dest);
        MemoryImage::PaintScaledFiltered(*dest, src.get(), c.dest, c.sx, c.sy, c.sw, c.sh);
        EXPECT_EQ(PixelsOf(*dest), ReferenceFiltered(scene, c.dest, c.sx, c.sy, c.sw, c.sh));
      }
    }
  }
}

TEST(FilteredStretchTest, PaletteSourceMatchesItsWords) {
  // A few colours, so the source takes its palette form; the result is that of its pixels.
  std::mt19937 rng(7);
  Pixels colours = Random(rng, 6, Alpha::kRandom);
  Pixels words(15 * 11);
  for (auto& p : words) p = colours[rng() % colours.size()];
  const Scene scene{words, 15, 11, Random(rng, 24 * 20, Alpha::kRandom), 24, 20};
  auto src = MakeImage(15, 11, words);
  ASSERT_TRUE(src->ConvertToPalette());
  ASSERT_NE(src->mPaletteIndices, nullptr);
  for (const Case& c : {Case{"enlarge", 15, 11, Rect(-2, 1, 29, 17), 0.5, 0.5, 13.5, 9.25},
                        Case{"shrink", 15, 11, Rect(3, 2, 7, 5), 0.5, 0.5, 13.5, 9.25}}) {
    SCOPED_TRACE(c.name);
    auto dest = MakeImage(24, 20, scene.dest);
    MemoryImage::PaintScaledFiltered(*dest, src.get(), c.dest, c.sx, c.sy, c.sw, c.sh);
    EXPECT_EQ(PixelsOf(*dest), ReferenceFiltered(scene, c.dest, c.sx, c.sy, c.sw, c.sh));
  }
}

}  // namespace
}  // namespace Wexo

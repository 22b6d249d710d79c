// Fills, clears, lines and coverage spans drawn by memory images into their own pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "graphics/DrawMode.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "tests/support/graphics/ReferenceBlend.h"

namespace Wexo {
namespace {

using testing::Argb;
using testing::MakeFilled;
using testing::Pixels;
using testing::PixelsOf;

// Pixels are packed with alpha in the top byte, then red, green and blue. The Color arguments run
// red, green, blue, alpha, and leaving the alpha out means opaque.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FFu;

// FillRect gives the same result in all three modes, so one expected value serves each of them. An
// opaque colour is stored exactly, while a blended one rounds down: half blue over red leaves 127
// + 127 rather than 255, and half white over a clear pixel gives channels of 254.
TEST(SoftwareFillTest, FillRectBlendsByTheColourAlphaInEveryMode) {
  struct Case {
    const char* name;
    std::uint32_t under;
    Color color;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"opaque colour is written exactly", kOpaqueRed, Color(12, 34, 56, 255), 0xFF0C2238u},
      {"half blue over opaque red", kOpaqueRed, Color(0, 0, 255, 128), Argb(255, 127, 0, 127)},
      {"half white over clear black", 0x00000000u, Color(255, 255, 255, 128),
       Argb(128, 254, 254, 254)},
      {"alpha 0 over alpha 0 stays", 0x00123456u, Color(255, 255, 255, 0), 0x00123456u},
      {"alpha 0 over opaque stays", 0xFF123456u, Color(255, 255, 255, 0), 0xFF123456u},
  };
  for (const Case& c : cases) {
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE, DRAWMODE_MULTIPLY}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", mode " << mode);
      auto image = MakeFilled(3, 2, c.under);
      // The count must rise by exactly one for each call, including the alpha 0 cases in which no
      // pixel changes.
      const int before = image->mChangeCount;
      // The rectangle covers columns 1 and 2 of the top row, which are entries 1 and 2 of the six.
      // The last column is included and the whole second row must stay as it was.
      image->FillRect(Rect(1, 0, 2, 1), c.color, mode);
      EXPECT_EQ(PixelsOf(*image), (Pixels{c.under, c.expected, c.expected, c.under, c.under,
                                          c.under}));
      EXPECT_EQ(image->mChangeCount, before + 1);
    }
  }
}

// Both calls cut their rectangle to the image. The fill starts at row 2 and reaches far past every
// other edge, so it covers entries 6 to 8. The clear spans rows -4 to 0 from column 2 on, which
// leaves only entry 2, and it writes 0, a transparent black.
TEST(SoftwareFillTest, FillAndClearKeepToTheImage) {
  auto image = MakeFilled(3, 3, kOpaqueRed);
  image->FillRect(Rect(-5, 2, 100, 100), Color(0, 0, 255), 0);
  image->ClearRect(Rect(2, -4, 9, 5));
  EXPECT_EQ(PixelsOf(*image), (Pixels{kOpaqueRed, kOpaqueRed, 0, kOpaqueRed, kOpaqueRed,
                                      kOpaqueRed, kOpaqueBlue, kOpaqueBlue, kOpaqueBlue}));
  // A rectangle wholly off the image, or empty, changes no pixel.
  image->FillRect(Rect(3, 0, 5, 5), Color(0, 255, 0), 0);
  // A negative width counts as empty; it is not turned round into a rectangle to the left of the
  // origin.
  image->FillRect(Rect(0, 0, -2, 3), Color(0, 255, 0), 0);
  // Right and bottom edges are exclusive: this rectangle ends at column 0 and row 0, so it only
  // touches the corner of pixel (0, 0) and must not clear it.
  image->ClearRect(Rect(-10, -10, 10, 10));
  EXPECT_EQ(PixelsOf(*image)[0], kOpaqueRed);
  EXPECT_EQ(PixelsOf(*image)[8], kOpaqueBlue);
}

// Pixels a line set, as (x, y) pairs in row order.
using XY = std::pair<int, int>;

// Finds drawn pixels by comparing with the colour the image was filled with, so a pixel drawn in
// that same colour goes unnoticed. The scan runs row by row, and callers rely on that order when
// they compare with a literal list.
std::vector<XY> Touched(MemoryImage& image, std::uint32_t background) {
  std::vector<XY> points;
  const Pixels pixels = PixelsOf(image);
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (pixels[static_cast<std::size_t>(y * image.mWidth + x)] != background)
        points.emplace_back(x, y);
  return points;
}

// A normal diagonal blends even an opaque colour, so white arrives as 254, where FillRect would
// store 255. The destination also ends opaque, even from alpha 0. Additive lines clamp each
// channel, 200 + 100 becoming 255, and scale by the colour alpha first: 100 at alpha 128 adds 50,
// so 10 becomes 60.
TEST(SoftwareFillTest, DiagonalLineColoursByMode) {
  struct Case {
    const char* name;
    std::uint32_t under;
    Color color;
    int mode;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"opaque white", 0xFF000000u, Color(255, 255, 255), 0, Argb(255, 254, 254, 254)},
      {"half red over blue", kOpaqueBlue, Color(255, 0, 0, 128), 0, Argb(255, 127, 0, 127)},
      {"translucent destination becomes opaque", 0x00000000u, Color(255, 255, 255), 0,
       Argb(255, 254, 254, 254)},
      {"additive saturates", Argb(255, 200, 200, 200), Color(100, 50, 0), 1,
       Argb(255, 255, 250, 200)},
      {"additive scales by alpha", Argb(0, 10, 10, 10), Color(100, 50, 0, 128), 1,
       Argb(255, 60, 35, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = MakeFilled(4, 4, c.under);
    image->DrawLine(0, 0, 3, 3, c.color, c.mode);
    const Pixels pixels = PixelsOf(*image);
    // On an image 4 wide the diagonal pixel (i, i) is entry i x 4 + i, hence the step of 5. Entry
    // 1 is the pixel beside the start and must keep the background.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels[static_cast<std::size_t>(i * 5)], c.expected);
    EXPECT_EQ(pixels[1], c.under);
  }
}

// The line takes one pixel per step along its longer axis and rounds the other coordinate. From
// (0, 0) to (3, 1) the rows are 0, 0.33, 0.67 and 1, which round to 0, 0, 1 and 1.
TEST(SoftwareFillTest, LineWalkCoversOnePixelPerMajorStep) {
  auto image = MakeFilled(5, 3, 0xFF000000u);
  image->DrawLine(0, 0, 3, 1, Color::White, 0);
  EXPECT_EQ(Touched(*image, 0xFF000000u),
            (std::vector<XY>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

  // The same line given from its other end, and a steep one.
  image = MakeFilled(5, 5, 0xFF000000u);
  // Drawn from the far end and in additive mode, the line must still cover four pixels. Only the
  // number is checked, not which rows the middle pixels take.
  image->DrawLine(3, 1, 0, 0, Color::White, 1);
  EXPECT_EQ(Touched(*image, 0xFF000000u).size(), 4u);
  image = MakeFilled(5, 5, 0xFF000000u);
  // Here y is the longer axis, so there is one pixel in each of the five rows. As Touched lists
  // pixels in row order, entry y must lie in row y.
  image->DrawLine(1, 4, 0, 0, Color::White, 0);
  const std::vector<XY> steep = Touched(*image, 0xFF000000u);
  ASSERT_EQ(steep.size(), 5u);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(steep[static_cast<std::size_t>(y)].second, y);

  // End points off the image: only the pixels on it are drawn.
  image = MakeFilled(3, 3, 0xFF000000u);
  image->DrawLine(-2, -2, 5, 5, Color::White, 0);
  EXPECT_EQ(Touched(*image, 0xFF000000u), (std::vector<XY>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(SoftwareFillTest, LinesFromFarBeforeTheImageMatchTheWholeWalk) {
  // The same line moved by whole pixels onto a larger image walks every step on it; the
  // small image must show the same pixels as the matching window of the large one. Start
  // points truncate toward zero, so the one before the image sits on a whole pixel.
  std::mt19937 rng(5);
  // One coordinate of the start lies before the image and the other three lie on it. The shift of
  // 720 exceeds the largest distance of 700, so the moved line starts on the large image and no
  // part of it has to be skipped there.
  std::uniform_real_distribution<double> far(-700.0, -1.0);
  std::uniform_real_distribution<double> near(0.0, 12.0);
  constexpr int kShift = 720;
  for (int i = 0; i < 200; ++i) {
    // Without the floor, -3.5 would truncate to -3 while its shifted copy 716.5 truncates to 716,
    // which corresponds to -4, and the two lines would differ by a pixel.
    double x1 = std::floor(far(rng)), y1 = near(rng), x2 = near(rng), y2 = near(rng);
    // Odd rounds exchange the axes, so the line comes in from above instead of from the left. The
    // next swap reverses the direction in half of the rounds, so that the far point is also tried
    // as the end of the line.
    if (i % 2 == 1) {
      std::swap(x1, y1);
      std::swap(x2, y2);
    }
    if (i % 4 >= 2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // Mode and smoothing change every 4 and 8 rounds, so each pairing meets all four orientations
    // within 16 rounds. Smooth lines are drawn in mode 0 whatever the trace says, because smooth
    // diagonals of other modes draw nothing.
    const int mode = (i / 4) % 2;
    const bool smooth = (i / 8) % 2 == 1;
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2 << " mode "
                                      << mode << (smooth ? " smooth" : ""));
    auto small = MakeFilled(12, 12, 0xFF102030u);
    auto large = MakeFilled(12 + kShift, 12 + kShift, 0xFF102030u);
    const Color color(200, 100, 50, 180);
    if (smooth) {
      small->DrawLineSmooth(x1, y1, x2, y2, color, 0);
      large->DrawLineSmooth(x1 + kShift, y1 + kShift, x2 + kShift, y2 + kShift, color, 0);
    } else {
      small->DrawLine(x1, y1, x2, y2, color, mode);
      large->DrawLine(x1 + kShift, y1 + kShift, x2 + kShift, y2 + kShift, color, mode);
    }
    // Pixel (x, y) of the small image is compared with (x + 720, y + 720) of the large one. Both
    // start from the same background, so pixels that only one of them drew show up too.
    const Pixels a = PixelsOf(*small);
    const Pixels b = PixelsOf(*large);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(a[static_cast<std::size_t>(y * 12 + x)],
                  b[static_cast<std::size_t>((y + kShift) * (12 + kShift) + x + kShift)])
            << x << "," << y;
  }
}

// Horizontal and vertical lines ignore the mode and the smoothing. Coordinates are truncated and
// both ends are included, in either order: 3.7 to 0.5 at y 1.2 covers columns 0 to 3 of row 1, and
// 3 to 2 at x 2 covers rows 2 and 3. The colour is translucent, so a pixel blended twice would not
// match the fill.
TEST(SoftwareFillTest, StraightLinesAreNormalFillsInEveryMode) {
  for (int mode : {0, 1, 2, 3}) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (smooth ? " smooth" : ""));
      auto lined = MakeFilled(4, 4, kOpaqueBlue);
      auto filled = MakeFilled(4, 4, kOpaqueBlue);
      const Color color(255, 0, 0, 100);
      if (smooth) {
        lined->DrawLineSmooth(3.7, 1.2, 0.5, 1.2, color, mode);
        lined->DrawLineSmooth(2.0, 3.0, 2.0, 2.0, color, mode);
      } else {
        lined->DrawLine(3.7, 1.2, 0.5, 1.2, color, mode);
        lined->DrawLine(2.0, 3.0, 2.0, 2.0, color, mode);
      }
      filled->FillRect(Rect(0, 1, 4, 1), color, 0);
      filled->FillRect(Rect(2, 2, 1, 2), color, 0);
      EXPECT_EQ(PixelsOf(*lined), PixelsOf(*filled));
    }
  }
}

TEST(SoftwareFillTest, DiagonalsOfOtherModesDrawNothing) {
  auto image = MakeFilled(4, 4, kOpaqueBlue);
  for (int mode : {2, 3, -1}) image->DrawLine(0, 0, 3, 2, Color::White, mode);
  // A smooth diagonal outside mode 0 leaves the pixels alone, additive included, yet still counts
  // as one change.
  for (int mode : {1, 2, 3}) {
    const int before = image->mChangeCount;
    image->DrawLineSmooth(0, 0, 3, 2, Color::White, mode);
    EXPECT_EQ(image->mChangeCount, before + 1);
  }
  EXPECT_EQ(PixelsOf(*image), Pixels(16, kOpaqueBlue));
}

TEST(SoftwareFillTest, SmoothLineSharesWeightWithTheNextPixel) {
  // (0, 0) to (4, 2): slope 0.5 in 16.16, so every other step carries a half weight to the
  // pixel below.
  auto image = MakeFilled(5, 4, 0xFF000000u);
  image->DrawLineSmooth(0, 0, 4, 2, Color::White, 0);
  const Pixels p = PixelsOf(*image);
  // The background is opaque black, so each channel read through this shows the weight the pixel
  // received. The two shares of a step add up to 255: 127 on the line's pixel and 128 on the one
  // below.
  auto at = [&](int x, int y) { return p[static_cast<std::size_t>(y * 5 + x)]; };
  const std::uint32_t full = testing::ReferenceBlend(0xFF000000u, 255, 255, 255, 255);
  const std::uint32_t half = testing::ReferenceBlend(0xFF000000u, 255, 255, 255, 128);
  const std::uint32_t rest = testing::ReferenceBlend(0xFF000000u, 255, 255, 255, 127);
  EXPECT_EQ(at(0, 0), full);
  EXPECT_EQ(at(1, 0), rest);  // accumulator 0x8000: 255 - 128
  EXPECT_EQ(at(1, 1), half);
  EXPECT_EQ(at(2, 1), full);  // the accumulator wrapped to 0
  EXPECT_EQ(at(2, 2), 0xFF000000u);
  EXPECT_EQ(at(3, 1), rest);
  EXPECT_EQ(at(3, 2), half);
  // The line passes exactly through (4, 2), but the end point is not computed from its position:
  // it reuses the share of the step before and gets 127, not the full weight.
  EXPECT_EQ(at(4, 2), rest);  // the end point takes 255 - the last step's share
}

TEST(SoftwareFillTest, SmoothLineStaysOnTheImageAtItsLastRowAndColumn) {
  // Lines ending on the last row and column put their neighbour share past the image; with a
  // 3 x 3 image ASan sees any write beyond it.
  const double lines[][4] = {{0, 0, 2, 2}, {0.5, 0.25, 2.9, 1.6}, {2.9, 0.1, 0.2, 2.9},
                             {0, 2.99, 2.99, 0}, {0, 0, 1, 2.9}, {2.5, 0.5, 1.5, 2.99}};
  for (const auto& l : lines) {
    auto image = MakeFilled(3, 3, 0xFF000000u);
    image->DrawLineSmooth(l[0], l[1], l[2], l[3], Color(255, 255, 255, 200), 0);
    // A 3 x 3 image has nine pixels, so word 9 is the guard directly behind them and must survive
    // the line. The check after it makes sure that the line drew something at all.
    EXPECT_EQ(image->mBits[9], kPixelGuardWord);
    EXPECT_FALSE(Touched(*image, 0xFF000000u).empty());
  }
}

TEST(SoftwareFillTest, CoverageSpansBlendByCoverage) {
  // Coverage rows of length 4 whose origin sits at (1, 1) of the image.
  const unsigned char coverage[8] = {0, 255, 127, 128, 255, 255, 255, 255};
  // A span is a row, a first column and a length: the first covers columns 1 to 4 of row 1, the
  // second only column 3 of row 2.
  const Span spans[2] = {{1, 1, 4}, {2, 3, 1}};
  auto image = MakeFilled(5, 3, kOpaqueBlue);
  // Mode 1 is passed, yet the results are those of the normal blend. The coverage index is (y - 1)
  // x 4 + x - 1, so columns 1 to 4 of row 1 read 0, 255, 127 and 128.
  image->FillCoverageSpans(spans, 2, Color(255, 0, 0), 1, coverage, 1, 1, 4, 99);
  const Pixels p = PixelsOf(*image);
  auto at = [&](int x, int y) { return p[static_cast<std::size_t>(y * 5 + x)]; };
  EXPECT_EQ(at(1, 1), kOpaqueBlue);                                   // coverage 0: t = 255
  EXPECT_EQ(at(2, 1), testing::ReferenceBlend(kOpaqueBlue, 255, 0, 0, 255));
  EXPECT_EQ(at(3, 1), testing::ReferenceBlend(kOpaqueBlue, 255, 0, 0, 127));
  EXPECT_EQ(at(4, 1), testing::ReferenceBlend(kOpaqueBlue, 255, 0, 0, 128));
  // Row 2 reads coverage[(2 - 1) x 4 - 1 + 3] = coverage[6].
  EXPECT_EQ(at(3, 2), testing::ReferenceBlend(kOpaqueBlue, 255, 0, 0, 255));
  EXPECT_EQ(at(0, 1), kOpaqueBlue);

  // Spans before the coverage origin would index before the array: those pixels stay.
  const Span early[1] = {{0, 0, 5}};
  const unsigned char full[4] = {255, 255, 255, 255};
  image = MakeFilled(5, 1, kOpaqueBlue);
  // With the origin at column 2, columns 0 and 1 would have the indices -2 and -1 and are skipped,
  // while columns 2 to 4 read entries 0 to 2.
  image->FillCoverageSpans(early, 1, Color(255, 0, 0), 0, full, 2, 0, 4, 0);
  const std::uint32_t red = testing::ReferenceBlend(kOpaqueBlue, 255, 0, 0, 255);
  EXPECT_EQ(PixelsOf(*image), (Pixels{kOpaqueBlue, kOpaqueBlue, red, red, red}));
}

}  // namespace
}  // namespace Wexo

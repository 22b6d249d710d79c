// Rotated, subpixel, stretched, matrix and triangle paints of memory images, and the shared
// functions the display's blitters reuse.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/SoftwareTriangles.h"
#include "tests/support/graphics/CapturingTriangleStrip.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/graphics/ReferenceBlend.h"

namespace Wexo {
namespace {

using testing::Argb;
using testing::CapturingTriangleStrip;
using testing::MakeFilled;
using testing::MakeImage;
using testing::Pixels;
using testing::PixelsOf;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Pixels lie row by row without padding. The coordinates are not checked, so callers must stay
// inside the image.
std::uint32_t At(MemoryImage& image, int x, int y) {
  return image.GetPixels()[static_cast<std::size_t>(y * image.mWidth + x)];
}

// The bounding box of the pixels that differ from `background`, as a rectangle.
Rect Changed(MemoryImage& image, std::uint32_t background) {
  // The box starts inside out, so the first differing pixel sets all four sides. If there is none,
  // right stays at -1 and an empty rectangle is returned. A pixel that was written with the
  // background colour counts as unchanged.
  int left = image.mWidth, top = image.mHeight, right = -1, bottom = -1;
  for (int y = 0; y < image.mHeight; ++y) {
    for (int x = 0; x < image.mWidth; ++x) {
      if (At(image, x, y) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
}

// A 10 x 10 source at (5, 5) would cover columns and rows 5 to 14, but only columns 6 to 13 and
// rows 5 to 13 are drawn: the first column is left out as well as the last column and row. Opaque
// pixels are sampled with a coverage of 254, so white becomes (255 x 254) >> 8 = 253.
TEST(SoftwareRotatedTest, SubpixelAtAnIntegerPositionLeavesOutTheRightAndBottomEdges) {
  auto dest = MakeFilled(20, 20, kBlack);
  auto src = MakeFilled(10, 10, kWhite);
  dest->PaintSubpixel(src.get(), 5, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White, 0);
  EXPECT_EQ(Changed(*dest, kBlack), Rect(6, 5, 8, 9));
  for (int y = 5; y <= 13; ++y)
    for (int x = 6; x <= 13; ++x) ASSERT_EQ(At(*dest, x, y), Argb(255, 253, 253, 253));
}

TEST(SoftwareRotatedTest, SubpixelAtAHalfPixelMixesNeighbours) {
  // The rows have an even length, so the alternation by index gives vertical stripes: red in even
  // columns and blue in odd ones.
  Pixels stripes(100);
  for (int i = 0; i < 100; ++i) stripes[static_cast<std::size_t>(i)] = (i % 2 == 0) ? Argb(255, 200, 0, 0) : Argb(255, 0, 0, 200);
  auto src = MakeImage(10, 10, stripes);
  auto dest = MakeFilled(20, 20, kBlack);
  dest->PaintSubpixel(src.get(), 5.5f, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White,
                      0);
  // At the half position the drawn area is one column wider than at a whole one, 6 to 14. Each
  // pixel takes about half from either neighbour, so 200 turns into 99 in both red and blue.
  EXPECT_EQ(Changed(*dest, kBlack), Rect(6, 5, 9, 9));
  EXPECT_EQ(At(*dest, 6, 5), Argb(255, 99, 0, 99));
}

TEST(SoftwareRotatedTest, CoverageBelowOpaqueBlendsWithTheDestinationAlpha) {
  auto src = MakeFilled(10, 10, Argb(128, 255, 255, 255));
  struct Case {
    std::uint32_t under;
    std::uint32_t expected;
  };
  // The sample alpha is (128 x 254) >> 8 = 127 and white contributes (255 x 127) >> 8 = 126. Over
  // black that gives 126 with the alpha staying 255. Over a clear pixel the share is divided back
  // by the resulting alpha, 126 x 256 / 127 = 253, and alpha 126 is stored.
  for (const Case& c : {Case{0x00000000u, Argb(126, 253, 253, 253)},
                        Case{kBlack, Argb(255, 126, 126, 126)}}) {
    auto dest = MakeFilled(20, 20, c.under);
    dest->PaintSubpixel(src.get(), 5, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White,
                        0);
    EXPECT_EQ(At(*dest, 8, 8), c.expected);
  }
  // 251 or more writes an opaque pixel whatever lies below: 254 out of an opaque sample.
  auto dest = MakeFilled(20, 20, 0x00000000u);
  auto opaque = MakeFilled(10, 10, Argb(255, 10, 20, 30));
  dest->PaintSubpixel(opaque.get(), 5, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White,
                      0);
  // The clear destination does not enter into the result: each channel is just scaled by 254, so
  // 10 becomes 2540 >> 8 = 9.
  EXPECT_EQ(At(*dest, 8, 8), Argb(255, 9, 19, 29));
}

TEST(SoftwareRotatedTest, TintsAndAdditiveModes) {
  auto src = MakeFilled(6, 6, Argb(255, 200, 100, 50));
  // Each call paints onto a fresh destination, so that the results can be compared with each
  // other.
  auto paint = [&](const Color& color, int mode) {
    auto dest = MakeFilled(10, 10, Argb(255, 20, 20, 20));
    dest->PaintSubpixel(src.get(), 2, 2, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), color, mode);
    return PixelsOf(*dest);
  };
  // Rotated and subpixel paints treat every non-zero mode tried here as additive, unlike Paint,
  // where modes 2 and 3 draw nothing.
  const Pixels additive = paint(Color::White, 1);
  EXPECT_EQ(additive, paint(Color::White, 3));
  EXPECT_EQ(additive, paint(Color::White, 2));
  EXPECT_NE(additive, paint(Color::White, 0));
  // The sample of an opaque pixel at its corner covers 254: channels (c x 254) >> 8.
  EXPECT_EQ(additive[4 * 10 + 4], Argb(255, 20 + 198, 20 + 99, 20 + 49));

  // Tinted normal: shares scaled by the colour alpha, channels by (colour + 1) / 256.
  // a = 254 x 128 >> 8 = 127; S = (c x 127) >> 8, times (channel + 1) >> 8.
  const Pixels tinted = paint(Color(255, 128, 0, 128), 0);
  // The part of the destination that remains, out of 256, once the sample has taken its 127.
  const std::uint32_t t = 256 - 127;
  // The 1 is 256 less the destination alpha of 255. As 129 >> 8 is 0, q is 256 and the stored
  // alpha q - 1 is 255.
  const std::uint32_t q = 256 - ((1 * t) >> 8);
  // For red, (200 x 127) >> 8 = 99 and the tint of 255 leaves it unchanged. The destination gives
  // 19 x 129, so the result is (2451 + 99 x 256) / 256 = 108. A tint of 0 removes the source share
  // and leaves only 9 from the destination.
  auto channel = [&](std::uint32_t c, std::uint32_t tint) {
    const std::uint32_t s = (((c * 127) >> 8) * (tint + 1)) >> 8;
    return (((20 * 255) >> 8) * t + s * 256) / q;
  };
  EXPECT_EQ(tinted[4 * 10 + 4], Argb(q - 1, channel(200, 255), channel(100, 128), channel(50, 0)));

  // Tinted additive: the colour's alpha scales the channel factors, not the shares.
  const Pixels tintedAdd = paint(Color(255, 128, 0, 128), 1);
  // The tint is first multiplied by the colour alpha: 255 gives 128 and 128 gives 64. Red then
  // adds (198 x 128) >> 8 = 99 to the 20 below it, green adds (99 x 64) >> 8 = 24, and blue adds
  // nothing.
  auto added = [](std::uint32_t c, std::uint32_t tint) {
    return 20 + ((((c * 254) >> 8) * (tint * 128 / 255)) >> 8);
  };
  EXPECT_EQ(tintedAdd[4 * 10 + 4], Argb(255, added(200, 255), added(100, 128), added(50, 0)));
}

TEST(SoftwareRotatedTest, QuarterTurnMapsTheTopRowToAColumn) {
  // A 6 x 6 black source with a red top row, turned a quarter about its centre. At a half
  // pixel across, the top row is sampled (at an integer position it would be left out, like
  // a left column).
  Pixels pixels(36, kBlack);
  // Only the top row is red and the others are opaque black. On a destination of zeros the black
  // pixels still differ by their alpha, so Changed returns the box of the whole turned picture.
  for (int x = 0; x < 6; ++x) pixels[static_cast<std::size_t>(x)] = Argb(255, 255, 0, 0);
  auto src = MakeImage(6, 6, pixels);
  auto dest = MakeFilled(20, 20, 0x00000000u);
  dest->PaintRotated(src.get(), 7.5f, 7, Rect(0, 0, 6, 6), Rect(0, 0, 20, 20), Color::White, 0,
                     std::numbers::pi / 2, 3, 3);
  const Rect drawn = Changed(*dest, 0);
  ASSERT_GT(drawn.mWidth, 2);
  ASSERT_GT(drawn.mHeight, 2);
  int redColumn = -1;
  int redRows = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (((At(*dest, x, y) >> 16) & 255) == 0) continue;
      // The first red pixel found fixes the column, and any red pixel elsewhere fails. If each row
      // of the drawn box holds one, the top row has become a complete column.
      if (redColumn < 0) redColumn = x;
      EXPECT_EQ(x, redColumn) << "row " << y;
      ++redRows;
    }
  }
  EXPECT_EQ(redRows, drawn.mHeight);
  // The column must be at the left or right edge of the box. Either is accepted, so this test does
  // not fix the direction of rotation.
  EXPECT_TRUE(redColumn == drawn.mX || redColumn == drawn.mX + drawn.mWidth - 1);
}

TEST(SoftwareRotatedTest, SweepNeverReadsPastTheSourceRectangleNorWritesPastTheClip) {
  // The source rectangle (2, 2, 7, 5) sits in a bright green border; inside, green is 0. The
  // destination holds a value no paint can produce outside the clip.
  constexpr int kW = 11, kH = 9;
  Pixels pixels(kW * kH, Argb(255, 0, 255, 0));
  // The rectangle leaves a border of two pixels on each side of the 11 x 9 image, so that samples
  // taken outside it land on green and not beyond the image.
  const Rect rect(2, 2, 7, 5);
  std::mt19937 rng(99);
  for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
    for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x)
      pixels[static_cast<std::size_t>(y * kW + x)] = (rng() % 3 == 0 ? 0x80u : 0xFFu) << 24 | (rng() & 0xFF00FFu);
  auto src = MakeImage(kW, kH, pixels);
  constexpr std::uint32_t kMark = 0x12345678u;
  const Rect clip(3, 4, 22, 19);
  int drawnPixels = 0;
  for (int step = 0; step < 400; ++step) {
    // The angle grows from -3 to about 25.4 radians, more than four full turns. Position and
    // centre repeat with periods of 7, 5, 9 and 4 steps, so they meet the angles in changing
    // combinations, including centres left of the rectangle.
    const double angle = step * 0.0713 - 3.0;
    const float x = 6.0f + static_cast<float>(step % 7) * 0.37f;
    const float y = 7.0f + static_cast<float>(step % 5) * 0.29f;
    const float cx = static_cast<float>(step % 9) * 0.8f - 1.0f;
    const float cy = static_cast<float>(step % 4) * 1.3f;
    for (int mode : {0, 1}) {
      // The clip lies inside the destination with a margin on each side, so a write past any of
      // its edges lands on a marked pixel.
      auto dest = MakeFilled(30, 28, kMark);
      dest->PaintRotated(src.get(), x, y, rect, clip, Color(255, 200, 255, 230), mode, angle, cx,
                         cy);
      for (int py = 0; py < 28; ++py) {
        for (int px = 0; px < 30; ++px) {
          const std::uint32_t p = At(*dest, px, py);
          const bool inside = px >= clip.mX && px < clip.mX + clip.mWidth && py >= clip.mY &&
                              py < clip.mY + clip.mHeight;
          // Outside the clip each pixel must still hold the mark. Inside it, pixels equal to the
          // mark count as not drawn and are passed over.
          if (!inside) {
            ASSERT_EQ(p, kMark) << "step " << step << " at " << px << "," << py;
          } else if (p != kMark) {
            ++drawnPixels;
            // Green can only come from the border (the mark's green is 0x56).
            ASSERT_LE((p >> 8) & 255, 0x56u) << "step " << step << " at " << px << "," << py;
          }
        }
      }
    }
  }
  // Requires more than 20 drawn pixels per step on average, since all checks in the loops would
  // also pass if nothing were drawn.
  EXPECT_GT(drawnPixels, 400 * 20);
}

TEST(SoftwareRotatedTest, PaletteSourcesDrawAsTheir32BitForm) {
  std::mt19937 rng(7);
  Pixels pixels(64);
  // The 64 pixels cannot hold more than 64 different colours, so the conversion to a palette has
  // room for all of them.
  for (auto& p : pixels) p = (rng() % 2 ? 0xFF000000u : 0x80000000u) | ((rng() % 40) * 0x010203u);
  auto words = MakeImage(8, 8, pixels);
  auto palette = MakeImage(8, 8, pixels);
  ASSERT_TRUE(palette->ConvertToPalette());
  auto a = MakeFilled(16, 16, 0x40102030u);
  auto b = MakeFilled(16, 16, 0x40102030u);
  a->PaintRotated(words.get(), 3.3f, 2.1f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White, 0,
                  0.4, 4, 4);
  b->PaintRotated(palette.get(), 3.3f, 2.1f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White,
                  0, 0.4, 4, 4);
  EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
  // Two paints that drew nothing would also be equal, so the result must differ from the
  // background as well.
  EXPECT_NE(PixelsOf(*a), Pixels(256, 0x40102030u));
}

TEST(SoftwareRotatedTest, ClipRotatedPaintGivesTheCutBoundingBox) {
  // The outputs start at a value no result here can have, so that a call which leaves them alone
  // can be told from one which writes them.
  double l = -1, t = -1, w = -1, h = -1;
  // A quarter turn of a 10 x 4 rectangle about its centre (5, 2) at (0, 0): 4 x 10 around
  // (5, 2).
  ASSERT_TRUE(MemoryImage::ClipRotatedPaint(Rect(0, 0, 100, 100), Rect(0, 0, 10, 4), 0, 0, 5, 2,
                                            std::numbers::pi / 2, l, t, w, h));
  // Turned by a quarter, the box reaches from x 3 to 7 and from y -3 to 7. The clip starts at 0,
  // so the top moves there and 7 of the 10 rows remain. The comparison is approximate because the
  // angle is a rounded value.
  EXPECT_NEAR(l, 3, 1e-5);
  EXPECT_NEAR(t, 0, 1e-5);  // cut at the clip's top (-3 before)
  EXPECT_NEAR(w, 4, 1e-5);
  EXPECT_NEAR(h, 7, 1e-5);
  // Wholly outside the clip: false, nothing written.
  l = t = w = h = -1;
  // The rectangle turns about (5, 2) and cannot reach a clip that starts at 50. The calls after it
  // give a position that is not a number and an infinite angle, and both must be refused in the
  // same way.
  EXPECT_FALSE(MemoryImage::ClipRotatedPaint(Rect(50, 50, 10, 10), Rect(0, 0, 10, 4), 0, 0, 5, 2,
                                             0.3, l, t, w, h));
  EXPECT_FALSE(MemoryImage::ClipRotatedPaint(Rect(0, 0, 10, 10), Rect(0, 0, 10, 4), NAN, 0, 0, 0,
                                             0.0, l, t, w, h));
  EXPECT_FALSE(MemoryImage::ClipRotatedPaint(Rect(0, 0, 10, 10), Rect(0, 0, 10, 4), 0, 0, 0, 0,
                                             INFINITY, l, t, w, h));
  // All three refused calls were given the same variables, so these checks cover every one of
  // them.
  EXPECT_EQ(l, -1);
  EXPECT_EQ(h, -1);
}

// The last argument chooses between nearest and filtered stretching. The nearest kind blends
// normally even though mode 1 is passed, and a colour of alpha 254 is enough to make it draw
// nothing and leave the change count alone.
TEST(SoftwareStretchTest, NearestRepeatsPixelsAndOnlyDrawsUntinted) {
  const Pixels pixels = {Argb(255, 255, 0, 0), Argb(128, 0, 255, 0), Argb(0, 0, 0, 255),
                         Argb(200, 10, 20, 30)};
  auto src = MakeImage(2, 2, pixels);
  auto dest = MakeFilled(4, 4, kBlack);
  dest->PaintScaled(src.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4),
                    Color::White, 1, true);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // At twice the size, destination pixel (x, y) repeats source pixel (x / 2, y / 2).
      const std::uint32_t s = pixels[static_cast<std::size_t>((y / 2) * 2 + x / 2)];
      const std::uint32_t expected =
          (s >> 24) == 0 ? kBlack
                         : testing::ReferenceBlend(kBlack, (s >> 16) & 255, (s >> 8) & 255,
                                                   s & 255, static_cast<int>(s >> 24));
      EXPECT_EQ(At(*dest, x, y), expected) << x << "," << y;
    }
  }
  auto untouched = MakeFilled(4, 4, kBlack);
  const int before = untouched->mChangeCount;
  untouched->PaintScaled(src.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4),
                         Color(255, 255, 255, 254), 0, true);
  EXPECT_EQ(PixelsOf(*untouched), Pixels(16, kBlack));
  EXPECT_EQ(untouched->mChangeCount, before);
}

TEST(SoftwareStretchTest, NearestClippedOnTheLeftStartsHalfWayInTheSource) {
  Pixels pixels(10);
  // Each source pixel stores its own column in red, so the result shows which column was sampled.
  for (int i = 0; i < 10; ++i) pixels[static_cast<std::size_t>(i)] = Argb(255, static_cast<std::uint32_t>(i), 0, 0);
  auto src = MakeImage(10, 1, pixels);
  auto dest = MakeFilled(20, 1, 0x00000000u);
  // The clip removes the first 10 of 20 columns, and the source start moves by the same
  // proportion, to column 5 of 10. Columns 10 and 11 then repeat source column 5, whose red
  // arrives as (5 x 255) >> 8 = 4, and the last two repeat column 9.
  dest->PaintScaled(src.get(), Rect(0, 0, 20, 1), Rect(0, 0, 10, 1), Rect(10, 0, 10, 1),
                    Color::White, 0, true);
  const Pixels out = PixelsOf(*dest);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(out[static_cast<std::size_t>(x)], 0u);
  for (int x = 10; x < 20; ++x)
    EXPECT_EQ((out[static_cast<std::size_t>(x)] >> 16) & 255, ((static_cast<std::uint32_t>(5 + (x - 10) / 2) * 255) >> 8)) << x;
}

TEST(SoftwareStretchTest, FilteredShrinkAveragesBlocksAndEnlargeInterpolates) {
  // 4 x 4 to 2 x 2: the top-left block holds 100, 200, 40, 60 (grey), the others 255.
  Pixels pixels(16, kWhite);
  auto grey = [](std::uint32_t v) { return Argb(255, v, v, v); };
  pixels[0] = grey(100);
  pixels[1] = grey(200);
  pixels[4] = grey(40);
  pixels[5] = grey(60);
  auto src = MakeImage(4, 4, pixels);
  auto dest = MakeFilled(2, 2, kBlack);
  // The filtered stretch uses neither the tint nor the mode: a nearly transparent colour and mode
  // 1 still give a plain average. The first block is (100 + 200 + 40 + 60) / 4 = 100, stored as 99
  // after the blend, and white comes out as 254.
  dest->PaintScaled(src.get(), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2),
                    Color(1, 2, 3, 4), 1, false);
  EXPECT_EQ(PixelsOf(*dest), (Pixels{grey(99), grey(254), grey(254), grey(254)}));

  // 2 x 1 to 4 x 1: weights 257, 171, 85 and 257 on the left pixel of each pair.
  auto pair = MakeImage(2, 1, Pixels{grey(0), grey(255)});
  auto wide = MakeFilled(4, 1, kBlack);
  wide->PaintScaled(pair.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1),
                    Color::White, 0, false);
  // The two middle pixels lie one third and two thirds of the way from black to white. The last
  // pair starts at the white pixel itself, which therefore counts in full.
  EXPECT_EQ(PixelsOf(*wide), (Pixels{grey(0), grey(84), grey(170), grey(254)}));
}

TEST(SoftwareStretchTest, FilteredStretchBlendsByTheFilteredAlpha) {
  // A clear and an opaque pixel shrunk into one: alpha about half, colour summed unweighted.
  auto src = MakeImage(2, 1, Pixels{Argb(0, 0, 0, 0), Argb(255, 200, 200, 200)});
  // The clear destination adds nothing, so the pixel shows how the stretch stores its own share:
  // the colour of 100 is multiplied by the alpha of 127 and stays at 49. It is not divided back by
  // the alpha, as the subpixel paint does.
  auto dest = MakeFilled(1, 1, Argb(0, 0, 0, 0));
  dest->PaintScaled(src.get(), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1),
                    Color::White, 0, false);
  // Each source pixel weighs int(0.5 x 257) = 128, then 256 vertically: alpha 127, red 100.
  EXPECT_EQ(PixelsOf(*dest)[0], Argb(127, (100 * 127) >> 8, (100 * 127) >> 8, (100 * 127) >> 8));
}

TEST(SoftwareStretchTest, ClipScaledPaintTakesTheSourceInProportion) {
  Rect clipped;
  double x = 0, y = 0, w = 0, h = 0;
  // The clip keeps the left half of the destination, so the left half of the source is returned, 5
  // of 10 columns, while the height is untouched.
  ASSERT_TRUE(MemoryImage::ClipScaledPaint(Rect(0, 0, 20, 10), clipped, Rect(0, 0, 10, 5),
                                           Rect(0, 0, 10, 10), x, y, w, h));
  EXPECT_EQ(clipped, Rect(0, 0, 10, 10));
  EXPECT_EQ(DoubleRect(x, y, w, h), DoubleRect(0, 0, 5, 5));
  ASSERT_TRUE(MemoryImage::ClipScaledFlippedPaint(Rect(0, 0, 20, 10), clipped,
                                                  Rect(0, 0, 10, 5), Rect(0, 0, 10, 10), x, y,
                                                  w, h));
  // In a flipped paint the left half of the destination shows the right half of the source, so the
  // source starts at column 5.
  EXPECT_EQ(DoubleRect(x, y, w, h), DoubleRect(5, 0, 5, 5));

  // No destination, or nothing of it in the clip: false.
  EXPECT_FALSE(MemoryImage::ClipScaledPaint(Rect(0, 0, 0, 10), clipped, Rect(0, 0, 10, 5),
                                            Rect(0, 0, 10, 10), x, y, w, h));
  // The clip reaches to the left of zero, so it covers the area that a rectangle with a width of
  // -20 would span backwards. The refusal therefore comes from the sign of the width and not from
  // the clip.
  EXPECT_FALSE(MemoryImage::ClipScaledPaint(Rect(0, 0, -20, 10), clipped, Rect(0, 0, 10, 5),
                                            Rect(-30, 0, 40, 10), x, y, w, h));
  EXPECT_FALSE(MemoryImage::ClipScaledPaint(Rect(20, 0, 20, 10), clipped, Rect(0, 0, 10, 5),
                                            Rect(0, 0, 10, 10), x, y, w, h));
  EXPECT_FALSE(MemoryImage::ClipScaledFlippedPaint(Rect(0, 0, 20, -10), clipped,
                                                   Rect(0, 0, 10, 5), Rect(0, 0, 10, 10), x, y,
                                                   w, h));
}

TEST(SoftwareStretchTest, MirroredAndEmptyDestinationsDrawNothing) {
  auto src = MakeFilled(4, 4, kWhite);
  for (bool fast : {false, true}) {
    // A negative size does not mirror the picture. The clip is large enough to hold the area such
    // rectangles would span, so the empty result is not due to clipping.
    for (const Rect& d : {Rect(8, 0, -4, 4), Rect(0, 8, 4, -4), Rect(0, 0, 0, 4), Rect(0, 0, 4, 0)}) {
      auto dest = MakeFilled(8, 8, kBlack);
      dest->PaintScaled(src.get(), d, Rect(0, 0, 4, 4), Rect(-8, -8, 24, 24), Color::White, 0,
                        fast);
      EXPECT_EQ(PixelsOf(*dest), Pixels(64, kBlack));
    }
  }
}

TEST(SoftwareStretchTest, SharedFilteredStretchFillsExactlyItsRectangle) {
  auto src = MakeFilled(5, 3, kWhite);
  auto dest = MakeFilled(12, 10, kBlack);
  const int before = dest->mChangeCount;
  // This shared function takes no clip. It gets the destination rectangle and a fractional source
  // area, here from (0.5, 0.25) to (4.5, 2.75), which must fill the rectangle without gaps and
  // count as one change.
  MemoryImage::PaintScaledFiltered(*dest, src.get(), Rect(2, 3, 7, 4), 0.5, 0.25, 4, 2.5);
  EXPECT_EQ(Changed(*dest, kBlack), Rect(2, 3, 7, 4));
  EXPECT_EQ(dest->mChangeCount, before + 1);
}

// These paints do not set pixels themselves but hand triangle strips to an installed function. The
// capture records those strips so that the tests can check them. GoogleTest builds a new fixture
// for each test, so strips do not carry over from one to the next.
class SoftwareTriangleTest : public ::testing::Test {
 protected:
  CapturingTriangleStrip mCapture;
};

// The position given is the centre of the picture, and half a pixel is taken off: 100 - 32 - 0.5 =
// 67.5 on the left and 64 more on the right. The corners run top left, top right, bottom left,
// bottom right, so the four vertices form two triangles.
TEST_F(SoftwareTriangleTest, MatrixPaintHandsOneStripOfTheSourceCorners) {
  auto src = MakeFilled(64, 32, kWhite);
  for (bool forcedOpaque : {false, true}) {
    // Both rounds use the same capture, so the strip of the first has to be removed before the
    // second is counted.
    mCapture.mStrips.clear();
    auto dest = MakeFilled(200, 120, kBlack);
    if (forcedOpaque) dest->SetTransparencyFlags(false, false);
    const int before = dest->mChangeCount;
    dest->PaintWithMatrix(src.get(), 100, 50, Matrix3x3(), Rect(1, 2, 150, 100),
                          Color(1, 2, 3, 4), 1, Rect(0, 0, 64, 32), true);
    ASSERT_EQ(mCapture.mStrips.size(), 1u);
    const testing::CapturedStrip& s = mCapture.mStrips[0];
    ASSERT_EQ(s.mVertices.size(), 4u);
    const float expected[4][4] = {{67.5f, 33.5f, 0, 0}, {131.5f, 33.5f, 1, 0},
                                  {67.5f, 65.5f, 0, 1}, {131.5f, 65.5f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mX, expected[i][0]);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mY, expected[i][1]);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mU, expected[i][2]);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mV, expected[i][3]);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mColor, 0xFFFFFFFFu);
    }
    EXPECT_EQ(s.mClip, Rect(1, 2, 150, 100));
    EXPECT_EQ(s.mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(s.mTexture, src.get());
    EXPECT_EQ(s.mBits, dest->mBits);
    EXPECT_EQ(s.mPitch, 200 * 4);
    // The format goes by the forced flags. The destination is filled with opaque black in both
    // rounds, yet it is handed over as RGB888 only when its flags were set by hand.
    EXPECT_EQ(s.mFormat, forcedOpaque ? kPixelFormatRGB888 : kPixelFormatARGB8888);
    EXPECT_TRUE(s.mBilinear);
    // All vertices carry the same white, so the strip is reported as having no colours of its own,
    // and the tint travels separately.
    EXPECT_FALSE(s.mVertexColours);
    EXPECT_EQ(dest->mChangeCount, before + 1);
  }
}

// The part (16, 8, 32, 16) of a 64 x 32 source gives u from 16 / 64 = 0.25 to 48 / 64 = 0.75, and
// v likewise from 8 / 32 to 24 / 32.
TEST_F(SoftwareTriangleTest, MatrixPaintOfAPartTurnsItIntoTextureCoordinates) {
  auto src = MakeFilled(64, 32, kWhite);
  auto dest = MakeFilled(40, 40, kBlack);
  Matrix3x3 m;
  m.Scale(2, 0.5f);
  dest->PaintWithMatrix(src.get(), 10, 20, m, Rect(0, 0, 100, 100), Color::White, 0,
                        Rect(16, 8, 32, 16), false);
  ASSERT_EQ(mCapture.mStrips.size(), 1u);
  const auto& v = mCapture.mStrips[0].mVertices;
  EXPECT_EQ(v[0].mU, 0.25f);
  EXPECT_EQ(v[3].mU, 0.75f);
  EXPECT_EQ(v[0].mV, 0.25f);
  EXPECT_EQ(v[3].mV, 0.75f);
  // The matrix works on corners measured from the centre of the part: -16 x 2 = -32 across and 8 x
  // 0.5 = 4 down. The position less half a pixel is added afterwards, 9.5 and 19.5.
  EXPECT_EQ(v[0].mX, -32 + 9.5f);
  EXPECT_EQ(v[3].mY, 4 + 19.5f);
  // The clip is kept on the destination.
  EXPECT_EQ(mCapture.mStrips[0].mClip, Rect(0, 0, 40, 40));
  EXPECT_FALSE(mCapture.mStrips[0].mBilinear);
}

// Triangle vertices are only moved by the translation, without the half pixel that matrix paints
// take off, and their texture coordinates and colours pass through as given. Two triangles make
// two strips but one change of the image.
TEST_F(SoftwareTriangleTest, TrianglesGoOneStripEachWithTheTranslationAdded) {
  auto src = MakeFilled(8, 8, kWhite);
  auto dest = MakeFilled(40, 40, kBlack);
  TriangleVertex v[6] = {{0, 0, 0, 0, 0},        {10, 0, 1, 0, 0},  {0, 10, 0, 1, 0},
                         {5, 5, 0.5f, 0.5f, 0},  {9, 5, 1, 0.5f, 0}, {5, 9, 0.5f, 1, 0x01000000u}};
  const int before = dest->mChangeCount;
  dest->PaintTriangles(src.get(), v, 2, Rect(0, 0, 40, 40), Color::White, 2, 3, 4, true);
  ASSERT_EQ(mCapture.mStrips.size(), 2u);
  for (int t = 0; t < 2; ++t) {
    const testing::CapturedStrip& s = mCapture.mStrips[static_cast<std::size_t>(t)];
    ASSERT_EQ(s.mVertices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const TriangleVertex& in = v[t * 3 + i];
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mX, in.mX + 3);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mY, in.mY + 4);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mU, in.mU);
      EXPECT_EQ(s.mVertices[static_cast<std::size_t>(i)].mColor, in.mColor);
    }
    // Vertex colours are decided for each triangle. One vertex with a colour other than zero, here
    // the last of the second triangle, is enough to switch them on.
    EXPECT_EQ(s.mVertexColours, t == 1);
    EXPECT_EQ(s.mFormat, kPixelFormatARGB8888);
    EXPECT_TRUE(s.mBilinear);
  }
  EXPECT_EQ(dest->mChangeCount, before + 1);
}

// The member functions refuse a source of another image class before any strip is made, and the
// change count stays the same.
TEST_F(SoftwareTriangleTest, SourcesThatAreNotMemoryImages) {
  testing::NamedImage other(8, 8, "other");
  TriangleVertex v[3] = {{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}};
  auto dest = MakeFilled(20, 20, kBlack);
  const int before = dest->mChangeCount;
  dest->PaintTriangles(&other, v, 1, Rect(0, 0, 20, 20), Color::White, 0, 0, 0, false);
  dest->PaintWithMatrix(&other, 5, 5, Matrix3x3(), Rect(0, 0, 20, 20), Color::White, 0,
                        Rect(0, 0, 8, 8), false);
  EXPECT_TRUE(mCapture.mStrips.empty());
  EXPECT_EQ(dest->mChangeCount, before);

  // The shared function still hands the strip over, without a texture.
  MemoryImage::PaintTrianglesImpl(&other, v, 1, Rect(0, 0, 20, 20), Color::White, dest->mBits,
                                  80, kPixelFormatARGB8888, 0, 0, false);
  ASSERT_EQ(mCapture.mStrips.size(), 1u);
  EXPECT_EQ(mCapture.mStrips[0].mTexture, nullptr);
}

// The shared function draws into any buffer, with no destination image involved. The pitch is in
// bytes: 50 pixels of two bytes make 100. Format, pitch and pointer must reach the strip
// unchanged.
TEST_F(SoftwareTriangleTest, SharedMatrixPaintIntoA16BitBuffer) {
  auto src = MakeFilled(4, 4, kWhite);
  std::vector<std::uint16_t> buffer(50 * 20);
  MemoryImage::PaintWithMatrixImpl(src.get(), Rect(0, 0, 4, 4), 10, 10, Matrix3x3(),
                                   Rect(0, 0, 40, 20), Color::White, buffer.data(), 100,
                                   kPixelFormatRGB565, false);
  ASSERT_EQ(mCapture.mStrips.size(), 1u);
  EXPECT_EQ(mCapture.mStrips[0].mFormat, kPixelFormatRGB565);
  EXPECT_EQ(mCapture.mStrips[0].mPitch, 100);
  EXPECT_EQ(mCapture.mStrips[0].mBits, buffer.data());
}

TEST_F(SoftwareTriangleTest, NonFinitePositionsDropTheirStrip) {
  auto src = MakeFilled(8, 8, kWhite);
  auto dest = MakeFilled(20, 20, kBlack);
  // Only the first triangle has a coordinate that is not a number. It must be dropped without
  // taking the second one with it.
  TriangleVertex v[6] = {{NAN, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0},
                         {1, 1, 0, 0, 0},   {9, 1, 1, 0, 0},  {1, 9, 0, 1, 0}};
  dest->PaintTriangles(src.get(), v, 2, Rect(0, 0, 20, 20), Color::White, 0, 0, 0, false);
  ASSERT_EQ(mCapture.mStrips.size(), 1u);
  // The strip that remains starts at x 1, so it is the second triangle.
  EXPECT_EQ(mCapture.mStrips[0].mVertices[0].mX, 1);
  mCapture.mStrips.clear();
  // The vertices are finite here and only the translation is not, so the test for finite values
  // has to come after the addition.
  dest->PaintTriangles(src.get(), v + 3, 1, Rect(0, 0, 20, 20), Color::White, 0, INFINITY, 0,
                       false);
  Matrix3x3 m;
  // A bad matrix entry spoils the transformed corners although the position is valid. The call
  // after it uses a valid matrix and an infinite position instead.
  m.m[1][1] = NAN;
  dest->PaintWithMatrix(src.get(), 5, 5, m, Rect(0, 0, 20, 20), Color::White, 0,
                        Rect(0, 0, 8, 8), false);
  dest->PaintWithMatrix(src.get(), 5, -INFINITY, Matrix3x3(), Rect(0, 0, 20, 20), Color::White,
                        0, Rect(0, 0, 8, 8), false);
  EXPECT_TRUE(mCapture.mStrips.empty());
}

// This test does not use the fixture, because it needs the state in which no function is
// installed. Paints must then return without drawing.
TEST(SoftwareTriangleHookTest, StripsAreDroppedWhileNoFunctionIsInstalled) {
  const TriangleStripFunction previous = SetTriangleStripFunction(nullptr);
  auto src = MakeFilled(8, 8, kWhite);
  auto dest = MakeFilled(20, 20, kBlack);
  dest->PaintWithMatrix(src.get(), 5, 5, Matrix3x3(), Rect(0, 0, 20, 20), Color::White, 0,
                        Rect(0, 0, 8, 8), false);
  EXPECT_EQ(PixelsOf(*dest), Pixels(400, kBlack));
  // The hook is shared by the whole program, so the previous function is put back for later tests.
  // The check above is an EXPECT, which does not leave the test on failure, so this line is still
  // reached.
  SetTriangleStripFunction(previous);
}

// Each operation is given arguments that make it draw nothing: a clip off the image, an empty
// rectangle, no triangles, a position that is not a number or an oversized source rectangle. The
// mark on the source must therefore be set before any of these checks can return.
TEST(SoftwareSharedTest, EveryPaintMarksItsSourceEvenWhenItDrawsNothing) {
  CapturingTriangleStrip capture;
  auto dest = MakeFilled(4, 4, kBlack);
  auto src = MakeFilled(4, 4, kWhite);
  testing::NamedImage other(4, 4, "other");
  const Rect none(100, 100, 1, 1);
  Matrix3x3 identity;
  TriangleVertex v[3] = {};
  using Op = void (*)(MemoryImage&, Image*, const Rect&, const Matrix3x3&, TriangleVertex*);
  // The lambdas capture nothing, so they convert to plain function pointers with one common
  // signature. Each takes from the shared arguments only what its paint needs.
  const Op ops[] = {
      [](MemoryImage& d, Image* s, const Rect&, const Matrix3x3&, TriangleVertex*) {
        d.Paint(s, 0, 0, Rect(0, 0, 9, 9), Color::White, 0);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex*) {
        d.PaintSubpixel(s, 0, 0, Rect(0, 0, 4, 4), c, Color::White, 0);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex*) {
        d.PaintRotated(s, 0, 0, Rect(0, 0, 4, 4), c, Color::White, 0, 1.0, 0, 0);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex*) {
        d.PaintScaled(s, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), c, Color::White, 0, false);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex*) {
        d.PaintScaled(s, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), c, Color::White, 0, true);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3& m, TriangleVertex*) {
        d.PaintWithMatrix(s, NAN, 0, m, c, Color::White, 0, Rect(0, 0, 4, 4), false);
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex* v) {
        d.PaintTriangles(s, v, 0, c, Color::White, 0, 0, 0, false);
      },
      [](MemoryImage& d, Image* s, const Rect&, const Matrix3x3&, TriangleVertex*) {
        MemoryImage::PaintScaledFiltered(d, s, Rect(0, 0, 0, 0), 0, 0, 1, 1);
      },
      [](MemoryImage& d, Image* s, const Rect&, const Matrix3x3&, TriangleVertex*) {
        // A colour other than white makes the nearest stretch draw nothing, although its rectangle
        // lies on the image.
        MemoryImage::PaintScaledNearest(d, s, Rect(0, 0, 1, 1), 0, 0, 1, 1, Color(0, 0, 0));
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3& m, TriangleVertex*) {
        // There is no buffer here at all, so the source must be marked without any pixel being
        // touched.
        MemoryImage::PaintWithMatrixImpl(s, Rect(0, 0, 4, 4), 0, 0, m, c, Color::White, nullptr,
                                         0, kPixelFormatARGB8888, false);
        (void)d;
      },
      [](MemoryImage& d, Image* s, const Rect& c, const Matrix3x3&, TriangleVertex* v) {
        MemoryImage::PaintTrianglesImpl(s, v, 0, c, Color::White, d.mBits, 16,
                                        kPixelFormatARGB8888, 0, 0, false);
      },
  };
  // The list runs once with a memory image and once with another image class, because the mark
  // must not depend on the source being drawable.
  for (Image* s : {static_cast<Image*>(src.get()), static_cast<Image*>(&other)}) {
    for (std::size_t i = 0; i < std::size(ops); ++i) {
      s->mDrawn = false;
      ops[i](*dest, s, none, identity, v);
      EXPECT_TRUE(s->mDrawn) << "operation " << i;
    }
  }
  // Checked once after all operations: none of them may have changed a pixel or handed over a
  // strip.
  EXPECT_EQ(PixelsOf(*dest), Pixels(16, kBlack));
  EXPECT_TRUE(capture.mStrips.empty());
}

}  // namespace
}  // namespace Wexo

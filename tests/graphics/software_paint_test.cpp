// The plain blit of memory images in its normal and additive modes.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "graphics/MemoryImage.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/graphics/ReferenceBlend.h"

namespace Wexo {
namespace {

using testing::Argb;
using testing::MakeFilled;
using testing::MakeImage;
using testing::Pixels;
using testing::PixelsOf;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Paints one pixel onto another. With 1 x 1 images the transparency flags of each image describe
// just that pixel, so the two pixel values, the colour and the mode decide which path the blit
// takes.
std::uint32_t PaintOne(std::uint32_t under, std::uint32_t over, const Color& color, int mode,
                       bool commitDest = true) {
  auto dest = MakeFilled(1, 1, under, commitDest);
  auto src = MakeFilled(1, 1, over);
  dest->Paint(src.get(), 0, 0, Rect(0, 0, 1, 1), color, mode);
  return PixelsOf(*dest)[0];
}

// Over an opaque destination, opaque pixels are copied exactly. Over a clear one the full blend
// runs and white comes out as 254. Additive painting keeps the destination alpha, clamps at 255,
// and weights by both the source alpha and the colour alpha: 200 at alpha 128 adds 100, and with a
// colour of alpha 128 as well it adds 50, turning 10 into 60.
TEST(SoftwarePaintTest, SinglePixelsByModeColourAndDestination) {
  struct Case {
    const char* name;
    std::uint32_t under, over;
    Color color;
    int mode;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"opaque run copied", kBlack, 0xFF123456u, Color::White, 0, 0xFF123456u},
      {"clear run skipped", 0xFF123456u, 0x00FFFFFFu, Color::White, 0, 0xFF123456u},
      {"partial run over opaque", kBlack, Argb(128, 255, 255, 255), Color::White, 0,
       Argb(255, 127, 127, 127)},
      {"full blend onto clear", 0x00000000u, kWhite, Color::White, 0, Argb(255, 254, 254, 254)},
      {"tinted half red", kBlack, kWhite, Color(255, 0, 0, 128), 0, Argb(255, 127, 0, 0)},
      {"tint of alpha 0 skipped", 0xFF123456u, kWhite, Color(255, 0, 0, 0), 0, 0xFF123456u},
      {"additive keeps destination alpha", Argb(77, 100, 100, 100), Argb(255, 200, 100, 0),
       Color::White, 1, Argb(77, 255, 200, 100)},
      {"additive at half alpha", Argb(255, 100, 100, 100), Argb(255, 200, 100, 0),
       Color(255, 255, 255, 128), 1, Argb(255, 200, 150, 100)},
      {"additive of a partial source is weighted", Argb(255, 10, 10, 10),
       Argb(128, 200, 100, 0), Color::White, 1, Argb(255, 110, 60, 10)},
      {"additive tint weighted too", Argb(255, 10, 10, 10), Argb(128, 200, 100, 0),
       Color(255, 255, 255, 128), 1, Argb(255, 60, 35, 10)},
      {"mode 2 draws nothing", kBlack, kWhite, Color::White, 2, kBlack},
      {"mode 3 draws nothing", kBlack, kWhite, Color::White, 3, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaintOne(c.under, c.over, c.color, c.mode), c.expected);
  }
}

// The source holds runs of one opaque, two clear, two opaque and one clear pixel, so runs both
// begin and end inside the row and at its edges. Clear pixels carry a visible colour here, which
// must not reach the destination. White has to stay 255, which shows that the pixels are copied
// and not blended.
TEST(SoftwarePaintTest, OpaqueFastPathCopiesRunsAndSkipsClearOnes) {
  const Pixels src = {kWhite, 0x00FF00FFu, 0x00FF00FFu, 0xFF0000FFu, Argb(255, 1, 2, 3),
                      0x00000000u};
  const Pixels under = {0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u, 0xFF555555u,
                        0xFF666666u};
  auto dest = MakeImage(6, 1, under);
  auto source = MakeImage(6, 1, src);
  dest->Paint(source.get(), 0, 0, Rect(0, 0, 6, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest), (Pixels{kWhite, 0xFF222222u, 0xFF333333u, 0xFF0000FFu,
                                     Argb(255, 1, 2, 3), 0xFF666666u}));
}

TEST(SoftwarePaintTest, DestinationFlagsAreReadAsTheyStand) {
  const std::uint32_t half = Argb(128, 255, 255, 255);
  auto src = MakeFilled(1, 1, half);
  // Scanned opaque, then made clear without a scan: the run path still runs.
  auto dest = MakeFilled(1, 1, kBlack);
  const std::uint32_t clear = 0;
  // The false leaves the transparency flags as the earlier scan set them, so the image still
  // counts as opaque although its pixel is now clear. The paint then treats the pixel as opaque
  // black and writes alpha 255. Code that changes pixels this way must have the flags brought up
  // to date if the path matters.
  dest->SetPixels(&clear, 1, 1, false);
  dest->Paint(src.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest)[0], Argb(255, 127, 127, 127));
  // Scanned clear, then made opaque without a scan: the full blend runs.
  dest = MakeFilled(1, 1, 0);
  dest->SetPixels(&kBlack, 1, 1, false);
  dest->Paint(src.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest)[0], testing::ReferenceBlend(kBlack, 255, 255, 255, 128));
  // Forced flags count as they are forced; pixels under clear source pixels keep their
  // alpha on that path, whatever the classes around them.
  const Pixels row = {0xFF112233u, 0x00445566u, half,        0xFF000000u,
                      0x00000000u, 0xFF0000FFu, 0x40102030u, 0x00000000u};
  auto mixed = MakeImage(8, 1, row);
  // Each destination pixel has alpha 0x20, but the forced flags declare the image opaque. The
  // source row mixes opaque, clear and partial pixels so that the run path has to switch between
  // them within one row.
  dest = MakeFilled(8, 1, 0x20AABBCCu);
  dest->SetTransparencyFlags(false, false);
  dest->Paint(mixed.get(), 0, 0, Rect(0, 0, 8, 1), Color::White, 0);
  Pixels expected(8, 0x20AABBCCu);
  testing::ReferencePaint(expected, 8, row, 8, 0, 0, Rect(0, 0, 8, 1), Color::White, 0, true,
                          true);
  EXPECT_EQ(PixelsOf(*dest), expected);
  // Entry 1 lies under a clear source pixel, so its alpha of 0x20 must survive although the image
  // claims to be opaque.
  EXPECT_EQ(PixelsOf(*dest)[1], 0x20AABBCCu);
}

// Source pixels that are clear or opaque, or lie over clear destination pixels, are mixed in
// groups without the general division; every alpha and colour edge must still come out as
// the per-pixel formula gives it, whether a group is wholly of such pixels or mixed.
TEST(SoftwarePaintTest, WholeShareGroupsMatchTheGeneralBlend) {
  // The alphas are the two ends, their nearest neighbours and the middle, since 0 and 255 take the
  // short way while 1 and 254 just miss it. With three colours on each side this makes 5 x 5 x 3 x
  // 3 = 225 cases.
  const std::uint32_t srcAlphas[] = {0, 1, 128, 254, 255};
  const std::uint32_t destAlphas[] = {0, 1, 128, 254, 255};
  const std::uint32_t srcColours[] = {0x000000u, 0xFFFFFFu, 0x00FF80u};
  const std::uint32_t destColours[] = {0x000000u, 0xFFFFFFu, 0xFF0001u};
  Pixels over, under;
  for (std::uint32_t sa : srcAlphas)
    for (std::uint32_t da : destAlphas)
      for (std::uint32_t sc : srcColours)
        for (std::uint32_t dc : destColours) {
          over.push_back((sa << 24) | sc);
          under.push_back((da << 24) | dc);
        }
  const int cases = static_cast<int>(over.size());
  // One case per row of 13 (a group of eight, one of four and one pixel), then all cases
  // side by side in one row.
  constexpr int kRow = 13;
  // Repeating one case across a row of 13 gives groups made wholly of one kind. In the other
  // layout, neighbouring pixels belong to different cases, so groups are mixed.
  Pixels rowsOver, rowsUnder;
  for (int i = 0; i < cases; ++i) {
    rowsOver.insert(rowsOver.end(), kRow, over[static_cast<std::size_t>(i)]);
    rowsUnder.insert(rowsUnder.end(), kRow, under[static_cast<std::size_t>(i)]);
  }
  // The pixel lists are held by reference, so they must outlive the layouts built below.
  struct Layout {
    const char* name;
    int width, height;
    const Pixels& src;
    const Pixels& dest;
  };
  const Layout layouts[] = {{"a case per row", kRow, cases, rowsOver, rowsUnder},
                            {"cases side by side", cases, 1, over, under}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    auto dest = MakeImage(l.width, l.height, l.dest);
    auto source = MakeImage(l.width, l.height, l.src);
    // ReferencePaint blends in place, so the expected pixels start as a copy of the destination.
    // The last two arguments say that the destination is not opaque and that the source has
    // partial alpha.
    Pixels expected = l.dest;
    testing::ReferencePaint(expected, l.width, l.src, l.width, 0, 0,
                            Rect(0, 0, l.width, l.height), Color::White, 0, false, true);
    dest->Paint(source.get(), 0, 0, Rect(0, 0, l.width, l.height), Color::White, 0);
    const Pixels got = PixelsOf(*dest);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // In the row layout 13 consecutive pixels share a case, so the pixel index is divided by 13.
      // In the single row the index is the case itself.
      const std::size_t c = l.width == kRow ? i / kRow : i;
      ASSERT_EQ(got[i], expected[i]) << std::hex << "over " << l.src[i] << " under "
                                     << l.dest[i] << " case " << std::dec << c;
    }
  }
}

// The alpha weighting of additive paints depends on whether the source image as a whole has
// partial alpha. With only 0 and 255 in it, colours are added without looking at alpha, so the
// clear pixel turns 10, 20, 30 into 110, 120, 130.
TEST(SoftwarePaintTest, AdditiveSourceWithoutPartialPixelsAddsItsClearColours) {
  auto dest = MakeFilled(2, 1, Argb(255, 10, 20, 30));
  auto src = MakeImage(2, 1, Pixels{Argb(0, 100, 100, 100), kWhite});
  dest->Paint(src.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
  EXPECT_EQ(PixelsOf(*dest), (Pixels{Argb(255, 110, 120, 130), kWhite}));
}

// A picture of runs of one alpha class, long and short, with random colours.
Pixels RandomRuns(std::mt19937& rng, int width, int height) {
  static const std::uint32_t kAlphas[] = {0, 1, 128, 254, 255};
  Pixels pixels;
  while (pixels.size() < static_cast<std::size_t>(width * height)) {
    const std::uint32_t alpha = kAlphas[rng() % 5];
    // About one run in sixteen is 256 to 455 pixels long and the others are 1 to 9, so that run
    // lengths above 255 occur as well. Neighbouring runs can draw the same alpha and then join
    // into a longer one.
    const int length = rng() % 16 == 0 ? 256 + static_cast<int>(rng() % 200)
                                       : 1 + static_cast<int>(rng() % 9);
    for (int i = 0; i < length; ++i) pixels.push_back((alpha << 24) | (rng() & 0xFFFFFFu));
  }
  // The last run can overshoot the picture and is cut off here.
  pixels.resize(static_cast<std::size_t>(width * height));
  return pixels;
}

// Mode, colour and kind of destination change at different rates, so 24 rounds go through all 2 x
// 4 x 3 combinations. Rounds 24 to 47 repeat them with a palette source.
TEST(SoftwarePaintTest, BulkBlitsMatchThePerPixelModel) {
  std::mt19937 rng(1234);
  const Color colors[] = {Color::White, Color(255, 128, 0, 200), Color(255, 255, 255, 128),
                          Color(30, 60, 90, 255)};
  for (int round = 0; round < 96; ++round) {
    SCOPED_TRACE(round);
    const int sw = 300 + static_cast<int>(rng() % 400);
    const int sh = 3 + static_cast<int>(rng() % 3);
    const Pixels src = RandomRuns(rng, sw, sh);
    const int mode = round % 2;
    const Color color = colors[(round / 2) % 4];
    // Destinations: opaque; translucent; translucent but with flags forced to say opaque.
    const int destKind = (round / 8) % 3;
    // A forced destination counts as opaque for the model too, because the blit goes by the flags
    // and not by the pixels.
    const bool opaqueDest = destKind != 1;
    const bool palette = (round / 24) % 3 == 1;
    Pixels under(static_cast<std::size_t>(sw * sh));
    for (auto& p : under) p = (destKind == 0 ? 0xFF000000u : (rng() & 0xFF000000u)) | (rng() & 0xFFFFFFu);
    // Rectangles that start and end inside runs.
    const Rect rect(static_cast<int>(rng() % 40), static_cast<int>(rng() % 2),
                    sw - 40 - static_cast<int>(rng() % 40), sh - 2);
    // The ranges keep both rectangles inside their images, since Paint refuses a rectangle that
    // sticks out. The source column is at most 39 and the width at most sw - 40, so it ends before
    // sw; the destination column is at most 29.
    const int x = static_cast<int>(rng() % 30);
    const int y = static_cast<int>(rng() % 2);

    auto dest = MakeImage(sw, sh, under);
    // The flags are forced after the image has been filled, so that they replace those belonging
    // to its real pixels.
    if (destKind == 2) dest->SetTransparencyFlags(false, false);
    std::unique_ptr<MemoryImage> source;
    if (palette) {
      // At most 256 colours, so that the source can take its palette form.
      Pixels few = src;
      // This keeps the alpha, the upper four bits of blue and one bit moved into green: 5 x 16 x 2
      // = 160 possible colours, which fit in a palette.
      for (auto& p : few) p = (p & 0xFF0000F0u) | ((p & 0x1u) << 8);
      source = MakeImage(sw, sh, few);
      ASSERT_TRUE(source->ConvertToPalette());
      Pixels expected = under;
      testing::ReferencePaint(expected, sw, few, sw, x, y, rect, color, mode, opaqueDest,
                              source->mHasPartialAlpha);
      dest->Paint(source.get(), x, y, rect, color, mode);
      EXPECT_EQ(PixelsOf(*dest), expected);
      // Painting must read the source through its palette and leave it in that form.
      EXPECT_NE(source->mPalette, nullptr);
      continue;
    }
    source = MakeImage(sw, sh, src);
    Pixels expected = under;
    testing::ReferencePaint(expected, sw, src, sw, x, y, rect, color, mode, opaqueDest,
                            source->mHasPartialAlpha);
    dest->Paint(source.get(), x, y, rect, color, mode);
    EXPECT_EQ(PixelsOf(*dest), expected);
  }
}

// Paint does not clip. A rectangle that leaves the source or the destination by even one pixel
// refuses the whole paint, as does an unsupported mode or a source of another image class. The
// change count stays the same, but the source is still marked as drawn.
TEST(SoftwarePaintTest, RefusedPaintsDrawNothingButMarkTheSource) {
  auto dest = MakeFilled(4, 4, kBlack);
  auto src = MakeFilled(4, 4, kWhite);
  testing::NamedImage other(4, 4, "other");
  const int before = dest->mChangeCount;
  struct Case {
    const char* name;
    Image* source;
    int x, y;
    Rect rect;
    int mode;
  };
  const Case cases[] = {
      {"not a memory image", &other, 0, 0, Rect(0, 0, 4, 4), 0},
      {"mode 2", src.get(), 0, 0, Rect(0, 0, 4, 4), 2},
      {"source rectangle past the source", src.get(), 0, 0, Rect(1, 0, 4, 4), 0},
      {"source rectangle before the source", src.get(), 0, 0, Rect(0, -1, 2, 2), 1},
      {"empty source rectangle", src.get(), 0, 0, Rect(0, 0, 0, 4), 0},
      {"destination past the image", src.get(), 1, 0, Rect(0, 0, 4, 4), 0},
      {"destination before the image", src.get(), -1, -1, Rect(0, 0, 2, 2), 1},
      {"destination far off", src.get(), 0x7FFFFFF0, 0, Rect(0, 0, 4, 4), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Most cases share one source, so the mark of the previous case has to be removed or it would
    // hide a paint that fails to set it.
    c.source->mDrawn = false;
    dest->Paint(c.source, c.x, c.y, c.rect, Color::White, c.mode);
    EXPECT_TRUE(c.source->mDrawn);
  }
  // A null source is accepted and draws nothing.
  dest->Paint(nullptr, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest), Pixels(16, kBlack));
  EXPECT_EQ(dest->mChangeCount, before);
}

}  // namespace
}  // namespace Wexo

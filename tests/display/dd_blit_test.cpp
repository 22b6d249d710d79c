// The software blits of surface images: every blitter on every surface format against the
// per-channel reference, the edge cases pinned in numbers, long runs, cut rectangles, palette
// and mirrored sources, the path each kind of source takes through the DirectDraw layer, and
// hostile rectangles.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "tests/support/display/BlitReference.h"
#include "tests/support/display/SurfaceTarget.h"

namespace {

using display_test::BlitFormats;
using display_test::PixelFormat;
using display_test::SurfaceTarget;
using display_test::WriteRaw;
namespace wt = w32::testing;
using Wexo::Color;
using Wexo::DDImage;
using Wexo::Rect;

using Blitter = void (DDImage::*)(Wexo::Image*, int, int, const Rect&, const Color&);

// One software blit under test together with what the reference has to know about it: additive
// picks RefBlitAdditive over RefBlit, and mirror reverses the columns inside the drawn rectangle.
// The blit is a member pointer, so one loop can run the whole table on any image.
struct BlitterCase {
  const char* name;
  Blitter blit;
  bool additive;
  bool mirror;
};

// The plain blit has to stay first: tests that need one blitter's result, such as those drawing
// from surfaces, hand kBlitters[0] to Expected.
const BlitterCase kBlitters[] = {
    {"plain", &DDImage::SoftPaint, false, false},
    {"additive", &DDImage::SoftPaintAdditive, true, false},
    {"flipped", &DDImage::SoftPaintFlipped, false, true},
    {"flipped additive", &DDImage::SoftPaintFlippedAdditive, true, true},
};

// White is the untinted draw. The white with alpha 254 is one step away from it and already counts
// as a tint; the red has two channels at zero, and the last colour has no alpha at all.
const Color kColours[] = {Color::White, Color(128, 128, 128, 255), Color(255, 255, 255, 254),
                          Color(255, 0, 0, 255), Color(10, 200, 30, 0)};

// Small enough to leave a margin on the 16 by 6 targets: nine columns drawn at (4, 3) fill columns
// 4 to 12 and rows 3 to 4, so a pixel written beside them shows in the comparison.
constexpr int kSrcW = 10;
constexpr int kSrcH = 2;

// Joins the given alphas with ten fixed colours. Pixels with alpha 0 keep a colour as well, so a
// blit that ignored the alpha would leave visible traces.
std::vector<std::uint32_t> Sprite(const std::uint32_t (&alpha)[kSrcW * kSrcH]) {
  const std::uint32_t colours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x123456, 0xFEDCBA,
                                   0x808080, 0x000000, 0x0000FF, 0x7F3F1F, 0xC0FFEE};
  std::vector<std::uint32_t> p(kSrcW * kSrcH);
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A step of 3 through ten colours meets each once per row, in the order 0, 3, 6, 9, 2, 5, 8,
    // 1, 4, 7. Neighbours therefore differ, and a run drawn one pixel off cannot pass unnoticed.
    p[i] = alpha[i] << 24 | colours[(i * 3) % 10];
  }
  return p;
}

// Every alpha class with runs of each; and a picture with clear and opaque pixels only.
std::vector<std::uint32_t> MixedSprite() {
  return Sprite({255, 255, 128, 0, 0, 1, 254, 255, 128, 254,  //
                 0, 128, 128, 255, 1, 254, 0, 255, 255, 0});
}
// Alphas 0 and 255 alone, which a surface can hold by means of a colour key; the tests that call
// BuildSurface on a sprite start from this picture.
std::vector<std::uint32_t> KeyedSprite() {
  return Sprite({255, 255, 0, 0, 255, 255, 255, 0, 255, 255,  //
                 0, 0, 255, 255, 255, 0, 255, 255, 0, 255});
}

// What the blit of r at (x, y) leaves on the target, by the reference.
std::vector<std::uint32_t> Expected(const SurfaceTarget& t, const BlitterCase& b,
                                    const Color& c, const std::vector<std::uint32_t>& source,
                                    int sourceWidth, const Rect& r, int x, int y) {
  // Starting from the target's initial pixels makes the result cover the whole target, so whatever
  // lies outside the rectangle is expected to be unchanged. The rectangle must lie inside both
  // source and target, since nothing is clipped here.
  std::vector<std::uint32_t> out = t.before;
  for (int j = 0; j < r.mHeight; ++j) {
    for (int i = 0; i < r.mWidth; ++i) {
      const std::uint32_t p =
          source[static_cast<std::size_t>((r.mY + j) * sourceWidth + r.mX + i)];
      // Mirroring keeps the rectangle where it is and turns it round inside: for x = 4 and a width
      // of 9, source column 0 of the rectangle lands in column 12 and column 8 in column 4.
      const int column = b.mirror ? x + r.mWidth - 1 - i : x + i;
      std::uint32_t& d = out[static_cast<std::size_t>((y + j) * t.width + column)];
      d = b.additive ? RefBlitAdditive(t.format, c, d, p) : RefBlit(t.format, c, d, p);
    }
  }
  return out;
}

// Runs the full product of formats, pictures, blitters and colours. A source is made once per
// format and picture, so whatever it caches on the first draws is in use for the later ones too.
TEST(DDBlit, EveryBlitterMatchesTheReferenceOnEveryFormat) {
  const Rect cut(1, 0, 9, 2);  // starts inside the first run
  for (const PixelFormat& f : BlitFormats()) {
    SurfaceTarget t(f, 16, 6);
    ASSERT_FALSE(t.before.empty()) << f.name;
    for (const auto& pixels : {MixedSprite(), KeyedSprite()}) {
      auto source = display_test::MakeMemoryImage(kSrcW, kSrcH, pixels);
      for (const BlitterCase& b : kBlitters) {
        for (const Color& c : kColours) {
          SCOPED_TRACE(std::string(f.name) + " " + b.name + " colour " +
                       std::to_string(c.ToInt()));
          // Blending reads the destination, so each combination has to start from the same pixels
          // again; otherwise the result of the previous one would be blended into this one.
          WriteRaw(t, t.before);
          (t.image.get()->*b.blit)(source.get(), 4, 3, cut, c);
          // The blit locks the target by itself and has to give that lock back before it returns.
          EXPECT_EQ(t.image->mLockCount, 0);
          EXPECT_TRUE(source->mDrawn);
          EXPECT_EQ(t.Raw(), Expected(t, b, c, pixels, kSrcW, cut, 4, 3));
          EXPECT_TRUE(t.GuardsIntact());
        }
      }
    }
  }
}

// Pins single results as literal numbers, so that an error shared by the blits and the reference
// cannot hide.
TEST(DDBlit, DocumentedRoundingsHold) {
  struct Case {
    const char* what;
    int format;  // index into BlitFormats()
    std::uint32_t dest;  // as stored
    std::uint32_t source;  // ARGB
    Color colour;
    bool additive;
    bool transient;
    std::uint32_t expected;
  };
  // All sixteen bits set: 31, 63 and 31 in the three channels.
  constexpr std::uint32_t k565White = 0xFFFF;
  // The first case halves both sides: red 200/2 + 64/2 = 132 = 0x84, and the compared value
  // includes the top byte. The second does the same in 565 units: red 15 + 12 = 27, green 31 + 12
  // = 43, blue 15 + 3 = 18. For the grey tint 128 becomes 16 of 32, so 31 gives 15 and 63 gives
  // 31. The transient cases give 31 * 31 / 32 = 30 and 63 * 31 / 32 = 61, and in 32 bits 255 * 255
  // / 256 = 254 = 0xFE.
  const Case cases[] = {
      {"32-bit alpha 128 keeps half the destination", 3, 0x004080C0, 0x80C86432, Color::White,
       false, false, 0x80847279},
      {"565 alpha 128 weighs the destination by 16/32", 0, k565White, 0x80C86432, Color::White,
       false, false, 27u << 11 | 43u << 5 | 18u},
      {"a red tint takes the mask formulas: 31 becomes 30", 0, 0, 0xFFFFFFFF,
       Color(255, 0, 0, 255), false, false, 30u << 11},
      {"alpha 254 is a tint: opaque pixels keep weight 2", 3, 0, 0xFFFFFFFF,
       Color(255, 255, 255, 254), false, false, 0x00FDFDFD},
      {"a grey tint keeps five bits of its factor on 565", 0, 0, 0xFFFFFFFF,
       Color(128, 128, 128, 255), false, false, 15u << 11 | 31u << 5 | 15u},
      {"additive white on white saturates", 0, k565White, 0xFFFFFFFF, Color::White, true, false,
       k565White},
      {"additive white on white saturates in 32 bits", 3, 0x00FFFFFF, 0xFFFFFFFF, Color::White,
       true, false, 0x00FFFFFF},
      {"additive black adds nothing", 3, 0x00123456, 0xFF000000, Color::White, true, false,
       0x00123456},
      {"a transient opaque pixel goes 31/32 of the way", 0, 0, 0xFFFFFFFF, Color::White, false,
       true, 30u << 11 | 61u << 5 | 30u},
      {"a transient opaque pixel keeps 255/256 in 32 bits", 3, 0, 0xFFFFFFFF, Color::White,
       false, true, 0x00FEFEFE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Two pixels wide with the draw going to the second one, so the first shows whether the blit
    // strayed to the left.
    SurfaceTarget t(BlitFormats()[static_cast<std::size_t>(k.format)], 2, 1);
    ASSERT_FALSE(t.before.empty());
    // The target's record of its initial pixels is replaced as well as the surface, because
    // WriteRaw takes the values from it.
    t.before.assign(2, k.dest);
    WriteRaw(t, t.before);
    auto source = display_test::MakeMemoryImage(1, 1, {k.source});
    source->SetTransient(k.transient);
    if (k.additive) {
      t.image->SoftPaintAdditive(source.get(), 1, 0, Rect(0, 0, 1, 1), k.colour);
    } else {
      t.image->SoftPaint(source.get(), 1, 0, Rect(0, 0, 1, 1), k.colour);
    }
    const std::vector<std::uint32_t> after = t.Raw();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], k.dest);
    EXPECT_EQ(after[1], k.expected) << std::hex << after[1];
  }
}

// A long run may be split internally, and a rectangle may begin or end in the middle of one;
// neither may show in the picture.
TEST(DDBlit, LongRunsAndRectanglesCutMidRunDrawAsOneStep) {
  // Runs longer than 255 pixels of every class, cut by the rectangles below at odd places.
  constexpr int kW = 700;
  std::vector<std::uint32_t> pixels(kW * 2);
  for (int x = 0; x < kW; ++x) {
    // The largest product, 699 * 0x010203, still fits an int; the mask then keeps the colour clear
    // of the alpha byte.
    const std::uint32_t colour = static_cast<std::uint32_t>(x * 0x010203) & 0xFFFFFF;
    // The upper row has 300 opaque pixels, 300 with alpha 0x4D and 100 clear ones; the lower row
    // has 280 clear and 420 opaque.
    pixels[static_cast<std::size_t>(x)] = (x < 300 ? 0xFFu : x < 600 ? 0x4Du : 0u) << 24 | colour;
    pixels[static_cast<std::size_t>(kW + x)] = (x < 280 ? 0u : 0xFFu) << 24 | colour;
  }
  // One 16-bit and one 32-bit format, as the two depths blend with different precision.
  for (const PixelFormat& f : {BlitFormats()[0], BlitFormats()[3]}) {
    SurfaceTarget t(f, kW, 2);
    ASSERT_FALSE(t.before.empty());
    auto source = display_test::MakeMemoryImage(kW, 2, pixels);
    for (const BlitterCase& b : kBlitters) {
      SCOPED_TRACE(std::string(f.name) + " " + b.name);
      WriteRaw(t, t.before);
      (t.image.get()->*b.blit)(source.get(), 0, 0, Rect(0, 0, kW, 2), Color::White);
      const std::vector<std::uint32_t> whole = t.Raw();
      EXPECT_EQ(whole, Expected(t, b, Color::White, pixels, kW, Rect(0, 0, kW, 2), 0, 0));
      // The same picture in three pieces cut inside runs.
      WriteRaw(t, t.before);
      // Column 133 cuts the opaque run of the upper row and the clear run of the lower one; column
      // 461 cuts the partly clear run above and the opaque run below. The middle piece is 328
      // pixels wide.
      const int cuts[] = {0, 133, 461, kW};
      for (int i = 0; i < 3; ++i) {
        // Mirrored pieces are laid from the right: columns 0 to 132 of the source go to x = 567,
        // 133 to 460 to x = 239, and the rest to x = 0. The pieces must meet without overlapping,
        // because a pixel blended twice would differ from the whole picture.
        const int x = b.mirror ? kW - cuts[i + 1] : cuts[i];
        (t.image.get()->*b.blit)(source.get(), x, 0, Rect(cuts[i], 0, cuts[i + 1] - cuts[i], 2),
                                 Color::White);
      }
      EXPECT_EQ(t.Raw(), whole);
      EXPECT_TRUE(t.GuardsIntact());
    }
  }
}

// A palette image is compared with an ordinary image of the same pixels, and an image whose pixels
// exist on its surface alone with the reference.
TEST(DDBlit, PaletteAndSurfaceSourcesDrawAsTheirPixels) {
  for (const PixelFormat& f : BlitFormats()) {
    SurfaceTarget t(f, 16, 6);
    ASSERT_FALSE(t.before.empty());
    const std::vector<std::uint32_t> pixels = MixedSprite();
    auto twin = display_test::MakeMemoryImage(kSrcW, kSrcH, pixels);
    auto palette = display_test::MakeMemoryImage(kSrcW, kSrcH, pixels);
    ASSERT_TRUE(palette->ConvertToPalette());
    // Without indices the palette image would be just a second twin and the comparison below would
    // prove nothing.
    ASSERT_NE(palette->mPaletteIndices, nullptr);
    for (const BlitterCase& b : kBlitters) {
      for (const Color& c : kColours) {
        SCOPED_TRACE(std::string(f.name) + " " + b.name + " " + std::to_string(c.ToInt()));
        WriteRaw(t, t.before);
        (t.image.get()->*b.blit)(twin.get(), 2, 1, Rect(0, 0, kSrcW, kSrcH), c);
        const std::vector<std::uint32_t> expected = t.Raw();
        WriteRaw(t, t.before);
        (t.image.get()->*b.blit)(palette.get(), 2, 1, Rect(0, 0, kSrcW, kSrcH), c);
        EXPECT_EQ(t.Raw(), expected);
      }
    }
    // A sprite living only on its surface is read back the first time its table is built.
    DDImage onSurface(t.display.display.get());
    const std::vector<std::uint32_t> keyed = KeyedSprite();
    onSurface.SetPixels(keyed.data(), kSrcW, kSrcH);
    ASSERT_TRUE(onSurface.BuildSurface());
    // Drops the memory copy, so the software blit has to get the pixels from the surface.
    onSurface.FreeMemoryBits();
    ASSERT_EQ(onSurface.mBits, nullptr);
    // The tint matters: an untinted copy between surfaces goes to DirectDraw as a Blt and would
    // build no table.
    const Color grey(128, 128, 128, 200);
    WriteRaw(t, t.before);
    t.image->SoftPaint(&onSurface, 3, 2, Rect(0, 0, kSrcW, kSrcH), grey);
    EXPECT_NE(onSurface.mNativePixels, nullptr);
    // Read back, each channel keeps only the bits the display has.
    std::vector<std::uint32_t> seen = keyed;
    for (std::uint32_t& p : seen) {
      std::uint32_t back = 0;
      for (int i = 0; i < 3; ++i) {
        // On 565 red and blue lose three bits and green two, so 0x123456 is read back as 0x103450.
        const int drop = 8 - display_test::MaskWidth(f.mask[i]);
        back |= ((p >> (16 - 8 * i) & 0xFF) >> drop << drop) << (16 - 8 * i);
      }
      // A keyed surface knows clear and opaque and nothing between: clear pixels come back as
      // zero, the others with full alpha.
      p = (p >> 24) == 0 ? 0u : 0xFF000000u | back;
    }
    EXPECT_EQ(t.Raw(), Expected(t, kBlitters[0], grey, seen, kSrcW, Rect(0, 0, kSrcW, kSrcH), 3, 2))
        << f.name;
  }
}

// Drawing a picture mirrored has to equal drawing its mirror image plainly.
TEST(DDBlit, FlippedCopiesMirrorThePlainOnes) {
  std::vector<std::uint32_t> pixels = KeyedSprite();
  // Makes the clear pixels opaque too, so that the untinted plain draw is a straight copy.
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;
  for (const PixelFormat& f : BlitFormats()) {
    SCOPED_TRACE(f.name);
    SurfaceTarget t(f, kSrcW, kSrcH);
    ASSERT_FALSE(t.before.empty());
    std::vector<std::uint32_t> mirrored(pixels.size());
    for (int y = 0; y < kSrcH; ++y) {
      for (int x = 0; x < kSrcW; ++x) {
        // Column 0 goes to column 9 of the same row, column 9 to column 0.
        mirrored[static_cast<std::size_t>(y * kSrcW + kSrcW - 1 - x)] =
            pixels[static_cast<std::size_t>(y * kSrcW + x)];
      }
    }
    auto forward = display_test::MakeMemoryImage(kSrcW, kSrcH, mirrored);
    auto backward = display_test::MakeMemoryImage(kSrcW, kSrcH, pixels);
    t.image->SoftPaint(forward.get(), 0, 0, Rect(0, 0, kSrcW, kSrcH), Color::White);
    const std::vector<std::uint32_t> plain = t.Raw();
    // Rules out that the two draws agree merely because neither did anything.
    EXPECT_NE(plain, t.before);
    WriteRaw(t, t.before);
    t.image->SoftPaintFlipped(backward.get(), 0, 0, Rect(0, 0, kSrcW, kSrcH), Color::White);
    EXPECT_EQ(t.Raw(), plain);
    // The plain copy took no run table; the mirrored one walked its runs.
    EXPECT_EQ(forward->mAlphaRuns, nullptr);
    EXPECT_NE(backward->mAlphaRuns, nullptr);
  }
}

// A transient source drawn untinted is blended straight from its own pixels, and it must come out
// of that draw with no cached table.
TEST(DDBlit, TransientSourcesBlendTheirPlainPixelsWithoutTables) {
  std::vector<PixelFormat> formats = BlitFormats();
  // These two put blue in the high bits, the reverse of the usual order, which the transient blend
  // has to be told about.
  formats.push_back({"565bgr", 16, {0x001F, 0x07E0, 0xF800}});
  formats.push_back({"555bgr", 16, {0x001F, 0x03E0, 0x7C00}});
  for (const PixelFormat& f : formats) {
    SCOPED_TRACE(f.name);
    SurfaceTarget t(f, 16, 6);
    ASSERT_FALSE(t.before.empty());
    // True when the masks fall from red to blue. The same value checks the display's global flag
    // and goes to the reference, so both follow the masks of this target.
    const bool rgbOrder = f.mask[2] < f.mask[1] && f.mask[1] < f.mask[0];
    EXPECT_EQ(Wexo::gDisplayIsRGBOrder, rgbOrder);
    const std::vector<std::uint32_t> pixels = MixedSprite();
    auto source = display_test::MakeMemoryImage(kSrcW, kSrcH, pixels);
    source->SetTransient(true);
    t.image->SoftPaint(source.get(), 5, 2, Rect(1, 0, 9, 2), Color::White);
    std::vector<std::uint32_t> expected = t.before;
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 9; ++i) {
        std::uint32_t& d = expected[static_cast<std::size_t>((2 + j) * 16 + 5 + i)];
        // The source is read from column 1 on, ten pixels to a row, and written from column 5, row
        // 2 on, sixteen to a row.
        d = RefTransient(f, rgbOrder, d, pixels[static_cast<std::size_t>(j * kSrcW + 1 + i)]);
      }
    }
    EXPECT_EQ(t.Raw(), expected);
    EXPECT_EQ(source->mNativePixels, nullptr);
    EXPECT_EQ(source->mAlphaRuns, nullptr);
    // A tint takes the run walk, tables and all.
    t.image->SoftPaint(source.get(), 5, 2, Rect(1, 0, 9, 2), Color(1, 2, 3, 255));
    EXPECT_NE(source->mAlphaRuns, nullptr);
    EXPECT_TRUE(t.GuardsIntact());
  }
}

// Depths without a blit must leave every byte alone and must not leave the surface locked.
TEST(DDBlit, DestinationsOtherThan16Or32BitsAreLeftAlone) {
  // This target merely lends its display; the draws go to the surfaces made in the loop.
  SurfaceTarget t(BlitFormats()[3], 4, 4);
  ASSERT_FALSE(t.before.empty());
  auto source = display_test::MakeMemoryImage(kSrcW, kSrcH, MixedSprite());
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    // At 12 by 3 the surface holds the 10 by 2 sprite drawn at (1, 1), so the depth is the reason
    // that nothing is drawn, not the bounds.
    w32::IDirectDrawSurface* surface = display_test::MakeSurfaceOfDepth(*t.display.display, bits, 12, 3);
    ASSERT_NE(surface, nullptr);
    const std::vector<std::uint8_t> before = display_test::SurfaceBytes(surface);
    {
      // The image lives in a block of its own, so its hold on the surface has ended before the
      // bytes are compared and the test gives up its own reference.
      DDImage adopted(t.display.display.get());
      ASSERT_EQ(adopted.SetSurface(surface), w32::DD_OK);
      for (const BlitterCase& b : kBlitters) {
        for (const Color& c : {Color::White, Color(9, 9, 9, 99)}) {
          (adopted.*b.blit)(source.get(), 1, 1, Rect(0, 0, kSrcW, kSrcH), c);
          EXPECT_EQ(adopted.mLockCount, 0) << b.name;
        }
      }
    }
    EXPECT_EQ(display_test::SurfaceBytes(surface), before);
    surface->Release();
  }
}

// Reduces the log to the locks, unlocks and blits made on one surface, in call order. A Blt is
// recorded under its destination, so locks on a source surface do not appear.
std::vector<std::string> LocksAndBlits(const wt::DirectDrawCallLog& log, const void* surface) {
  std::vector<std::string> out;
  for (const wt::DDCallRecord& r : log.Calls()) {
    if (r.object == surface && (r.call == "Lock" || r.call == "Unlock" || r.call == "Blt")) {
      out.push_back(r.call);
    }
  }
  return out;
}

using Calls = std::vector<std::string>;

// Tells the paths apart by the calls that reach the destination surface and by whether the source
// ends up with a run table.
TEST(DDBlit, EachKindOfSourceTakesItsPath) {
  SurfaceTarget t(BlitFormats()[0], 16, 6);
  ASSERT_FALSE(t.before.empty());
  const void* dest = t.image->mSurface;
  const Rect all(0, 0, kSrcW, kSrcH);
  auto transient = display_test::MakeMemoryImage(kSrcW, kSrcH, MixedSprite());
  transient->SetTransient(true);
  auto keyedMemory = display_test::MakeMemoryImage(kSrcW, kSrcH, KeyedSprite());
  auto partial = display_test::MakeMemoryImage(kSrcW, kSrcH, MixedSprite());
  struct Case {
    const char* what;
    Wexo::MemoryImage* source;
    Color colour;
    bool tables;
  };
  // The order counts for the keyed image, which appears twice: its plain copy must come first,
  // while it has no run table, because the tinted draw builds one.
  const Case software[] = {
      {"transient", transient.get(), Color::White, false},
      {"keyed copy", keyedMemory.get(), Color::White, false},
      {"run walk (partial alpha)", partial.get(), Color::White, true},
      {"run walk (tint)", keyedMemory.get(), Color(1, 2, 3, 4), true},
  };
  for (const Case& c : software) {
    SCOPED_TRACE(c.what);
    wt::DirectDrawCallLog log;
    t.image->SoftPaint(c.source, 0, 0, all, c.colour);
    EXPECT_EQ(LocksAndBlits(log, dest), (Calls{"Lock", "Unlock"}));
    EXPECT_EQ(c.source->mAlphaRuns != nullptr, c.tables);
  }

  // Between surfaces: a DirectDraw blit, keyed exactly when the source has clear pixels.
  for (bool clear : {true, false}) {
    SCOPED_TRACE(clear);
    std::vector<std::uint32_t> pixels = KeyedSprite();
    if (!clear) {
      for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    }
    DDImage sprite(t.display.display.get());
    sprite.SetPixels(pixels.data(), kSrcW, kSrcH);
    ASSERT_TRUE(sprite.BuildSurface());
    WriteRaw(t, t.before);
    wt::DirectDrawCallLog log;
    t.image->SoftPaint(&sprite, 4, 3, all, Color::White);
    ASSERT_EQ(LocksAndBlits(log, dest), Calls{"Blt"});
    for (const wt::DDCallRecord& r : log.Calls()) {
      if (r.call != "Blt") continue;
      EXPECT_EQ(r.source, sprite.mSurface);
      EXPECT_EQ(r.flags, w32::DDBLT_WAIT | (clear ? w32::DDBLT_KEYSRC : 0));
    }
    EXPECT_EQ(t.Raw(), Expected(t, kBlitters[0], Color::White, pixels, kSrcW, all, 4, 3));

    // Under the caller's lock the surface is given up for the blit and taken again.
    ASSERT_TRUE(t.image->LockSurface());
    // A pitch of zero cannot survive a real lock, so the check below sees whether the description
    // was filled in anew. Sixteen pixels of two bytes make the least pitch 32.
    t.image->mLockedSurfaceDesc.lPitch = 0;
    log.Clear();
    t.image->SoftPaint(&sprite, 0, 0, all, Color::White);
    EXPECT_EQ(LocksAndBlits(log, dest), (Calls{"Unlock", "Blt", "Lock"}));
    // The caller's lock still counts as the same one, though the surface was released and locked
    // again beneath it.
    EXPECT_EQ(t.image->mLockCount, 1);
    EXPECT_NE(t.image->mLockedSurfaceDesc.lpSurface, nullptr);
    EXPECT_GE(t.image->mLockedSurfaceDesc.lPitch, 32);
    EXPECT_TRUE(t.image->UnlockSurface());
    EXPECT_EQ(t.image->mLockCount, 0);

    // With software drawing off only that blit runs.
    t.image->mNoSoftwareDraw = true;
    log.Clear();
    for (const BlitterCase& b : kBlitters) {
      (t.image.get()->*b.blit)(partial.get(), 0, 0, all, Color::White);
      (t.image.get()->*b.blit)(keyedMemory.get(), 0, 0, all, Color::White);
    }
    t.image->SoftPaint(transient.get(), 0, 0, all, Color::White);
    EXPECT_EQ(LocksAndBlits(log, dest), Calls{});
    t.image->SoftPaint(&sprite, 0, 0, all, Color::White);
    EXPECT_EQ(LocksAndBlits(log, dest), Calls{"Blt"});
    // The target serves both passes of the loop, so the switch has to be put back.
    t.image->mNoSoftwareDraw = false;
  }
}

// Covers two failures: a destination that cannot get a surface, and a surface lost between the
// blit and the lock that follows it.
TEST(DDBlit, ABlitWithoutADestinationSurfaceOrALostRelockDrawsNothing) {
  SurfaceTarget t(BlitFormats()[3], 16, 6);
  ASSERT_FALSE(t.before.empty());
  const Rect all(0, 0, kSrcW, kSrcH);
  DDImage sprite(t.display.display.get());
  const std::vector<std::uint32_t> pixels = KeyedSprite();
  sprite.SetPixels(pixels.data(), kSrcW, kSrcH);
  ASSERT_TRUE(sprite.BuildSurface());

  // The destination cannot have a surface: no blit, and its pixels stay as they were.
  DDImage refused(t.display.display.get());
  const std::vector<std::uint32_t> black(16 * 6, 0xFF000000u);
  refused.SetPixels(black.data(), 16, 6);
  {
    // The match on 16 by 6 aims the failure at the destination; the sprite already has its surface
    // and keeps it.
    wt::FailDirectDrawCall noSurface(wt::DDCall::CreateSurface, w32::DDERR_OUTOFVIDEOMEMORY,
                                     wt::FailDirectDrawCall::kEvery,
                                     wt::SurfaceMatch::ImageSurface(16, 6));
    wt::DirectDrawCallLog log;
    refused.SoftPaint(&sprite, 0, 0, all, Color::White);
    for (const wt::DDCallRecord& r : log.Calls()) EXPECT_NE(r.call, "Blt");
    // Shows that a surface was really asked for, so the missing Blt is due to the refusal.
    EXPECT_GT(noSurface.Failures(), 0);
  }
  EXPECT_EQ(refused.mSurface, nullptr);
  ASSERT_NE(refused.mBits, nullptr);
  EXPECT_EQ(std::vector<std::uint32_t>(refused.mBits, refused.mBits + 16 * 6), black);

  // The lock after the blit fails: the rest of the burst draws nothing, nested locks are
  // refused, and the last unlock gives up nothing.
  const void* dest = t.image->mSurface;
  auto memory = display_test::MakeMemoryImage(kSrcW, kSrcH, MixedSprite());
  ASSERT_TRUE(t.image->LockSurface());
  wt::DirectDrawCallLog log;
  {
    // Armed after the caller's own lock and for a single call, so the lock that fails is the one
    // taken again after the blit.
    wt::FailDirectDrawCall relock(wt::DDCall::Lock, w32::DDERR_SURFACELOST, 1,
                                  wt::SurfaceMatch::ImageSurface(16, 6));
    t.image->SoftPaint(&sprite, 2, 1, all, Color::White);
    EXPECT_EQ(relock.Failures(), 1);
  }
  // The count still stands for the caller's lock while the null pointer says there is no memory
  // behind it. Drawing code therefore has to look at the pointer, not at the count alone.
  EXPECT_EQ(t.image->mLockCount, 1);
  EXPECT_EQ(t.image->mLockedSurfaceDesc.lpSurface, nullptr);
  EXPECT_FALSE(t.image->LockSurface());
  for (const BlitterCase& b : kBlitters) {
    (t.image.get()->*b.blit)(memory.get(), 0, 0, all, Color(7, 7, 7, 77));
  }
  t.image->SoftFillRect(Rect(0, 0, 16, 6), Color::White);
  EXPECT_EQ(t.image->mLockCount, 1);
  EXPECT_TRUE(t.image->UnlockSurface());
  EXPECT_EQ(t.image->mLockCount, 0);
  // One Unlock in the list, the one before the blit: the caller's last UnlockSurface succeeds
  // without reaching the surface.
  EXPECT_EQ(LocksAndBlits(log, dest), (Calls{"Unlock", "Blt", "Lock"}));
  // Only the blit reached the surface; a surface keeps no alpha of its own.
  std::vector<std::uint32_t> expected =
      Expected(t, kBlitters[0], Color::White, pixels, kSrcW, all, 2, 1);
  for (std::uint32_t& p : expected) p &= 0xFFFFFF;
  EXPECT_EQ(t.Raw(), expected);
}

// A rectangle that leaves the source or the target is refused whole, not trimmed to the part that
// would fit.
TEST(DDBlit, HostileRectanglesAndSourcesDrawNothing) {
  SurfaceTarget t(BlitFormats()[1], 16, 6);
  ASSERT_FALSE(t.before.empty());
  auto source = display_test::MakeMemoryImage(kSrcW, kSrcH, MixedSprite());
  DDImage sprite(t.display.display.get());
  const std::vector<std::uint32_t> keyed = KeyedSprite();
  sprite.SetPixels(keyed.data(), kSrcW, kSrcH);
  ASSERT_TRUE(sprite.BuildSurface());
  struct Case {
    int x, y;
    Rect r;
  };
  constexpr int kMax = 0x7FFFFFFF;
  // The source is 10 by 2 and the target 16 by 6. Rect(8, 0, 5, 1) ends at column 13, and a width
  // of 2 at x = 15 ends at 17. With kMax, sums such as kMax - 1 + 3 overflow an int, so a bounds
  // check that simply adds would let them through.
  const Case cases[] = {
      {0, 0, Rect(-1, 0, 3, 1)},       {0, 0, Rect(8, 0, 5, 1)},
      {0, 0, Rect(0, 1, 2, 2)},        {0, 0, Rect(0, 0, kMax, 1)},
      {0, 0, Rect(kMax, kMax, 2, 2)},  {0, 0, Rect(2, 0, -2, 1)},
      {0, 0, Rect(0, 0, 3, 0)},        {15, 0, Rect(0, 0, 2, 1)},
      {-1, 0, Rect(0, 0, 2, 1)},       {0, 5, Rect(0, 0, 1, 2)},
      {kMax - 1, 0, Rect(0, 0, 3, 1)}, {0, -kMax - 1, Rect(0, 0, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                 std::to_string(c.r.mX) + "," + std::to_string(c.r.mY) + "," +
                 std::to_string(c.r.mWidth) + "," + std::to_string(c.r.mHeight));
    for (const BlitterCase& b : kBlitters) {
      // The second colour has channels outside 0 to 255, which must do no harm either.
      for (const Color& colour : {Color::White, Color(300, -5, 77, 1000)}) {
        (t.image.get()->*b.blit)(source.get(), c.x, c.y, c.r, colour);
        (t.image.get()->*b.blit)(&sprite, c.x, c.y, c.r, colour);
      }
    }
    source->SetTransient(true);
    t.image->SoftPaint(source.get(), c.x, c.y, c.r, Color::White);
    // Put back so that the next case sends the four blitters down their usual paths again.
    source->SetTransient(false);
    EXPECT_EQ(t.image->mLockCount, 0);
    EXPECT_EQ(t.Raw(), t.before);
    EXPECT_TRUE(t.GuardsIntact());
  }
  // Sources that are not memory images, or none, are marked drawn and draw nothing.
  Wexo::Image plain;
  // The size makes the 4 by 4 rectangle valid, so it is the type of the image that stops the draw.
  plain.mWidth = plain.mHeight = 4;
  for (const BlitterCase& b : kBlitters) {
    // Reset for each blitter, or the mark left by the first would satisfy the check for all.
    plain.mDrawn = false;
    (t.image.get()->*b.blit)(&plain, 0, 0, Rect(0, 0, 4, 4), Color::White);
    (t.image.get()->*b.blit)(nullptr, 0, 0, Rect(0, 0, 4, 4), Color::White);
    EXPECT_TRUE(plain.mDrawn);
  }
  EXPECT_EQ(t.Raw(), t.before);
}

}  // namespace

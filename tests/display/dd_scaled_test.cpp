// Stretched and mirrored stretched paints onto surface images: the nearest-pixel geometry, the
// route each call takes (DirectDraw stretch, software stretch, memory pixels, filtering), the
// pixel step of every format, colour and mode against a per-channel reference, and the paths
// that must draw nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/DrawMode.h"
#include "graphics/MemoryImage.h"
#include "tests/display/d3d_rig.h"
#include "tests/support/display/SurfaceTarget.h"

namespace {

namespace wt = w32::testing;
using display_test::MakeMemoryImage;
using display_test::MaskShift;
using display_test::MaskWidth;
using Format = display_test::PixelFormat;
using Target = display_test::SurfaceTarget;
using Wexo::Color;
using Wexo::DDImage;
using Wexo::MemoryImage;
using Wexo::Rect;

constexpr const Format& k565 = display_test::kFormat565;
constexpr const Format& k555 = display_test::kFormat555;
constexpr const Format& k444 = display_test::kFormat444;
constexpr const Format& k32 = display_test::kFormat32;

// Channel 0 is red, 1 green and 2 blue, by shifts of 16, 8 and 0: for 0x80C040A0, channel 1 gives
// 0x40.
std::uint64_t Chan(std::uint32_t p, int i) { return (p >> (16 - 8 * i)) & 0xFF; }

// A source pixel in the display's format, premultiplied, alpha on top.
std::uint32_t Native(const Format& f, std::uint32_t p) {
  const std::uint64_t a = p >> 24;
  std::uint64_t out = a << 24;
  for (int i = 0; i < 3; ++i) {
    // Multiplying by a + 1 and shifting by 8 leaves a channel unchanged at alpha 255 and makes it
    // 0 at alpha 0. For 0x80C040A0 the red is (192 * 129) >> 8 = 96.
    const std::uint64_t premultiplied = (Chan(p, i) * (a + 1)) >> 8;
    // Channels narrower than 8 bits lose their low bits with no rounding: a premultiplied red of
    // 96 becomes 12 in a 5-bit mask.
    out |= (premultiplied >> (8 - MaskWidth(f.mask[i]))) << MaskShift(f.mask[i]);
  }
  return static_cast<std::uint32_t>(out);
}

// One destination pixel of the stretch, channel by channel.
std::uint32_t Step(const Format& f, const Color& c, int mode, std::uint32_t d, std::uint32_t p) {
  const std::uint32_t s = Native(f, p);
  const std::uint64_t a = s >> 24;
  const std::uint64_t A = static_cast<std::uint64_t>(c.mAlpha);
  // The tint is premultiplied by its own alpha with integer division, so Color(200, 120, 60, 180)
  // has a red factor of 200 * 180 / 255 = 141.
  const std::uint64_t tint[3] = {static_cast<std::uint64_t>(c.mRed) * A / 255,
                                 static_cast<std::uint64_t>(c.mGreen) * A / 255,
                                 static_cast<std::uint64_t>(c.mBlue) * A / 255};
  // Only an exact match with White takes the untinted formulas. An alpha of 254 is enough to go
  // through the tinted ones, which is what the "almost white" case of PixelSteps covers.
  const bool white = c == Color::White;
  // Source alpha scaled by the tint's alpha. A faint pixel can round to nothing: alpha 1 under a
  // tint alpha of 180 gives 180 / 255 = 0, and the destination is then left alone.
  const std::uint64_t covered = white ? a : a * A / 255;
  if (mode == 0 && covered == 0) return d;
  // The additive test looks at the whole converted pixel, alpha included, not at the coverage.
  // Returning d also keeps any bits outside the three masks, which the rebuild below would drop.
  if (mode != 0 && s == 0) return d;
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int shift = MaskShift(f.mask[i]);
    const std::uint64_t max = (std::uint64_t{1} << MaskWidth(f.mask[i])) - 1;
    const std::uint64_t dc = (d & f.mask[i]) >> shift;
    const std::uint64_t sc = (s & f.mask[i]) >> shift;
    std::uint64_t value = 0;
    if (mode == 0) {
      // The untinted blend shifts only the destination term, while the tinted one sums both
      // products before shifting, so their rounding differs. Untinted with a 5-bit channel, sc =
      // 12, dc = 31 and a = 128 give 12 + ((31 * 128) >> 8) = 27. At a = 255 the destination term
      // is 0 and the source replaces it.
      value = white ? sc + ((dc * (256 - a)) >> 8) : (dc * (256 - covered) + sc * tint[i]) >> 8;
      // The normal blend has no clamp, so a value above max would spill into the neighbouring
      // channel. This confirms that the formula itself stays in range for the inputs tested.
      EXPECT_LE(value, max);
    } else {
      // Additive sums do saturate, channel by channel. Every mode other than 0 takes this branch,
      // so Step expects the same result from all of them.
      value = std::min(dc + (white ? sc : (sc * tint[i]) >> 8), max);
    }
    out |= value << shift;
  }
  // An untinted blend keeps the source alpha on top of a 32-bit pixel.
  if (f.bits == 32 && mode == 0 && white) out |= a << 24;
  return static_cast<std::uint32_t>(out);
}

// Opaque source pixels, each of its own colour.
std::vector<std::uint32_t> Distinct(int count) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The step is odd, so the low 24 bits differ for each index the tests use. From i = 14 the sum
    // runs past 24 bits, and the OR with 0xFF000000 absorbs the carry, so alpha stays 255.
    p[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0F1B29 + 0x302010);
  }
  return p;
}

constexpr int kW = 12;
constexpr int kH = 10;
// The clip that covers the whole default target, for tests where clipping should change nothing.
const Rect kAll(0, 0, kW, kH);

// Checks that destination pixel (x, y) of the rectangle dest shows source pixel (sx, sy) for
// every pixel of dest, and that nothing else changed.
template <typename Sample>
void ExpectStretch(Target& t, const Rect& dest, const std::vector<std::uint32_t>& src,
                   int srcWidth, Sample sample) {
  // The surface is read back once and compared with t.before, the contents from before the paint.
  // Step needs that old pixel as its blend destination.
  const auto after = t.Raw();
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      const std::uint32_t was = t.At(t.before, x, y);
      // The right and bottom edges are exclusive: with mX = 1 and mWidth = 6, column 6 is drawn
      // and column 7 must be unchanged.
      if (x < dest.mX || y < dest.mY || x >= dest.mX + dest.mWidth || y >= dest.mY + dest.mHeight) {
        EXPECT_EQ(t.At(after, x, y), was) << x << "," << y;
        continue;
      }
      int sx = 0, sy = 0;
      // The callback gets offsets within dest, not target coordinates, and answers with absolute
      // source coordinates. After clipping, dest must therefore be the clipped rectangle and the
      // callback must add the columns cut off.
      sample(x - dest.mX, y - dest.mY, sx, sy);
      const std::uint32_t p = src[static_cast<std::size_t>(sy * srcWidth + sx)];
      // The expected value is fixed to White and mode 0, so this helper suits only untinted normal
      // paints.
      EXPECT_EQ(t.At(after, x, y), Step(t.format, Color::White, 0, was, p))
          << x << "," << y << " from " << sx << "," << sy;
    }
  }
  EXPECT_TRUE(t.GuardsIntact());
}

// Each case gives every source pixel its own colour, so a sample taken from the wrong column or
// row shows up as a wrong colour. The expected source position is written out as integer
// arithmetic, independent of the code under test.
TEST(DDScaledTest, NearestStretchGeometry) {
  const auto src = Distinct(64);
  for (const Format& f : {k565, k32}) {
    SCOPED_TRACE(f.name);
    {
      SCOPED_TRACE("2x enlargement");
      Target t(f, kW, kH);
      auto source = MakeMemoryImage(8, 8, src);
      t.image->PaintScaled(source.get(), Rect(1, 2, 6, 6), Rect(2, 1, 3, 3), kAll, Color::White,
                           0, true);
      // Six columns come from three: offsets 0 to 5 read source columns 2, 2, 3, 3, 4, 4, the last
      // being the right edge of the source rectangle.
      ExpectStretch(t, Rect(1, 2, 6, 6), src, 8, [](int c, int j, int& sx, int& sy) {
        sx = 2 + (c >> 1);
        sy = 1 + (j >> 1);
      });
      // After a paint onto the surface the memory copy is gone, since its pixels would no longer
      // match.
      EXPECT_EQ(t.image->mBits, nullptr);
    }
    {
      SCOPED_TRACE("2x reduction");
      Target t(f, kW, kH);
      auto source = MakeMemoryImage(8, 8, src);
      t.image->PaintScaled(source.get(), Rect(3, 1, 4, 4), Rect(0, 0, 8, 8), kAll, Color::White,
                           0, true);
      // A reduction takes the first pixel of each 2 by 2 block and averages nothing: offset 3
      // reads column 6.
      ExpectStretch(t, Rect(3, 1, 4, 4), src, 8, [](int c, int j, int& sx, int& sy) {
        sx = 2 * c;
        sy = 2 * j;
      });
    }
    {
      SCOPED_TRACE("mirrored 2x enlargement, fast stretch off");
      Target t(f, kW, kH);
      auto source = MakeMemoryImage(8, 8, src);
      t.image->PaintScaledFlipped(source.get(), Rect(1, 2, 6, 6), Rect(2, 1, 3, 3), kAll,
                                  Color::White, 0, false);
      // Only columns are reversed: offset 0 reads 2 + (5 >> 1) = 4 and offset 5 reads 2, while
      // rows run as in the plain stretch. The mirrored paint still samples the nearest pixel with
      // the last argument false, where PaintScaled would filter.
      ExpectStretch(t, Rect(1, 2, 6, 6), src, 8, [](int c, int j, int& sx, int& sy) {
        sx = 2 + ((5 - c) >> 1);
        sy = 1 + (j >> 1);
      });
    }
    {
      // The clip cuts 5 of 16 columns: the source starts 2.5 pixels in, and the half pixel
      // carries into the samples that follow.
      SCOPED_TRACE("clipped on the left");
      Target t(f, 16, 3);
      auto source = MakeMemoryImage(8, 8, src);
      t.image->PaintScaled(source.get(), Rect(0, 0, 16, 2), Rect(0, 3, 8, 1), Rect(5, 0, 11, 3),
                           Color::White, 0, true);
      // Offsets 0, 1 and 2 read columns 2, 3 and 3. If the half pixel were dropped at the clip
      // edge, offset 1 would read column 2 again. The clip is 3 rows high but the destination only
      // 2, so the third row must stay unchanged.
      ExpectStretch(t, Rect(5, 0, 11, 2), src, 8, [](int c, int, int& sx, int& sy) {
        sx = (5 + c) / 2;
        sy = 3;
      });
    }
  }
}

// The stretch here is 1:1, which takes geometry out of the question and leaves the arithmetic of
// Step. Each combination runs with a 32-bit source and then with the same pixels as a palette
// image.
TEST(DDScaledTest, PixelSteps) {
  // Clear, opaque, translucent, opaque black and faint pixels.
  const std::vector<std::uint32_t> src = {0x00FFFFFFu, 0xFFFF8020u, 0x80C040A0u, 0xFF000000u,
                                          0x28F0F0F0u, 0xFF10E0F0u, 0xC0602000u, 0x00000000u,
                                          0xFFFFFFFFu, 0x01FF0000u, 0xE01030F0u, 0x7F7F7F7Fu};
  struct Case {
    const char* name;
    Color color;
    int mode;
  };
  const Case cases[] = {
      {"normal", Color::White, 0},
      {"tinted", Color(200, 120, 60, 180), 0},
      {"almost white", Color(255, 255, 255, 254), 0},
      {"tint without alpha", Color(200, 120, 60, 0), 0},
      {"additive", Color::White, 1},
      {"additive tinted", Color(200, 120, 60, 180), 1},
      {"multiply as additive", Color(90, 250, 30, 255), Wexo::DRAWMODE_MULTIPLY2X},
  };
  for (const Format& f : {k565, k555, k444, k32}) {
    for (const Case& c : cases) {
      // Holds the result of the 32-bit round for the palette round to compare with, so the loop
      // below has to run false before true.
      std::vector<std::uint32_t> plain;
      for (bool palette : {false, true}) {
        const std::string name =
            std::string(f.name) + " " + c.name + (palette ? " palette" : " 32-bit");
        SCOPED_TRACE(name);
        Target t(f, kW, kH);
        auto source = MakeMemoryImage(4, 3, src);
        if (palette) {
          // The conversion has to succeed, or the palette round would repeat the 32-bit one.
          ASSERT_TRUE(source->ConvertToPalette());
        }
        t.image->PaintScaled(source.get(), Rect(2, 3, 4, 3), Rect(0, 0, 4, 3), kAll, c.color,
                             c.mode, true);
        const auto after = t.Raw();
        for (int y = 0; y < kH; ++y) {
          for (int x = 0; x < kW; ++x) {
            const std::uint32_t was = t.At(t.before, x, y);
            // The destination rectangle starts at (2, 3), so target pixel (x, y) shows source
            // index (y - 3) * 4 + x - 2. Pixel (5, 5), for one, shows index 11, the last.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 6;
            const std::uint32_t want =
                inside ? Step(f, c.color, c.mode,
                              was, src[static_cast<std::size_t>((y - 3) * 4 + x - 2)])
                       : was;
            EXPECT_EQ(t.At(after, x, y), want) << x << "," << y;
          }
        }
        EXPECT_TRUE(t.GuardsIntact());
        if (palette) {
          // Both source kinds must agree bit for bit, besides each matching the reference.
          EXPECT_EQ(after, plain);
        } else {
          plain = after;
        }
      }
    }
  }
}

// An untinted, unmirrored normal paint with the fast flag, from a source that has a surface, must
// become a single Blt. The result is then checked against the software route for the same pixels.
TEST(DDScaledTest, SurfaceSourcesAreStretchedByDirectDraw) {
  // Opaque, and with two clear pixels.
  std::vector<std::uint32_t> keyed = Distinct(16);
  // These pixels have alpha 0, which a surface can express through a colour key. Partial alpha it
  // cannot, as the next test shows.
  keyed[5] = keyed[10] = 0;
  for (const auto& pixels : {Distinct(16), keyed}) {
    const bool clear = pixels[5] == 0;
    SCOPED_TRACE(clear ? "clear pixels" : "opaque");
    std::vector<std::uint32_t> blitted;
    {
      Target t(k32, kW, kH);
      DDImage source(t.display.display.get());
      source.SetPixels(pixels.data(), 4, 4);
      // Asking for the surface here builds it before the log starts, so the log holds only the
      // calls of the paint itself.
      ASSERT_NE(source.GetSurface(), nullptr);
      wt::DirectDrawCallLog log;
      t.image->PaintScaled(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0,
                           true);
      int blts = 0;
      for (const wt::DDCallRecord& call : log.Calls()) {
        if (call.call != "Blt") continue;
        ++blts;
        EXPECT_EQ(call.object, t.image->mSurface);
        EXPECT_EQ(call.source, source.mSurface);
        // The source key flag is wanted only when the source has clear pixels; an opaque source
        // must be copied without it.
        EXPECT_EQ(call.flags, w32::DDBLT_WAIT | (clear ? w32::DDBLT_KEYSRC : 0));
      }
      EXPECT_EQ(blts, 1);
      EXPECT_EQ(t.image->mBits, nullptr);
      blitted = t.Raw();
    }
    // The software stretch of the same pixels gives the same colours.
    Target t(k32, kW, kH);
    auto twin = MakeMemoryImage(4, 4, pixels);
    t.image->PaintScaled(twin.get(), Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0,
                         true);
    const auto software = t.Raw();
    ASSERT_EQ(software.size(), blitted.size());
    for (std::size_t i = 0; i < software.size(); ++i) {
      // Only the colour bits have to agree. The software blend also writes the source alpha into
      // the top byte, so that byte is masked off on both sides.
      EXPECT_EQ(software[i] & 0xFFFFFFu, blitted[i] & 0xFFFFFFu) << i;
    }
  }
}

// Each case breaks one condition for the DirectDraw stretch and leaves the others met, so each
// condition is tested by itself.
TEST(DDScaledTest, OtherStretchesOfSurfaceSourcesDrawInSoftware) {
  struct Case {
    const char* name;
    Color color;
    int mode;
    bool fast;
    bool mirrored;
    bool partialAlpha;  // a source no surface can hold
  };
  const Case cases[] = {
      {"tinted", Color(255, 255, 255, 200), 0, true, false, false},
      {"additive", Color::White, 1, true, false, false},
      {"filtered", Color::White, 0, false, false, false},
      {"mirrored", Color::White, 0, true, true, false},
      {"translucent source", Color::White, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(k565, kW, kH);
    DDImage source(t.display.display.get());
    auto pixels = Distinct(16);
    if (c.partialAlpha) pixels[6] = 0x80402010u;
    source.SetPixels(pixels.data(), 4, 4);
    // One half-transparent pixel is enough to leave the source without a surface. For the other
    // cases this call builds the surface ahead of the log.
    EXPECT_EQ(source.GetSurface() == nullptr, c.partialAlpha);
    wt::DirectDrawCallLog log;
    if (c.mirrored) {
      t.image->PaintScaledFlipped(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, c.color,
                                  c.mode, c.fast);
    } else {
      t.image->PaintScaled(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, c.color, c.mode,
                           c.fast);
    }
    for (const std::string& call : log.Names()) EXPECT_NE(call, "Blt");
    // Without this check, a call that drew nothing at all would also pass the test for a missing
    // Blt.
    EXPECT_NE(t.Raw(), t.before);
  }
}

// The expected picture is put together by hand from three public steps: clip, filter into a
// temporary image, paint that image. The filtered PaintScaled must match it exactly.
TEST(DDScaledTest, FilteredStretchIsFilteringThenAPlainPaint) {
  auto withAlpha = Distinct(48);
  withAlpha[7] = 0x80402010u;
  withAlpha[20] = 0;
  struct Case {
    const char* name;
    Color color;
    int mode;
    Rect dest;
  };
  const Case cases[] = {
      {"enlarged", Color::White, 0, Rect(1, 1, 10, 7)},
      {"reduced, tinted", Color(250, 100, 30, 200), 0, Rect(2, 2, 3, 2)},
      {"additive, off the image", Color::White, 1, Rect(-3, 4, 14, 9)},
  };
  const Rect src(1, 0, 6, 5);
  for (const Format& f : {k565, k32}) {
    for (const Case& c : cases) {
      // A clip reaching far past the image, too: only the part on the image is drawn.
      for (const Rect& clip : {kAll, Rect(-5000, -5000, 9000, 9000)}) {
        SCOPED_TRACE(std::string(f.name) + " " + c.name + (clip == kAll ? "" : ", wide clip"));
        std::vector<std::uint32_t> direct;
        {
          Target t(f, kW, kH);
          auto source = MakeMemoryImage(8, 6, withAlpha);
          const int images = t.display.app.registered;
          t.image->PaintScaled(source.get(), c.dest, src, clip, c.color, c.mode, false);
          // Any temporary image the filtered stretch registers with the application must be
          // unregistered again by the time the call returns.
          EXPECT_EQ(t.display.app.registered, images);
          // Where the picture stayed on the surface, the surface alone holds it.
          EXPECT_TRUE(t.image->mSurface == nullptr || t.image->mBits == nullptr);
          direct = t.Raw();
          EXPECT_NE(direct, t.before);
        }
        // The whole clipped destination filtered, and its part on the image painted.
        Target t(f, kW, kH);
        auto source = MakeMemoryImage(8, 6, withAlpha);
        Rect dest;
        double sx = 0, sy = 0, sw = 0, sh = 0;
        // The clipped destination goes into dest and the matching source window into four doubles,
        // as clipping can start the source between two pixels.
        ASSERT_TRUE(MemoryImage::ClipScaledPaint(c.dest, dest, src, clip, sx, sy, sw, sh));
        MemoryImage filtered;
        filtered.Create(dest.mWidth, dest.mHeight);
        MemoryImage::PaintScaledFiltered(filtered, source.get(),
                                         Rect(0, 0, dest.mWidth, dest.mHeight), sx, sy, sw, sh);
        // With the wide clip, Rect(-3, 4, 14, 9) stays whole and is filtered at 14 by 9. The part
        // shown is (0, 4, 11, 6), painted from offset (3, 0) of the filtered image. With kAll the
        // clip has already cut dest, and the offset is 0.
        const Rect shown = Rect::Intersection(dest, kAll);
        t.image->Paint(&filtered, shown.mX, shown.mY,
                       Rect(shown.mX - dest.mX, shown.mY - dest.mY, shown.mWidth, shown.mHeight),
                       c.color, c.mode);
        EXPECT_EQ(t.Raw(), direct);
      }
    }
  }
}

// For these destinations a filtered stretch must work on the memory pixels and create no surface.
// A plain MemoryImage given the same paint serves as the reference.
TEST(DDScaledTest, DestinationsWithAlphaOr3DStretchTheirMemoryPixels) {
  const auto src = Distinct(30);
  const char* const kinds[] = {"partial alpha", "3D on", "clear pixels"};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kinds[kind]);
    Target t(k32, kW, kH);
    std::vector<std::uint32_t> pixels(kW * kH, 0xFF336699u);
    // Kind 1 keeps all pixels opaque, so there the 3D flag alone has to select the memory path.
    if (kind == 0) pixels[3] = 0x80336699u;
    if (kind == 2) pixels[3] = pixels[40] = 0x00336699u;
    t.MakeImage(pixels, kind != 0);
    if (kind == 1) t.display.display->mIs3D = true;
    MemoryImage twin;
    twin.SetPixels(pixels.data(), kW, kH);
    auto source = MakeMemoryImage(6, 5, src);
    // Colour and mode are not used on this path.
    twin.PaintScaled(source.get(), Rect(1, 1, 9, 7), Rect(0, 0, 6, 5), kAll, Color::White, 0,
                     false);
    t.image->PaintScaled(source.get(), Rect(1, 1, 9, 7), Rect(0, 0, 6, 5), kAll,
                         Color(10, 20, 30, 40), 1, false);
    EXPECT_EQ(t.image->mSurface, nullptr);
    const std::uint32_t* bits = t.image->GetPixels();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + kW * kH),
              std::vector<std::uint32_t>(twin.mBits, twin.mBits + kW * kH));
    t.display.display->mIs3D = false;
  }
}

// An empty clipped destination must end the call before it touches the target's surface, whichever
// route the paint would have taken.
TEST(DDScaledTest, EmptyDestinationsDrawNothing) {
  struct Case {
    const char* name;
    Rect dest;
    Rect clip;
  };
  const Case cases[] = {
      {"width 0", Rect(2, 2, 0, 4), kAll},
      {"width -5", Rect(8, 2, -5, 4), kAll},
      {"height -1", Rect(2, 2, 4, -1), kAll},
      {"clip elsewhere", Rect(2, 2, 4, 4), Rect(7, 7, 3, 3)},
      {"clip touching the right edge", Rect(2, 2, 4, 4), Rect(6, 0, 4, 8)},
      {"clip touching the bottom edge", Rect(2, 2, 4, 4), Rect(0, 6, 8, 4)},
  };
  const auto src = Distinct(16);
  Target t(k565, kW, kH);
  auto source = MakeMemoryImage(4, 4, src);
  DDImage surfaceSource(t.display.display.get());
  surfaceSource.SetPixels(src.data(), 4, 4);
  for (const Case& c : cases) {
    // Variant 0 is the filtered stretch, 1 the nearest one, 2 the mirrored one, and 3 the filtered
    // one from a source that has a surface.
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(variant));
      wt::DirectDrawCallLog log;
      Wexo::Image* from = variant == 3 ? static_cast<Wexo::Image*>(&surfaceSource) : source.get();
      if (variant == 2) {
        t.image->PaintScaledFlipped(from, c.dest, Rect(0, 0, 4, 4), c.clip, Color::White, 0,
                                    true);
      } else {
        t.image->PaintScaled(from, c.dest, Rect(0, 0, 4, 4), c.clip, Color::White, 0,
                             variant == 1);
      }
      EXPECT_TRUE(log.Names(t.image->mSurface).empty());
      EXPECT_NE(t.image->mBits, nullptr);  // the memory copies stay
    }
  }
  // One target serves all the cases, so a single stray pixel from any of them shows up here.
  EXPECT_EQ(t.Raw(), t.before);
  // Source rectangles outside their image.
  for (const Rect& r : {Rect(-1, 0, 4, 4), Rect(1, 0, 4, 4), Rect(0, 0, 4, 5), Rect(0, 0, 0, 4)}) {
    // The 4 by 4 source is overrun on the left, on the right (1 + 4 = 5) and at the bottom, and
    // the last rectangle has no width. Each is refused whole, not trimmed to fit.
    t.image->PaintScaled(source.get(), Rect(1, 1, 8, 8), r, kAll, Color::White, 0, true);
    t.image->PaintScaled(source.get(), Rect(1, 1, 8, 8), r, kAll, Color::White, 0, false);
    t.image->PaintScaledFlipped(source.get(), Rect(1, 1, 8, 8), r, kAll, Color::White, 0, true);
  }
  EXPECT_EQ(t.Raw(), t.before);
  // The source counts as drawn even though none of its pixels reached the target.
  EXPECT_TRUE(source->mDrawn);
}

// The nearest and mirrored stretches need a destination surface. Whether the image's alpha rules
// one out or DirectDraw refuses to create it, the call must return with the memory pixels
// unaltered.
TEST(DDScaledTest, DestinationsWithoutASurfaceDrawNothing) {
  const auto src = Distinct(16);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "partial alpha" : "surface refused");
    Target t(k32, kW, kH);
    DDImage source(t.display.display.get());
    source.SetPixels(src.data(), 4, 4);
    ASSERT_NE(source.GetSurface(), nullptr);
    std::vector<std::uint32_t> pixels(kW * kH, 0xFF336699u);
    if (kind == 0) pixels[3] = 0x80336699u;
    t.MakeImage(pixels, false);
    {
      // The refusal applies only to surfaces of the target's size. The source already has its own
      // from the check above.
      wt::FailDirectDrawCall refused(wt::DDCall::CreateSurface, w32::DDERR_OUTOFVIDEOMEMORY,
                                     wt::FailDirectDrawCall::kEvery,
                                     wt::SurfaceMatch::ImageSurface(kW, kH));
      t.image->PaintScaled(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0,
                           true);
      t.image->PaintScaledFlipped(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll,
                                  Color::White, 0, true);
      // The filtered stretch of an opaque destination: its plain paint finds no surface.
      if (kind == 1) {
        // Left out for the partial alpha kind, because there the filtered stretch draws into the
        // memory pixels and would rightly change them.
        t.image->PaintScaled(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White,
                             0, false);
      }
    }
    EXPECT_EQ(t.image->mSurface, nullptr);
    ASSERT_NE(t.image->mBits, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(t.image->mBits, t.image->mBits + kW * kH), pixels);
  }
}

TEST(DDScaledTest, RefusedLocks) {
  const auto src = Distinct(16);
  // The software stretch cannot lock: nothing drawn, nothing released.
  {
    Target t(k565, kW, kH);
    auto source = MakeMemoryImage(4, 4, src);
    {
      wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST);
      wt::DirectDrawCallLog log;
      t.image->PaintScaled(source.get(), Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll,
                           Color::White, 0, true);
      // A Lock that failed must not be paired with an Unlock.
      for (const std::string& call : log.Names()) EXPECT_NE(call, "Unlock");
    }
    EXPECT_EQ(t.image->mLockCount, 0);
    EXPECT_NE(t.image->mBits, nullptr);
    EXPECT_EQ(t.Raw(), t.before);
  }
  // The surface the caller holds is let go for the DirectDraw stretch and cannot be taken
  // again: the call ends there, the lock count as it was and the memory copies in place.
  {
    Target t(k32, kW, kH);
    DDImage source(t.display.display.get());
    source.SetPixels(src.data(), 4, 4);
    ASSERT_NE(source.GetSurface(), nullptr);
    // The caller's own lock brings the count to 1, and a Blt cannot run while the surface is
    // locked. The paint has to unlock, blit and lock again around it.
    ASSERT_TRUE(t.image->LockSurface());
    wt::DirectDrawCallLog log;
    {
      // Fails one Lock only, the one that follows the Blt, so that the surface can be read back
      // normally at the end.
      wt::FailDirectDrawCall relock(wt::DDCall::Lock, w32::DDERR_SURFACELOST, 1,
                                    wt::SurfaceMatch::ImageSurface(kW, kH));
      t.image->PaintScaled(&source, Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0,
                           true);
      EXPECT_EQ(relock.Failures(), 1);
    }
    EXPECT_EQ(log.Names(t.image->mSurface),
              (std::vector<std::string>{"Unlock", "Blt", "Lock"}));
    // The count stays at 1 although the surface is no longer locked, so the caller's UnlockSurface
    // still balances. The null lpSurface is what tells that the pixels are gone.
    EXPECT_EQ(t.image->mLockCount, 1);
    EXPECT_EQ(t.image->mLockedSurfaceDesc.lpSurface, nullptr);
    EXPECT_NE(t.image->mBits, nullptr);
    // The software stretch under the lost lock finds no pixels; the last unlock gives up
    // nothing.
    auto twin = MakeMemoryImage(4, 4, src);
    t.image->PaintScaled(twin.get(), Rect(1, 1, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0,
                         true);
    t.image->UnlockSurface();
    EXPECT_EQ(t.image->mLockCount, 0);
    // The log has not grown: the nested stretch tried no new Lock, and the last UnlockSurface
    // lowered the count without calling Unlock on a surface that was not locked.
    EXPECT_EQ(log.Names(t.image->mSurface),
              (std::vector<std::string>{"Unlock", "Blt", "Lock"}));
    // The Blt itself went through.
    const auto after = t.Raw();
    EXPECT_NE(after, t.before);
  }
}

// Many random paints pile up on one target and are judged together at the end by two rules:
// nothing outside the clip changes, and no green appears inside it.
TEST(DDScaledTest, RandomStretchesStayInsideTheClipAndTheSourceRectangle) {
  std::mt19937 random(1214);
  std::uniform_int_distribution<int> coordinate(-20, 30);
  // Zero and negative sizes are included on purpose, as they must be accepted and draw nothing.
  std::uniform_int_distribution<int> size(-4, 40);
  std::uniform_int_distribution<int> pick(0, 9);
  // The source rectangle (2, 1, 5, 4) inside a green border the nearest stretches never read.
  std::vector<std::uint32_t> pixels(9 * 7, 0xFF00FF00u);
  for (int y = 1; y < 5; ++y) {
    for (int x = 2; x < 7; ++x) {
      // No pixel of the inner rectangle has any green. The blue sum is at most 6 * 5 + 4 * 3 = 42,
      // so it cannot carry into the green byte, and a red overflow is absorbed by the alpha bits.
      pixels[static_cast<std::size_t>(y * 9 + x)] =
          (x + y) % 3 == 0 ? 0x80F000F0u : 0xFF000000u | static_cast<std::uint32_t>(x * 0x300005 + y * 0x50003);
    }
  }
  const Rect inner(2, 1, 5, 4);
  for (const Format& f : {k565, k555, k444, k32}) {
    SCOPED_TRACE(f.name);
    Target t(f, 24, 18);
    // Starting from black means that blending, adding and tinting all keep green at 0 unless a
    // border pixel is read.
    t.MakeImage(std::vector<std::uint32_t>(24 * 18, 0xFF000000u));
    auto source = MakeMemoryImage(9, 7, pixels);
    const Rect clip(3, 2, 17, 13);
    for (int n = 0; n < 300; ++n) {
      Rect dest(coordinate(random), coordinate(random), size(random), size(random));
      // An extreme width tests the scaling arithmetic for overflow. The right edge itself still
      // fits an int: at most 30 + 2000000000.
      if (pick(random) == 0) dest.mWidth = 2000000000;
      if (pick(random) == 0) dest.mHeight = -2000000000;
      Rect src = inner;
      if (pick(random) == 0) src = Rect(coordinate(random), coordinate(random), size(random), size(random));
      const Color color = pick(random) < 5 ? Color::White : Color(200, 255, 90, 170);
      const int mode = pick(random) % 4;
      if (pick(random) < 5) {
        // The fast flag is fixed to true here, as the rule about the green border holds for
        // nearest sampling. The mirrored call below may take either value.
        t.image->PaintScaled(source.get(), dest, src, clip, color, mode, true);
      } else {
        t.image->PaintScaledFlipped(source.get(), dest, src, clip, color, mode, pick(random) < 5);
      }
    }
    const auto after = t.Raw();
    int drawn = 0;
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 24; ++x) {
        const std::uint32_t px = t.At(after, x, y);
        if (x < clip.mX || y < clip.mY || x >= clip.mX + clip.mWidth || y >= clip.mY + clip.mHeight) {
          EXPECT_EQ(px, t.At(t.before, x, y)) << x << "," << y;
          continue;
        }
        if (px != 0) ++drawn;
        EXPECT_EQ(px & f.mask[1], 0u) << x << "," << y;
      }
    }
    // Guards against a run in which nearly every paint was rejected and the checks above had
    // nothing to look at. The clip holds 17 * 13 = 221 pixels.
    EXPECT_GT(drawn, 20);
    EXPECT_TRUE(t.GuardsIntact());
  }
}

// For surfaces of 24 and 8 bits the software stretch has no pixel step: it locks, writes nothing
// and must still unlock.
TEST(DDScaledTest, OtherDepthsAreLockedAndLeftAlone) {
  const auto src = Distinct(16);
  for (int bits : {24, 8}) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (mirrored ? " mirrored" : ""));
      Target t(k32, 8, 6);
      w32::IDirectDrawSurface* surface =
          display_test::MakeSurfaceOfDepth(*t.display.display, bits, 8, 6);
      ASSERT_NE(surface, nullptr);
      DDImage image(t.display.display.get());
      ASSERT_EQ(image.SetSurface(surface), w32::DD_OK);
      // Drops the test's own reference. The image has to hold one of its own, since its surface is
      // used from here on.
      surface->Release();
      // Compared as raw bytes, because the pixel reference above covers only the 16-bit and 32-bit
      // formats.
      const auto was = display_test::SurfaceBytes(image.mSurface);
      auto source = MakeMemoryImage(4, 4, src);
      wt::DirectDrawCallLog log;
      if (mirrored) {
        image.PaintScaledFlipped(source.get(), Rect(1, 1, 6, 4), Rect(0, 0, 4, 4), kAll,
                                 Color::White, 0, true);
      } else {
        image.PaintScaled(source.get(), Rect(1, 1, 6, 4), Rect(0, 0, 4, 4), kAll,
                          Color(200, 100, 50, 255), 1, true);
      }
      EXPECT_EQ(log.Names(image.mSurface), (std::vector<std::string>{"Lock", "Unlock"}));
      EXPECT_EQ(image.mLockCount, 0);
      EXPECT_EQ(display_test::SurfaceBytes(image.mSurface), was);
    }
  }
}

// What the 3D screen shows after `draw`, on a fresh display with 3D.
std::vector<std::uint32_t> OnScreen(
    const std::function<void(d3d_rig::Rig&, DDImage&, MemoryImage&)>& draw) {
  // Each call builds its own rig, so the two pictures being compared cannot influence each other
  // through leftover state.
  d3d_rig::Rig rig;
  EXPECT_EQ(rig.result, Wexo::RESULT_OK);
  DDImage screen(rig.display.get());
  // Wrapping the display's draw surface is what makes this image the screen. The check below
  // confirms it, as the routing under test depends on it.
  screen.SetSurface(rig.display->mDrawSurface);
  EXPECT_TRUE(screen.IsScreenSurface());
  rig.ClearTo(0x000000);
  // Red on the left, blue on the right, so a mirror shows.
  auto source = d3d_rig::MakeImage(rig, 8, 4, [](int x, int) {
    return x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  });
  draw(rig, screen, *source);
  return rig.Pixels();
}

// With 3D on, a stretch onto the screen image must give the same picture as calling the renderer
// directly with the same arguments, mirrored or not.
TEST(DDScaledTest, The3DScreenStretchesThroughTheRenderer) {
  const Rect dest(20, 10, 64, 16), src(0, 0, 8, 4), clip(0, 0, 200, 100);
  const Color tint(255, 200, 100, 255);
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "plain");
    const auto direct = OnScreen([&](d3d_rig::Rig& rig, DDImage&, MemoryImage& source) {
      rig.renderer().PaintScaled(&source, dest, src, clip, tint, 0, mirrored);
    });
    const auto routed = OnScreen([&](d3d_rig::Rig&, DDImage& screen, MemoryImage& source) {
      if (mirrored) {
        screen.PaintScaledFlipped(&source, dest, src, clip, tint, 0, true);
      } else {
        screen.PaintScaled(&source, dest, src, clip, tint, 0, true);
      }
      EXPECT_TRUE(source.mDrawn);
    });
    EXPECT_EQ(routed, direct);
    // The left end shows red unless mirrored.
    const std::uint32_t left = routed[static_cast<std::size_t>(18 * 320 + 24)];
    // The sample is pixel (24, 18) in rows of 320. It lies 4 pixels into dest, which is enlarged 8
    // times across, so it shows source column 0, or column 7 when mirrored. The tint leaves red at
    // full strength and dims blue, so the comparison still tells them apart.
    EXPECT_EQ((left >> 16) > (left & 0xFF), !mirrored) << std::hex << left;
  }
}

}  // namespace

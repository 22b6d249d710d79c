// Fills and lines drawn straight into surface images: exact pixels on 565, 555 and 32-bit
// surfaces against per-pixel references, the line geometry, the anti-aliased coverages, which
// calls take the surface and which the memory pixels, and a surface that refuses its lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/DrawMode.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using display_test::SurfaceDisplay;
namespace wt = w32::testing;
using Wexo::Color;
using Wexo::DDImage;
using Wexo::Rect;

// The masks stand in red, green, blue order, the same order in which Chan numbers the channels, so
// one index picks both a channel's value and its field.
struct Format {
  const char* name;
  int bits;
  std::uint32_t mask[3];
};

const Format kFormats[] = {
    {"565", 16, {0xF800, 0x07E0, 0x001F}},
    {"555", 16, {0x7C00, 0x03E0, 0x001F}},
    {"32", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}},
};

// Small enough to compare whole surfaces. The largest usable coordinates are (5, 4), and several
// cases end exactly there to reach the last column and row.
constexpr int kW = 6;
constexpr int kH = 5;

// Opaque pixels of varied colours, so that blends read different destinations.
std::vector<std::uint32_t> Pattern() {
  std::vector<std::uint32_t> p(kW * kH);
  for (int i = 0; i < kW * kH; ++i) {
    // From i = 6 on the sum needs more than 24 bits, and the carry runs into the top byte. The OR
    // with 0xFF000000 absorbs it, so the alpha stays 255 and the image can live on a surface.
    p[static_cast<std::size_t>(i)] =
        0xFF000000u | static_cast<std::uint32_t>(i * 0x2B1F07 + 0x103050);
  }
  return p;
}

// One display in a given format with one image already on its surface. Drawing changes the
// destination that blends read, so tests build a new Scene for each combination instead of reusing
// one.
struct Scene {
  // The body uses EXPECT because gtest's ASSERT macros return from the function, which a
  // constructor does not allow.
  explicit Scene(const Format& f) : d(f.bits, f.mask[0], f.mask[1], f.mask[2]) {
    EXPECT_TRUE(d.Open());
    image = std::make_unique<DDImage>(d.display.get());
    const std::vector<std::uint32_t> p = Pattern();
    image->SetPixels(p.data(), kW, kH);
    EXPECT_TRUE(image->BuildSurface());
    // Read back from the surface, not copied from Pattern(), so it holds the values after
    // conversion to the surface format. The references take these stored values as their
    // destination.
    before = Raw();
  }
  // The surface's pixels as stored.
  std::vector<std::uint32_t> Raw() {
    std::vector<std::uint32_t> out;
    // A refused lock gives an empty vector. Callers that index the result depend on the lock
    // succeeding, and a size check tells the two outcomes apart.
    if (!image->LockSurface()) return out;
    const w32::DDSURFACEDESC& desc = image->mLockedSurfaceDesc;
    for (int y = 0; y < kH; ++y) {
      // lPitch counts bytes and may exceed the width of a row, so the row address is worked out on
      // a byte pointer before the cast to 16-bit or 32-bit pixels.
      const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
      for (int x = 0; x < kW; ++x) {
        out.push_back(desc.ddpfPixelFormat.dwRGBBitCount == 16
                          ? reinterpret_cast<const std::uint16_t*>(row)[x]
                          : reinterpret_cast<const std::uint32_t*>(row)[x]);
      }
    }
    image->UnlockSurface();
    return out;
  }
  // Declared before the image, so it is destroyed after it: the image was built on a pointer to
  // this display.
  SurfaceDisplay d;
  std::unique_ptr<DDImage> image;
  std::vector<std::uint32_t> before;
};

std::uint32_t Chan(const Color& c, int i) {
  return static_cast<std::uint32_t>(i == 0 ? c.GetRed() : i == 1 ? c.GetGreen() : c.GetBlue());
}

// The references, one channel at a time in 64-bit arithmetic.
std::uint32_t RefFill(const Format& f, const Color& c, std::uint32_t d) {
  const std::uint64_t a = static_cast<std::uint64_t>(c.GetAlpha());
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    // Products are taken with the mask in place, without shifting the field down. A 32-bit red
    // mask times 256 needs 32 bits, and 64-bit arithmetic leaves room for the sums on top.
    const std::uint64_t m = f.mask[i], v = Chan(c, i);
    if (a == 255) {
      // On 16-bit surfaces the + 1 lets 255 reach the full field: 256 * m >> 8 is m. Without it,
      // as on 32-bit surfaces, 255 * 255 >> 8 gives 254, so white is stored as 0xFE in each
      // channel.
      out |= (((f.bits == 16 ? v + 1 : v) * m) >> 8) & m;
    } else {
      // The colour is scaled by alpha first, then packed. For v = 192 and alpha 128 at 16 bits:
      // (24576 + 128) >> 8 = 96, plus 1 is 97, and 97 * 31 >> 8 gives 11 in a five-bit field.
      const std::uint64_t cv = ((v * a + (f.bits == 16 ? 128 : 127)) >> 8) + 1;
      out |= ((cv * m) >> 8) & m;
      // Added, not ORed, because the colour's part and the destination's part can set the same
      // bits. With alpha 0 the weight is 256, so the field comes through unchanged.
      out += (((d & m) * (256 - a) + (f.bits == 16 ? m : 0)) >> 8) & m;
    }
  }
  return static_cast<std::uint32_t>(out);
}

std::uint32_t RefLine(const Format& f, const Color& c, std::uint32_t d) {
  const std::uint64_t a = static_cast<std::uint64_t>(c.GetAlpha());
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t m = f.mask[i];
    const std::uint64_t v = a == 255 ? Chan(c, i) : (Chan(c, i) * a + 128) >> 8;
    // Half a mask is added for rounding, and there is no + 1 on the value, so lines pack
    // differently from fills: 255 in a five-bit field gives (7905 + 15.5) / 256, cut to 30, where
    // a fill gives 31.
    out += ((v * m + (m >> 1)) >> 8) & m;
    if (a != 255) out += (((d & m) * (256 - a) + (m >> 1)) >> 8) & m;
  }
  return static_cast<std::uint32_t>(out);
}

// The mask must not be zero: no bit would ever stop the loop, and the shift would run past the
// width of the type.
int Shift(std::uint32_t m) {
  int s = 0;
  while (((m >> s) & 1u) == 0) ++s;
  return s;
}
// Counting set bits gives the field width only because the bits of each mask are contiguous.
int Width(std::uint32_t m) { return __builtin_popcount(m); }

std::uint32_t RefAdd(const Format& f, const Color& c, std::uint32_t d) {
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = f.mask[i];
    const std::uint32_t max = m >> Shift(m);
    // Alpha is applied by dividing by 255, so an opaque colour keeps its exact value, and the
    // result is then cut to the field's width. Alpha 100 with channel 255 gives 100, and 100 >> 3
    // = 12 in a five-bit field.
    const std::uint32_t s = (static_cast<std::uint32_t>(c.GetAlpha()) * Chan(c, i) / 255) >>
                            (8 - Width(m));
    // The clamp happens while the field is shifted down to bit 0. A sum above max would otherwise
    // carry into the neighbouring channel.
    out |= std::min(((d & m) >> Shift(m)) + s, max) << Shift(m);
  }
  return out;
}

// The anti-aliased line's mix of one pixel with coverage w.
std::uint32_t RefMix(const Format& f, const Color& c, std::uint32_t d, std::uint32_t w) {
  // Translucency lowers the coverage before any mixing. Alpha 90 with w = 255 gives 91 * 255 >> 8
  // = 90.
  if (c.GetAlpha() < 255) w = ((static_cast<std::uint32_t>(c.GetAlpha()) + 1) * w) >> 8;
  std::uint32_t p = 0;
  // Packs the opaque colour without rounding up, so a full channel ends one below the maximum: 30
  // of 31, 62 of 63 or 254 of 255.
  for (int i = 0; i < 3; ++i) p |= ((Chan(c, i) * f.mask[i]) >> 8) & f.mask[i];
  if (f.bits == 32) {
    std::uint32_t out = 0;
    for (int sh : {0, 8, 16}) {
      out |= ((((p >> sh) & 255) * w + ((d >> sh) & 255) * (256 - w)) >> 8) << sh;
    }
    return out;
  }
  // Each field keeps five bits of weight, the green field spread above the others.
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = f.mask[i];
    const std::uint32_t pf = (p & m) >> Shift(m), df = (d & m) >> Shift(m);
    // The two five-bit weights add up to 32 when w is a multiple of 8 and to 31 otherwise, so the
    // sum cannot overflow the field. At w = 255 they are 31 and 0: a field of 30 becomes 30 * 31
    // >> 5 = 29 and the destination drops out.
    const std::uint32_t field = ((pf * (w >> 3)) >> 5) + ((df * ((256 - w) >> 3)) >> 5);
    out += field << Shift(m);
  }
  return out;
}

// Alpha 255 takes the separate opaque formula in the references, while 1, 128 and 254 cover both
// ends and the middle of the blending one.
const Color kColours[] = {Color(255, 255, 255, 255), Color(0x12, 0x9A, 0xE7, 255),
                          Color(0xC0, 0x20, 0x70, 128), Color(0x33, 0xFF, 0x01, 1),
                          Color(0xFF, 0x80, 0x00, 254)};

TEST(DDFills, RectangleFillsMatchTheReferenceInEveryFormat) {
  // An inner rectangle, the whole surface, the last corner pixel, then two empty ones. Zero width
  // and negative height make the inside test below false everywhere, so those fills must leave the
  // surface as it was.
  const Rect rects[] = {Rect(1, 1, 3, 2), Rect(0, 0, kW, kH), Rect(5, 4, 1, 1), Rect(2, 2, 0, 3),
                        Rect(2, 2, 3, -1)};
  for (const Format& f : kFormats) {
    for (const Color& c : kColours) {
      for (const Rect& r : rects) {
        SCOPED_TRACE(std::string(f.name) + " alpha " + std::to_string(c.GetAlpha()) + " rect " +
                     std::to_string(r.mX) + "," + std::to_string(r.mWidth));
        Scene s(f);
        s.image->FillRect(r, c, Wexo::DRAWMODE_NORMAL);
        EXPECT_EQ(s.image->mBits, nullptr);  // the surface alone holds the picture
        const std::vector<std::uint32_t> after = s.Raw();
        // An ASSERT, because the loops below index after, which is empty if Raw could not lock.
        ASSERT_EQ(after.size(), s.before.size());
        for (int y = 0; y < kH; ++y) {
          for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kW + x);
            const bool inside = x >= r.mX && x < r.mX + r.mWidth && y >= r.mY &&
                                y < r.mY + r.mHeight;
            EXPECT_EQ(after[i], inside ? RefFill(f, c, s.before[i]) : s.before[i])
                << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(DDFills, WhiteAndTransparentFillsAndLinesPackAsDocumented) {
  struct Case {
    int format;
    std::uint32_t fillWhite, lineWhite;
  };
  // White as a fill reaches full 16-bit fields, but as a sloping line it stops at 30 and 62. On
  // 32-bit surfaces both come to 0xFE per channel.
  const Case cases[] = {{0, 0xFFFF, (30u << 11) | (62u << 5) | 30u},
                        {1, 0x7FFF, (30u << 10) | (30u << 5) | 30u},
                        {2, 0x00FEFEFE, 0x00FEFEFE}};
  for (const Case& k : cases) {
    const Format& f = kFormats[k.format];
    SCOPED_TRACE(f.name);
    Scene s(f);
    s.image->FillRect(Rect(0, 0, 2, 1), Color::White, Wexo::DRAWMODE_NORMAL);
    s.image->DrawLine(0, 1, 1, 2, Color::White, Wexo::DRAWMODE_NORMAL);
    // Level and upright lines, smooth or not, are fills.
    s.image->DrawLineSmooth(2, 4, 3.5, 4, Color::White, Wexo::DRAWMODE_NORMAL);
    // The start y of 2.5 falls in row 2, so this line covers rows 2 and 3 of column 5. These are
    // the last two indices checked below, and they must show the fill's white, not the line's.
    s.image->DrawLine(5, 2.5, 5, 3, Color::White, Wexo::DRAWMODE_NORMAL);
    // Alpha 0 keeps the colour; a 32-bit pixel loses its top byte.
    s.image->FillRect(Rect(0, 3, 1, 1), Color(9, 9, 9, 0), Wexo::DRAWMODE_NORMAL);
    const std::vector<std::uint32_t> after = s.Raw();
    EXPECT_EQ(after[0], k.fillWhite);
    EXPECT_EQ(after[1], k.fillWhite);
    EXPECT_EQ(after[kW], k.lineWhite);
    EXPECT_EQ(after[2 * kW + 1], k.lineWhite);
    for (int i : {4 * kW + 2, 4 * kW + 3, 2 * kW + 5, 3 * kW + 5}) {
      EXPECT_EQ(after[static_cast<std::size_t>(i)], k.fillWhite) << i;
    }
    // The 16-bit mask changes nothing in a stored 16-bit pixel; only the 32-bit case really drops
    // bits here.
    EXPECT_EQ(after[3 * kW], s.before[3 * kW] & (f.bits == 16 ? 0xFFFFu : 0x00FFFFFFu));
  }
}

using Pixels = std::set<std::pair<int, int>>;

// The pixels a white line changes on a black 32-bit surface.
Pixels LinePixels(double x1, double y1, double x2, double y2) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  EXPECT_TRUE(d.Open());
  DDImage image(d.display.get());
  const std::vector<std::uint32_t> black(12 * 12, 0xFF000000u);
  image.SetPixels(black.data(), 12, 12);
  image.DrawLine(x1, y1, x2, y2, Color::White, Wexo::DRAWMODE_NORMAL);
  Pixels out;
  const std::uint32_t* back = image.GetPixels();
  for (int i = 0; back != nullptr && i < 144; ++i) {
    // The background's top byte is 0xFF, so only the colour bits can tell a drawn pixel.
    // Collecting into a set makes the result independent of drawing direction.
    if ((back[i] & 0xFFFFFF) != 0) out.insert({i % 12, i / 12});
  }
  return out;
}

TEST(DDFills, LinesStepThroughTheDocumentedPixels) {
  struct Case {
    double x1, y1, x2, y2;
    Pixels expected;
  };
  Pixels row2;
  for (int x = 0; x <= 10; ++x) row2.insert({x, 2});
  // Swapping the ends must give the same pixels, hence the reversed pairs. From (0, 0) to (5, 1)
  // the row rises 0.2 a column and changes at column 3, where 0.6 has passed one half. Fractional
  // ends can shorten a line: (0, 0) to (3, 1.9) stops at column 2.
  const Case cases[] = {
      {0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {5, 5, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {0, 0, 4.9, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
      {0, 0, 3, 1.9, {{0, 0}, {1, 0}, {2, 1}}},
      {3, 1.9, 0, 0, {{0, 0}, {1, 0}, {2, 1}}},
      {0, 2.9, 10, 3.0, row2},
      {1, 0, 0, 3, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      {10.7, 5.2, 3.9, 5.2, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      {2, 7, 2, 4, {{2, 4}, {2, 5}, {2, 6}, {2, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " +
                 std::to_string(c.x2) + "," + std::to_string(c.y2));
    EXPECT_EQ(LinePixels(c.x1, c.y1, c.x2, c.y2), c.expected);
  }
}

TEST(DDFills, BlendedLinesMatchTheReference) {
  for (const Format& f : kFormats) {
    for (const Color& c : kColours) {
      SCOPED_TRACE(std::string(f.name) + " alpha " + std::to_string(c.GetAlpha()));
      Scene s(f);
      s.image->DrawLine(0, 0, 4, 4, c, Wexo::DRAWMODE_NORMAL);
      const std::vector<std::uint32_t> after = s.Raw();
      for (int i = 0; i < kW * kH; ++i) {
        // Pixels whose x equals their y. Comparing the rest of the surface as well shows stray
        // pixels, and at alpha 128 a pixel blended twice would miss its reference.
        const bool on = i % kW == i / kW && i / kW <= 4;
        const std::uint32_t d = s.before[static_cast<std::size_t>(i)];
        EXPECT_EQ(after[static_cast<std::size_t>(i)], on ? RefLine(f, c, d) : d) << i;
      }
    }
  }
}

TEST(DDFills, AdditiveFillsAndLinesSaturate) {
  // White saturates the fields, black must add nothing, the third stays partly below the limit,
  // and the last one is scaled by its alpha before it is added.
  const Color colours[] = {Color::White, Color(0, 0, 0, 255), Color(0x40, 0x90, 0x10, 255),
                           Color(0xFF, 0x30, 0x80, 100)};
  for (const Format& f : kFormats) {
    for (const Color& c : colours) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(c.GetRed()));
      Scene s(f);
      s.image->FillRect(Rect(0, 0, kW, 2), c, Wexo::DRAWMODE_ADDITIVE);
      // Starts in row 2, just below the filled rows 0 and 1, so no pixel receives both additions
      // and one call of RefAdd per pixel is enough.
      s.image->DrawLine(0, 2, 2, 4, c, Wexo::DRAWMODE_ADDITIVE);
      const std::vector<std::uint32_t> after = s.Raw();
      for (int i = 0; i < kW * kH; ++i) {
        const int x = i % kW, y = i / kW;
        const bool on = y < 2 || (y >= 2 && x == y - 2);
        const std::uint32_t d = s.before[static_cast<std::size_t>(i)];
        EXPECT_EQ(after[static_cast<std::size_t>(i)], on ? RefAdd(f, c, d) : d) << i;
      }
    }
  }
}

TEST(DDFills, SmoothLinesMixTheDocumentedCoverages) {
  struct Mix {
    int x, y;
    std::uint32_t w;
  };
  struct Case {
    double x1, y1, x2, y2;
    std::vector<Mix> mixes;
  };
  // In the sloping cases each pair across the line shares 255, as 191 + 64 at column 1, and the
  // second pixel's part grows by 64 a step. The ends are single pixels, of weight 255 at the start
  // and 63 at the finish. The second case is the first reversed and the third is its transpose.
  const Case cases[] = {
      {0, 0, 4, 1, {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 0, 127}, {2, 1, 128}, {3, 0, 63},
                    {3, 1, 192}, {4, 1, 63}}},
      {4, 1, 0, 0, {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 0, 127}, {2, 1, 128}, {3, 0, 63},
                    {3, 1, 192}, {4, 1, 63}}},
      {0, 0, 1, 4, {{0, 0, 255}, {0, 1, 191}, {1, 1, 64}, {0, 2, 127}, {1, 2, 128}, {0, 3, 63},
                    {1, 3, 192}, {1, 4, 63}}},
      // Along the bottom row the second pixels would fall below the image.
      {0, 4, 4, 4, {{0, 4, 255}, {1, 4, 255}, {2, 4, 255}, {3, 4, 255}, {4, 4, 255}}},
      // Ends on one row but drifting up within it: the slope is taken as 0, not wrapped.
      {0, 0.9, 4, 0.1, {{0, 0, 255}, {1, 0, 255}, {2, 0, 255}, {3, 0, 255}, {4, 0, 255}}},
      // Down the last column the second pixels would fall past the right edge.
      {5, 0, 5, 4, {{5, 0, 255}, {5, 1, 255}, {5, 2, 255}, {5, 3, 255}, {5, 4, 255}}},
  };
  for (const Format& f : kFormats) {
    for (const Color& colour : {Color(0xE0, 0x40, 0x90, 255), Color(0x20, 0xF0, 0x60, 90)}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(f.name) + " from " + std::to_string(c.x1) + "," +
                     std::to_string(c.y1) + " alpha " + std::to_string(colour.GetAlpha()));
        Scene s(f);
        // Starts from the surface as stored, so pixels that a case does not list must keep their
        // old value, top byte included.
        std::vector<std::uint32_t> expected = s.before;
        for (const Mix& m : c.mixes) {
          std::uint32_t& p = expected[static_cast<std::size_t>(m.y * kW + m.x)];
          p = RefMix(f, colour, p, m.w);
        }
        if (c.y1 == c.y2 || c.x1 == c.x2) {
          // Straight into the blitter (the caller makes level and upright lines fills).
          s.image->SoftDrawLineSmooth(c.x1, c.y1, c.x2, c.y2, colour);
          EXPECT_EQ(s.Raw(), expected);
          continue;
        }
        // The case from y = 0.9 to 0.1 also comes here: its ends differ as doubles although both
        // lie in row 0, so it does not count as level.
        s.image->DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, colour, Wexo::DRAWMODE_NORMAL);
        EXPECT_EQ(s.Raw(), expected);
      }
    }
  }
}

std::uint32_t RefCoverage(const Format& f, const Color& c, std::uint32_t d, std::uint32_t cov) {
  // Coverage 255 gives 256 * alpha >> 8, which is alpha itself, and coverage 0 gives alpha >> 8 =
  // 0, which leaves the destination as it is.
  const std::uint64_t a = ((cov + 1) * static_cast<std::uint64_t>(c.GetAlpha())) >> 8;
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t m = f.mask[i];
    const std::uint64_t bits = (m * Chan(c, i) >> 8) & m;
    // Both products are summed before the single shift, unlike RefFill, which cuts each part
    // separately and can come out one lower.
    out |= ((bits * a + (d & m) * (256 - a)) >> 8) & m;
  }
  return static_cast<std::uint32_t>(out);
}

TEST(DDFills, CoverageSpansBlendByTheirCoverageBytes) {
  // Coverage rows for the box (1, 1) .. (4, 3), three bytes of row padding.
  constexpr int kRow = 7;
  std::vector<unsigned char> cover(kRow * 3);
  // The cast keeps the low byte, so the values wrap: index 9 holds 333 - 256 = 77. The padding
  // bytes are filled as well, so reading a row at the wrong stride gives wrong coverages.
  for (std::size_t i = 0; i < cover.size(); ++i) cover[i] = static_cast<unsigned char>(i * 37);
  cover[0] = 0;
  cover[1] = 255;
  // Four pixels in row 1, two in row 2, one in row 3 and an empty span that must draw nothing.
  // None overlap, so each pixel is blended once.
  const Wexo::Span spans[] = {{1, 1, 4}, {2, 2, 2}, {3, 1, 0}, {3, 3, 1}};
  for (const Format& f : kFormats) {
    for (const Color& c :
         {Color::White, Color(0x40, 0x90, 0x10, 255), Color(0xC0, 0x20, 0x70, 99)}) {
      SCOPED_TRACE(std::string(f.name) + " alpha " + std::to_string(c.GetAlpha()));
      Scene s(f);
      std::vector<std::uint32_t> expected = s.before;
      for (const Wexo::Span& span : spans) {
        for (int x = span.mX; x < span.mX + span.mWidth; ++x) {
          std::uint32_t& p = expected[static_cast<std::size_t>(span.mY * kW + x)];
          // Moves from image to box coordinates, as the box starts at (1, 1). Pixel (3, 2) reads
          // index 1 * 7 + 2 = 9.
          p = RefCoverage(f, c, p, cover[static_cast<std::size_t>((span.mY - 1) * kRow + x - 1)]);
        }
      }
      // The additive mode is passed on purpose to an expectation built from the ordinary blend:
      // coverage spans must come out the same whatever the mode.
      s.image->FillCoverageSpans(spans, 4, c, Wexo::DRAWMODE_ADDITIVE, cover.data(), 1, 1, kRow,
                                 3);
      EXPECT_EQ(s.image->mBits, nullptr);
      const std::vector<std::uint32_t> after = s.Raw();
      EXPECT_EQ(after, expected);
      // Coverage 0 leaves the pixel.
      EXPECT_EQ(after[kW + 1], s.before[kW + 1] & (f.bits == 16 ? 0xFFFFu : 0xFFFFFFu));
    }
  }
  Scene black(kFormats[0]);
  const std::vector<std::uint32_t> zeros(kW * kH, 0xFF000000u);
  // Replaces the pattern, so black.before no longer describes this image and is not used from here
  // on.
  black.image->SetPixels(zeros.data(), kW, kH);
  const Wexo::Span one{0, 0, 1};
  const unsigned char full = 255;
  black.image->FillCoverageSpans(&one, 1, Color::White, 0, &full, 0, 0, 1, 1);
  // Opaque white packs to 30, 62, 30, and full coverage keeps 255/256 of it over black.
  EXPECT_EQ(black.Raw()[0], (29u << 11) | (61u << 5) | 29u);
}

TEST(DDFills, AnAdditiveSmoothLineDrawsNothingAndKeepsTheImage) {
  Scene s(kFormats[0]);
  // Makes the image hold memory pixels first; otherwise the check on mBits after the call would
  // have nothing to show.
  ASSERT_NE(s.image->GetPixels(), nullptr);
  s.image->DrawLineSmooth(0, 0, 4, 3, Color::White, Wexo::DRAWMODE_ADDITIVE);
  EXPECT_NE(s.image->mBits, nullptr);
  EXPECT_EQ(s.Raw(), s.before);
}

TEST(DDFills, ImagesThatCannotLiveOnASurfaceDrawInMemory) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  for (std::uint32_t alpha : {0u, 128u}) {
    SCOPED_TRACE(alpha);
    DDImage image(d.display.get());
    // A single pixel that is not opaque, at (1, 0), is enough to keep the image off a surface.
    // Alpha 0 and alpha 128 are both tried.
    const std::uint32_t pixels[4] = {0xFF000000, alpha << 24 | 0x102030, 0xFF000000, 0xFF000000};
    image.SetPixels(pixels, 2, 2);
    image.FillRect(Rect(0, 0, 1, 1), Color::White, Wexo::DRAWMODE_NORMAL);
    image.DrawLine(0, 0, 1, 1, Color::White, Wexo::DRAWMODE_NORMAL);
    image.DrawLineSmooth(0, 1, 1, 0, Color::White, Wexo::DRAWMODE_NORMAL);
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_NE(image.mBits[0], 0xFF000000u);
    // Pixel 3 is (1, 1), outside the filled rectangle and off the smooth line's diagonal, so only
    // DrawLine can have changed it.
    EXPECT_NE(image.mBits[3], 0xFF000000u);
  }
  // With 3D on, an image off the screen draws in memory too.
  d.display->mIs3D = true;
  DDImage image(d.display.get());
  const std::uint32_t pixels[1] = {0xFF000000};
  image.SetPixels(pixels, 1, 1);
  image.FillRect(Rect(0, 0, 1, 1), Color::White, Wexo::DRAWMODE_NORMAL);
  EXPECT_EQ(image.mSurface, nullptr);
  // Filling in memory gives the exact white, top byte included, where a 32-bit surface would hold
  // 0x00FEFEFE.
  EXPECT_EQ(image.GetPixels()[0], 0xFFFFFFFFu);
  d.display->mIs3D = false;
}

TEST(DDFills, ARefusedLockDrawsNothingAndKeepsTheMemoryPixels) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Scene s(f);
    ASSERT_NE(s.image->GetPixels(), nullptr);
    {
      // Locks fail only while this object lives. The enclosing block ends before Raw is called,
      // which needs a working lock to read the surface.
      wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST);
      s.image->SoftFillRect(Rect(0, 0, kW, kH), Color::White);
      s.image->SoftFillRectAdditive(Rect(0, 0, kW, kH), Color::White);
      s.image->SoftDrawLine(0, 0, 4, 3, Color::White);
      s.image->SoftDrawLineAdditive(0, 0, 4, 3, Color::White);
      s.image->SoftDrawLineSmooth(0, 0, 4, 3, Color::White);
      // Through the drawing calls the memory forms stay too.
      s.image->FillRect(Rect(0, 0, kW, kH), Color::White, Wexo::DRAWMODE_NORMAL);
      s.image->DrawLine(0, 0, 4, 3, Color::White, Wexo::DRAWMODE_ADDITIVE);
      const Wexo::Span span{1, 0, kW};
      const unsigned char cover[kW] = {255, 255, 255, 255, 255, 255};
      s.image->FillCoverageSpans(&span, 1, Color::White, 0, cover, 0, 1, kW, 1);
      // A refused lock must not be counted, or the image would go on as if it were still locked.
      EXPECT_EQ(s.image->mLockCount, 0);
      // Proves that a lock was really attempted and refused, so the unchanged surface is not just
      // the result of calls that returned early.
      EXPECT_GT(lockFails.Failures(), 0);
    }
    EXPECT_NE(s.image->mBits, nullptr);
    EXPECT_EQ(s.Raw(), s.before);
    // Switched-off software drawing leaves the surface alone too, except for the smooth line.
    s.image->mNoSoftwareDraw = true;
    s.image->SoftFillRect(Rect(0, 0, kW, kH), Color::White);
    s.image->SoftDrawLine(0, 0, 4, 3, Color::White);
    s.image->SoftFillRectAdditive(Rect(0, 0, kW, kH), Color::White);
    EXPECT_EQ(s.Raw(), s.before);
    s.image->SoftDrawLineSmooth(0, 0, 4, 0, Color::White);
    EXPECT_NE(s.Raw(), s.before);
  }
}

TEST(DDFills, OutOfRangeCoordinatesStayInsideTheSurface) {
  Scene s(kFormats[2]);
  s.image->SoftFillRect(Rect(-3, -3, 100, 2), Color::White);
  // Far edges below the smallest int: nothing of these lies on the surface.
  for (const Rect& r : {Rect(INT_MIN, INT_MIN, -7, -7), Rect(INT_MIN, 0, -7, 3),
                        Rect(2, INT_MIN, 3, -50)}) {
    // An INT_MIN edge plus -7, if wrapped in 32 bits, would become 2147483641 and make the
    // rectangle seem to cover the surface. The far edge has to be found without that wrap.
    s.image->SoftFillRect(r, Color(1, 2, 3));
    s.image->SoftFillRectAdditive(r, Color(1, 2, 3));
  }
  // Read before the lines below are drawn, as they may cross this pixel.
  EXPECT_EQ(s.Raw()[kW + 1], s.before[kW + 1]);
  // 1e300 does not fit an int, and converting such a double is undefined in C++, so the end has to
  // be brought into range first.
  s.image->SoftDrawLine(-50, -40, 1e300, 3, Color::White);
  s.image->SoftDrawLineSmooth(-1, -1, 50, 2, Color::White);
  s.image->SoftDrawLineAdditive(3, -20, 4, 40, Color::White);
  EXPECT_EQ(s.image->mLockCount, 0);
  // Raw returns nothing when the lock fails, so the full size shows that the surface can still be
  // locked after these calls. The colours the lines leave are not checked.
  EXPECT_EQ(s.Raw().size(), static_cast<std::size_t>(kW * kH));
}

}  // namespace

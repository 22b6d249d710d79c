// Rotated and fractionally placed paints onto surface images: the area an unrotated paint
// draws, the bilinear shares, the formula each format, colour and mode takes (exact pixels
// against a per-channel reference of the formulas), the routes to the memory pixels, and random
// angles and positions that must never read outside the source rectangle or write outside the
// clip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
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
using Wexo::Color;
using Wexo::DDImage;
using Wexo::MemoryImage;
using Wexo::Rect;

using Format = display_test::PixelFormat;
using display_test::MakeSurfaceOfDepth;
using display_test::SurfaceBytes;
using Target = display_test::SurfaceTarget;
constexpr const Format& k565 = display_test::kFormat565;
constexpr const Format& k555 = display_test::kFormat555;
constexpr const Format& k444 = display_test::kFormat444;
constexpr const Format& k32 = display_test::kFormat32;
constexpr const Format& k32Bgr = display_test::kFormat32Bgr;

std::unique_ptr<MemoryImage> MakeSource(int w, int h, const std::vector<std::uint32_t>& p) {
  return display_test::MakeMemoryImage(w, h, p);
}

// The per-pixel formulas, one channel at a time in 64-bit arithmetic.
enum class Formula { k565, k555, k888, kMask, kMaskTinted, kAdditive };

// Channel 0 is bits 16 to 23, channel 1 bits 8 to 15 and channel 2 the low byte, the same order in
// which Reference indexes the format's masks and the tint. The top byte is never returned; callers
// take alpha with a shift by 24.
std::uint64_t Chan(std::uint32_t p, int i) { return (p >> (16 - 8 * i)) & 0xFF; }

// Returns the raw pixel expected where a paint covers destination pixel d. The four entries of p
// are the upper left, upper right, lower left and lower right neighbours of the sample, and u and
// v are 16.16 coordinates of which only the fraction counts here. Bits of d outside the three
// masks come out as 0.
std::uint32_t Reference(Formula formula, const Format& f, const Color& c, std::uint32_t d,
                        const std::uint32_t p[4], std::int64_t u, std::int64_t v) {
  // The fraction keeps its upper 15 bits and is made odd, so it runs from 1 to 65535 and neither
  // it nor its complement is ever zero. A negative u still yields the right fraction, because the
  // unsigned conversion leaves the low 16 bits as they are.
  const std::uint64_t fu = (static_cast<std::uint64_t>(u) & 0xFFFE) + 1;
  const std::uint64_t fv = (static_cast<std::uint64_t>(v) & 0xFFFE) + 1;
  // Each weight is a product of two 16-bit shares cut back to 65536ths. For u = 0x8000 and v = 0,
  // fu is 32769 and fv is 1, which gives 32766, 32768, 0 and 0; the cut loses a little, so the
  // four never add up to a full 65536.
  const std::uint64_t weight[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16,
                                   (fu * (0x10000 - fv)) >> 16, ((0x10000 - fu) * fv) >> 16,
                                   (fu * fv) >> 16};
  std::uint64_t q[4];
  for (int k = 0; k < 4; ++k) {
    // Weight times source alpha, in 256ths. On a whole position over an opaque pixel the first
    // weight is 65534, so q is 254 and not 255.
    q[k] = (weight[k] * (p[k] >> 24)) >> 16;
    // Only this formula folds the colour's alpha into the shares. As F is derived from them, a
    // lower alpha also leaves more of the destination; the additive formula applies alpha to the
    // tint instead.
    if (formula == Formula::kMaskTinted) q[k] = (q[k] * static_cast<std::uint64_t>(c.mAlpha)) >> 8;
  }
  // What is left for the destination, in 256ths. Since the weights add up to less than 65536, the
  // shares reach at most 254 and F is at least 2; four clear neighbours give 256, which keeps the
  // destination whole.
  const std::uint64_t F = 256 - (q[0] + q[1] + q[2] + q[3]);
  const std::uint64_t tint[3] = {static_cast<std::uint64_t>(c.mRed),
                                 static_cast<std::uint64_t>(c.mGreen),
                                 static_cast<std::uint64_t>(c.mBlue)};
  const std::uint64_t a = static_cast<std::uint64_t>(c.mAlpha);
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int s = display_test::MaskShift(f.mask[i]);
    const int n = display_test::MaskWidth(f.mask[i]);
    const std::uint64_t max = (1u << n) - 1;
    const std::uint64_t dc = (d & f.mask[i]) >> s;
    std::uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += Chan(p[k], i) * q[k];
    std::uint64_t value = 0;
    switch (formula) {
      case Formula::k565:
      case Formula::k555:
        // The destination share is cut to 32nds before the multiplication, which is what separates
        // this from the mask formula. With dc = 63 and F = 7 the share becomes 0 and nothing is
        // added, while (63 * 7) >> 8 in the mask formula adds 1.
        value = ((dc * (F >> 3)) >> 5) + (sum >> (16 - n));
        break;
      case Formula::k888:
        value = (sum >> 8) + ((dc * F) >> 8);
        break;
      case Formula::kMask:
        value = (sum >> (16 - n)) + ((dc * F) >> 8);
        break;
      case Formula::kMaskTinted:
        // A tint of 255 counts as 256, so it leaves the channel unchanged. Channel 2 drops its low
        // eight bits before the multiplication and can end up one lower than the others: with n =
        // 8, sum = 511 and tint 199 it gives (1 * 200) >> 8 = 0, where the other path gives 102200
        // >> 16 = 1.
        value = (i == 2 ? ((sum >> 8) * (tint[i] + 1)) >> (16 - n)
                        : (sum * (tint[i] + 1)) >> (24 - n)) +
                ((dc * F) >> 8);
        break;
      case Formula::kAdditive: {
        // Tint and alpha merge into one factor first, rounded down: 200 at alpha 180 gives 36000 /
        // 255 = 141. An alpha of 0 or a black tint makes it 0, and the destination's channels then
        // stay as they are.
        const std::uint64_t t = tint[i] * a / 255;
        // Channel 0 is reduced to the width of its field before the tint is applied, the others
        // afterwards. The two orders round differently, so they must not be merged into one
        // expression.
        const std::uint64_t part =
            i == 0 ? ((sum >> (16 - n)) * t) >> 8 : (sum * t) >> (24 - n);
        // F plays no part here: the destination stays whole and the source is added to it, so this
        // is the one formula that needs clamping to the field's maximum.
        value = std::min(part + dc, max);
        break;
      }
    }
    // The fields are joined by a plain OR, so a value too large for its field would spill into the
    // neighbouring channel. The check makes a mistake in the reference itself visible instead of
    // blaming the paint.
    EXPECT_LE(value, max) << "channel " << i << " overflows its field";
    out |= value << s;
  }
  return static_cast<std::uint32_t>(out);
}

// Source pixels: clear, opaque and translucent, of varied colours; the border around the source
// rectangle is a sentinel the paints must never read.
constexpr int kSrcW = 8;
constexpr int kSrcH = 7;
// Leaves a border one pixel wide on every side of the 8 by 7 image: columns 0 and 7 and rows 0 and
// 6 hold the sentinel.
const Rect kSrcRect(1, 1, 6, 5);
constexpr std::uint32_t kSentinel = 0xFF00FF00u;

std::vector<std::uint32_t> SourcePixels() {
  // Eleven entries repeat over rows of six, so equal colours do not line up in columns and
  // neighbouring samples differ. One entry has colour but zero alpha, to show that the colour of a
  // clear pixel does not leak in.
  const std::uint32_t inner[] = {0xFFFF2010u, 0x80C040A0u, 0x00000000u, 0xFF10E0F0u,
                                 0x40FFFFFFu, 0xC0602000u, 0xFF000000u, 0x08A0B0C0u,
                                 0xFFFFFFFFu, 0x00FF00FFu, 0xE01030F0u};
  std::vector<std::uint32_t> p(kSrcW * kSrcH, kSentinel);
  int n = 0;
  for (int y = kSrcRect.mY; y < kSrcRect.mY + kSrcRect.mHeight; ++y) {
    for (int x = kSrcRect.mX; x < kSrcRect.mX + kSrcRect.mWidth; ++x) {
      // Green stays out of the rectangle (clear pixels aside), so the sentinel would show.
      p[static_cast<std::size_t>(y * kSrcW + x)] = inner[n++ % 11] & 0xFFFF00FFu;
    }
  }
  return p;
}

// Sets the global channel order for one scope and puts the former value back on leaving it, so
// that one table case cannot change the next. It has to be alive while the paint runs.
class DisplayOrder {
 public:
  explicit DisplayOrder(bool rgb) : saved_(Wexo::gDisplayIsRGBOrder) {
    Wexo::gDisplayIsRGBOrder = rgb;
  }
  ~DisplayOrder() { Wexo::gDisplayIsRGBOrder = saved_; }

 private:
  bool saved_;
};

// The sample of destination pixel (X, Y) of an unrotated paint at (x, y), in 16.16.
void UnrotatedSample(int X, int Y, float x, float y, std::int64_t& u, std::int64_t& v) {
  // The horizontal fraction is taken once and then stepped by whole pixels, while the vertical one
  // is worked out anew for each row. For x = 2.25, dx is -0.25: pixel 2 samples at -16384, left of
  // the rectangle, and pixel 3 at 49152, column 0 with a fraction of 0.75.
  const int x0 = static_cast<int>(x);
  const float dx = static_cast<float>(x0) - 0.0f - x;
  const float dy = static_cast<float>(Y) - 0.0f - y;
  u = static_cast<std::int64_t>(65536.0 * static_cast<double>(dx)) + (X - x0) * 65536;
  v = static_cast<std::int64_t>(65536.0 * static_cast<double>(dy));
}

// Checks an unrotated paint at (x, y): every pixel is unchanged or the reference of its
// sample, and pixels whose sample lies well inside the rectangle are drawn. Each other formula
// would have drawn some pixel differently, so the check tells them apart.
void ExpectUnrotated(Target& t, const std::vector<std::uint32_t>& src, float x, float y,
                     Formula formula, const Color& c, const std::string& name) {
  const std::vector<std::uint32_t> after = t.Raw();
  std::vector<Formula> others = {Formula::kMask, Formula::kMaskTinted, Formula::kAdditive};
  // The green mask tells the two apart: six bits starting at bit 5 mean 5-6-5. Any other 16-bit
  // layout, 4-4-4 included, is compared with the 5-5-5 formula.
  if (t.format.bits == 16) others.push_back(t.format.mask[1] == 0x07E0 ? Formula::k565 : Formula::k555);
  // On eight-bit channels the 8-8-8 formula is the untinted mask formula.
  std::erase_if(others, [&](Formula o) {
    return o == formula || (formula == Formula::k888 && o == Formula::kMask);
  });
  std::vector<bool> toldApart(others.size(), false);
  int drawn = 0;
  for (int Y = 0; Y < t.height; ++Y) {
    for (int X = 0; X < t.width; ++X) {
      std::int64_t u = 0, v = 0;
      UnrotatedSample(X, Y, x, y, u, v);
      // The shift rounds down, so a sample just left of or above the rectangle gets index -1, not
      // 0, and counts as outside.
      const std::int64_t i = u >> 16, j = v >> 16;
      const std::uint32_t was = t.At(t.before, X, Y);
      const std::uint32_t now = t.At(after, X, Y);
      // A sample also reads the next column and the next row, so the last usable index is the size
      // minus 2: columns 0 to 4 and rows 0 to 3 for the 6 by 5 rectangle.
      if (i < 0 || j < 0 || i > kSrcRect.mWidth - 2 || j > kSrcRect.mHeight - 2) {
        EXPECT_EQ(now, was) << name << " outside the samples at " << X << "," << Y;
        continue;
      }
      const std::size_t at = static_cast<std::size_t>((kSrcRect.mY + j) * kSrcW + kSrcRect.mX + i);
      const std::uint32_t p[4] = {src[at], src[at + 1], src[at + kSrcW], src[at + kSrcW + 1]};
      const std::uint32_t want = Reference(formula, t.format, c, was, p, u, v);
      // Samples in the first column, the last usable column and the last usable row may be drawn
      // or left alone, since the edge depends on the fraction. If they did change, they must still
      // match the reference.
      const bool inner = i >= 1 && j >= 0 && i <= kSrcRect.mWidth - 3 && j <= kSrcRect.mHeight - 3;
      if (inner || now != was) {
        EXPECT_EQ(now, want) << name << " at " << X << "," << Y;
        ++drawn;
        for (std::size_t o = 0; o < others.size(); ++o) {
          // One differing pixel is enough to rule a formula out. Without this a case could pass
          // although its colours give the same result under several formulas.
          if (Reference(others[o], t.format, c, was, p, u, v) != want) toldApart[o] = true;
        }
      }
    }
  }
  // The samples that must be drawn are columns 1 to 3 and rows 0 to 2, nine in all. A larger
  // rectangle or a target that cuts them off changes that count.
  EXPECT_GT(drawn, 8) << name;
  for (std::size_t o = 0; o < others.size(); ++o) {
    EXPECT_TRUE(toldApart[o]) << name << ": formula " << static_cast<int>(others[o]);
  }
  EXPECT_TRUE(t.GuardsIntact()) << name;
}

TEST(DDRotatedTest, UnrotatedPaintDrawsAllButTheLastColumnsAndRow) {
  for (const Format& f : {k565, k32}) {
    SCOPED_TRACE(f.name);
    Target t(f, 14, 10);
    const auto src = SourcePixels();
    auto source = MakeSource(kSrcW, kSrcH, src);
    // Opaque everywhere, so that every drawn pixel changes.
    std::vector<std::uint32_t> opaque = src;
    for (auto& p : opaque) p |= 0xFF000000u;
    source->SetPixels(opaque.data(), kSrcW, kSrcH);
    const int x = 3, y = 2;
    t.image->PaintRotated(source.get(), x, y, kSrcRect, Rect(0, 0, 14, 10), Color::White,
                          Wexo::DRAWMODE_NORMAL, 0.0, 0.0f, 0.0f);
    EXPECT_TRUE(source->mDrawn);
    const std::vector<std::uint32_t> after = t.Raw();
    const Formula formula = f.bits == 16 ? Formula::k565 : Formula::k888;
    for (int Y = 0; Y < t.height; ++Y) {
      for (int X = 0; X < t.width; ++X) {
        const int i = X - x, j = Y - y;
        // At a whole position the first column is skipped but the first row is not, so a 6 by 5
        // rectangle paints 4 by 4 pixels.
        const bool area = i >= 1 && i <= kSrcRect.mWidth - 2 && j >= 0 && j <= kSrcRect.mHeight - 2;
        const std::uint32_t was = t.At(t.before, X, Y);
        if (!area) {
          EXPECT_EQ(t.At(after, X, Y), was) << X << "," << Y;
          continue;
        }
        const std::size_t at =
            static_cast<std::size_t>((kSrcRect.mY + j) * kSrcW + kSrcRect.mX + i);
        const std::uint32_t p[4] = {opaque[at], opaque[at + 1], opaque[at + kSrcW],
                                    opaque[at + kSrcW + 1]};
        EXPECT_EQ(t.At(after, X, Y),
                  Reference(formula, f, Color::White, was, p, i * 65536, j * 65536))
            << X << "," << Y;
        // Holds only because the source was made opaque above; a clear pixel would leave the
        // destination as it was and look undrawn.
        EXPECT_NE(t.At(after, X, Y), was) << X << "," << Y;
      }
    }
    EXPECT_TRUE(t.GuardsIntact());
    // The surface now holds the only picture.
    EXPECT_EQ(t.image->mBits, nullptr);
  }
}

TEST(DDRotatedTest, OpaqueWhiteKeepsTwoOf256OfTheDestination) {
  struct Case {
    Format f;
    std::uint32_t expected;
  };
  // On a whole position q is 254, so a white channel sums to 255 * 254 = 64770. Eight-bit channels
  // keep 64770 >> 8 = 253, or 0xFD, while 5 and 6 bits keep 31 and 63, which is full white. The
  // black destination adds nothing to either.
  for (const Case& c : {Case{k32, 0x00FDFDFDu}, Case{k565, 0xFFFFu}}) {
    SCOPED_TRACE(c.f.name);
    Target t(c.f, 6, 4);
    t.MakeImage(std::vector<std::uint32_t>(24, 0xFF000000u));
    auto white = MakeSource(4, 3, std::vector<std::uint32_t>(12, 0xFFFFFFFFu));
    t.image->PaintRotated(white.get(), 1, 0, Rect(0, 0, 4, 3), Rect(0, 0, 6, 4), Color::White,
                          Wexo::DRAWMODE_NORMAL, 0.0, 0.0f, 0.0f);
    const auto after = t.Raw();
    EXPECT_EQ(t.At(after, 2, 0), c.expected);
    EXPECT_EQ(t.At(after, 3, 1), c.expected);
    EXPECT_EQ(t.At(after, 1, 0), 0u);  // first column of the source rectangle
    EXPECT_EQ(t.At(after, 4, 0), 0u);  // last column
    EXPECT_EQ(t.At(after, 2, 2), 0u);  // last row
  }
}

TEST(DDRotatedTest, HalfPixelPositionMixesNeighbouringColumns) {
  Target t(k32, 16, 3);
  t.MakeImage(std::vector<std::uint32_t>(48, 0xFF000000u));
  // Two columns of different colours, then more of the second.
  std::vector<std::uint32_t> p = {0xFF204060u, 0xFFC08040u, 0xFFC08040u, 0xFFC08040u,
                                  0xFF204060u, 0xFFC08040u, 0xFFC08040u, 0xFFC08040u};
  auto source = MakeSource(4, 2, p);
  t.image->PaintRotated(source.get(), 10.5f, 0, Rect(0, 0, 4, 2), Rect(0, 0, 16, 3),
                        Color::White, Wexo::DRAWMODE_NORMAL, 0.0, 0.0f, 0.0f);
  const auto after = t.Raw();
  // Pixel 11 samples at u = 0.5: column 0 weighs 32767, column 1 32769 (in 65536ths, the
  // lowest fraction bit forced to 1), each times alpha 255, in 256ths.
  const std::uint32_t q0 = ((32767u * 65535u >> 16) * 255u) >> 16;
  // The factor 65535 is the upper row's vertical share at a whole y. Both shares come to 127 here,
  // so red is (32 * 127 + 192 * 127) >> 8 = 111.
  const std::uint32_t q1 = ((32769u * 65535u >> 16) * 255u) >> 16;
  auto channel = [&](int shift) {
    return ((((p[0] >> shift) & 0xFF) * q0 + ((p[1] >> shift) & 0xFF) * q1) >> 8) << shift;
  };
  EXPECT_EQ(t.At(after, 11, 0), channel(16) | channel(8) | channel(0));
  // Pixel 10 would sample at u = -0.5, left of the rectangle, so it stays black.
  EXPECT_EQ(t.At(after, 10, 0), 0u);
}

TEST(DDRotatedTest, FormulaTable) {
  struct Case {
    const char* name;
    Format f;
    bool rgbOrder;
    Color color;
    int mode;
    Formula formula;
  };
  // All four values differ, so swapped channels or a mixed-up alpha change the result.
  const Color tint(200, 120, 60, 180);
  // The rules the table pins down: white in mode 0 takes the format's own formula only for 5-6-5,
  // 5-5-5 and 32 bits in RGB order, and otherwise the mask formula; an alpha of 254 is already a
  // tint; every mode listed other than 0 is additive, the multiply modes included.
  const Case cases[] = {
      {"565 white", k565, true, Color::White, 0, Formula::k565},
      {"555 white", k555, true, Color::White, 0, Formula::k555},
      {"444 white", k444, true, Color::White, 0, Formula::kMask},
      {"565 other order", k565, false, Color::White, 0, Formula::kMask},
      {"565 tinted", k565, true, tint, 0, Formula::kMaskTinted},
      {"565 almost white", k565, true, Color(255, 255, 255, 254), 0, Formula::kMaskTinted},
      {"32 white", k32, true, Color::White, 0, Formula::k888},
      {"32 other order", k32Bgr, false, Color::White, 0, Formula::kMask},
      {"32 tinted", k32, true, tint, 0, Formula::kMaskTinted},
      {"32 almost white", k32, true, Color(255, 255, 255, 254), 0, Formula::kMaskTinted},
      {"565 additive", k565, true, tint, 1, Formula::kAdditive},
      {"555 additive white", k555, true, Color::White, 1, Formula::kAdditive},
      {"32 additive", k32, true, tint, 1, Formula::kAdditive},
      {"32 multiply", k32, true, tint, Wexo::DRAWMODE_MULTIPLY, Formula::kAdditive},
      {"565 multiply 2x", k565, true, tint, Wexo::DRAWMODE_MULTIPLY2X, Formula::kAdditive},
  };
  const auto src = SourcePixels();
  for (const Case& c : cases) {
    // The palette only changes how the source is stored, so both runs are held to the same formula
    // and the same pixels.
    for (bool palette : {false, true}) {
      const std::string name = std::string(c.name) + (palette ? " palette" : " 32-bit");
      SCOPED_TRACE(name);
      Target t(c.f, 12, 9);
      auto source = MakeSource(kSrcW, kSrcH, src);
      if (palette) {
        ASSERT_TRUE(source->ConvertToPalette());
        ASSERT_NE(source->mPalette, nullptr);
      }
      const DisplayOrder order(c.rgbOrder);
      // Quarters are exact in binary, so the 16.16 samples carry no rounding, and all four
      // neighbours get a noticeable share.
      const float x = 2.25f, y = 1.75f;
      t.image->PaintRotated(source.get(), x, y, kSrcRect, Rect(0, 0, 12, 9), c.color, c.mode,
                            0.0, 0.0f, 0.0f);
      ExpectUnrotated(t, src, x, y, c.formula, c.color, name);
    }
  }
}

TEST(DDRotatedTest, AdditiveWithoutColourAndClearSamplesKeepTheColourChannels) {
  struct Case {
    const char* name;
    Format f;
    Color color;
    int mode;
    bool clearSource;
    std::uint32_t keep;  // the bits that stay where a pixel is drawn
  };
  const Case cases[] = {
      {"additive alpha 0", k32, Color(255, 255, 255, 0), 1, false, 0x00FFFFFFu},
      {"additive black", k565, Color(0, 0, 0, 255), 1, false, 0xFFFFu},
      {"clear sample 32", k32, Color::White, 0, true, 0x00FFFFFFu},
      {"clear sample 555", k555, Color::White, 0, true, 0x7FFFu},
      {"clear sample tinted", k32, Color(9, 8, 7, 200), 0, true, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(c.f, 8, 6);
    // Bits outside the channels set, where the layer keeps them.
    std::vector<std::uint32_t> raw = t.before;
    ASSERT_TRUE(t.image->LockSurface());
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        auto* row = static_cast<std::uint8_t*>(t.image->mLockedSurfaceDesc.lpSurface) +
                    y * t.image->mLockedSurfaceDesc.lPitch;
        if (c.f.bits == 16) {
          // Bit 15 lies outside the 5-5-5 masks but is the top bit of red in 5-6-5, which is why
          // the keep masks of the two formats differ.
          reinterpret_cast<std::uint16_t*>(row)[x] |= 0x8000u;
        } else {
          reinterpret_cast<std::uint32_t*>(row)[x] |= 0xAB000000u;
        }
      }
    }
    t.image->UnlockSurface();
    // The baseline is read again after the extra bits are set; the loop below would otherwise
    // compare with the surface as it was before them.
    t.before = t.Raw();
    auto source = MakeSource(5, 4, std::vector<std::uint32_t>(20, c.clearSource ? 0x00FFFFFFu : 0xFFC08040u));
    t.image->PaintRotated(source.get(), 1, 1, Rect(0, 0, 5, 4), Rect(0, 0, 8, 6), c.color,
                          c.mode, 0.0, 0.0f, 0.0f);
    const auto after = t.Raw();
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool drawn = x >= 2 && x <= 4 && y >= 1 && y <= 3;
        const std::uint32_t was = t.At(t.before, x, y);
        // A drawn pixel loses the bits outside its channels and an undrawn one keeps them. That
        // shows which pixels were written even though no visible colour changes.
        EXPECT_EQ(t.At(after, x, y), drawn ? (was & c.keep) : was) << x << "," << y;
      }
    }
  }
}

// A sample needs two columns and two rows, so a rectangle one pixel wide or high has no valid
// sample. The target is not reset between paints, because each must leave it untouched.
TEST(DDRotatedTest, ThinSourcesDrawNothingAtAnyAngle) {
  Target t(k32, 12, 12);
  auto source = MakeSource(6, 6, std::vector<std::uint32_t>(36, 0xFFFFFFFFu));
  for (const Rect& r : {Rect(1, 0, 1, 6), Rect(0, 2, 6, 1), Rect(3, 3, 1, 1)}) {
    for (double angle : {0.0, 0.4, 1.3, 3.0, 5.5}) {
      t.image->PaintRotated(source.get(), 3.3f, 2.7f, r, Rect(0, 0, 12, 12), Color::White, 0,
                            angle, 0.5f, 1.5f);
      EXPECT_EQ(t.Raw(), t.before) << r.mX << "," << r.mY << " " << angle;
    }
  }
}

TEST(DDRotatedTest, QuarterTurnPutsTheTopRowInAColumn) {
  Target t(k32, 16, 16);
  t.MakeImage(std::vector<std::uint32_t>(256, 0xFF000000u));
  std::vector<std::uint32_t> p(64, 0xFF0000FFu);
  for (int x = 0; x < 8; ++x) p[static_cast<std::size_t>(x)] = 0xFFFF0000u;  // top row red
  auto source = MakeSource(8, 8, p);
  // A quarter pixel left of whole, so that the top row is sampled mostly by itself (at a
  // whole position it would only ever be the upper neighbour).
  t.image->PaintRotated(source.get(), 4.75f, 4, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16),
                        Color::White, 0, std::numbers::pi / 2, 4.0f, 4.0f);
  const auto after = t.Raw();
  std::vector<int> redInColumn(16, 0);
  int drawn = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t px = t.At(after, x, y);
      if (px != 0) ++drawn;
      // Counts pixels in which the red top row outweighs the blue rows below it; a pixel mixed
      // mostly from blue does not count.
      if (((px >> 16) & 0xFF) > (px & 0xFF)) ++redInColumn[static_cast<std::size_t>(x)];
    }
  }
  EXPECT_GT(drawn, 20);
  int columns = 0;
  for (int count : redInColumn) {
    if (count > 0) {
      ++columns;
      // The row has eight pixels, but the ends of a turned edge may stay undrawn, so five are
      // enough.
      EXPECT_GE(count, 5);
    }
  }
  EXPECT_EQ(columns, 1);
  // Counter-clockwise on screen: the top row lands on the left.
  EXPECT_GT(redInColumn[5], 0);
}

TEST(DDRotatedTest, RandomPaintsStayInsideTheSourceAndTheClip) {
  // The seed is fixed, but C++ leaves open the order in which the arguments of one call draw their
  // numbers, so compilers may paint different pictures. The checks therefore rest on what holds
  // for any values, not on particular pixels.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<float> pos(-6.0f, 20.0f);
  std::uniform_real_distribution<double> angle(0.0, 2 * std::numbers::pi);
  std::uniform_int_distribution<int> mode(0, 3);
  const auto src = SourcePixels();
  for (const Format& f : {k565, k555, k444, k32, k32Bgr}) {
    SCOPED_TRACE(f.name);
    Target t(f, 20, 16);
    t.MakeImage(std::vector<std::uint32_t>(320, 0xFF000000u));
    auto source = MakeSource(kSrcW, kSrcH, src);
    const Rect clip(2, 3, 15, 11);
    for (int n = 0; n < 120; ++n) {
      // The first four paints are turns of 0, 90, 180 and 270 degrees, which random angles would
      // practically never hit.
      const double a = n < 4 ? 90.0 * n * std::numbers::pi / 180 : angle(random);
      const Color color = n % 3 == 0 ? Color::White : Color(255, 200, 255, 230);
      t.image->PaintRotated(source.get(), pos(random), pos(random), kSrcRect, clip, color,
                            mode(random), a, pos(random) / 4, pos(random) / 4);
    }
    const auto after = t.Raw();
    int drawn = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 20; ++x) {
        const std::uint32_t px = t.At(after, x, y);
        if (x < clip.mX || y < clip.mY || x >= clip.mX + clip.mWidth ||
            y >= clip.mY + clip.mHeight) {
          EXPECT_EQ(px, t.At(t.before, x, y)) << x << "," << y;
          continue;
        }
        if (px != 0) ++drawn;
        // Nothing green inside the rectangle: the sentinel would bring it.
        EXPECT_EQ(px & f.mask[1], 0u) << x << "," << y;
      }
    }
    // Shows that the paints reached the clip at all; an untouched black target would pass both
    // checks in the loop.
    EXPECT_GT(drawn, 20);
    EXPECT_TRUE(t.GuardsIntact());
  }
}

TEST(DDRotatedTest, WildInputsDrawNothing) {
  Target t(k32, 10, 10);
  auto source = MakeSource(kSrcW, kSrcH, SourcePixels());
  const float inf = std::numeric_limits<float>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    float x, cx;
    double angle;
    Rect src;
  };
  // Each case spoils one input. On the 8 by 7 image, a 6 by 6 rectangle at (4, 4) would reach
  // column 9 and row 9, and the one starting at -1 would read before the first column.
  const Case cases[] = {
      {"NaN angle", 2, 0, nan, kSrcRect},
      {"infinite angle", 2, 0, std::numeric_limits<double>::infinity(), kSrcRect},
      {"infinite position", inf, 0, 0.5, kSrcRect},
      {"huge centre", 2, 1e30f, 0.5, kSrcRect},
      {"huge angle", 2, 0, 1e300, kSrcRect},
      {"very wide rectangle", 2, 0, 0.5, Rect(0, 0, 40000, 4)},
      {"rectangle off the image", 2, 0, 0.5, Rect(4, 4, 6, 6)},
      {"negative rectangle", 2, 0, 0.5, Rect(-1, 0, 4, 4)},
      {"empty rectangle", 2, 0, 0.5, Rect(1, 1, 0, 4)},
  };
  for (const Case& c : cases) {
    t.image->PaintRotated(source.get(), c.x, 1, c.src, Rect(0, 0, 10, 10), Color::White, 0,
                          c.angle, c.cx, 0);
    EXPECT_EQ(t.Raw(), t.before) << c.name;
  }
  EXPECT_TRUE(t.GuardsIntact());
}

TEST(DDRotatedTest, RoutesAndFaults) {
  const auto src = SourcePixels();
  // Software drawing switched off: nothing, but the source counts as drawn.
  {
    Target t(k32, 10, 8);
    auto source = MakeSource(kSrcW, kSrcH, src);
    t.image->mNoSoftwareDraw = true;
    wt::DirectDrawCallLog log;
    t.image->PaintRotated(source.get(), 1, 1, kSrcRect, Rect(0, 0, 10, 8), Color::White, 0,
                          0.3, 0, 0);
    EXPECT_TRUE(source->mDrawn);
    // The call has to stop before it touches DirectDraw at all, so not even a lock may show up,
    // yet the source is still marked as drawn.
    EXPECT_TRUE(log.Names().empty());
    t.image->mNoSoftwareDraw = false;
    EXPECT_EQ(t.Raw(), t.before);
  }
  // A refused lock: nothing drawn, nothing released.
  {
    Target t(k565, 10, 8);
    auto source = MakeSource(kSrcW, kSrcH, src);
    {
      wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST);
      wt::DirectDrawCallLog log;
      t.image->PaintRotated(source.get(), 1, 1, kSrcRect, Rect(0, 0, 10, 8), Color::White, 0,
                            0.3, 0, 0);
      // Lock and Unlock must stay paired: a lock that failed must not be followed by a release.
      for (const std::string& call : log.Names()) EXPECT_NE(call, "Unlock");
    }
    EXPECT_EQ(t.image->mLockCount, 0);
    // After a refused lock the memory pixels remain, whereas after a successful paint the surface
    // is the only holder of the picture.
    EXPECT_NE(t.image->mBits, nullptr);
    EXPECT_EQ(t.Raw(), t.before);
  }
  // Destinations a surface cannot hold, and 3D on: the memory image's rotation, with the same
  // pixels as on a plain memory image.
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "partial alpha" : "3D on");
    Target t(k32, 10, 8);
    std::vector<std::uint32_t> pixels(80, 0xFF336699u);
    // A single half-transparent pixel is enough to keep the picture out of a surface.
    if (kind == 0) pixels[5] = 0x80336699u;
    t.MakeImage(pixels, kind == 1);
    if (kind == 1) t.display.display->mIs3D = true;
    // The twin gets the same pixels and the same call, so the expected picture comes from the
    // memory image's own rotation and not from Reference.
    MemoryImage twin;
    twin.SetPixels(pixels.data(), 10, 8);
    auto source = MakeSource(kSrcW, kSrcH, src);
    const Color tint(200, 100, 255, 220);
    twin.PaintRotated(source.get(), 1.5f, 0.5f, kSrcRect, Rect(0, 0, 10, 8), tint, 1, 0.7,
                      2.0f, 1.0f);
    t.image->PaintRotated(source.get(), 1.5f, 0.5f, kSrcRect, Rect(0, 0, 10, 8), tint, 1, 0.7,
                          2.0f, 1.0f);
    // The surface is let go; the memory pixels hold the picture.
    EXPECT_EQ(t.image->mSurface, nullptr);
    const std::uint32_t* bits = t.image->GetPixels();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + 80),
              std::vector<std::uint32_t>(twin.mBits, twin.mBits + 80));
    t.display.display->mIs3D = false;
  }
}

TEST(DDRotatedTest, SubpixelPaintIsAnUnturnedRotation) {
  const auto src = SourcePixels();
  const Color tint(90, 200, 255, 140);
  // One display at a time: the layer keeps one primary surface.
  auto paint = [&](const Format& f, bool subpixel) {
    // The target lives only inside the lambda, so the first display is gone before the second call
    // creates its own.
    Target t(f, 12, 9);
    auto source = MakeSource(kSrcW, kSrcH, src);
    if (subpixel) {
      t.image->PaintSubpixel(source.get(), 2.6f, 1.3f, kSrcRect, Rect(1, 1, 10, 7), tint, 0);
    } else {
      t.image->PaintRotated(source.get(), 2.6f, 1.3f, kSrcRect, Rect(1, 1, 10, 7), tint, 0,
                            0.0, 0.0f, 0.0f);
    }
    // Without this, two paints that both did nothing would compare as equal.
    EXPECT_NE(t.Raw(), t.before);
    return t.Raw();
  };
  for (const Format& f : {k565, k32}) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(paint(f, true), paint(f, false));
  }
}

TEST(DDRotatedTest, OtherDepthsAreLockedAndLeftAlone) {
  for (int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    // Only the display of this target is used; the paint goes to a second image that wraps the
    // surface of unusual depth.
    Target t(k32, 8, 6);
    w32::IDirectDrawSurface* surface = MakeSurfaceOfDepth(*t.display.display, bits, 8, 6);
    ASSERT_NE(surface, nullptr);
    DDImage image(t.display.display.get());
    ASSERT_EQ(image.SetSurface(surface), w32::DD_OK);
    // Gives up the test's own reference. The surface is still used below through image.mSurface,
    // so the image has to hold a reference of its own.
    surface->Release();
    const auto was = SurfaceBytes(image.mSurface);
    auto source = MakeSource(kSrcW, kSrcH, SourcePixels());
    wt::DirectDrawCallLog log;
    image.PaintRotated(source.get(), 1.5f, 0.5f, kSrcRect, Rect(0, 0, 8, 6), Color::White, 0,
                       0.2, 0, 0);
    // The depth is turned down only after the lock, so exactly one pair of calls is expected. The
    // names are read before SurfaceBytes runs again, so that nothing it does can add to them.
    EXPECT_EQ(log.Names(image.mSurface), (std::vector<std::string>{"Lock", "Unlock"}));
    EXPECT_EQ(image.mLockCount, 0);
    EXPECT_EQ(SurfaceBytes(image.mSurface), was);
  }
}

// What the 3D screen shows after `draw`, on a fresh display with 3D.
std::vector<std::uint32_t> OnScreen(
    const std::function<void(d3d_rig::Rig&, DDImage&, MemoryImage&)>& draw) {
  // Every call builds its own rig, so two pictures that are compared share no state, and the
  // earlier display is gone before the next one starts.
  d3d_rig::Rig rig;
  EXPECT_EQ(rig.result, Wexo::RESULT_OK);
  DDImage screen(rig.display.get());
  screen.SetSurface(rig.display->mDrawSurface);
  EXPECT_TRUE(screen.IsScreenSurface());
  rig.ClearTo(0x000000);
  // Red grows by 20 per row and the lower bits by 0x100F per column, so each pixel has its own
  // colour and a shift by one shows. None is black, so a drawn pixel stands out from the cleared
  // screen.
  auto source = d3d_rig::MakeImage(rig, 16, 12, [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 0x100F + y * 0x140000 + 0x40);
  });
  draw(rig, screen, *source);
  return rig.Pixels();
}

TEST(DDRotatedTest, The3DScreenDrawsThroughTheRenderer) {
  const Rect src(2, 1, 12, 10), clip(5, 4, 100, 60);
  const Color tint(255, 220, 180, 200);
  const auto blank = OnScreen([](d3d_rig::Rig&, DDImage&, MemoryImage&) {});
  {
    SCOPED_TRACE("rotated");
    const auto direct = OnScreen([&](d3d_rig::Rig& rig, DDImage&, MemoryImage& source) {
      // The renderer takes its arguments in another order than DDImage: the clip comes before the
      // source rectangle, and the centre before the angle. The routed call below passes the same
      // values.
      rig.renderer().PaintRotated(&source, 30.5f, 20.25f, clip, tint, 1, 6.0f, 4.5f, src, 0.6);
    });
    const auto routed = OnScreen([&](d3d_rig::Rig&, DDImage& screen, MemoryImage& source) {
      screen.PaintRotated(&source, 30.5f, 20.25f, src, clip, tint, 1, 0.6, 6.0f, 4.5f);
    });
    EXPECT_EQ(routed, direct);
    EXPECT_NE(routed, blank);
    // Software drawing switched off stops the call before the renderer too.
    const auto off = OnScreen([&](d3d_rig::Rig&, DDImage& screen, MemoryImage& source) {
      screen.mNoSoftwareDraw = true;
      screen.PaintRotated(&source, 30.5f, 20.25f, src, clip, tint, 1, 0.6, 6.0f, 4.5f);
      EXPECT_TRUE(source.mDrawn);
    });
    EXPECT_EQ(off, blank);
  }
  // A fractional paint wholly inside the clip is a plain paint; one the clip cuts keeps the
  // clip; one wholly outside draws nothing.
  struct Case {
    const char* name;
    float x, y;
    int how;  // 0 plain paint, 1 clipped fractional paint, 2 nothing
  };
  // The clip spans columns 5 to 104 and rows 4 to 63, and the source rectangle is 12 by 10. At
  // 20.5 the paint ends at 32.5, inside; at 0.5 its left part is cut; at 200.5 it lies beyond the
  // right edge.
  const Case cases[] = {{"inside", 20.5f, 10.25f, 0},
                        {"cut", 0.5f, 10.25f, 1},
                        {"outside", 200.5f, 10.25f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto direct = OnScreen([&](d3d_rig::Rig& rig, DDImage&, MemoryImage& source) {
      if (c.how == 0) rig.renderer().Paint(&source, c.x, c.y, src, tint, 0);
      if (c.how == 1) rig.renderer().PaintSubpixel(&source, c.x, c.y, src, clip, tint, 0);
    });
    const auto routed = OnScreen([&](d3d_rig::Rig&, DDImage& screen, MemoryImage& source) {
      screen.PaintSubpixel(&source, c.x, c.y, src, clip, tint, 0);
    });
    EXPECT_EQ(routed, direct);
    // Only the outside case may leave the screen blank; for the other two a match between two
    // empty pictures would prove nothing.
    EXPECT_EQ(routed == blank, c.how == 2);
  }
}

}  // namespace

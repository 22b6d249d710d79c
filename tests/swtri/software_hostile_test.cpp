// Wild arguments for every software drawing operation of memory images, from one seeded
// table: not-a-number, infinities, huge and negative values, rectangles off either image and
// clips larger than a destination made smaller since. Nothing may crash, overrun (the
// sanitizers watch), or write outside the clip; where the arguments are in range the result
// must be what the per-pixel model or a larger destination gives.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/SoftwareTriangles.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "swtri/TriangleRasterizers.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/graphics/ReferenceBlend.h"

namespace Wexo {
namespace {

using testing::MakeFilled;
using testing::MakeImage;
using testing::Pixels;
using testing::PixelsOf;

// Draws argument sets from a seeded generator, runs them through the drawing operations of memory
// images and checks what is left in memory. One record holds the arguments of a clipped call, so
// the same call can be replayed on several destinations and the results compared. Clipped calls
// draw onto a uniform fill, where a changed pixel outside the clip shows a stray write, and the
// word just past the last pixel is compared as well. Each test runs on one random stream, so a
// round depends on the draws of the rounds before it, and adding a draw changes the rest of the
// table.
constexpr std::uint32_t kMark = 0x5A5A5A5Au;
constexpr int kBigW = 40, kBigH = 30;
constexpr int kSmallW = 10, kSmallH = 8;

class Wild {
 public:
  explicit Wild(std::uint32_t seed) : mRng(seed) {}

  // Two draws in three are ordinary values in [-30, 50); the rest come from the pool, whose
  // entries beyond about 2.1e9 in size do not fit an int.
  float F() {
    static const float kPool[] = {0.0f,   0.5f,    -0.5f,  3.25f,   7.0f,     -7.0f,
                                  19.75f, 1e3f,    -1e3f,  3e9f,    -3e9f,    1e30f,
                                  -1e30f, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, NAN};
    if (mRng() % 3 != 0) return std::uniform_real_distribution<float>(-30.0f, 50.0f)(mRng);
    return kPool[mRng() % std::size(kPool)];
  }
  // One draw in eight is too large for a 32-bit integer, and 1e300 is too large even for a float.
  // The others are widened from F(), so NaN and the infinities turn up here too.
  double D() {
    if (mRng() % 8 == 0) return mRng() % 2 ? 1e300 : -1e17;
    return F();
  }
  // The pool values next to the limits make sums overflow: INT_MAX - 2 as a position plus a width
  // of 4 no longer fits an int.
  int I() {
    static const int kPool[] = {0, 1, -1, 4, 13, -20, 1000, -1000, INT_MAX, INT_MIN,
                                INT_MAX - 2, INT_MIN + 2};
    if (mRng() % 3 != 0) return std::uniform_int_distribution<int>(-10, 45)(mRng);
    return kPool[mRng() % std::size(kPool)];
  }
  Rect R() { return Rect(I(), I(), I(), I()); }
  // A rectangle with small, sensible numbers, within -5 .. 45.
  Rect Sane() {
    // A side can be 0, so empty rectangles occur, and a far edge can reach 30 + 20 = 50.
    std::uniform_int_distribution<int> pos(-5, 30), size(0, 20);
    return Rect(pos(mRng), pos(mRng), size(mRng), size(mRng));
  }
  // True about once in so many draws; the argument must be positive, since it is the divisor.
  bool Chance(int in) { return mRng() % static_cast<unsigned>(in) == 0; }
  std::uint32_t Pixel() {
    // Listing 255 twice makes a third of the pixels opaque, while clear and nearly clear or nearly
    // opaque ones still turn up.
    static const std::uint32_t kAlphas[] = {0, 1, 128, 254, 255, 255};
    return kAlphas[mRng() % 6] << 24 | (mRng() & 0xFFFFFFu);
  }
  float Tame(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(mRng); }
  // A rectangle inside a w x h image, at least one pixel in size.
  Rect Inside(int w, int h) {
    // The size is drawn from what is left after the position: with w = 16 and x = 15 the remainder
    // is 1 and the width can only be 1. Both sides must be positive, or the modulus is undefined.
    const int x = static_cast<int>(mRng() % static_cast<unsigned>(w));
    const int y = static_cast<int>(mRng() % static_cast<unsigned>(h));
    return Rect(x, y, 1 + static_cast<int>(mRng() % static_cast<unsigned>(w - x)),
                1 + static_cast<int>(mRng() % static_cast<unsigned>(h - y)));
  }
  Color AColor() {
    if (Chance(2)) return Color::White;
    return Color(static_cast<int>(mRng() % 256), static_cast<int>(mRng() % 256),
                 static_cast<int>(mRng() % 256), static_cast<int>(mRng() % 256));
  }
  int Mode() { return static_cast<int>(mRng() % 5) - 1; }

 private:
  std::mt19937 mRng;
};

std::unique_ptr<MemoryImage> RandomSource(Wild& wild, int w, int h, bool palette) {
  Pixels pixels(static_cast<std::size_t>(w * h));
  for (auto& p : pixels) p = wild.Pixel();
  // The mask works out to 0xFF1F1F1F: alpha is kept and each colour byte is limited to 0..31,
  // which makes repeated colours likelier.
  if (palette)
    for (auto& p : pixels) p &= 0xFF0F0F0Fu | 0x00101010u;
  auto image = MakeImage(w, h, pixels);
  if (palette) image->ConvertToPalette();
  return image;
}

// The sums are taken in 64 bits because a position near INT_MAX plus a width would overflow an
// int. Empty rectangles pass, so a caller that needs pixels must test the size itself.
bool InRange(const Rect& r, int w, int h) {
  return r.mX >= 0 && r.mY >= 0 && r.mWidth >= 0 && r.mHeight >= 0 &&
         static_cast<std::int64_t>(r.mX) + r.mWidth <= w &&
         static_cast<std::int64_t>(r.mY) + r.mHeight <= h;
}

// The operations that take a clip, with one set of wild arguments.
struct ClippedCall {
  // Values 0 to 3 pick one paint each; any other value draws triangles.
  int op;
  // The position x, y serves every operation but the scaled paint and the triangles; cx and cy go
  // only to the rotated paint, tx and ty only to the triangles.
  float x, y, cx, cy, tx, ty;
  double angle;
  Rect srcRect, destRect;
  Color color;
  int mode;
  bool flag;
  Matrix3x3 matrix;
  // Room for two triangles, which is the highest count that may be passed with this array.
  TriangleVertex vertices[6];
  int triangles;

  // Leaves the record unchanged, so a second Run on another destination repeats exactly the same
  // call.
  void Run(MemoryImage& dest, Image* src, const Rect& clip) const {
    switch (op) {
      case 0: dest.PaintSubpixel(src, x, y, srcRect, clip, color, mode); break;
      case 1: dest.PaintRotated(src, x, y, srcRect, clip, color, mode, angle, cx, cy); break;
      case 2: dest.PaintScaled(src, destRect, srcRect, clip, color, mode, flag); break;
      case 3: dest.PaintWithMatrix(src, x, y, matrix, clip, color, mode, srcRect, flag); break;
      default:
        dest.PaintTriangles(src, vertices, triangles, clip, color, mode, tx, ty, flag);
        break;
    }
  }
};

// Fills every field whatever the operation is, first with wild values and then, for half the
// calls, again with values in range. Colour, mode, flag and vertex colours keep their first values
// in both halves.
ClippedCall WildClippedCall(Wild& wild, int op) {
  ClippedCall c{};
  c.op = op;
  c.x = wild.F();
  c.y = wild.F();
  c.cx = wild.Chance(2) ? 0.0f : wild.F();
  c.cy = wild.Chance(2) ? 0.0f : wild.F();
  c.tx = wild.F();
  c.ty = wild.F();
  c.angle = wild.Chance(3) ? 0.0 : wild.D();
  c.srcRect = wild.Chance(2) ? wild.Sane() : wild.R();
  c.destRect = wild.Chance(2) ? wild.Sane() : wild.R();
  c.color = wild.AColor();
  c.mode = wild.Mode();
  c.flag = wild.Chance(2);
  // Starts from the identity and spoils about one entry in four, so that many matrices still map
  // to somewhere near the image.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      c.matrix.m[r][k] = wild.Chance(4) ? wild.F() : (r == k ? 1.0f : 0.0f);
  for (auto& v : c.vertices) {
    v.mX = wild.F();
    v.mY = wild.F();
    // Dividing by 40 brings the ordinary range of -30..50 to -0.75..1.25, around the unit square;
    // NaN and the infinities survive the division.
    v.mU = wild.F() / 40.0f;
    v.mV = wild.F() / 40.0f;
    v.mColor = wild.Chance(2) ? 0u : wild.Pixel();
  }
  // The remainder lies in -2..2, so zero and negative counts occur but the six vertices are never
  // overrun.
  c.triangles = wild.Chance(5) ? wild.I() % 3 : 2;
  if (wild.Chance(2)) return c;
  // Half the table has arguments in range, so that most calls draw.
  c.x = wild.Tame(-8, 30);
  c.y = wild.Tame(-8, 25);
  c.cx = wild.Tame(-4, 12);
  c.cy = wild.Tame(-4, 10);
  c.angle = wild.Chance(3) ? 0.0 : wild.Tame(-7, 7);
  // 16 x 12 is the size of the source the clipped test builds; the two must be changed together.
  c.srcRect = wild.Inside(16, 12);
  c.destRect = Rect(static_cast<int>(wild.Tame(-10, 30)), static_cast<int>(wild.Tame(-10, 25)),
                    static_cast<int>(wild.Tame(1, 40)), static_cast<int>(wild.Tame(1, 30)));
  c.matrix = Matrix3x3();
  c.matrix.Rotate(wild.Tame(-3, 3));
  // Both factors stay at 0.2 or above, so the scaling cannot flatten the picture to nothing.
  c.matrix.Scale(wild.Tame(0.2f, 3), wild.Tame(0.2f, 3));
  for (auto& v : c.vertices) {
    v.mX = wild.Tame(-10, 45);
    v.mY = wild.Tame(-10, 35);
    v.mU = wild.Tame(0, 1);
    v.mV = wild.Tame(0, 1);
  }
  c.tx = wild.Tame(-5, 5);
  c.ty = wild.Tame(-5, 5);
  c.triangles = 2;
  return c;
}

// Textured drawing needs both steps of SetUp: the rasterizer table is filled and the software
// strip function is installed as the hook. The hook found there is put back afterwards, so other
// tests in the same process keep theirs.
class SoftwareHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTriangleRasterizerTable();
    mPrevious = SetTriangleStripFunction(&DrawTriangleStripSoftware);
  }
  void TearDown() override { SetTriangleStripFunction(mPrevious); }
  TriangleStripFunction mPrevious = nullptr;
};

TEST_F(SoftwareHostileTest, ClippedPaintsNeverLeaveTheClipNorTheImage) {
  Wild wild(20240611);
  // Counts pixels inside the clip that no longer hold the mark. The final check wants more than
  // 30000, an average of over 10 a round, so the test cannot pass by drawing nothing.
  int drawnInside = 0;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const int op = round % 5;
    const ClippedCall call = WildClippedCall(wild, op);
    const bool palette = wild.Chance(3);
    auto memorySource = RandomSource(wild, 16, 12, palette);
    testing::NamedImage other(16, 12, "other");
    // About one source in twelve is an image of another class and a few are null. The cast gives
    // both branches of the conditional a common type.
    Image* src = wild.Chance(12) ? static_cast<Image*>(&other)
                                 : (wild.Chance(40) ? nullptr : memorySource.get());

    // A clip inside the destination, with a marked ring around it.
    const Rect clip(4 + static_cast<int>(round % 7), 3 + static_cast<int>(round % 5), 24, 19);
    // The clip ends at 10 + 24 = 34 across and 7 + 19 = 26 down at most, so the 40 x 30 image has
    // marked pixels on all four sides of it.
    auto bordered = MakeFilled(kBigW, kBigH, kMark);
    if (wild.Chance(3)) bordered->SetTransparencyFlags(false, false);
    call.Run(*bordered, src, clip);
    const Pixels out = PixelsOf(*bordered);
    for (int y = 0; y < kBigH; ++y) {
      for (int x = 0; x < kBigW; ++x) {
        const bool inside = x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY &&
                            y < clip.mY + clip.mHeight;
        const std::uint32_t p = out[static_cast<std::size_t>(y * kBigW + x)];
        if (!inside) ASSERT_EQ(p, kMark) << "op " << op << " wrote " << x << "," << y;
        else if (p != kMark) ++drawnInside;
      }
    }
    // The index width * height is one past the last pixel; a run that writes over the end changes
    // this word.
    ASSERT_EQ(bordered->mBits[kBigW * kBigH], kPixelGuardWord);

    // The same call on a destination smaller than the clip, which once fitted a larger one:
    // nothing lands outside it, and what lands inside is what the larger one shows there.
    // (Triangle clipping may cut edges at other points, so those are only run.)
    const Rect staleClip = wild.Chance(4) ? wild.R() : Rect(0, 0, kBigW, kBigH);
    auto small = MakeFilled(kSmallW, kSmallH, kMark);
    call.Run(*small, src, staleClip);
    ASSERT_EQ(small->mBits[kSmallW * kSmallH], kPixelGuardWord);
    // Both destinations begin with the same fill and get the same clip, so the small one must
    // equal the top left 10 x 8 pixels of the large one.
    if (op <= 2) {
      auto large = MakeFilled(kBigW, kBigH, kMark);
      call.Run(*large, src, staleClip);
      const Pixels a = PixelsOf(*small);
      const Pixels b = PixelsOf(*large);
      for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x)
          ASSERT_EQ(a[static_cast<std::size_t>(y * kSmallW + x)],
                    b[static_cast<std::size_t>(y * kBigW + x)])
              << "op " << op << " at " << x << "," << y;
    }
  }
  // The table is not all refusals.
  EXPECT_GT(drawnInside, 3000 * 10);
}

TEST_F(SoftwareHostileTest, UnclippedOperationsStayOnTheImage) {
  Wild wild(777);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    auto dest = RandomSource(wild, kSmallW, kSmallH, false);
    if (wild.Chance(2)) dest->SetTransparencyFlags(false, false);
    const Color color = wild.AColor();
    const int mode = wild.Mode();
    switch (round % 6) {
      case 0: dest->FillRect(wild.R(), color, mode); break;
      case 1: dest->ClearRect(wild.R()); break;
      case 2: dest->DrawLine(wild.D(), wild.D(), wild.D(), wild.D(), color, mode); break;
      case 3: dest->DrawLineSmooth(wild.D(), wild.D(), wild.D(), wild.D(), color, mode); break;
      case 4: {
        // The remainder keeps the third value within -63..63; the first two are fully wild.
        Span spans[3];
        for (auto& s : spans) s = Span{wild.I(), wild.I(), wild.I() % 64};
        // Coverage rows of 16 from an origin chosen so that every index the spans reach on
        // the image either lies in the array or falls before its start.
        std::vector<unsigned char> coverage(16 * 64, 200);
        // The second argument is the length of the array or, one time in eight, its negative.
        dest->FillCoverageSpans(spans, wild.Chance(8) ? -3 : 3, color, mode, coverage.data(),
                                0, 0, 16, 0);
        break;
      }
      default: {
        auto src = RandomSource(wild, 12, 9, wild.Chance(3));
        const Rect rect = wild.Chance(2) ? wild.Sane() : wild.R();
        const int x = wild.Chance(2) ? wild.I() % 12 : wild.I();
        const int y = wild.Chance(2) ? wild.I() % 9 : wild.I();
        // Copied before the paint. When either rectangle is out of range the model is not run, so
        // the paint must then have left every pixel as it was.
        Pixels expected = PixelsOf(*dest);
        const bool opaqueDest = !dest->mHasClearPixels && !dest->mHasPartialAlpha;
        // The scan comes before the flag is read, so that the flag describes the pixels just made.
        src->ScanAlphaUsage();
        const bool weighted = src->mHasPartialAlpha;
        const Pixels srcPixels = PixelsOf(*MakeImage(12, 9, PixelsOf(*src)));
        dest->Paint(src.get(), x, y, rect, color, mode);
        // Both rectangles must fit: with x = 8 a width of 2 ends at 10 and is drawn, while a width
        // of 3 ends at 11 and the paint must do nothing at all.
        if (rect.mWidth >= 1 && rect.mHeight >= 1 && InRange(rect, 12, 9) &&
            InRange(Rect(x, y, rect.mWidth, rect.mHeight), kSmallW, kSmallH))
          testing::ReferencePaint(expected, kSmallW, srcPixels, 12, x, y, rect, color, mode,
                                  opaqueDest, weighted);
        EXPECT_EQ(PixelsOf(*dest), expected);
        break;
      }
    }
    ASSERT_EQ(dest->mBits[kSmallW * kSmallH], kPixelGuardWord);
  }
}

TEST_F(SoftwareHostileTest, SharedFunctionsTakeWildArguments) {
  Wild wild(31337);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    auto dest = MakeFilled(kSmallW, kSmallH, kMark);
    auto src = RandomSource(wild, 16, 12, wild.Chance(3));
    double l = 0, t = 0, w = 0, h = 0;
    Rect clipped;
    switch (round % 5) {
      case 0:
        // The outputs are looked at only when the call reports something to draw; then they must
        // be finite with a positive size.
        if (MemoryImage::ClipRotatedPaint(wild.R(), wild.R(), wild.F(), wild.F(), wild.F(),
                                          wild.F(), wild.D(), l, t, w, h)) {
          EXPECT_TRUE(std::isfinite(l) && std::isfinite(t) && w > 0 && h > 0);
        }
        break;
      case 1:
        if (MemoryImage::ClipScaledPaint(wild.R(), clipped, wild.R(), wild.R(), l, t, w, h)) {
          EXPECT_GT(clipped.mWidth, 0);
          EXPECT_TRUE(w > 0 && h > 0);
        }
        break;
      case 2:
        MemoryImage::PaintScaledFiltered(*dest, src.get(), wild.R(), wild.D(), wild.D(),
                                         wild.D(), wild.D());
        break;
      case 3:
        MemoryImage::PaintScaledNearest(*dest, src.get(), wild.R(), wild.D(), wild.D(),
                                        wild.D(), wild.D(), Color::White);
        break;
      default: {
        // Into a caller's 16-bit buffer whose clip lies inside it.
        std::vector<std::uint16_t> buffer(kBigW * kBigH + 1, 0x5A5A);
        Matrix3x3 m;
        for (auto& row : m.m)
          for (float& v : row) v = wild.Chance(3) ? wild.F() : v;
        // The pitch is in bytes, 40 pixels of 2 bytes each. The clip leaves a ring two pixels
        // wide, which the loops below compare with the fill.
        MemoryImage::PaintWithMatrixImpl(src.get(), wild.R(), wild.F(), wild.F(), m,
                                         Rect(2, 2, kBigW - 4, kBigH - 4), wild.AColor(),
                                         buffer.data(), kBigW * 2, kPixelFormatRGB565,
                                         wild.Chance(2));
        for (int y = 0; y < kBigH; ++y) {
          for (int x = 0; x < kBigW; ++x) {
            if (x < 2 || y < 2 || x >= kBigW - 2 || y >= kBigH - 2) {
              ASSERT_EQ(buffer[static_cast<std::size_t>(y * kBigW + x)], 0x5A5A);
            }
          }
        }
        break;
      }
    }
    ASSERT_EQ(dest->mBits[kSmallW * kSmallH], kPixelGuardWord);
  }
}

}  // namespace
}  // namespace Wexo

// Painting images through the renderer: the quads sent for each piece (positions, texture
// coordinates, textures), the matrix paints, the clip, textured triangle batches and fans, bad
// source rectangles and failed draws, and the pixels that land on 32-bit, 565 and 555 targets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "display/D3DClip.h"
#include "base/DirectXResults.h"
#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::MakeImage;
using d3d_rig::Rig;
namespace D3D = w32::testing::D3D;

// Paints images made from small pixel functions and checks two things: the Direct3D calls recorded
// while a CallLog is alive, and the colours read back from the target. Where only the paint's own
// calls should be in the log, the scene and the textures are made ready before the log is created.
// At and ExpectCorner pick single vertices out of a logged draw. Pattern gives opaque pixels that
// change by 7 from column to column and by 131 from row to row, so a shift by one pixel shows up
// in a comparison.
std::uint32_t Pattern(int x, int y) {
  return 0xFF000000u | (static_cast<std::uint32_t>(x * 7 + y * 131) & 0xFFFFFF);
}

// One vertex of a logged draw, without its colour. In an unflipped strip index 0 is the top left
// corner, 1 the bottom left, 2 the top right and 3 the bottom right.
struct Corner {
  float x, y, u, v;
};
Corner At(const D3D::LoggedCall& call, int i) {
  const D3D::LoggedVertex& v = call.vertices[static_cast<std::size_t>(i)];
  return {v.x, v.y, v.tu, v.tv};
}
// Compares floats exactly. That works because the expected values are halves, whole numbers or
// fractions over a power of two, which a float holds without rounding; rotated corners need
// EXPECT_NEAR instead.
void ExpectCorner(const Corner& c, float x, float y, float u, float v) {
  EXPECT_EQ(c.x, x);
  EXPECT_EQ(c.y, y);
  EXPECT_EQ(c.u, u);
  EXPECT_EQ(c.v, v);
}

// The 640 pixel width is split into pieces of 512 and 128. Corners lie half a pixel up and left of
// the paint position, so the first piece runs from 9.5 to 521.5 and the second on to 649.5. Both
// textures are 512 high, of which the image fills 480, hence v ends at 480/512 = 0.9375.
TEST(D3DPaint, AWholeImageGoesAsOneStripPerPiece) {
  Rig rig(d3d_rig::kX8R8G8B8, 800, 600);
  auto image = MakeImage(rig, 640, 480, Pattern);
  // Keeps all eight bits of each channel. An opaque image without this flag gets an R5G6B5
  // texture, and the exact pixel comparison below would fail.
  image->mTextureFlags = Wexo::TEXFLAG_A8R8G8B8;
  Wexo::D3DInterface& r = rig.renderer();
  ASSERT_TRUE(r.BeginScene());
  // Done before the log starts, so that the SetTexture calls compared below are those of the paint
  // alone.
  ASSERT_TRUE(r.PrepareImage(image.get()));
  D3D::CallLog log;
  r.Paint(image.get(), 10, 20, Wexo::Rect(0, 0, 640, 480), Wexo::Color::White, 0);
  const auto draws = log.Calls("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  for (const D3D::LoggedCall& d : draws) {
    EXPECT_EQ(d.args[0], w32::D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.args[1], Wexo::kFvfTLVertex);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.vertices[0].diffuse, 0xFFFFFFFFu);
  }
  ExpectCorner(At(draws[0], 0), 9.5f, 19.5f, 0, 0);
  ExpectCorner(At(draws[0], 1), 9.5f, 499.5f, 0, 0.9375f);
  ExpectCorner(At(draws[0], 2), 521.5f, 19.5f, 1, 0);
  ExpectCorner(At(draws[0], 3), 521.5f, 499.5f, 1, 0.9375f);
  ExpectCorner(At(draws[1], 0), 521.5f, 19.5f, 0, 0);
  ExpectCorner(At(draws[1], 3), 649.5f, 499.5f, 1, 0.9375f);

  // Each strip goes with its own piece on stage 0 and nothing on stage 1.
  std::vector<std::vector<std::uint64_t>> textures;
  for (const D3D::LoggedCall& c : log.Calls("SetTexture")) textures.push_back(c.args);
  const auto& pieces = image->mTextureGrid->mPieces;
  const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const std::vector<std::vector<std::uint64_t>> expected = {
      {0, address(pieces[0].mTexture)}, {1, 0}, {0, address(pieces[1].mTexture)}, {1, 0}};
  EXPECT_EQ(textures, expected);

  // Texel-aligned and unscaled: the image lands exactly, without a seam between the pieces.
  const std::vector<std::uint32_t> pixels = rig.Pixels();
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 10 && x < 650 && y >= 20 && y < 500;
      // The pixels read back are compared without alpha, so the pattern's top byte is masked off;
      // outside the image the target is still black.
      const std::uint32_t want = inside ? Pattern(x - 10, y - 20) & 0xFFFFFF : 0;
      ASSERT_EQ(pixels[static_cast<std::size_t>(y * 800 + x)], want) << x << "," << y;
    }
  }
}

TEST(D3DPaint, QuadsFollowTheSourceAndTheMatrix) {
  Rig rig;
  auto wide = MakeImage(rig, 640, 480, Pattern);
  auto small = MakeImage(rig, 32, 10, Pattern);
  Wexo::D3DInterface& r = rig.renderer();
  {
    SCOPED_TRACE("a source across a piece border");
    D3D::CallLog log;
    // Columns 500 to 539 cross the border at 512. The first piece gives 12 columns, from u 500/512
    // to 1 and x -0.5 to 11.5; the second gives the other 28, up to u 28/128 and x 39.5.
    r.Paint(wide.get(), 0, 0, Wexo::Rect(500, 0, 40, 8), Wexo::Color::White, 0);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    ExpectCorner(At(draws[0], 0), -0.5f, -0.5f, 500.f / 512, 0);
    ExpectCorner(At(draws[0], 3), 11.5f, 7.5f, 1, 8.f / 512);
    ExpectCorner(At(draws[1], 0), 11.5f, -0.5f, 0, 0);
    ExpectCorner(At(draws[1], 3), 39.5f, 7.5f, 28.f / 128, 8.f / 512);
  }
  {
    SCOPED_TRACE("flipped");
    D3D::CallLog log;
    // The flip swaps positions, not texture coordinates: u 0 goes to the right side at 100 + 32 -
    // 0.5 = 131.5, and u 1 to the left side at 99.5.
    r.PaintFlipped(small.get(), 100, 0, Wexo::Rect(0, 0, 32, 10), Wexo::Color::White, 0);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    ExpectCorner(At(draws[0], 0), 131.5f, -0.5f, 0, 0);
    EXPECT_EQ(At(draws[0], 2).x, 99.5f);
    EXPECT_EQ(At(draws[0], 2).u, 1.0f);
  }
  {
    SCOPED_TRACE("scaled, mirrored or not");
    for (bool mirror : {false, true}) {
      D3D::CallLog log;
      // A 10x10 source is stretched to 20x30, so the far corner lands at 20 - 0.5 and 30 - 0.5.
      // The clip starts at -8 to keep the near corner, at -0.5, inside it; the quad then stays a
      // strip.
      r.PaintScaled(small.get(), Wexo::Rect(0, 0, 20, 30), Wexo::Rect(0, 0, 10, 10),
                    Wexo::Rect(-8, -8, 320, 240), Wexo::Color::White, 0, mirror);
      const auto draws = log.Calls("DrawPrimitive");
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].args[0], w32::D3DPT_TRIANGLESTRIP);
      // Local corner (10, 10), or (0, 10) mirrored, lands at the far corner.
      const Corner far = At(draws[0], mirror ? 1 : 3);
      EXPECT_EQ(far.x, 19.5f);
      EXPECT_EQ(far.y, 29.5f);
    }
  }
  {
    SCOPED_TRACE("rotated about its centre by a half turn");
    D3D::CallLog log;
    // The centre (16, 5) is the middle of the 32x10 source, so a half turn carries its top left
    // corner to where the bottom right one was: x 50 + 32 and y 60 + 10, less the half pixel. The
    // angle is in radians and its sine is not exactly zero, hence the tolerance.
    r.PaintRotated(small.get(), 50, 60, Wexo::Rect(0, 0, 320, 240), Wexo::Color::White, 0, 16, 5,
                   Wexo::Rect(0, 0, 32, 10), 3.14159265358979);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(At(draws[0], 0).x, 50 + 32 - 0.5f, 1e-4);
    EXPECT_NEAR(At(draws[0], 0).y, 60 + 10 - 0.5f, 1e-4);
  }
  {
    SCOPED_TRACE("centred matrix paint has no half-pixel offset");
    D3D::CallLog log;
    // Here the position is the middle of the image: 100 - 16 = 84 and 50 - 5 = 45 for the first
    // corner. The 10 rows sit in a texture 16 high, so v ends at 10/16.
    r.PaintTransformed(small.get(), nullptr, Wexo::Color::White, 0, Wexo::Rect(0, 0, 32, 10),
                       Wexo::Matrix3x3(), 100, 50, true);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    ExpectCorner(At(draws[0], 0), 84, 45, 0, 0);
    ExpectCorner(At(draws[0], 3), 116, 55, 1, 10.f / 16);
  }
}

// The clip counts its left and top edges as inside and its right and bottom edges as outside. A 10
// pixel image painted at 90.5 spans 90 to 100 after the half-pixel shift, touches the right edge
// at 100 and goes through the clipper, which sends a fan. Painted at 0.5 it starts exactly at 0
// and remains a plain strip.
TEST(D3DPaint, OnlyQuadsReachingTheClipsFarEdgesAreClipped) {
  Rig rig;
  auto image = MakeImage(rig, 10, 10, Pattern);
  Wexo::D3DInterface& r = rig.renderer();
  const Wexo::Rect clip(0, 0, 100, 100);
  struct Case {
    const char* name;
    float x, y;
    std::uint64_t primitive;
  };
  const Case cases[] = {
      {"right corners on the right edge", 90.5f, 10, w32::D3DPT_TRIANGLEFAN},
      {"bottom corners on the bottom edge", 10, 90.5f, w32::D3DPT_TRIANGLEFAN},
      {"left corners on the left edge", 0.5f, 10, w32::D3DPT_TRIANGLESTRIP},
      {"top corners on the top edge", 10, 0.5f, w32::D3DPT_TRIANGLESTRIP},
      {"inside", 40, 40, w32::D3DPT_TRIANGLESTRIP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3D::CallLog log;
    r.PaintSubpixel(image.get(), c.x, c.y, Wexo::Rect(0, 0, 10, 10), clip, Wexo::Color::White, 0);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], c.primitive);
  }
  {
    SCOPED_TRACE("wholly outside");
    D3D::CallLog log;
    r.PaintSubpixel(image.get(), 200, 10, Wexo::Rect(0, 0, 10, 10), clip, Wexo::Color::White, 0);
    EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
  }
}

// Returns count copies of one right triangle with legs of 10 pixels, u running from u0 to u1 along
// x. A vertex colour of 0 stands for the colour given to the draw call; the second vertex of each
// even triangle has its own colour instead, so both cases can be checked.
std::vector<Wexo::TriangleVertex> Triangles(int count, float u0, float u1) {
  std::vector<Wexo::TriangleVertex> v;
  for (int i = 0; i < count; ++i) {
    v.push_back({0, 0, u0, 0.1f, 0});
    v.push_back({10, 0, u1, 0.1f, i % 2 == 0 ? 0xFF102030u : 0});
    v.push_back({0, 10, u0, 0.3f, 0});
  }
  return v;
}

TEST(D3DPaint, TexturedTrianglesGoInBatchesOrPerPiece) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  auto one = MakeImage(rig, 64, 64, Pattern);
  auto several = MakeImage(rig, 640, 480, Pattern);
  // DrawTriangles is called on the texture grids directly, so nothing else would open the scene or
  // make the textures first.
  ASSERT_TRUE(r.BeginScene());
  ASSERT_TRUE(r.PrepareImage(one.get()));
  ASSERT_TRUE(r.PrepareImage(several.get()));
  {
    SCOPED_TRACE("one piece: lists of 100 triangles");
    const auto tris = Triangles(250, 0.1f, 0.5f);
    D3D::CallLog log;
    // 250 triangles split into 100, 100 and 50, which makes 300, 300 and 150 vertices. The offset
    // (5, 7) is added to each position as it is, without the half-pixel shift of the image paints.
    one->mTextureGrid->DrawTriangles(r.mD3DDevice, tris.data(), 250, 0x80FFFFFF, 5, 7);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[0], w32::D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0].vertices.size(), 300u);
    EXPECT_EQ(draws[1].vertices.size(), 300u);
    EXPECT_EQ(draws[2].vertices.size(), 150u);
    EXPECT_EQ(draws[0].vertices[0].x, 5.0f);
    EXPECT_EQ(draws[0].vertices[0].y, 7.0f);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0x80FFFFFFu);
    EXPECT_EQ(draws[0].vertices[1].diffuse, 0xFF102030u);
    // One call for each of the two stages: the texture is set once for the whole list, not again
    // for each batch.
    EXPECT_EQ(log.Calls("SetTexture").size(), 2u);
  }
  {
    SCOPED_TRACE("one piece, no triangle: the texture is still set");
    D3D::CallLog log;
    one->mTextureGrid->DrawTriangles(r.mD3DDevice, nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
    EXPECT_EQ(log.Calls("SetTexture").size(), 2u);
  }
  {
    SCOPED_TRACE("several pieces, within one");
    // u 0.1 to 0.5 of 640 pixels is columns 64 to 320, all within the first piece, so only that
    // piece draws.
    const auto tris = Triangles(1, 0.1f, 0.5f);
    D3D::CallLog log;
    several->mTextureGrid->DrawTriangles(r.mD3DDevice, tris.data(), 1, 0xFFFFFFFF, 0, 0);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], w32::D3DPT_TRIANGLEFAN);
  }
  {
    SCOPED_TRACE("several pieces, across a column border");
    // The border at column 512 is u 512/640 = 0.8, halfway between 0.7 and 0.9, so the cut falls
    // at x 5 of the 10 pixel leg.
    const auto tris = Triangles(1, 0.7f, 0.9f);
    D3D::CallLog log;
    several->mTextureGrid->DrawTriangles(r.mD3DDevice, tris.data(), 1, 0xFFFFFFFF, 0, 0);
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // Cut where u reaches the first piece's edge (u 0.8 of the image), on both sides.
    float leftMax = 0, rightMin = 1000;
    for (const D3D::LoggedVertex& v : draws[0].vertices) leftMax = std::max(leftMax, v.x);
    for (const D3D::LoggedVertex& v : draws[1].vertices) rightMin = std::min(rightMin, v.x);
    EXPECT_NEAR(leftMax, 5.0f, 1e-4);
    EXPECT_NEAR(rightMin, 5.0f, 1e-4);
    const auto textures = log.Calls("SetTexture");
    // Two stages for each of the two pieces; entries 0 and 2 are the stage 0 textures, which must
    // differ.
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_NE(textures[0].args[1], textures[2].args[1]);
  }
  {
    SCOPED_TRACE("coordinates beyond the image reach no column past the last");
    // u 3.0 would be column 1920 of a 640 pixel image. The grid has two columns, so more than two
    // draws would mean that the column range was not limited.
    const auto tris = Triangles(1, 0.9f, 3.0f);
    D3D::CallLog log;
    several->mTextureGrid->DrawTriangles(r.mD3DDevice, tris.data(), 1, 0xFFFFFFFF, 0, 0);
    EXPECT_LE(log.Calls("DrawPrimitive").size(), 2u);
  }
}

TEST(D3DPaint, BadSourcesDrawNothingAndFailedDrawsAreRecorded) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  auto image = MakeImage(rig, 640, 40, Pattern);
  // The image is 640x40. The rectangles start left of it, start above it, end at 641, end at row
  // 41, and start where adding the width would overflow an int. Both paint methods must reject
  // each of them whole, not trim it.
  const Wexo::Rect bad[] = {{-1, 0, 10, 10}, {0, -5, 10, 10}, {630, 0, 11, 10},
                            {0, 35, 10, 6},  {2147483647, 0, 1, 1}};
  for (const Wexo::Rect& src : bad) {
    SCOPED_TRACE(testing::Message() << src.mX << "," << src.mY << " " << src.mWidth << "x"
                                    << src.mHeight);
    D3D::CallLog log;
    r.Paint(image.get(), 0, 0, src, Wexo::Color::White, 0);
    r.PaintSubpixel(image.get(), 0, 0, src, Wexo::Rect(0, 0, 320, 240), Wexo::Color::White, 0);
    EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
  }
  {
    SCOPED_TRACE("an empty source prepares but draws nothing");
    D3D::CallLog log;
    r.Paint(image.get(), 0, 0, Wexo::Rect(3, 3, 0, 5), Wexo::Color::White, 0);
    EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
  }
  ASSERT_EQ(Wexo::gD3DLastError, "");
  {
    SCOPED_TRACE("the first piece's draw fails, the second still goes");
    D3D::CallLog log;
    D3D::Fail fail(D3D::Call::DrawPrimitive, w32::DDERR_GENERIC, 1);
    r.Paint(image.get(), 0, 0, Wexo::Rect(0, 0, 640, 40), Wexo::Color::White, 0);
    // The failed call is logged as well, so two entries show that the second piece was still
    // tried.
    EXPECT_EQ(log.Calls("DrawPrimitive").size(), 2u);
    EXPECT_EQ(Wexo::gD3DLastError,
              "DrawPrimitive (Tri) 1: " + Wexo::DirectXResultName(w32::DDERR_GENERIC));
  }
  // The failure has its effect at the next Redraw, which returns false and leaves the display out
  // of 3D mode.
  EXPECT_FALSE(rig.display->Redraw());
  EXPECT_FALSE(rig.display->mIs3D);
}

// The device's product of two channels, rounded to nearest.
std::uint32_t Mul(std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; }
// Shift 16 gives red, 8 green and 0 blue.
std::uint32_t Channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// White texels leave the paint colour unchanged, so the expected pixel follows from that colour,
// its alpha and the target alone. For red on the 32-bit target, with s 192 and d 64, mode 0 gives
// 96 + 32 = 128, mode 1 gives 96 + 64 = 160, mode 2 gives 48 and mode 3 gives 48 + 48 = 96.
TEST(D3DPaint, PixelsOfEachBlendOnEachTarget) {
  const std::uint32_t src = 0xC06020;  // the modulation colour, drawn at alpha 128
  const std::uint32_t alpha = 128;
  struct Mode {
    int mode;
    std::uint32_t (*blend)(std::uint32_t s, std::uint32_t d);
  };
  const Mode modes[] = {
      {0, [](std::uint32_t s, std::uint32_t d) { return Mul(s, 128) + Mul(d, 127); }},
      {1, [](std::uint32_t s, std::uint32_t d) { return std::min(Mul(s, 128) + d, 255u); }},
      {2, [](std::uint32_t s, std::uint32_t d) { return Mul(d, s); }},
      {3, [](std::uint32_t s, std::uint32_t d) { return std::min(Mul(s, d) + Mul(d, s), 255u); }},
  };
  for (const d3d_rig::TargetFormat& format :
       {d3d_rig::kX8R8G8B8, d3d_rig::kR5G6B5, d3d_rig::kX1R5G5B5}) {
    SCOPED_TRACE(format.name);
    Rig rig(format);
    ASSERT_EQ(rig.result, Wexo::RESULT_OK);
    auto white = MakeImage(rig, 64, 64, [](int, int) { return 0xFFFFFFFFu; });
    Wexo::D3DInterface& r = rig.renderer();
    for (const Mode& m : modes) {
      SCOPED_TRACE(m.mode);
      const std::uint32_t dest = 0x4080C0;
      rig.ClearTo(dest);
      // The device blends with what the target kept, not with the colour asked for, so on 16-bit
      // targets the destination has to pass through the format first.
      const std::uint32_t d = rig.Stored(dest);
      r.Paint(white.get(), 3, 4, Wexo::Rect(0, 0, 64, 64),
              Wexo::Color(Channel(src, 16), Channel(src, 8), Channel(src, 0), alpha), m.mode);
      std::uint32_t want = 0;
      // The channels are joined with OR, so none may exceed 255. Modes 1 and 3 clamp their sums,
      // mode 0 reaches at most 128 + 127, and mode 2 is a single product.
      for (int shift : {16, 8, 0}) want |= m.blend(Channel(src, shift), Channel(d, shift)) << shift;
      want = rig.Stored(want);
      // Both triangles of the strip, their shared diagonal, and the edges.
      for (const auto& p : {std::pair{3, 4}, std::pair{66, 67}, std::pair{34, 35},
                            std::pair{40, 20}, std::pair{20, 40}, std::pair{66, 4}}) {
        // A pixel drawn by both triangles would be blended twice. In mode 0 the red of the example
        // would become 96 + 64 = 160 instead of 128.
        EXPECT_EQ(rig.Pixel(p.first, p.second), want) << p.first << "," << p.second;
      }
      // The image covers columns 3 to 66 and rows 4 to 67; the pixels just left and right of it
      // must keep the destination colour.
      EXPECT_EQ(rig.Pixel(2, 4), d);
      EXPECT_EQ(rig.Pixel(67, 67), d);
    }
  }
}

TEST(D3DPaint, EachTextureFormatSamplesAsTheDeviceWidensIt) {
  struct Case {
    const char* name;
    int flags;
    bool palette;
    int format;
    std::uint32_t shown;
  };
  // 0xFFFF8040 as each format keeps it: nibbles times 17, 565 fields by bit replication.
  const Case cases[] = {
      {"a8r8g8b8", Wexo::TEXFLAG_A8R8G8B8, false, Wexo::TEXFMT_A8R8G8B8, 0xFF8040},
      {"a4r4g4b4", Wexo::TEXFLAG_A4R4G4B4, false, Wexo::TEXFMT_A4R4G4B4, 0xFF8844},
      {"r5g6b5", 0, false, Wexo::TEXFMT_R5G6B5, 0xFF8242},
      {"palette8", 0, true, Wexo::TEXFMT_PALETTE8, 0xFF8040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // A clear corner keeps the image off R5G6B5 where another format is wanted.
    const bool opaque = c.format == Wexo::TEXFMT_R5G6B5;
    auto image = MakeImage(rig, 8, 8, [&](int x, int y) {
      return !opaque && x == 7 && y == 7 ? 0u : 0xFFFF8040u;
    });
    // The flags and the palette have to be set before the first paint, because that paint makes
    // the textures and settles their format.
    image->mTextureFlags = c.flags;
    if (c.palette) {
      ASSERT_TRUE(image->ConvertToPalette());
    }
    rig.renderer().Paint(image.get(), 10, 10, Wexo::Rect(0, 0, 8, 8), Wexo::Color::White, 0);
    ASSERT_NE(image->mTextureGrid, nullptr);
    EXPECT_EQ(image->mTextureGrid->mFormat, c.format);
    EXPECT_EQ(rig.Pixel(10, 10), c.shown);
    EXPECT_EQ(rig.Pixel(13, 12), c.shown);
  }
}

// Nothing here calls BeginScene: the first paint opens the scene and sets its states, and the
// later ones join it. The log therefore starts before any paint, and the modes alternate 0, 1, 0
// so that the blend changes within the scene.
TEST(D3DPaint, AFrameOfPaintsIsOneScene) {
  Rig rig;
  auto image = MakeImage(rig, 16, 16, Pattern);
  D3D::CallLog log;
  for (int i = 0; i < 3; ++i) {
    rig.renderer().Paint(image.get(), 4.0f * i, 0, Wexo::Rect(0, 0, 16, 16), Wexo::Color::White,
                         i % 2);
  }
  EXPECT_EQ(log.Calls("BeginScene").size(), 1u);
  EXPECT_EQ(log.Calls("SetTextureStageState").size(), 20u);
  EXPECT_EQ(log.Calls("DrawPrimitive").size(), 3u);
  // The scene's 14 states and one blend pair per paint.
  EXPECT_EQ(log.Calls("SetRenderState").size(), 14u + 3 * 2);
  // Presenting the frame ends the scene, so EndScene can be counted only after it.
  EXPECT_TRUE(rig.display->Redraw());
  EXPECT_EQ(log.Calls("EndScene").size(), 1u);
}

TEST(D3DPaint, AnImageReachingOffTheTargetIsCut) {
  Rig rig;
  auto image = MakeImage(rig, 64, 64, Pattern);
  image->mTextureFlags = Wexo::TEXFLAG_A8R8G8B8;
  // At x -32 the first 32 columns fall off the left side, so target column 0 shows image column
  // 32. At y -40 in the next paint, target row 0 shows image row 40.
  rig.renderer().Paint(image.get(), -32, 200, Wexo::Rect(0, 0, 64, 64), Wexo::Color::White, 0);
  rig.renderer().Paint(image.get(), 300, -40, Wexo::Rect(0, 0, 64, 64), Wexo::Color::White, 0);
  EXPECT_EQ(rig.Pixel(0, 200), Pattern(32, 0) & 0xFFFFFF);
  EXPECT_EQ(rig.Pixel(31, 239), Pattern(63, 39) & 0xFFFFFF);
  EXPECT_EQ(rig.Pixel(319, 0), Pattern(19, 40) & 0xFFFFFF);
  // The first image has 64 - 32 = 32 columns on the target, 0 to 31, so column 32 must stay black.
  EXPECT_EQ(rig.Pixel(32, 200), 0u);
  EXPECT_EQ(Wexo::gD3DLastError, "");
}

}  // namespace

// The level objects' quads through gLevelGraphics: the six vertices of each flip combination
// with their texture coordinates and colours, the source rectangle and the second texture, the
// rotated quad through the draw transform, the debug outlines and colour packing; then the same
// routine on the software 3D device and on a memory image.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/core/QuadDrawing.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::QuadCorner;
using Wexo::QuadVertex;
using Wexo::QuadVertex2;

// Keeps copies of the vertices handed over (the caller's arrays live on its stack).
class CapturingImage : public Wexo::testing::RecordingImage {
 public:
  CapturingImage() : RecordingImage(640, 480) {}
  void PaintColoredTriangles(Image* src, const QuadVertex* vertices, int triangleCount,
                             const Wexo::Rect& clip, const Wexo::Color& color, int drawMode,
                             float tx, float ty, bool linearBlend) override {
    quads.assign(vertices, vertices + 3 * triangleCount);
    RecordingImage::PaintColoredTriangles(src, vertices, triangleCount, clip, color, drawMode, tx,
                                          ty, linearBlend);
  }
  void PaintColoredTrianglesMasked(Image* src, const QuadVertex2* vertices, int triangleCount,
                                   const Wexo::Rect& clip, const Wexo::Color& color,
                                   int drawMode, float tx, float ty, bool linearBlend,
                                   Image* second, int combine) override {
    quads2.assign(vertices, vertices + 3 * triangleCount);
    RecordingImage::PaintColoredTrianglesMasked(src, vertices, triangleCount, clip, color,
                                                drawMode, tx, ty, linearBlend, second, combine);
  }
  std::vector<QuadVertex> quads;
  std::vector<QuadVertex2> quads2;
};

class Quads : public ::testing::Test {
 protected:
  void SetUp() override {
    sprite.SetRows(4);
    Wexo::gLevelGraphics = &graphics;
    // Tinting on and normal mode, so that each routine must set both.
    graphics.SetTintImages(true);
    graphics.SetDrawMode(Wexo::DRAWMODE_MULTIPLY);
  }

  wexo_game_test::GameGlobalsReset globals;
  CapturingImage dest;
  Wexo::Graphics graphics{&dest};
  Wexo::testing::NamedImage sprite{64, 128, "sprite"};
  Wexo::testing::NamedImage mask{32, 32, "mask"};
  // Each corner with its own position, colour and additive colour.
  const QuadCorner corners[4] = {{10, 20, 0xFF000001u, 0x00000011u},
                                 {50, 20, 0xFF000002u, 0x00000022u},
                                 {50, 60, 0xFF000003u, 0x00000033u},
                                 {10, 60, 0xFF000004u, 0x00000044u}};
};

struct FlipCase {
  bool flipX, flipY;
  int order[6];
  // (u, v) of corners c0 to c3 for frame 2 of 4 rows.
  float uv[4][2];
};

const FlipCase kFlipCases[] = {
    {false, false, {0, 1, 2, 2, 3, 0}, {{0, 0.5f}, {1, 0.5f}, {1, 0.75f}, {0, 0.75f}}},
    {true, false, {1, 0, 2, 3, 2, 0}, {{1, 0.5f}, {0, 0.5f}, {0, 0.75f}, {1, 0.75f}}},
    {false, true, {3, 2, 1, 1, 0, 3}, {{0, 0.75f}, {1, 0.75f}, {1, 0.5f}, {0, 0.5f}}},
    // The texture's top-left texel lands at c2.
    {true, true, {2, 3, 0, 0, 1, 2}, {{1, 0.75f}, {0, 0.75f}, {0, 0.5f}, {1, 0.5f}}},
};

TEST_F(Quads, FlipsMirrorTheTextureOverCornersThatKeepTheirColours) {
  for (const FlipCase& c : kFlipCases) {
    for (bool additive : {false, true}) {
      SCOPED_TRACE(std::to_string(c.flipX) + std::to_string(c.flipY) + std::to_string(additive));
      graphics.SetTintImages(true);
      dest.quads.clear();
      Wexo::DrawFrameQuad(&sprite, c.flipX, c.flipY, additive, 2, corners);
      ASSERT_EQ(dest.quads.size(), 6u);
      for (int i = 0; i < 6; ++i) {
        const QuadVertex& v = dest.quads[static_cast<std::size_t>(i)];
        const int k = c.order[i];
        EXPECT_EQ(v.mX, corners[k].mX) << i;
        EXPECT_EQ(v.mY, corners[k].mY) << i;
        EXPECT_EQ(v.mColor, corners[k].mColor) << i;
        EXPECT_EQ(v.mSpecular, corners[k].mAdditive) << i;
        EXPECT_EQ(v.mU, c.uv[k][0]) << i;
        EXPECT_EQ(v.mV, c.uv[k][1]) << i;
      }
      EXPECT_FALSE(graphics.GetTintImages());
      EXPECT_EQ(graphics.GetDrawMode(), additive ? Wexo::DRAWMODE_ADDITIVE : Wexo::DRAWMODE_NORMAL);
    }
  }
}

TEST_F(Quads, SourceRectangleAndSecondTexture) {
  // Source rectangles in pixels of the 64 x 128 image, and the (u, v) of c0 and c2.
  struct RectCase {
    float left, top, right, bottom;
    float u0, v0, u2, v2;
  };
  for (const RectCase& r : {RectCase{0, 0, 64, 128, 0, 0, 1, 1},
                            RectCase{16, 32, 48, 64, 0.25f, 0.25f, 0.75f, 0.5f}}) {
    dest.quads.clear();
    Wexo::DrawImageRectQuad(&sprite, false, false, false, r.left, r.top, r.right, r.bottom,
                            corners);
    ASSERT_EQ(dest.quads.size(), 6u);
    EXPECT_EQ(dest.quads[0].mU, r.u0);
    EXPECT_EQ(dest.quads[0].mV, r.v0);
    EXPECT_EQ(dest.quads[2].mU, r.u2);
    EXPECT_EQ(dest.quads[2].mV, r.v2);
  }

  // The second rectangle follows the first's corners and flips; the first shows frame 0.
  for (const FlipCase& c : kFlipCases) {
    SCOPED_TRACE(std::to_string(c.flipX) + std::to_string(c.flipY));
    dest.quads2.clear();
    Wexo::DrawFrameQuad2(&sprite, c.flipX, c.flipY, true, &mask, 0.25f, 0.5f, 0.75f, 1.0f, 3,
                         corners);
    ASSERT_EQ(dest.quads2.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      const QuadVertex2& v = dest.quads2[static_cast<std::size_t>(i)];
      const int k = c.order[i];
      const bool right = c.uv[k][0] == 1.0f;
      const bool bottom = c.uv[k][1] == 0.75f;
      EXPECT_EQ(v.mX, corners[k].mX) << i;
      EXPECT_EQ(v.mColor, corners[k].mColor) << i;
      EXPECT_EQ(v.mSpecular, corners[k].mAdditive) << i;
      EXPECT_EQ(v.mU, right ? 1.0f : 0.0f) << i;
      EXPECT_EQ(v.mV, bottom ? 0.25f : 0.0f) << i;
      EXPECT_EQ(v.mSU, right ? 0.75f : 0.25f) << i;
      EXPECT_EQ(v.mSV, bottom ? 1.0f : 0.5f) << i;
    }
    EXPECT_EQ(dest.mCalls.back(),
              "PaintColoredTrianglesMasked sprite 2 [0 0 640 480] ffffffff 1 0 0 false mask 3");
  }
}

TEST_F(Quads, RotatedQuadGoesThroughTheDrawTransformInAdditiveMode) {
  const Wexo::FPoint origin{100, 50};
  Wexo::DrawRotatedQuad(&sprite, {10, 0}, 20, 30, origin, 90.0f, {1, 1}, 0x80FFFFFFu, 0x10u);
  ASSERT_EQ(dest.quads.size(), 6u);
  // The unflipped order starts at c0: the offset turned by 90 degrees.
  EXPECT_NEAR(dest.quads[0].mX, 100.0f, 1e-5);
  EXPECT_NEAR(dest.quads[0].mY, 40.0f, 1e-5);
  // c2 = offset + (w, h) = (30, 30) turned: (30, -30).
  EXPECT_NEAR(dest.quads[2].mX, 130.0f, 1e-5);
  EXPECT_NEAR(dest.quads[2].mY, 20.0f, 1e-5);
  for (const QuadVertex& v : dest.quads) {
    EXPECT_EQ(v.mColor, 0x80FFFFFFu);
    EXPECT_EQ(v.mSpecular, 0x10u);
  }
  EXPECT_EQ(graphics.GetDrawMode(), Wexo::DRAWMODE_ADDITIVE);
  EXPECT_EQ(dest.quads[0].mV, 0.0f);
  EXPECT_EQ(dest.quads[2].mV, 0.25f);

  // Unturned through a transform: offset + half screen + (world - parallax x camera).
  Wexo::gLevelDrawTransform.mScreenOffset = {5, 7};
  Wexo::gLevelDrawTransform.mHalfScreenSize = {320, 240};
  Wexo::gLevelDrawTransform.mCameraCenter = {1000, 400};
  dest.quads.clear();
  Wexo::DrawRotatedQuad(&sprite, {-4, -6}, 8, 12, {1010, 420}, 0.0f, {0.5f, 1.0f}, 0, 0);
  ASSERT_EQ(dest.quads.size(), 6u);
  EXPECT_EQ(dest.quads[0].mX, 5.0f + 320.0f + (1006.0f - 500.0f));
  EXPECT_EQ(dest.quads[0].mY, 7.0f + 240.0f + (414.0f - 400.0f));
}

// Whole degrees come from a table, other angles from the functions: every angle, whole or not,
// in range or beyond a turn, places the corners exactly where its cosine and sine put them.
TEST_F(Quads, RotatedQuadCornersAreExactForEveryAngle) {
  std::vector<float> angles;
  for (int d = -400; d <= 400; ++d) angles.push_back(static_cast<float>(d));
  for (float a : {0.5f, -12.25f, 359.5f, -359.75f, 1e-3f, 720.0f}) angles.push_back(a);
  for (float degrees : angles) {
    SCOPED_TRACE(degrees);
    dest.quads.clear();
    Wexo::DrawRotatedQuad(&sprite, {-7, -3}, 14, 9, {50, 60}, degrees, {1, 1}, 0, 0);
    ASSERT_EQ(dest.quads.size(), 6u);
    const float radians = degrees * 3.1415927f / 180.0f;
    const float c = degrees != 0.0f ? Wexo::Cosf(radians) : 1.0f;
    const float s = degrees != 0.0f ? Wexo::Sinf(radians) : 0.0f;
    // Vertex 2 is corner c2, the offset plus (w, h).
    const float x = 7;
    const float y = 6;
    EXPECT_EQ(dest.quads[2].mX, 50.0f + x * c + y * s);
    EXPECT_EQ(dest.quads[2].mY, 60.0f - x * s + y * c);
  }
}

TEST_F(Quads, DebugOutlinesAndPackedColours) {
  Wexo::DrawDebugLine(0x80102030u, 1, 2, 3, 4);
  EXPECT_TRUE(graphics.GetTintImages());
  EXPECT_EQ(graphics.GetColor(), Wexo::Color(0x10, 0x20, 0x30, 0x80));
  EXPECT_EQ(graphics.GetDrawMode(), Wexo::DRAWMODE_NORMAL);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  EXPECT_EQ(dest.mCalls[0].rfind("DrawLine 1 2 3 4", 0), 0u) << dest.mCalls[0];

  dest.mCalls.clear();
  Wexo::DrawDebugRect(0xFF00FF00u, 0, 0, 10, 5);
  ASSERT_EQ(dest.mCalls.size(), 4u);
  EXPECT_EQ(dest.mCalls[1].rfind("DrawLine 10 0 10 5", 0), 0u) << dest.mCalls[1];

  struct Case {
    int r, g, b, a;
    std::uint8_t bytes[4];  // memory order B, G, R, A
  };
  const Case cases[] = {
      {300, 128, 0, 255, {0, 128, 255, 255}},
      {-1, 0, 0, 0, {0, 0, 0xFF, 0}},
      {1, 2, 3, -256, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    std::uint32_t word = 0;
    Wexo::PackColor(word, c.r, c.g, c.b, c.a);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((word >> (8 * i)) & 0xFF, c.bytes[i]) << c.r << " " << i;
    }
  }
}

TEST_F(Quads, NothingWithoutAnImageOrAGraphics) {
  Wexo::testing::NamedImage flat{0, 16, "flat"};
  for (Wexo::Image* image : {static_cast<Wexo::Image*>(nullptr), static_cast<Wexo::Image*>(&flat)}) {
    Wexo::DrawFrameQuad(image, false, false, false, 0, corners);
    Wexo::DrawImageRectQuad(image, false, false, false, 0, 0, 1, 1, corners);
    Wexo::DrawFrameQuad2(image, false, false, false, &mask, 0, 0, 1, 1, 0, corners);
    Wexo::DrawRotatedQuad(image, {0, 0}, 1, 1, {0, 0}, 45.0f, {1, 1}, 0, 0);
  }
  EXPECT_TRUE(dest.mCalls.empty());
  EXPECT_TRUE(graphics.GetTintImages());
  Wexo::gLevelGraphics = nullptr;
  Wexo::DrawFrameQuad(&sprite, false, false, false, 0, corners);
  Wexo::DrawDebugRect(0xFFFFFFFFu, 0, 0, 4, 4);
  EXPECT_TRUE(dest.mCalls.empty());
}

using QuadsOnTheDevice = wexo_game_test::DeviceScreenTest;

TEST_F(QuadsOnTheDevice, AFrameRowIsModulatedByTheCornerColour) {

  // Two rows of 16 x 16: red above, green below.
  Wexo::MemoryImage picture(game.app.get());
  picture.Create(16, 32);
  std::uint32_t* bits = picture.GetPixels();
  for (int i = 0; i < 16 * 32; ++i) bits[i] = i < 16 * 16 ? 0xFFFF0000u : 0xFF00FF00u;
  picture.OnPixelsChanged();
  picture.SetRows(2);

  Wexo::Graphics graphics(game.screen());
  Wexo::gLevelGraphics = &graphics;
  const std::uint32_t grey = 0xFF808080u;
  const QuadCorner corners[4] = {
      {40, 40, grey, 0}, {104, 40, grey, 0}, {104, 104, grey, 0}, {40, 104, grey, 0}};
  Wexo::DrawFrameQuad(&picture, false, false, false, 1, corners);
  for (int y = 50; y < 95; y += 11) {
    for (int x = 50; x < 95; x += 11) {
      const std::uint32_t pixel = display_test::DrawSurfacePixel32(display(), x, y);
      EXPECT_EQ(pixel & 0xFF00FF, 0u) << x << "," << y;
      EXPECT_LE(std::abs(static_cast<int>((pixel >> 8) & 0xFF) - 0x80), 1) << x << "," << y;
    }
  }
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 20, 20), 0u);

  // A memory image as the destination: the coloured triangles are the renderer's alone.
  Wexo::MemoryImage memory(game.app.get());
  memory.Create(64, 64);
  const std::vector<std::uint32_t> before(memory.GetPixels(), memory.GetPixels() + 64 * 64);
  Wexo::Graphics memoryGraphics(&memory);
  Wexo::gLevelGraphics = &memoryGraphics;
  Wexo::DrawFrameQuad(&picture, false, false, false, 1, corners);
  EXPECT_EQ(std::vector<std::uint32_t>(memory.GetPixels(), memory.GetPixels() + 64 * 64), before);
  Wexo::gLevelGraphics = nullptr;
}

// Layout data mirrors a stretched picture with a negative width: on the screen with 3D on, the
// box from x 10 to 110 shows the picture flipped, its left column at x 109.
TEST_F(QuadsOnTheDevice, ANegativeStretchWidthMirrorsOverTheSameBox) {

  // 100 x 20: the left column red, the rest blue.
  Wexo::MemoryImage picture(game.app.get());
  picture.Create(100, 20);
  std::uint32_t* bits = picture.GetPixels();
  for (int i = 0; i < 100 * 20; ++i) bits[i] = i % 100 == 0 ? 0xFFFF0000u : 0xFF0000FFu;
  picture.OnPixelsChanged();

  Wexo::Graphics graphics(game.screen());
  graphics.DrawImage(&picture, Wexo::Rect(110, 30, -100, 20), Wexo::Rect(0, 0, 100, 20));
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 109, 40), 0xFF0000u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 10, 40), 0x0000FFu);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 60, 40), 0x0000FFu);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 110, 40), 0u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 9, 40), 0u);
}

}  // namespace

// How level objects draw: one quad of the prototype's frame over the box, turned by the angle;
// tiled images cut into up to four quads with colours interpolated at the cuts; the debug
// outlines; and, on the 3D device, layers of two parallaxes at their transformed places.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/RecordingUnit.h"

namespace Wexo {
namespace {

using testing::LevelBuilder;
using Wexo::PropertyWriter;
using Quad = std::vector<QuadVertex>;

// Draws with the camera at the origin on a 640 x 480 screen: world (x, y) is screen
// (320 + x, 240 + y).
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    gLevelDrawTransform = {{0, 0}, {0, 0}, {640, 480}, {320, 240}};
    object.Setup(nullptr, nullptr);
    object.mOwnProto.mImage = &picture;
    object.mX = 10;
    object.mY = 20;
    object.mBoxX = -5;
    object.mBoxY = -6;
    object.mBoxW = 30;
    object.mBoxH = 40;
  }
  const std::vector<Quad>& Quads() const { return screen.image.quads; }

  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::RecordingScreen screen;
  testing::NamedImage picture{16, 64, "picture"};
  cDynamic object;
};

TEST_F(Drawing, APlainObjectIsOneQuadOfItsFrame) {
  picture.SetRows(4);
  object.mOwnProto.mFrame = 2;
  object.mCornerColor[1] = 0x11223344u;
  object.mAdditiveColor[3] = 0x01020304u;
  object.Draw();
  ASSERT_EQ(Quads().size(), 1u);
  const Quad& q = Quads()[0];
  // Vertices c0, c1, c2, c2, c3, c0.
  EXPECT_EQ(q[0].mX, 325);
  EXPECT_EQ(q[0].mY, 254);
  EXPECT_EQ(q[1].mX, 355);
  EXPECT_EQ(q[1].mColor, 0x11223344u);
  EXPECT_EQ(q[2].mY, 294);
  EXPECT_EQ(q[4].mX, 325);
  EXPECT_EQ(q[4].mSpecular, 0x01020304u);
  EXPECT_EQ(q[0].mV, 0.5f);
  EXPECT_EQ(q[2].mV, 0.75f);
}

TEST_F(Drawing, AnAngleTurnsTheCornersWithTheRunTimeCosine) {
  object.mAngle = 90;
  object.Draw();
  ASSERT_EQ(Quads().size(), 1u);
  const float c = Cosf(90 * 3.1415927f / 180);
  const float s = Sinf(90 * 3.1415927f / 180);
  // The top-left offset (-5, -6) turns to (-5 c - 6 s, 5 s - 6 c), about (-6, 5).
  EXPECT_EQ(Quads()[0][0].mX, 10 + (-5 * c + -6 * s) + 320);
  EXPECT_EQ(Quads()[0][0].mY, 20 + (5 * s + -6 * c) + 240);
  EXPECT_NEAR(Quads()[0][0].mX, 324, 1e-4);
  EXPECT_NEAR(Quads()[0][0].mY, 265, 1e-4);
}

struct TileCase {
  const char* what;
  float x, y, w, h;
  // Per quad: the source left, top, right, bottom in pixels of the 16 x 16 tile.
  std::vector<std::array<float, 4>> sources;
};

TEST_F(Drawing, TiledObjectsRepeatTheTileInUpToFourQuads) {
  picture.SetRows(4);  // tiles of 16 x 16
  object.mOwnProto.mFlags = kProtoTiled;
  object.mOwnProto.mFrame = 3;
  object.mBoxX = object.mBoxY = 0;
  const TileCase cases[] = {
      {"inside one tile", 3, 2, 8, 8, {{3, 2, 11, 10}}},
      {"across the right edge", 10, 2, 12, 8, {{10, 2, 16, 10}, {0, 2, 6, 10}}},
      {"across both edges", 10, 12, 12, 8, {{10, 12, 16, 16}, {0, 12, 6, 16}, {10, 0, 16, 4}, {0, 0, 6, 4}}},
      {"left of the origin", -3, -18, 2, 2, {{13, 14, 15, 16}}},
      {"left of the origin across the bottom", -3, -17, 2, 2, {{13, 15, 15, 16}, {13, 0, 15, 1}}},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen.image.quads.clear();
    object.mX = c.x;
    object.mY = c.y;
    object.mBoxW = c.w;
    object.mBoxH = c.h;
    object.Draw();
    ASSERT_EQ(Quads().size(), c.sources.size());
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      // c0 carries (left, top), c2 (right, bottom).
      EXPECT_EQ(Quads()[i][0].mU * 16, c.sources[i][0]) << i;
      EXPECT_EQ(Quads()[i][0].mV * 64, c.sources[i][1]) << i;
      EXPECT_EQ(Quads()[i][2].mU * 16, c.sources[i][2]) << i;
      EXPECT_EQ(Quads()[i][2].mV * 64, c.sources[i][3]) << i;
    }
  }
}

TEST_F(Drawing, ColoursAreInterpolatedAtTheCuts) {
  picture.SetRows(4);
  object.mOwnProto.mFlags = kProtoTiled;
  object.mX = 12;
  object.mY = 0;
  object.mBoxX = object.mBoxY = 0;
  object.mBoxW = 16;  // cut 4 from the left: a quarter
  object.mBoxH = 8;
  object.mCornerColor[0] = 0xFF000000u;
  object.mCornerColor[1] = 0xFFC80000u;
  object.mCornerColor[2] = 0xFF000064u;
  object.mCornerColor[3] = 0xFF000000u;
  object.mAdditiveColor[1] = 0x00000050u;
  object.Draw();
  ASSERT_EQ(Quads().size(), 2u);
  const Quad& left = Quads()[0];
  const Quad& right = Quads()[1];
  // Left part: c1 (vertex 1) is the cut on the top edge, c2 the cut on the bottom edge.
  EXPECT_EQ(left[1].mX, 320 + 16);
  EXPECT_EQ(left[1].mColor, 0xFF320000u);
  EXPECT_EQ(left[2].mColor, 0xFF000019u);
  EXPECT_EQ(left[1].mSpecular, 0x00000014u);
  EXPECT_EQ(right[0].mColor, 0xFF320000u);
  EXPECT_EQ(right[1].mColor, 0xFFC80000u);
}

TEST_F(Drawing, NothingWithoutATileOrAnImage) {
  object.mOwnProto.mFlags = kProtoTiled;
  picture.SetRows(0);
  object.Draw();
  object.mOwnProto.mImage = nullptr;
  object.Draw();
  EXPECT_TRUE(screen.image.mCalls.empty());
}

TEST_F(Drawing, DebugOutlines) {
  object.mX = object.mY = 0;
  object.mBoxX = object.mBoxY = 0;
  object.mBoxW = 10;
  object.mBoxH = 20;
  object.DrawDebugShape();
  const std::vector<std::string> lines = screen.Calls("DrawLine");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "DrawLine 320 240 320 260 ffffff00 0");
  // The closing edge back to the first point; the line clipper may hand its ends over swapped.
  EXPECT_TRUE(lines[4] == "DrawLine 330 240 320 240 ffffff00 0" || lines[4] == "DrawLine 320 240 330 240 ffffff00 0")
      << lines[4];
  EXPECT_EQ(screen.Calls("FillRect"), (std::vector<std::string>{"FillRect [318 238 4 6] ffffffff 0"}));

  screen.image.mCalls.clear();
  object.DrawDebugBox(0xFF00FF00u);
  EXPECT_EQ(screen.Calls("DrawLine").size(), 4u);
  screen.image.mCalls.clear();
  object.mBoxW = 0;
  object.DrawDebugBox(0xFF00FF00u);
  EXPECT_TRUE(screen.image.mCalls.empty());
}

// Two layers of parallax 0.5 and 1 on the 3D screen of 320 x 240, the camera at (100, 0).
TEST(DrawingOnTheDevice, LayersOfTwoParallaxesLandWhereTheTransformSays) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game{{.with3D = true}};
  ASSERT_EQ(game.displayResult, RESULT_OK);
  ASSERT_NE(game.screen(), nullptr);
  DDInterface& display = *game.app->display;
  display.mD3DInterface->mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);

  auto solid = [&](std::uint32_t colour) {
    auto image = std::make_unique<MemoryImage>(game.app.get());
    image->Create(8, 8);
    for (int i = 0; i < 64; ++i) image->GetPixels()[i] = colour;
    image->OnPixelsChanged();
    return image;
  };
  auto red = solid(0xFFFF0000u);
  auto green = solid(0xFF00FF00u);
  LevelBuilder builder;
  const int scenery = builder.Proto(kTypeScenery);
  const auto box = [] {
    return PropertyWriter().Coord(41, -5).Coord(42, -5).Coord(43, 10).Coord(44, 10).Bytes();
  };
  const int far = builder.Object(scenery, box(), 0, [] { return new cDynamic(); });
  const int near = builder.Object(scenery, box(), 0, [] { return new cDynamic(); });
  builder.Layer("far", 0.5f, 0.5f, {static_cast<std::uint16_t>(far)});
  builder.Layer("near", 1, 1, {static_cast<std::uint16_t>(near)});
  cLevel& level = builder.Build();
  static_cast<cDynamic*>(builder.At(far))->mOwnProto.mImage = red.get();
  static_cast<cDynamic*>(builder.At(near))->mOwnProto.mImage = green.get();
  level.ActivateAll();
  level.SetScreen(320, 240, {100, 0});
  ASSERT_EQ(level.mLayers[0]->mMembers.Count(), 1);

  Graphics graphics(game.screen());
  gLevelGraphics = &graphics;
  level.Draw(0, 0);
  gLevelGraphics = nullptr;
  // Screen x = 160 + x - parallax x 100: the far object at 110, the near one at 60; y at 120.
  // Binding left the corner alphas at 255 x 255 / 256 = 254, so full colour blends to 254.
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 110, 120), 0xFE0000u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 60, 120), 0x00FE00u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 160, 120), 0u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 116, 120), 0u);
}

}  // namespace
}  // namespace Wexo

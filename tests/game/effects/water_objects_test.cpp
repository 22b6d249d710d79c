// The water plane, mirror and border (their rectangles, scroll and activity), the caustic light
// (texture window, blend state, clock, drift) and the waterfall (flow angle, scroll, second
// image over the quad).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "graphics/DrawMode.h"
#include "graphics/MemoryImage.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/game/effects/EffectTestKit.h"

namespace Wexo {
namespace {

using wexo_effects_test::EffectLevel;
using wexo_effects_test::Props;

Props Box(float x, float y, float w, float h) { return Props().Box(x, y, w, h); }

// The mesh's resting rectangle: its first and last vertex (build and first update move no
// outer vertex of a ripple mesh; the corners of the others are checked on the build).
void MeshRect(const WaveMesh& mesh, FPoint& min, FPoint& max) {
  min = {mesh.Vertex(0, 0).mX, mesh.Vertex(0, 0).mY};
  max = {mesh.Vertex(mesh.CellsX(), mesh.CellsY()).mX, mesh.Vertex(mesh.CellsX(), mesh.CellsY()).mY};
}

// The plane recedes from its water line into the layer's depth, but only over its own pool: the
// far edge, which alone would stay on the screen wherever the camera is, is cut to the box, and
// a camera above the line (the far edge above the near one) leaves nothing to draw.
TEST(WaterSurfaces, PlaneRecedesFromItsBoxIntoTheLayersDepthInsideItsBox) {
  struct Case {
    float depth;
    float cameraY;
    float expectTop;
    float expectHeight;
  } cases[] = {{1.0f, 300, 400, 0}, {0.5f, 300, 400, 150}, {0.0f, 300, 400, 300}, {0.5f, 1100, -400, 400},
               {0.5f, -300, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    SCOPED_TRACE(c.cameraY);
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    // Box 100 x 400 at (500, 400); camera centre (400, y), view 800 x 600.
    auto* plane = fx.Place<cWaterPlane>(201, Box(500, 400, 100, 400).Float(72, c.depth));
    ASSERT_NE(plane, nullptr);
    fx.level().mCameraCenter = {400, c.cameraY};
    plane->Update();
    FPoint position;
    FPoint size;
    plane->GetScreenRect(position, size);
    EXPECT_FLOAT_EQ(position.mY, c.expectTop);
    EXPECT_FLOAT_EQ(size.mY, c.expectHeight);
    // Near edge X(500..600, 1) = 500..600; the far edge X(500..600, 0) = 900..1000 lies beside
    // the pool and is cut away.
    EXPECT_FLOAT_EQ(position.mX, 500);
    EXPECT_FLOAT_EQ(size.mX, 100);
    EXPECT_EQ(plane->mMesh.CellsX(), 5);
    EXPECT_EQ(plane->mMesh.CellsY(), 5);
    FPoint min;
    FPoint max;
    MeshRect(plane->mMesh, min, max);
    EXPECT_FLOAT_EQ(min.mX, 500);
    EXPECT_FLOAT_EQ(max.mX, 600);
    EXPECT_FLOAT_EQ(max.mY - min.mY, c.expectHeight);
    // The texture scrolls by the camera's x: 400 mod 64.
    EXPECT_FLOAT_EQ(plane->mMesh.Scroll().mX, 16);
  }
}

// The swing never carries a vertex out of the rectangle: a plane only a few pixels deep on the
// screen, and a border whose every vertex bobs, keep their triangles over their own water (the 3D
// screen draws triangles whole, past any clip).
TEST(WaterSurfaces, SwingingVerticesStayInsideTheRectangle) {
  for (std::int16_t type : {201, 202, 203}) {
    SCOPED_TRACE(type);
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    auto* surface = fx.Place<cWaterSurface>(type, Box(500, 400, 100, 40).Float(72, 0.5f));
    ASSERT_NE(surface, nullptr);
    // The far edge moves by the camera's y times (1 - depth): the plane is 3 px deep.
    fx.level().mCameraCenter = {400, 6};
    int swung = 0;
    for (int tick = 0; tick < 300; ++tick) {
      surface->Update();
      FPoint position;
      FPoint size;
      surface->GetScreenRect(position, size);
      for (int row = 0; row <= surface->mMesh.CellsY(); ++row) {
        for (int column = 0; column <= surface->mMesh.CellsX(); ++column) {
          const WaveMeshVertex& v = surface->mMesh.Vertex(column, row);
          ASSERT_GE(v.mX, position.mX) << tick;
          ASSERT_LE(v.mX, position.mX + size.mX) << tick;
          ASSERT_GE(v.mY, position.mY) << tick;
          ASSERT_LE(v.mY, position.mY + size.mY) << tick;
          const float restY = position.mY + size.mY * static_cast<float>(row) / static_cast<float>(surface->mMesh.CellsY());
          const float restX = position.mX + size.mX * static_cast<float>(column) / static_cast<float>(surface->mMesh.CellsX());
          if (std::fabs(v.mY - restY) > 0.5f || std::fabs(v.mX - restX) > 0.5f) ++swung;
        }
      }
    }
    EXPECT_GT(swung, 0) << "nothing moved";
  }
}

TEST(WaterSurfaces, MirrorAndBorderLieOnTheirBoxAndFollowTheCamera) {
  for (std::int16_t type : {202, 203}) {
    SCOPED_TRACE(type);
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    auto* surface = fx.Place<cWaterSurface>(type, Box(500, 400, 100, 40), Props(), {0.5f, 0.5f});
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->mMesh.CellsX(), 5);
    EXPECT_EQ(surface->mMesh.CellsY(), 2);
    // X(500, 0.5) = 500 - 200 + 400, Y(400, 0.5) = 400 - 150 + 300.
    EXPECT_FLOAT_EQ(surface->mMesh.Vertex(0, 0).mX, 700);
    FPoint position;
    FPoint size;
    surface->GetScreenRect(position, size);
    EXPECT_FLOAT_EQ(position.mX, 700);
    EXPECT_FLOAT_EQ(position.mY, 550);
    EXPECT_FLOAT_EQ(size.mX, 100);
    EXPECT_FLOAT_EQ(size.mY, 40);
    // Only the border scrolls with the camera's x; the rectangle follows the camera and the
    // screen offset of the last level draw.
    fx.SetDrawTransform(7, 3);
    fx.level().mCameraCenter = {430, 300};
    surface->Update();
    EXPECT_FLOAT_EQ(surface->mMesh.Scroll().mX, type == 203 ? 430 - 6 * 64 : 0);
    EXPECT_FLOAT_EQ(surface->mMesh.Vertex(0, 0).mX, 700 - 15 + 7);
    surface->GetScreenRect(position, size);
    EXPECT_FLOAT_EQ(position.mY, 553);
  }
}

TEST(WaterSurfaces, MirrorDepthRoundTripsAndMovesNothing) {
  // The grid of a mirror after one update, for a depth (the random stream restarted each time).
  auto grid = [](const Props& depth, float* readBack) {
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    auto* mirror = fx.Place<cWaterMirror>(202, depth);
    *readBack = mirror->mDepth;
    mirror->Update();
    std::vector<float> out;
    for (int k = 0; k < 18; ++k) {
      out.push_back(mirror->mMesh.Vertex(k % 6, k / 6).mX);
      out.push_back(mirror->mMesh.Vertex(k % 6, k / 6).mY);
    }
    return out;
  };
  float deepDepth = 0;
  float plainDepth = 0;
  const std::vector<float> deep = grid(Box(100, 100, 80, 20).Float(72, 0.25f), &deepDepth);
  const std::vector<float> plain = grid(Box(100, 100, 80, 20), &plainDepth);
  EXPECT_EQ(deepDepth, 0.25f);
  EXPECT_EQ(plainDepth, 1.0f);
  EXPECT_EQ(deep, plain);
  for (bool text : {false, true}) {
    cWaterMirror mirror;
    mirror.mDepth = 0.25f;
    cStream out(16);
    mirror.Transfer(72, false, text, out, 7);
    cWaterMirror copy;
    cStream in(out.Data(), out.Position());
    copy.Transfer(72, true, text, in, 7);
    EXPECT_EQ(copy.mDepth, 0.25f) << text;
  }
}

TEST(WaterSurfaces, UpdateWhereverTheCameraIsAndDrawOneCall) {
  for (std::int16_t type : {201, 202, 203}) {
    SCOPED_TRACE(type);
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    auto* surface = fx.Place<cWaterSurface>(type, Box(10000, 10000, 100, 40), Props().FlagBit(2, kProtoUncelled).FlagBit(3, kProtoUnit));
    ASSERT_NE(surface, nullptr);
    fx.level().ActivateAll();
    for (int tick = 0; tick < 5; ++tick) fx.level().Update();
    EXPECT_EQ(surface->mMesh.Clock(), 60);
    EXPECT_TRUE(surface->IsInActiveArea());

    // The draw keeps the level Graphics' mode, tint and colour.
    Graphics& g = fx.screen.graphics;
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetTintImages(true);
    g.SetColor(Color(1, 2, 3, 4));
    surface->Draw();
    const auto calls = fx.screen.Calls("PaintTriangles");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(fx.screen.image.mLastTriangles, surface->mMesh.Triangles());
    EXPECT_NE(calls[0].find(" " + std::to_string(surface->mMesh.TriangleCount()) + " "), std::string::npos) << calls[0];
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_ADDITIVE);
    EXPECT_TRUE(g.GetTintImages());
  }
}

TEST(WaterSurfaces, WithoutAnImageNothingIsDrawn) {
  EffectLevel fx;
  auto* plane = fx.Place<cWaterPlane>(201, Box(100, 100, 80, 20));
  ASSERT_NE(plane, nullptr);
  plane->Update();
  plane->Draw();
  EXPECT_EQ(plane->mMesh.TriangleCount(), 0);
  EXPECT_TRUE(fx.screen.image.mCalls.empty());
}

// Caustic light: amplitude 10, period 1000, start phase 0, 64 x 64 image, box 128 x 64 at
// (100, 50), scales 1, layer parallax 1.
Props CausticProps(std::uint32_t period) {
  return Box(100, 50, 128, 64).U16(54, 10).U32(95, period).U32(53, 0);
}

TEST(CausticLight, TextureWindowCirclesWithTheClock) {
  EffectLevel fx;
  fx.textures.Add("tex", 64, 64);
  auto* caustic = fx.Place<cWaterCaustic>(1127, CausticProps(1000), Props().U8(14, 10).U8(15, 20).U8(16, 30).U8(17, 40));
  ASSERT_NE(caustic, nullptr);
  fx.SetDrawTransform();
  Graphics& g = fx.screen.graphics;
  g.SetDrawMode(DRAWMODE_ADDITIVE);
  g.SetTintImages(false);
  caustic->Draw();
  auto calls = fx.screen.Calls("PaintTexRect");
  ASSERT_EQ(calls.size(), 1u);
  // Clock 0: ua = 20 / 64, va = 10 / 64; the window is 2 x 1 textures.
  const std::string at0 = calls[0];
  EXPECT_NE(at0.find("0.3125 0.15625 2.3125 1.15625"), std::string::npos) << at0;
  // Screen box: X(100, 1) = 100 - 400 + 400.
  EXPECT_NE(at0.find("tex 100 50 128 64"), std::string::npos) << at0;
  // The prototype's colour under the doubled multiply, then mode 0 and no tint.
  EXPECT_NE(at0.find("280a141e 3"), std::string::npos) << at0;
  EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
  EXPECT_FALSE(g.GetTintImages());

  for (int tick = 0; tick < 50; ++tick) caustic->Update();
  EXPECT_EQ(caustic->mClock, 500u);
  const FPoint origin = caustic->TextureOrigin(*caustic->mProto->mImage);
  EXPECT_NEAR(origin.mX, 0.15625, 1e-6);
  EXPECT_FLOAT_EQ(origin.mY, 0.3125f);
}

TEST(CausticLight, ClockWrapsAndPeriodZeroSwitchesItOff) {
  EffectLevel fx;
  fx.textures.Add("tex", 64, 64);
  auto* caustic = fx.Place<cWaterCaustic>(1127, CausticProps(1000).U32(53, 20));
  EXPECT_EQ(caustic->mClock, 20u);
  for (int tick = 0; tick < 197; ++tick) caustic->Update();
  EXPECT_EQ(caustic->mClock, 1990u);
  caustic->Update();
  EXPECT_EQ(caustic->mClock, 0u);

  EffectLevel off;
  off.textures.Add("tex", 64, 64);
  auto* still = off.Place<cWaterCaustic>(1127, CausticProps(0).U32(53, 70));
  for (int tick = 0; tick < 5; ++tick) still->Update();
  EXPECT_EQ(still->mClock, 70u);
  off.SetDrawTransform();
  still->Draw();
  EXPECT_TRUE(off.screen.Calls("PaintTexRect").empty());

  // A period of 2^31 makes a circle of 2^32 ms: the clock keeps counting, nothing divides by 0.
  caustic->mPeriod = 0x80000000u;
  caustic->mClock = 0xFFFFFFF0u;
  caustic->Update();
  EXPECT_EQ(caustic->mClock, 0xFFFFFFFAu);
}

TEST(CausticLight, ParallaxZeroDriftsWithTheWholeCamera) {
  EffectLevel fx;
  fx.textures.Add("tex", 64, 64);
  auto* caustic = fx.Place<cWaterCaustic>(1127, CausticProps(1000), Props(), {0, 0});
  fx.SetDrawTransform();
  // du = fmod(2000 + 400, 64) = 32, dv = fmod(2000 + 300, 64) = 60.
  const FPoint origin = caustic->TextureOrigin(*caustic->mProto->mImage);
  EXPECT_FLOAT_EQ(origin.mX, (20.0f + 32) / 64);
  EXPECT_FLOAT_EQ(origin.mY, (10.0f + 60) / 64);
}

TEST(CausticLight, MissingOrEmptyImageDrawsNothing) {
  for (int side : {-1, 0}) {
    EffectLevel fx;
    if (side == 0) fx.textures.Add("tex", 0, 64);
    auto* caustic = fx.Place<cWaterCaustic>(1127, CausticProps(1000));
    fx.SetDrawTransform();
    caustic->Draw();
    EXPECT_TRUE(fx.screen.image.mCalls.empty()) << side;
  }
}

// The doubled multiply on the 3D device over grey 100: texel 192 gives 100 x 192 / 255 x 2
// and texel 64 gives 100 x 64 / 255 x 2, each product rounded.
TEST(CausticLight, LightensAndDarkensTheSceneOnTheDevice) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game{{.with3D = true}};
  ASSERT_EQ(game.displayResult, RESULT_OK);
  ASSERT_NE(game.screen(), nullptr);
  DDInterface& display = *game.app->display;
  display.mD3DInterface->mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF646464u, 1.0f, 0);
  MemoryImage pattern(game.app.get());
  pattern.Create(64, 64);
  for (int i = 0; i < 64 * 64; ++i) pattern.GetPixels()[i] = i % 64 < 32 ? 0xFFC0C0C0u : 0xFF404040u;
  // Kept at full depth on the device; an opaque image would otherwise become 5-6-5 texels.
  pattern.mTextureFlags |= TEXFLAG_A8R8G8B8;
  pattern.OnPixelsChanged();

  InitTrigTables();
  testing::LevelBuilder builder;
  const int proto = builder.Proto(1127);
  const int object = builder.Object(proto, Props().Box(32, 32, 64, 64).U32(95, 1000).Bytes(), 0,
                                    [] { return new cWaterCaustic(); });
  builder.Layer("player", 1, 1, {static_cast<std::uint16_t>(object)});
  cLevel& level = builder.Build();
  auto* caustic = static_cast<cWaterCaustic*>(builder.At(object));
  caustic->mOwnProto.mImage = &pattern;
  level.SetScreen(320, 240, {160, 120});
  Graphics graphics(game.screen());
  gLevelGraphics = &graphics;
  level.Draw(0, 0);
  caustic->Draw();
  gLevelGraphics = nullptr;
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 40, 64), 0x969696u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 88, 64), 0x323232u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display, 200, 64), 0x646464u);
}

// Waterfall: box 64 x 64, second image 64 x 64, repeats 1, alpha 200.
Props FallProps(float degrees, std::uint16_t period) {
  return Box(100, 50, 64, 64).Float(92, degrees).Float(93, 1).Float(94, 1).U16(95, period).U8(96, 200);
}

TEST(Waterfall, FlowScrollsAlongItsAngle) {
  struct Case {
    float degrees;
    std::uint16_t period;
    int ticks;
    float ou;
    float ov;
  } cases[] = {
      {0, 1000, 50, 0.5f, 0},  {0, 1000, 100, 0, 0},    {0, 1000, 25, 0.25f, 0}, {90, 1000, 50, 0, 0.5f},
      {180, 1000, 25, -0.25f, 0}, {0, 0, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " " + std::to_string(c.ticks));
    EffectLevel fx;
    fx.textures.Add("tex", 64, 64);
    fx.textures.Add("tex2", 64, 64, true);
    auto* fall = fx.Place<cWaterfall>(205, FallProps(c.degrees, c.period));
    ASSERT_NE(fall, nullptr);
    EXPECT_FLOAT_EQ(fall->mFlowAngle, static_cast<float>(c.degrees * 3.14159265358979 / 180));
    for (int tick = 0; tick < c.ticks; ++tick) fall->Update();
    const FPoint scroll = fall->ScrollOffset();
    EXPECT_FALSE(std::isnan(scroll.mX));
    EXPECT_NEAR(scroll.mX, c.ou, 1e-6);
    EXPECT_NEAR(scroll.mY, c.ov, 1e-6);
  }
}

TEST(Waterfall, SecondImageScrollsOverThePlainPicture) {
  EffectLevel fx;
  fx.textures.Add("tex", 64, 64);
  Image* second = fx.textures.Add("tex2", 64, 64, true);
  auto* fall = fx.Place<cWaterfall>(205, FallProps(0, 1000));
  for (int tick = 0; tick < 50; ++tick) fall->Update();
  fx.SetDrawTransform();
  fall->Draw();
  // The plain object first, then the second image.
  ASSERT_EQ(fx.screen.image.mCalls.size(), 2u);
  EXPECT_EQ(fx.screen.image.mCalls[0].rfind("PaintColoredTriangles ", 0), 0u);
  ASSERT_EQ(fx.screen.image.masked.size(), 1u);
  const QuadVertex2* v = fx.screen.image.masked[0].data();
  // No flips: c0, c1, c2 then c2, c3, c0; u2 from tu + ou = 1.5 to 2 tu + ou = 2.5.
  EXPECT_FLOAT_EQ(v[0].mSU, 1.5f);
  EXPECT_FLOAT_EQ(v[1].mSU, 2.5f);
  EXPECT_FLOAT_EQ(v[0].mSV, 1.0f);
  EXPECT_FLOAT_EQ(v[2].mSV, 2.0f);
  EXPECT_FLOAT_EQ(v[0].mX, 100);
  EXPECT_FLOAT_EQ(v[2].mY, 114);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(v[k].mColor, 0xC8FFFFFFu);
    EXPECT_EQ(v[k].mSpecular, 0u);
  }
  // The first texture shows frame 0 and the combine mode is 0.
  EXPECT_FLOAT_EQ(v[0].mV, 0);
  const std::string call = fx.screen.Calls("PaintColoredTrianglesMasked")[0];
  EXPECT_NE(call.find("tex2 0"), std::string::npos) << call;
  EXPECT_EQ(second->mFilePath, "tex2");
}

TEST(Waterfall, WithoutSecondImageOnlyThePictureAndZeroedFields) {
  EffectLevel fx;
  fx.textures.Add("tex", 64, 64);
  auto* fall = fx.Place<cWaterfall>(205, Box(100, 50, 64, 64));
  EXPECT_EQ(fall->mPeriod, 0);
  EXPECT_EQ(fall->mAlpha, 0);
  EXPECT_EQ(fall->mRepeatX, 0);
  fall->Update();
  fx.SetDrawTransform();
  fall->Draw();
  EXPECT_EQ(fx.screen.image.quads.size(), 1u);
  EXPECT_TRUE(fx.screen.Calls("PaintColoredTrianglesMasked").empty());
}

}  // namespace
}  // namespace Wexo

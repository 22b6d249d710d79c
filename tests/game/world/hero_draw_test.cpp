// The hero's drawing on the recorder: the fades, the blink, the run bounce, the double-jump turn,
// the drop shadow on flat and sloped floors and the water-attack wave; and the frame and shadow
// on the 3D device.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/cProto.h"
#include "graphics/MemoryImage.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/HoldFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

using wexo_world_test::FakeTextures;
using wexo_world_test::RecordingScreen;

class HeroDrawing : public ::testing::Test {
 protected:
  // The hero with its feet at `feetY` over the given walls; a 64 x 16 shadow image.
  void Load(float feetY, const std::vector<WallSegment>& walls) {
    MapBuilder map;
    map.Size(4000, 4000);
    MapLayerBuilder& layer = map.Layer("player");
    map.Object(map.Proto(kTypeHero)).Position(0, feetY).Box(-10, -40, 20, 40).Layer(layer);
    for (const WallSegment& w : walls) map.Wall(w.mX1, w.mY1, w.mX2, w.mY2, w.mFlags);
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    context.LoadLevel("x.map");
    hero = context.mHero;
    ASSERT_NE(hero, nullptr);
    hero->mAppearing = 0;
    // The level's loading purges images made outside it.
    hero->mShadowImage = textures.Add("shadow", 64, 16);
  }
  std::vector<std::string> ShadowCalls() {
    screen.image.mCalls.clear();
    context.mLevel->Draw(0, 0);

    std::vector<std::string> out;
    for (const std::string& call : screen.image.mCalls) {
      if (call.find("shadow") != std::string::npos) out.push_back(call);
    }
    return out;
  }

  testing::ScratchFolder folder{"wexo-hero-draw"};
  FakeTextures textures;
  testing::TemplateTableScope templates;
  RecordingScreen screen;
  cContext context;
  cHero* hero = nullptr;
};

WallSegment Floor(float x1, float x2, float y) { return {x1, y, x2, y, 0, 1, 0}; }

TEST_F(HeroDrawing, FlatShadowFadesWithTheHeight) {
  // The camera centres the hero's box: the floor's screen point is (368, 300 + 20 + height),
  // raised by half the image's height.
  struct Case {
    float height;
    std::vector<std::string> calls;
  } cases[] = {
      {40, {"PaintSubpixel shadow 368 352 [0 0 64 16] [0 0 640 480] 99ffffff 0"}},
      {99, {"PaintSubpixel shadow 368 411 [0 0 64 16] [0 0 640 480] 03ffffff 0"}},
      {100, {}},
  };
  for (const Case& c : cases) {
    Load(-c.height, {Floor(-500, 500, 0)});
    EXPECT_EQ(ShadowCalls(), c.calls) << c.height;
  }
}

TEST_F(HeroDrawing, ShadowIsCutAtAPlatformEndAndFallsOnTheFloorBelow) {
  Load(-40, {Floor(-500, 10, 0), Floor(10, 500, 20)});
  EXPECT_EQ(ShadowCalls(), (std::vector<std::string>{
                               "PaintSubpixel shadow 368 352 [0 0 42 16] [0 0 640 480] 99ffffff 0",
                               "PaintSubpixel shadow 410 372 [42 0 22 16] [0 0 640 480] 66ffffff 0",
                           }));
}

TEST_F(HeroDrawing, WallsCeilingsAndSwitchedOffSegmentsTakeNoShadow) {
  WallSegment off = Floor(-500, 500, 0);
  off.mFlags |= 0x10;
  const std::vector<WallSegment> cases[] = {
      {{0, 0, 0, -60, 0, 1, 0}},         // a wall under the hero's centre
      {Floor(500, -500, 0)},             // stored right to left: a ceiling
      {off},
  };
  for (const auto& walls : cases) {
    Load(-40, walls);
    EXPECT_TRUE(ShadowCalls().empty());
  }
}

TEST_F(HeroDrawing, BlinkHidesTheHeroAndItsShadow) {
  Load(-40, {Floor(-500, 500, 0)});
  hero->mInvulnTicks = 50;
  int shown = 0;
  for (int phase = 5; phase >= -5; --phase) {
    hero->mBlinkPhase = phase;
    shown += ShadowCalls().empty() ? 0 : 1;
  }
  EXPECT_EQ(shown, 5);
  hero->mWinState = 4;
  hero->mInvulnTicks = 0;
  EXPECT_TRUE(ShadowCalls().empty());
}

TEST_F(HeroDrawing, FadesSetTheCornerAlphas) {
  Load(-40, {});
  sAnimDesc& stand = hero->mAnims[cHero::kAnimStand];
  stand.mImage = textures.Add("cat", 32, 32);
  stand.mFrames = 1;
  stand.mTime = 10;
  stand.mBbxs = 20;
  stand.mBbys = 40;
  hero->PlayAnimation(cHero::kAnimStand, true, false, true);
  struct Case {
    bool appearing;
    std::int32_t t;
    std::uint32_t top, bottom;
  } cases[] = {{true, 0, 0, 0}, {true, 75, 0, 255}, {true, 150, 255, 255}, {false, 30, 153, 255}, {false, 100, 0, 170}};
  for (const Case& c : cases) {
    hero->mAppearing = c.appearing ? 1 : 0;
    hero->mWinState = c.appearing ? 0 : 3;
    hero->mSequenceTicks = c.t;
    screen.image.quads.clear();
    context.mLevel->Draw(0, 0);
    ASSERT_EQ(screen.image.quads.size(), 1u) << c.t;
    const auto& q = screen.image.quads[0];
    std::vector<std::uint32_t> alphas;
    for (const auto& v : q) alphas.push_back(v.mColor >> 24);
    // Two triangles over the corners top-left, top-right, bottom-right, bottom-left.
    EXPECT_EQ(alphas.front(), c.top) << c.t;
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), c.bottom), alphas.end()) << c.t;
  }
}

// An animation of `frames` frames of 10 ms on the image, its box the hero's (-10, -40, 20, 40)
// and its sprite's top left corner there too.
void SetFrames(sAnimDesc& desc, Image* image, int frames) {
  desc.mImage = image;
  desc.mFrames = static_cast<std::uint16_t>(frames);
  desc.mTime = 10;
  desc.mBbx = -10;
  desc.mBby = -40;
  desc.mBbxs = 20;
  desc.mBbys = 40;
  desc.mSprX = -10;
  desc.mSprY = -40;
}

// The corners' bounding box of a captured quad: left, top, right, bottom.
std::array<float, 4> Bounds(const std::vector<QuadVertex>& quad) {
  std::array<float, 4> b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const QuadVertex& v : quad) {
    b[0] = std::min(b[0], v.mX);
    b[1] = std::min(b[1], v.mY);
    b[2] = std::max(b[2], v.mX);
    b[3] = std::max(b[3], v.mY);
  }
  return b;
}

TEST_F(HeroDrawing, ASlopeTakesOneQuadFadingWithEachSidesDepth) {
  // y = 25 + x / 20 under the hero's centre: 63.4 px below the feet at the shadow's left end
  // (x -32), 66.6 px at its right end (x 32).
  Load(-40, {{-500, 0, 500, 50, 0, 1, 0}});
  screen.image.quads.clear();
  for (const std::string& call : ShadowCalls()) EXPECT_EQ(call.rfind("PaintSubpixel", 0), std::string::npos) << call;
  ASSERT_EQ(screen.image.quads.size(), 1u);
  const auto& quad = screen.image.quads[0];
  const std::array<float, 4> b = Bounds(quad);
  EXPECT_FLOAT_EQ(b[0], 368);
  EXPECT_FLOAT_EQ(b[2], 432);
  for (const QuadVertex& v : quad) {
    EXPECT_EQ(v.mColor >> 24, v.mX == b[0] ? 93u : 85u) << v.mX;
  }
}

TEST_F(HeroDrawing, TheWaterAttackWaveGrowsAndFades) {
  Load(-40, {});
  hero->mSwimming = 1;
  hero->mWaveImage = textures.Add("wave", 40, 20);
  // At the own box's centre, which the camera puts at (400, 300).
  struct Case {
    std::uint32_t ticks;
    float w, h;
    std::uint32_t alpha;
  } cases[] = {{100, 40, 14, 255}, {75, 70, 26, 127}};
  for (const Case& c : cases) {
    hero->mAttackTicks = c.ticks;
    screen.image.quads.clear();
    context.mLevel->Draw(0, 0);
    ASSERT_EQ(screen.image.quads.size(), 1u) << c.ticks;
    const auto& quad = screen.image.quads[0];
    const std::array<float, 4> b = Bounds(quad);
    EXPECT_NEAR(b[2] - b[0], c.w, 1e-3) << c.ticks;
    EXPECT_NEAR(b[3] - b[1], c.h, 1e-3) << c.ticks;
    EXPECT_NEAR((b[0] + b[2]) / 2, 400, 1e-3) << c.ticks;
    EXPECT_NEAR((b[1] + b[3]) / 2, 300, 1e-3) << c.ticks;
    for (const QuadVertex& v : quad) {
      EXPECT_EQ(v.mColor, (c.alpha << 24) | 0xC8C8FFu) << c.ticks;
    }
  }
  hero->mAttackTicks = 50;
  screen.image.quads.clear();
  context.mLevel->Draw(0, 0);
  EXPECT_TRUE(screen.image.quads.empty());
}

TEST_F(HeroDrawing, RunningBouncesTheFrameAndTheShadowPoint) {
  Load(-40, {Floor(-500, 500, 0)});
  SetFrames(hero->mAnims[cHero::kAnimRun], textures.Add("run", 32, 128), 4);
  hero->PlayAnimation(cHero::kAnimRun, true, false, true);
  ASSERT_GT(hero->mPlayer.mLength, 0);
  // |cos| of the position's share of the loop, times 8: up 8 px at 0 and half way, 0 at a
  // quarter. 8 px higher, the floor is 48 px below the shadow point: alpha 133 instead of 153.
  struct Case {
    int quarter;
    float raised;
    const char* alpha;
  } cases[] = {{0, 8, "85ffffff"}, {1, 0, "99ffffff"}, {2, 8, "85ffffff"}};
  float restTop = 0;
  for (const Case& c : cases) {
    hero->mPlayer.mPosition = hero->mPlayer.mLength * c.quarter / 4;
    screen.image.quads.clear();
    const std::vector<std::string> shadow = ShadowCalls();
    ASSERT_EQ(screen.image.quads.size(), 1u) << c.quarter;
    ASSERT_EQ(shadow.size(), 1u) << c.quarter;
    EXPECT_NE(shadow[0].find(c.alpha), std::string::npos) << shadow[0];
    const float top = Bounds(screen.image.quads[0])[1];
    if (c.quarter == 0) restTop = top + 8;
    EXPECT_NEAR(top, restTop - c.raised, 1e-3) << c.quarter;
  }
}

// A frame of 20 x 60 whose box reaches 20 px below the feet: its middle is 10 px below the
// own box's centre, which the camera puts at (400, 300). The double jump centres the frame on
// the own box and spins it there; a fade turns it about the own box's centre from its usual
// place; other animations never turn.
TEST_F(HeroDrawing, TheTurnsKeepTheFrameAboutTheMiddleOfTheBody) {
  Load(-40, {});
  for (int anim : {cHero::kAnimJumpDouble, cHero::kAnimStand}) {
    SetFrames(hero->mAnims[anim], textures.Add(anim == cHero::kAnimStand ? "stand" : "double", 20, 60), 1);
  }
  struct Case {
    int anim;
    bool fading;
    float angle;
    float w, h;
    float cx, cy;
  } cases[] = {
      {cHero::kAnimJumpDouble, false, 0, 20, 60, 400, 300},   {cHero::kAnimJumpDouble, false, 90, 60, 20, 400, 300},
      {cHero::kAnimJumpDouble, false, 180, 20, 60, 400, 300}, {cHero::kAnimJumpDouble, false, 270, 60, 20, 400, 300},
      {cHero::kAnimJumpDouble, false, 45, 56.5685f, 56.5685f, 400, 300},
      {cHero::kAnimStand, true, 0, 20, 60, 400, 310},         {cHero::kAnimStand, true, 90, 60, 20, 410, 300},
      {cHero::kAnimStand, true, 180, 20, 60, 400, 290},       {cHero::kAnimStand, true, 270, 60, 20, 390, 300},
      {cHero::kAnimStand, false, 90, 20, 60, 400, 310},
  };
  for (const Case& c : cases) {
    hero->PlayAnimation(c.anim, true, false, true);
    hero->mAngle = c.angle;
    hero->mAppearing = c.fading ? 1 : 0;
    hero->mSequenceTicks = 150;
    screen.image.quads.clear();
    context.mLevel->Draw(0, 0);
    ASSERT_EQ(screen.image.quads.size(), 1u) << c.anim << " " << c.angle;
    const std::array<float, 4> b = Bounds(screen.image.quads[0]);
    EXPECT_NEAR(b[2] - b[0], c.w, 1e-3) << c.anim << " " << c.angle;
    EXPECT_NEAR(b[3] - b[1], c.h, 1e-3) << c.anim << " " << c.angle;
    EXPECT_NEAR((b[0] + b[2]) / 2, c.cx, 1e-3) << c.anim << " " << c.angle;
    EXPECT_NEAR((b[1] + b[3]) / 2, c.cy, 1e-3) << c.anim << " " << c.angle;
  }
}

// Carried by a turning pad, the hero turns with it about the own box's centre and casts no
// shadow; the blink still hides it.
TEST_F(HeroDrawing, OnATurningPadTheFrameTurnsAboutTheBodyWithoutAShadow) {
  Load(-40, {Floor(-500, 500, 0)});
  SetFrames(hero->mAnims[cHero::kAnimStand], textures.Add("stand", 20, 60), 1);
  hero->PlayAnimation(cHero::kAnimStand, true, false, true);
  cProto padProto(kTypeJumpad);
  testing::FakeTurningPad pad;
  pad.mProto = &padProto;
  pad.turnRate = 100;
  hero->mAttached = &pad;
  hero->mAttachedNow = 1;
  hero->mLatched = 1;
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  struct Case {
    float angle;
    float w, h;
    float cx, cy;
  } cases[] = {{0, 20, 60, 400, 310}, {90, 60, 20, 410, 300}, {180, 20, 60, 400, 290}, {270, 60, 20, 390, 300}};
  for (const Case& c : cases) {
    hero->mAngle = c.angle;
    screen.image.quads.clear();
    EXPECT_TRUE(ShadowCalls().empty()) << c.angle;
    ASSERT_EQ(screen.image.quads.size(), 1u) << c.angle;
    const std::array<float, 4> b = Bounds(screen.image.quads[0]);
    EXPECT_NEAR(b[2] - b[0], c.w, 1e-3) << c.angle;
    EXPECT_NEAR(b[3] - b[1], c.h, 1e-3) << c.angle;
    EXPECT_NEAR((b[0] + b[2]) / 2, c.cx, 1e-3) << c.angle;
    EXPECT_NEAR((b[1] + b[3]) / 2, c.cy, 1e-3) << c.angle;
  }
  hero->mInvulnTicks = 50;
  hero->mBlinkPhase = 0;
  screen.image.quads.clear();
  context.mLevel->Draw(0, 0);
  EXPECT_TRUE(screen.image.quads.empty());
  hero->mAttached = nullptr;
}

// With 3D on, on the device's software rasterizer of 320 x 240, the camera on the hero's box
// centre (160, 120 on the screen); the feet are 40 px above a flat floor, whose screen line is at
// 180.
TEST(HeroOnTheDevice, FrameAndFlatShadowLandOnTheirPixels) {
  testing::ScratchFolder folder{"wexo-hero-3d"};
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game{{.with3D = true}};
  ASSERT_EQ(game.displayResult, RESULT_OK);
  ASSERT_NE(game.screen(), nullptr);
  DDInterface& display = *game.app->display;
  display.mD3DInterface->mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  auto solid = [&](int width, int height, std::uint32_t colour) {
    auto image = std::make_unique<MemoryImage>(game.app.get());
    image->Create(width, height);
    for (int i = 0; i < width * height; ++i) image->GetPixels()[i] = colour;
    image->OnPixelsChanged();
    return image;
  };
  auto frame = solid(20, 40, 0xFFFF0000u);
  auto shadow = solid(64, 16, 0xFF00FF00u);

  MapBuilder map;
  map.Size(4000, 4000);
  map.Object(map.Proto(kTypeHero)).Position(0, -40).Box(-10, -40, 20, 40).Layer(map.Layer("player"));
  map.Wall(-500, 0, 500, 0, 1);
  ASSERT_TRUE(map.Write("x.map")) << map.Error();
  cContext context;
  context.LoadLevel("x.map");
  cHero* hero = context.mHero;
  ASSERT_NE(hero, nullptr);
  hero->mAppearing = 0;
  hero->mShadowImage = shadow.get();
  SetFrames(hero->mAnims[cHero::kAnimStand], frame.get(), 1);
  hero->PlayAnimation(cHero::kAnimStand, true, false, true);

  // The camera on the box's centre.
  context.mLevel->SetScreen(320, 240, {0, -60});
  Graphics graphics(game.screen());
  gLevelGraphics = &graphics;
  context.mLevel->Draw(0, 0);
  gLevelGraphics = nullptr;
  auto at = [&](int x, int y) { return display_test::DrawSurfacePixel32(display, x, y); };
  // The frame over the box (150-170, 100-140), full red.
  EXPECT_EQ(at(160, 120) & 0xF0FFFFu, 0xF00000u);
  EXPECT_EQ(at(151, 101) & 0xF0FFFFu, 0xF00000u);
  EXPECT_EQ(at(168, 138) & 0xF0FFFFu, 0xF00000u);
  EXPECT_EQ(at(148, 120), 0u);
  EXPECT_EQ(at(172, 120), 0u);
  EXPECT_EQ(at(160, 98), 0u);
  // The shadow, 64 x 16 centred on the floor line under the hero (128-192, 172-188), green at
  // alpha 153 over black.
  const std::uint32_t green = (at(160, 180) >> 8) & 0xFF;
  EXPECT_NEAR(static_cast<int>(green), 153, 2);
  EXPECT_EQ(at(160, 180) & 0xFF00FFu, 0u);
  EXPECT_EQ(at(130, 174) & 0xFF00FFu, 0u);
  EXPECT_NE(at(130, 174), 0u);
  EXPECT_EQ(at(125, 180), 0u);
  EXPECT_EQ(at(160, 160), 0u);
  EXPECT_EQ(at(160, 190), 0u);
}

}  // namespace
}  // namespace Wexo

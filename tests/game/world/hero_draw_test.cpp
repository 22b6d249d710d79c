// The hero's drawing on the recorder: the fades, the blink and the drop shadow.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tests/game/world/WorldTestKit.h"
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

}  // namespace
}  // namespace Wexo

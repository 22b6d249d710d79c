// The view check of every run: the hero's whole box in the view the level is drawn with, as far
// as any camera the follower allows could show it beyond the level's ends and bottom and under a
// camera floor, and always below the level's top edge. A level 4000 x 1200 (y from -600 to 600)
// on an 800 x 600 screen; the camera is placed by hand for each case.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/app/LevelObjectClasses.h"
#include "game/core/ObjectTypes.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "platform/testing/faults.h"
#include "tests/support/ScratchFolder.h"
#include "tools/levelrun/GroundCheck.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

class ViewCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLevelObjectClasses();
    for (const bool floor : {false, true}) {
      MapBuilder map;
      map.Size(4000, 1200);
      MapSettings settings;
      if (floor) settings.flags |= LevelSettings::kCameraFloor;
      map.Settings(settings);
      MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
      map.Object(hero).Position(0, 100).Box(-11, -40, 22, 40);
      map.Wall(-2000, 500, 2000, 500, 0x01);
      ASSERT_TRUE(map.Write(floor ? "floor.map" : "open.map")) << map.Error();
    }
  }
  Wexo::testing::ScratchFolder folder{"wexo-view-check"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

// The hero's box is 22 x 40 above its feet (x its middle, y its feet).
TEST_F(ViewCheck, TheHeroMustBeWhereTheCameraCouldShowIt) {
  struct Case {
    const char* where;
    bool cameraFloor;
    FPoint camera;
    FPoint feet;
    bool out;
  };
  const Case cases[] = {
      {"in the middle of the view", false, {0, 0}, {0, 20}, false},
      {"touching the view's bottom edge from inside", false, {0, 0}, {0, 300}, false},
      {"feet a pixel below the view", false, {0, 0}, {0, 301}, true},
      {"head above the view, the level going on above", false, {0, 0}, {0, -265}, true},
      {"half out at the left", false, {0, 0}, {-395, 20}, true},
      {"at the right edge of a view at the level's end", false, {1600, 0}, {1989, 20}, false},
      {"past the level's right end", false, {1600, 0}, {2015, 20}, false},
      {"fallen below the level's bottom", false, {0, 300}, {0, 660}, false},
      // No camera shows what lies above the level's top edge, and the level could have had
      // room there: a hero thrown over it is out of view.
      {"above the level's top, the camera at the top", false, {0, -300}, {0, -610}, true},
      {"head above the level's top, feet in view", false, {0, -300}, {0, -580}, true},
      {"head above the level's top, the camera lower", false, {0, -200}, {0, -580}, true},
      {"head at the level's top edge", false, {0, -300}, {0, -560}, false},
      {"below the floor of a level that has one", true, {0, -80}, {0, 400}, false},
      {"half over the floor's reach", true, {0, -80}, {0, 240}, false},
      {"in reach of the floor's camera but not of this one", true, {0, -300}, {0, 200}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    LevelRunner runner;
    runner.Load(c.cameraFloor ? "floor.map" : "open.map");
    cContext& context = runner.context();
    ASSERT_NE(context.mHero, nullptr);
    context.mHero->mAppearing = 0;
    context.mLevel->SetCamera(c.camera);
    context.mHero->SetPosition(c.feet);
    const std::optional<GroundBreach> breach = HeroOutOfView(context, 9);
    EXPECT_EQ(breach.has_value(), c.out);
    if (breach) {
      EXPECT_TRUE(breach->outOfView);
      EXPECT_NE(breach->Text().find("out of view at tick 9"), std::string::npos) << breach->Text();
    }
  }
}

// A hero out of play, or one the camera has stopped following (a lost life), is not looked at;
// the watch of a run keeps the first breach, whichever check found it.
TEST_F(ViewCheck, OnlyAHeroInPlayUnderAFollowingCamera) {
  LevelRunner runner;
  runner.Load("open.map");
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  cHero& hero = *context.mHero;
  hero.mAppearing = 0;
  context.mLevel->SetCamera({0, 0});
  hero.SetPosition({0, 400});
  ASSERT_TRUE(HeroOutOfView(context, 0).has_value());
  context.mCameraHeld = 1;
  EXPECT_FALSE(HeroOutOfView(context, 0).has_value());
  context.mCameraHeld = 0;
  hero.mDeathState = 1;
  EXPECT_FALSE(HeroOutOfView(context, 0).has_value());
  hero.mDeathState = 0;
  hero.mAppearing = 1;
  EXPECT_FALSE(HeroOutOfView(context, 0).has_value());
  hero.mAppearing = 0;

  GroundWatch watch;
  hero.SetPosition({0, 20});
  watch.Check(context, 1);
  EXPECT_FALSE(watch.breach().has_value());
  hero.SetPosition({0, 400});
  watch.Check(context, 2);
  hero.SetPosition({0, 520});
  watch.Check(context, 3);
  ASSERT_TRUE(watch.breach().has_value());
  EXPECT_TRUE(watch.breach()->outOfView);
  EXPECT_EQ(watch.breach()->tick, 2);
}

}  // namespace

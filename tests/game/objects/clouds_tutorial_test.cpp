// Clouds (drift, sway, wrap within the visible band of their layer, bad map values) and the
// tutorial sign (near and far margins, message, gestures, shared preset, talk sound).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/objects/cCloud.h"
#include "game/objects/cTutorial.h"
#include "game/objects/cTutorialPreset.h"
#include "game/world/cHero.h"
#include "tests/game/objects/SurfacesTestKit.h"

namespace Wexo {
namespace {

using wexo_surfaces_test::kUnitFlags;
using wexo_surfaces_test::SurfacesWorld;

class Clouds : public SurfacesWorld {
 protected:
  MapObjectBuilder& Cloud(MapLayerBuilder& in, float x, float speed) {
    return map.Object(map.Proto(cCloud::kTypeId).Flags(kUnitFlags).Image("plate.tga"))
        .Position(x, 0).Box(0, 0, 10, 10).Layer(in).Effect("speed_x", speed);
  }
  // How far the sway moves the drawing at the cloud's clock.
  float DrawnSway(cCloud* cloud) {
    screen.image.quads.clear();
    cloud->Draw();
    const float swayed = screen.image.quads.at(0)[0].mX;
    const float amplitude = cloud->mSwayX;
    cloud->mSwayX = 0;
    cloud->Draw();
    cloud->mSwayX = amplitude;
    EXPECT_TRUE(std::isfinite(swayed));
    return swayed - screen.image.quads.at(1)[0].mX;
  }
};

TEST_F(Clouds, DriftsAndSwaysOnlyInItsDrawing) {
  Cloud(layer, 0, 50).Effect("sway_period_x", 1000).Effect("sway_x", 20);
  Load();
  cCloud* cloud = Find<cCloud>();
  ASSERT_NE(cloud, nullptr);
  Tick(10);
  EXPECT_FLOAT_EQ(cloud->mX, 5);
  const struct {
    std::uint32_t clock;
    float sway;
  } sways[] = {{0, 20}, {500, 0}, {1000, -20}, {2000, 20}};
  for (const auto& s : sways) {
    cloud->mClock = s.clock;
    EXPECT_NEAR(DrawnSway(cloud), s.sway, 1e-3) << s.clock;
  }
  EXPECT_FLOAT_EQ(cloud->mX, 5);
}

TEST_F(Clouds, WrapsWithinTheBandOfItsLayerThatCanBeSeen) {
  map.Size(2000, 1000);
  MapLayerBuilder& fixed = map.Layer("fixed").Parallax(0, 0);
  // The view is 800 x 600: parallax 0 wraps between -400 and 400, parallax 1 between -1000
  // and 1000.
  Cloud(fixed, 400, 100);
  Cloud(layer, 1000, 100);
  Cloud(layer, -2000, 0);
  map.Object(map.Proto(cCloud::kTypeId).Flags(kUnitFlags)).Position(0, -311).Box(0, 0, 10, 10).Layer(fixed)
      .Effect("speed_y", -100);
  Load();
  // The level updates only clouds in view: these are updated directly, each moving one pixel
  // past its edge.
  for (int i = 0; i < 4; ++i) Find<cCloud>(i)->Update();
  EXPECT_FLOAT_EQ(Find<cCloud>(0)->mX, -400 - 10);
  EXPECT_FLOAT_EQ(Find<cCloud>(1)->mX, -1000 - 10);
  // A still cloud wholly left of the band goes to its right side.
  EXPECT_FLOAT_EQ(Find<cCloud>(2)->mX, 1000);
  EXPECT_FLOAT_EQ(Find<cCloud>(3)->mY, 300);
}

TEST_F(Clouds, BadPeriodsAndFloatsNeitherSwayNorCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Cloud(layer, 0, 0).Effect("sway_period_x", 0).Effect("sway_x", 20);
  Cloud(layer, 0, 0).Effect("sway_period_x", -2147483648.0).Effect("sway_x", 20);
  Cloud(layer, 0, 0).Prop(124, MapValue::Real(MapKind::kFloat, nan)).Prop(167, MapValue::Real(MapKind::kFloat, nan))
      .Effect("sway_period_x", 700);
  Load();
  Tick(37);
  for (int i = 0; i < 3; ++i) {
    cCloud* cloud = Find<cCloud>(i);
    EXPECT_EQ(DrawnSway(cloud), 0) << i;
    EXPECT_EQ(cloud->mX, 0) << i;
  }
}

class TutorialSign : public SurfacesWorld {
 protected:
  void SetUp() override {
    SurfacesWorld::SetUp();
    testing::IniWriter ini;
    ini.Section("default").Key("frames", "1").Key("time", "100");
    ini.Section("idle").Key("name", "talk.tga");
    for (const char* talk : {"speak0", "speak1", "speak2", "speak3", "speak4", "speak5", "direct_left",
                             "direct_right", "direct_up"}) {
      ini.Section(talk).Key("name", "talk.tga").Key("frames", "4").Key("time", "400");
    }
    ini.Section("snd_talk").Key("name", "HERO_KICK").Key("period", "100").Key("offset", "0");
    ini.Write("Data/Objects/Tutorial/Tutorial.ini");
  }
  // Two signs at (0, 0) and (0, 200) and a hero far away, ticked once.
  void LoadSigns(const std::string& message, bool hero = true) {
    MapProtoBuilder& proto = map.Proto(cTutorial::kTypeId).Flags(kUnitFlags);
    map.Object(proto).Position(0, 0).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage(message));
    map.Object(proto).Position(0, 200).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage("two"));
    if (hero) map.Object(map.Proto(kTypeHero)).Position(-3000, -3000).Box(-10, -40, 20, 40).Layer(layer);
    Load();
    // The level play screen's part: periodic sounds follow the running level's clock.
    gRunningLevel = &context;
    Tick();
    sign = Find<cTutorial>();
    ASSERT_NE(sign, nullptr);
  }
  // The hero's box `gap` pixels left of the first sign's box, level with it.
  void HeroAt(float gap) {
    cHero* hero = context.mHero;
    FPoint offset;
    FPoint size;
    hero->GetBox(offset, size);
    hero->mX = sign->mX + sign->mBoxX - gap - (offset.mX + size.mX);
    hero->mY = sign->mY + sign->mBoxY - offset.mY;
  }
  // One update of the first sign alone, the game clock advancing.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      context.mGameTime += 10;
      sign->Update();
    }
  }

  cTutorial* sign = nullptr;
};

TEST_F(TutorialSign, StartsAt150KeepsTo170AndFinishesItsGesture) {
  LoadSigns("page_jump");
  HeroAt(160);
  Step(5);
  EXPECT_TRUE(context.messages.empty());
  EXPECT_EQ(sign->mAnimIndex, 0);
  HeroAt(149);
  Step(3);
  EXPECT_EQ(context.messages, std::vector<std::string>(3, "page_jump"));
  EXPECT_NE(sign->mAnimIndex, 0);
  // Shown: it keeps going up to 170 px.
  HeroAt(165);
  Step();
  EXPECT_EQ(context.messages.size(), 4u);
  // Gone: the gesture (4 frames of 100 ms) runs to its end, then idle.
  HeroAt(400);
  const int gesture = sign->mAnimIndex;
  int ticks = 0;
  while (sign->mAnimIndex == gesture && ticks < 100) {
    Step();
    ++ticks;
  }
  EXPECT_EQ(sign->mAnimIndex, 0);
  EXPECT_GT(ticks, 5);
  EXPECT_EQ(context.messages.size(), 4u);
  EXPECT_STREQ(sign->TutorialMessageName(), "page_jump");
}

TEST_F(TutorialSign, ThePickDrawsFromTheProgramGenerator) {
  LoadSigns("x");
  HeroAt(0);
  gGameRandom.mState = 125423;
  Step();
  EXPECT_EQ(sign->mAnimIndex, 5);
}

TEST_F(TutorialSign, TheTalkSoundPlaysEveryPeriodWhileNear) {
  LoadSigns("x");
  HeroAt(0);
  Step(50);
  const int played = Played("HERO_KICK");
  EXPECT_GE(played, 4);
  EXPECT_LE(played, 6);
  HeroAt(1000);
  Step(50);
  EXPECT_EQ(Played("HERO_KICK"), played);
}

TEST_F(TutorialSign, ANegativePeriodPlaysTheTalkEveryNearTickAndNothingWorse) {
  testing::IniWriter().Section("idle").Key("name", "talk.tga").Key("frames", "-3").Key("time", "-100")
      .Section("snd_talk").Key("name", "HERO_KICK").Key("period", "-500").Key("offset", "99999999999")
      .Write("Data/Objects/Tutorial/Tutorial.ini");
  LoadSigns("x");
  HeroAt(0);
  Step(20);
  EXPECT_EQ(Played("HERO_KICK"), 20);
  EXPECT_EQ(context.messages.size(), 20u);
  screen.image.quads.clear();
  sign->Draw();
  for (const auto& quad : screen.image.quads) {
    for (const auto& v : quad) EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
  }
}

TEST_F(TutorialSign, WithoutAHeroItStaysIdle) {
  LoadSigns("x", false);
  Step(20);
  EXPECT_EQ(sign->mAnimIndex, 0);
  EXPECT_TRUE(context.messages.empty());
}

TEST_F(TutorialSign, SignsShareOnePresetAndLongMessagesAreCut) {
  map.Unchecked();
  LoadSigns(std::string(200, 'm'));
  EXPECT_EQ(std::string(sign->mMessage), std::string(127, 'm'));
  cTutorial* second = Find<cTutorial>(1);
  EXPECT_STREQ(second->mMessage, "two");
  EXPECT_EQ(sign->mPreset, second->mPreset);
  ASSERT_NE(sign->mPreset, nullptr);
  int presets = 0;
  for (cPreset* preset : context.mPresets) presets += preset->mName == "o_tutorial";
  EXPECT_EQ(presets, 1);
  EXPECT_EQ(sign->mTalkSound.mName, "HERO_KICK");
}

}  // namespace
}  // namespace Wexo

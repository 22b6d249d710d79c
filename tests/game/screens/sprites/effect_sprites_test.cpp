// Layout effect sprites: cloud, leaf, eyes, map arrow, button glow and frame animation; the
// fish school and the fish area.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/core/Angles.h"
#include "game/screens/sprites/cAnimSprite.h"
#include "game/screens/sprites/cButtonGlow.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/cMapArrow.h"
#include "game/screens/sprites/sSpriteEyes.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteLeaf.h"
#include "game/screens/sprites/sSpriteOblako.h"
#include "tests/game/screens/sprites/EffectSpritesKit.h"

namespace {

using wexo_effect_sprites_test::EffectSpritesTest;

using EffectSpriteKindsTest = EffectSpritesTest;

TEST_F(EffectSpriteKindsTest, CloudWrapsRoundTheScreen) {
  struct Row {
    const char* x;
    const char* velocity;
    float firstCentre;
    int updatesToJump;  // after the first update
    float jumpedCentre;
  };
  // 200 wide, so the centre is x + 100; the screen is 640 wide.
  for (const Row& row : {Row{"-50", "-1", 49, 150, 640 - 101}, Row{"490", "1", 591, 150, 101}}) {
    SCOPED_TRACE(row.velocity);
    Wexo::FreeObjectList(list);
    list.clear();
    // _floatVelocity is given twice, and the expected centres hold only if the first value is used
    // and the 9 is ignored.
    auto* cloud = LoadOne<Wexo::sSpriteOblako>(3, {{"_keyImg", "pic"}, {"_intX", row.x}, {"_intY", "0"},
                                                   {"_intWidth", "200"}, {"_intHeight", "100"},
                                                   {"_floatVelocity", row.velocity}, {"_floatVelocity", "9"}});
    ASSERT_NE(cloud, nullptr);
    // Scale is the layout size over the picture size: 200 / 100 and 100 / 50.
    EXPECT_EQ(cloud->mScaleX, 2.0f);
    EXPECT_EQ(cloud->mScaleY, 2.0f);
    cloud->Update(0);
    EXPECT_EQ(cloud->mCentreX, row.firstCentre);
    EXPECT_TRUE(cloud->mWrapping);
    screen.mCalls.clear();
    cloud->Draw(&g);
    // While the cloud sticks out past one side it is painted twice, so that the part leaving also
    // shows at the opposite side.
    EXPECT_EQ(screen.mCalls.size(), 2u);
    // Starts at 1, so this makes 149 updates. The cloud's trailing edge is then exactly on the
    // screen border, which still counts as wrapping; the next update makes the jump.
    for (int i = 1; i < row.updatesToJump; ++i) cloud->Update(0);
    EXPECT_TRUE(cloud->mWrapping);
    cloud->Update(0);
    EXPECT_EQ(cloud->mCentreX, row.jumpedCentre);
    EXPECT_FALSE(cloud->mWrapping);
    screen.mCalls.clear();
    cloud->Draw(&g);
    EXPECT_EQ(screen.mCalls.size(), 1u);
  }
}

TEST_F(EffectSpriteKindsTest, CloudWithoutVelocityOrImageStaysAndDrawsNothing) {
  auto* cloud = LoadOne<Wexo::sSpriteOblako>(3, {{"_intX", "10"}, {"_intWidth", "31"}});
  EXPECT_EQ(cloud->mCentreX, 25.0f);  // 10 + (31 >> 1)
  cloud->Update(0);
  EXPECT_EQ(cloud->mCentreX, 25.0f);
  // With no picture there is no size to divide by, so the scale stays 0.
  EXPECT_EQ(cloud->mScaleX, 0.0f);
  cloud->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
}

TEST_F(EffectSpriteKindsTest, LeafSwingsFromARandomPhase) {
  auto* leaf = LoadOne<Wexo::sSpriteLeaf>(2, {{"_keyImg", "pic"}, {"_intPeriod", "1000"}, {"_intWidth", "100"},
                                              {"_intHeight", "50"}});
  ASSERT_NE(leaf, nullptr);
  // The period of 1000 ms becomes 100 updates of 10 ms for half a swing, so the phase grows by pi
  // / 100 per update.
  EXPECT_EQ(leaf->mHalfPeriod, 100);
  EXPECT_EQ(leaf->mAngleSwing, Wexo::kPiF);
  EXPECT_EQ(leaf->mAngleBase, 0.0f);
  // The fixture used this same seed and the leaf took the first draw, so reseeding repeats the
  // value the leaf received.
  Wexo::SeedGlobalRandom(4357);
  const int start = Wexo::GlobalRandomBelow(100);
  EXPECT_EQ(start, 68);
  EXPECT_EQ(leaf->mPhase, static_cast<float>(start) * (Wexo::kPiF / 100));
  EXPECT_FLOAT_EQ(leaf->mAngle, std::sin(leaf->mPhase) * Wexo::kPiF);
  float low = 10;
  float high = -10;
  // 200 updates are one full swing. From step 68 the sine reaches -1 at step 150 and +1 at step
  // 250, both exactly on an update, and the phase ends where it began, modulo two pi.
  for (int i = 0; i < 200; ++i) {
    leaf->Update(0);
    low = std::fmin(low, leaf->mAngle);
    high = std::fmax(high, leaf->mAngle);
  }
  EXPECT_NEAR(low, -Wexo::kPiF, 1e-3);
  EXPECT_NEAR(high, Wexo::kPiF, 1e-3);
  EXPECT_NEAR(std::fmod(leaf->mPhase, Wexo::kTwoPiF), static_cast<float>(start) * (Wexo::kPiF / 100), 1e-3);
  screen.mCalls.clear();
  leaf->Draw(&g);
  EXPECT_EQ(screen.mCalls.size(), 1u);
}

TEST_F(EffectSpriteKindsTest, LeafWithoutAHalfPeriodStandsButTakesItsDraw) {
  auto* leaf = LoadOne<Wexo::sSpriteLeaf>(2, {{"_keyImg", "pic"}, {"_intPeriod", "5"},
                                              {"_floatAngleBase", "30"}});
  // 5 ms is less than one 10 ms update, so the half period becomes 0 and a phase step of pi / 0
  // has to be avoided.
  EXPECT_EQ(leaf->mHalfPeriod, 0);
  // This is the generator's second value if the leaf took exactly one draw while loading. The
  // lines below reseed, discard one value and compare, so a leaf that skipped its draw would be
  // noticed.
  const std::uint32_t next = Wexo::GlobalRandom();
  Wexo::SeedGlobalRandom(4357);
  Wexo::GlobalRandom();
  EXPECT_EQ(Wexo::GlobalRandom(), next);
  for (int i = 0; i < 30; ++i) leaf->Update(0);
  EXPECT_EQ(leaf->mAngle, leaf->mAngleBase);
  // Two equal infinities would pass the comparison above, so finiteness is checked separately.
  EXPECT_TRUE(std::isfinite(leaf->mAngle));
}

TEST_F(EffectSpriteKindsTest, EyesBlinkOnTheGameGenerator) {
  auto* eyes = LoadOne<Wexo::sSpriteEyes>(11, {{"_keyImg", "pic"}, {"_intShowBaseDelay", "100"},
                                               {"_intShowNoiseDelay", "0"}, {"_intHideBaseDelay", "30"}});
  ASSERT_NE(eyes, nullptr);
  // A default GameRandom starts from the same state the fixture gave the game's generator, so
  // After(expected, n) is the state n draws after the start of the test.
  Wexo::GameRandom expected;
  EXPECT_EQ(Wexo::gGameRandom.mState, After(expected, 1));
  EXPECT_EQ(eyes->mTimer, 30);
  EXPECT_EQ(eyes->mShown, 0);
  int updates = 0;
  while (eyes->mShown == 0) {
    eyes->Update(0);
    ++updates;
  }
  EXPECT_EQ(updates, 4);  // 30, 20, 10, then the switch
  // Each switch costs one draw, whatever the noise. The showing noise is 0 here and the state
  // still advances, which keeps the shared sequence independent of the delay settings.
  EXPECT_EQ(Wexo::gGameRandom.mState, After(expected, 2));
  int shown = 0;
  while (eyes->mShown == 1) {
    ++shown;
    eyes->Update(0);
  }
  // The delay of 100 takes ten updates to count down, and the eleventh switches.
  EXPECT_EQ(shown, 11);
  EXPECT_EQ(Wexo::gGameRandom.mState, After(expected, 3));

  // They draw whatever the visibility flag says, and only while open.
  eyes->SetVisible(false);
  screen.mCalls.clear();
  eyes->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
  eyes->mShown = 1;
  eyes->Draw(&g);
  ASSERT_EQ(screen.mCalls.size(), 1u);
  EXPECT_EQ(screen.mCalls[0].rfind("Paint pic 0 0", 0), 0u) << screen.mCalls[0];
}

TEST_F(EffectSpriteKindsTest, EyesWithoutDelaysSwitchEveryUpdate) {
  auto* eyes = LoadOne<Wexo::sSpriteEyes>(11, {{"_keyImg", "pic"}});
  for (int i = 0; i < 6; ++i) {
    eyes->Update(0);
    // With both delays 0 the timer has already run out at each update, so the state alternates:
    // open after the first, closed after the second.
    EXPECT_EQ(eyes->mShown, (i + 1) % 2);
  }
}

TEST_F(EffectSpriteKindsTest, ArrowFadesOutAndBack) {
  auto* arrow = LoadOne<Wexo::cMapArrow>(13, {{"_keyImg", "pic"}, {"_intX", "5"}, {"_intY", "6"},
                                              {"_intWidth", "100"}, {"_intHeight", "50"}});
  EXPECT_EQ(arrow->mLevel, 70);
  arrow->Update(0);
  // In state 0 the level climbs towards 70, and there it stays.
  EXPECT_EQ(arrow->mLevel, 70);
  arrow->mState = 1;
  for (int i = 0; i < 35; ++i) arrow->Update(0);
  EXPECT_EQ(arrow->mLevel, 35);
  arrow->Draw(&g);
  ASSERT_EQ(screen.mCalls.size(), 1u);
  EXPECT_NE(screen.mCalls[0].find("[5 6 100 50] [0 0 100 50]"), std::string::npos) << screen.mCalls[0];
  // Level 35 of 70 gives alpha 255 * 35 / 70 = 127, which is 7f.
  EXPECT_NE(screen.mCalls[0].find(" 7fffffff 0"), std::string::npos) << screen.mCalls[0];
  // Five updates more than the 35 levels left, to show that the level stops at 0. At 0 the arrow
  // makes no paint call.
  for (int i = 0; i < 40; ++i) arrow->Update(0);
  EXPECT_EQ(arrow->mLevel, 0);
  screen.mCalls.clear();
  arrow->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
  arrow->mState = 0;
  for (int i = 0; i < 70; ++i) arrow->Update(0);
  EXPECT_EQ(arrow->mLevel, 70);
}

TEST_F(EffectSpriteKindsTest, ArrowOfNegativeWidthMirrorsInPlace) {
  auto* arrow = LoadOne<Wexo::cMapArrow>(13, {{"_keyImg", "pic"}, {"_intX", "10"}, {"_intY", "6"},
                                              {"_intWidth", "-64"}, {"_intHeight", "50"}});
  arrow->Draw(&g);
  ASSERT_EQ(screen.mCalls.size(), 1u);
  // The left edge stays at x 10 and the width is painted as 64. The sign only selects the flipped
  // call; the arrow does not extend leftwards from its x.
  EXPECT_EQ(screen.mCalls[0].rfind("PaintScaledFlipped pic [10 6 64 50]", 0), 0u) << screen.mCalls[0];
}

TEST_F(EffectSpriteKindsTest, GlowBreathesPulsesAndTurns) {
  auto* glow = LoadOne<Wexo::cButtonGlow>(14, {{"_keyImg", "pic"}, {"_intWidth", "100"}, {"_intHeight", "50"},
                                               {"_intOpacityPeriod", "1000"}, {"_intOpacityMin", "55"},
                                               {"_intScalePeriod", "700"}, {"_floatScaleMin", "1"},
                                               {"_floatScaleMax", "1.2"}, {"_intRotatePeriod", "-1000"}});
  // The opacity wave starts at its middle: (55 + 255) / 2 = 155.
  EXPECT_EQ(glow->CurrentAlpha(), 155);
  int lowAlpha = 255;
  int highAlpha = 0;
  float lowScale = 9;
  float highScale = 0;
  for (int i = 0; i < 400; ++i) {
    lowAlpha = std::min(lowAlpha, glow->CurrentAlpha());
    highAlpha = std::max(highAlpha, glow->CurrentAlpha());
    lowScale = std::fmin(lowScale, glow->CurrentScale());
    highScale = std::fmax(highScale, glow->CurrentScale());
    // Checked before this pass's update, so the clock is 500 ms. A full turn takes twice the
    // period, 2000 ms, so a quarter turn is done, and the negative period makes it negative.
    if (i == 50) {
      EXPECT_FLOAT_EQ(glow->CurrentRotation(), -Wexo::kPiF / 2);
    }
    glow->Update(0);
  }
  EXPECT_EQ(lowAlpha, 55);
  EXPECT_EQ(highAlpha, 255);
  // _floatScaleMin is the middle of the pulse, not its lowest point: the scale swings by 1.2 - 1 =
  // 0.2 to both sides of 1.
  EXPECT_NEAR(lowScale, 0.8f, 1e-4);
  EXPECT_NEAR(highScale, 1.2f, 1e-4);
  // Clock 4000 ms: two whole turns of 2 s.
  EXPECT_EQ(glow->mClock, 4000);
  EXPECT_EQ(glow->CurrentRotation(), 0.0f);

  glow->Draw(&g);
  // Draw must leave the Graphics as it found it, since the objects drawn next use the same one.
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_FALSE(g.GetTintImages());
  ASSERT_EQ(screen.mCalls.size(), 1u);
  // After 4000 ms the opacity wave is back at its start, and 155 is 9b.
  EXPECT_NE(screen.mCalls[0].find(" 9bffffff 1"), std::string::npos) << screen.mCalls[0];
  glow->SetVisible(false);
  screen.mCalls.clear();
  glow->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
}

TEST_F(EffectSpriteKindsTest, GlowSurvivesHugePeriods) {
  // These are the limits of a 32-bit int: doubling the largest overflows it, and the smallest has
  // no positive counterpart, so the arithmetic on periods and phases needs a wider type.
  auto* glow = LoadOne<Wexo::cButtonGlow>(14, {{"_keyImg", "pic"}, {"_intOpacityPeriod", "2147483647"},
                                               {"_intRotatePeriod", "-2147483648"}, {"_intScalePeriod", "2147483647"},
                                               {"_intOpacityPhase", "2147483647"}, {"_intOpacityMin", "-9999"}});
  // 2 to the power 40 does not fit in 32 bits, so the clock must not be narrowed before it is
  // reduced by a period.
  glow->mClock = INT64_C(1) << 40;
  EXPECT_GE(glow->CurrentAlpha(), 0);
  EXPECT_TRUE(std::isfinite(glow->CurrentScale()));
  EXPECT_TRUE(std::isfinite(glow->CurrentRotation()));
  glow->Draw(&g);
}

TEST_F(EffectSpriteKindsTest, AnimationShowsEachCelForItsShare) {
  auto* anim = LoadOne<Wexo::cAnimSprite>(15, {{"_keyImg", "cels"}, {"_intPeriod", "1000"}, {"_intWidth", "10"},
                                               {"_intHeight", "10"}});
  for (int i = 0; i < 100; ++i) {
    // Ten cels share 1000 ms, so each holds for 100 ms or ten updates. The 100th update brings the
    // first cel back.
    EXPECT_EQ(anim->CurrentCel(), i / 10) << i;
    anim->Update(0);
  }
  EXPECT_EQ(anim->CurrentCel(), 0);
  anim->Draw(&g);
  ASSERT_EQ(screen.mCalls.size(), 1u);
  EXPECT_NE(screen.mCalls[0].find("[0 0 10 10] [0 0 10 10]"), std::string::npos) << screen.mCalls[0];

  // A period of 0 gives no share to divide by: the clock is held at 0 and the first cel stays.
  anim->mPeriod = 0;
  anim->Update(0);
  EXPECT_EQ(anim->mClock, 0);
  EXPECT_EQ(anim->CurrentCel(), 0);
}

TEST_F(EffectSpriteKindsTest, HordeBuildsItsSwarm) {
  auto* horde = LoadOne<Wexo::sSpriteHorde>(7, {{"_keyImg", "fish"}, {"_intWidth", "800"}, {"_intHeight", "600"},
                                                {"_intAlphaSpr", "200"}, {"_keyImgGlossItem", "pic"}});
  ASSERT_NE(horde, nullptr);
  // A reference into the horde, so the checks after Update and Draw below see the live swarm.
  const Wexo::SpriteSwarm& swarm = horde->mSwarm;
  ASSERT_EQ(swarm.mSquadCount, 1u);
  // Neither the squad count nor the fish count is set above, so one squad of ten fish is the
  // default.
  EXPECT_EQ(swarm.mSquads[0].mFishCount, 10u);
  EXPECT_EQ(swarm.mScale, 1.0f);
  EXPECT_EQ(swarm.mAlpha, 200);
  EXPECT_EQ(swarm.mMaxX, 800.0f);
  EXPECT_EQ(swarm.mMaxY, 600.0f);
  EXPECT_EQ(swarm.mImage, horde->mImage);
  ASSERT_NE(swarm.mGlossImage, nullptr);
  EXPECT_EQ(swarm.mGlossImage->mFilePath, "pic");
  // The squad's start centre from the generator's first three draws.
  Wexo::GameRandom r;
  // The first draw sets the height and the second the horizontal place, each scaled from 0..32767
  // to the area: 29573 * 800 / 32768 = 721.997 and 16401 * 600 / 32768 = 300.311. Swapping the two
  // draws would move the squad.
  const int r1 = r.Next();
  const int r2 = r.Next();
  const float cx = static_cast<float>(r2) * 800 / 32768;
  const float cy = static_cast<float>(r1) * 600 / 32768;
  EXPECT_NEAR(cx, 721.997f, 1e-3);
  EXPECT_NEAR(cy, 300.311f, 1e-3);
  for (std::uint32_t i = 0; i < swarm.mSquads[0].mFishCount; ++i) {
    // Fish are scattered around the squad's centre, at most 30 pixels from it on each axis.
    EXPECT_LE(std::fabs(swarm.mSquads[0].mFish[i].mX - cx), 30.0f);
    EXPECT_LE(std::fabs(swarm.mSquads[0].mFish[i].mY - cy), 30.0f);
  }
  const float x0 = swarm.mSquads[0].mFish[0].mX;
  horde->Update(0);
  EXPECT_NE(swarm.mSquads[0].mFish[0].mX, x0);
  horde->Draw(&g);
  // At least one call for each of the ten fish. The gloss picture may add more, so the count is
  // only a lower bound.
  EXPECT_GE(screen.mCalls.size(), 10u);
  horde->SetVisible(false);
  screen.mCalls.clear();
  horde->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
}

TEST_F(EffectSpriteKindsTest, HordeCountsAreClamped) {
  struct Row {
    const char* squads;
    const char* fewest;
    const char* most;
    std::uint32_t squadCount;
    std::uint32_t fish;
  };
  // Counts are limited to 0..64 squads and 0..256 fish. Fewest and most are equal in each row, so
  // the fish count does not hang on a random draw.
  for (const Row& row : {Row{"-3", "10", "10", 0, 0}, Row{"1000000", "999", "999", 64, 256},
                         Row{"1", "-4", "-4", 1, 0}}) {
    SCOPED_TRACE(row.squads);
    Wexo::FreeObjectList(list);
    list.clear();
    auto* horde = LoadOne<Wexo::sSpriteHorde>(7, {{"_keyImg", "fish"}, {"_intNumSquad", row.squads},
                                                  {"_intNumFish0", row.fewest}, {"_intNumFish1", row.most}});
    EXPECT_EQ(horde->mSwarm.mSquadCount, row.squadCount);
    // With no squads there is no first squad to look at. Update and Draw below still run, covering
    // the empty swarm and the empty squad.
    if (row.squadCount > 0) {
      EXPECT_EQ(horde->mSwarm.mSquads[0].mFishCount, row.fish);
    }
    horde->Update(0);
    horde->Draw(&g);
  }
}

class FishAreaTest : public EffectSpritesTest {
 protected:
  Wexo::cFishArea* LoadArea(const char* count, bool shadow = true) {
    Wexo::LayoutPropertyList props = {{"_keyImg", "fish"}, {"_intY", "0"}, {"_intHeight", "100"},
                                      {"_intNumFish", count}};
    if (shadow) props.push_back({"_keyImgShadow", "pic"});
    return LoadOne<Wexo::cFishArea>(12, props);
  }
  // A living fish with fixed values and no random draws: centred at y 50, in the middle of a band
  // from 0 to 100. Direction 1 is rightwards, -1 leftwards, and speed is in pixels per update.
  static Wexo::AreaFish Swimmer(float x, int direction, float speed) {
    Wexo::AreaFish fish;
    fish.mAlive = true;
    fish.mX = x;
    fish.mY = 50;
    fish.mSwimLine = 50;
    fish.mWidth = 40;
    fish.mHeight = 20;
    fish.mDirection = direction;
    fish.mSpeed = speed;
    fish.mBandTop = 0;
    fish.mBandBottom = 100;
    return fish;
  }
};

TEST_F(FishAreaTest, SpawnPutsTheBandInTheMiddle) {
  Wexo::AreaFish fish;
  Wexo::testing::NamedImage image(40, 20, "f");
  // From the area 0..100 the fish gets the band 25..75, and scale 0.5 halves its width from 40 to
  // 20.
  Wexo::cFishArea::SpawnFish(fish, &image, nullptr, 0, 100, 0.5f, true, false);
  EXPECT_EQ(fish.mBandTop, 25);
  EXPECT_EQ(fish.mBandBottom, 75);
  EXPECT_EQ(fish.mWobbleAmplitude, 5.0f);
  EXPECT_EQ(fish.mWidth, 20.0f);
  EXPECT_EQ(fish.mDirection, 1);
  // The fish starts just outside the left edge, one step of its speed already taken.
  EXPECT_EQ(fish.mX, -20.0f + fish.mSpeed);
  EXPECT_GE(fish.mY, 25.0f);
  EXPECT_LE(fish.mY, 75.0f);
}

TEST_F(FishAreaTest, LoadAndUpdateDrawInTheirOrder) {
  Wexo::GameRandom expected;
  auto* area = LoadArea("3");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->mFishCount, 3);
  // Six draws for each of the three fish. The generator is shared by the game, so a changed number
  // of draws would shift everything random that follows.
  EXPECT_EQ(Wexo::gGameRandom.mState, After(expected, 18));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(area->mFish[i].mAlive);
    EXPECT_EQ(area->mFish[i].mShadowImage, area->mShadowImage);
  }
  const Wexo::GameRandom before = Wexo::gGameRandom;
  area->Update(0);
  // With the whole school alive, an update takes a single draw, not one per fish.
  EXPECT_EQ(Wexo::gGameRandom.mState, After(before, 1));
}

TEST_F(FishAreaTest, FishCountsAreClamped) {
  for (const char* count : {"-2", "100000"}) {
    Wexo::FreeObjectList(list);
    list.clear();
    auto* area = LoadArea(count);
    EXPECT_EQ(area->mFishCount, count[0] == '-' ? 0 : 256);
  }
}

TEST_F(FishAreaTest, DashAndDeath) {
  Wexo::AreaFish fish = Swimmer(1500, 1, 0.5f);
  fish.mDashTimer = 1500;
  Wexo::cFishArea::UpdateFish(fish);
  // A dashing fish covers 2 pixels where its plain speed would give 0.5, and the dash timer drops
  // by 10 per update.
  EXPECT_EQ(fish.mX, 1502.0f);
  EXPECT_EQ(fish.mDashTimer, 1490);

  Wexo::AreaFish left = Swimmer(-39, -1, 1);
  Wexo::cFishArea::UpdateFish(left);
  // At x -40 the 40-wide fish has moved out by its full width, and that is where it dies. A dead
  // fish is no longer moved, as the second update shows.
  EXPECT_EQ(left.mX, -40.0f);
  EXPECT_FALSE(left.mAlive);
  const float x = left.mX;
  Wexo::cFishArea::UpdateFish(left);
  EXPECT_EQ(left.mX, x);
}

TEST_F(FishAreaTest, DeadFishComeBackFromTheSideTheyLeft) {
  auto* area = LoadArea("1");
  Wexo::AreaFish& fish = area->mFish[0];
  fish.mDirection = -1;
  fish.mAlive = false;
  int updates = 0;
  // The return depends on a random draw, so the number of updates is not asserted. The fixture's
  // fixed seed makes it repeatable, and the cap stops an endless wait.
  while (!fish.mAlive && updates < 10000) {
    area->Update(0);
    ++updates;
  }
  ASSERT_TRUE(fish.mAlive);
  // It left leftwards, so it comes back from the left edge, now swimming right.
  EXPECT_EQ(fish.mDirection, 1);
  EXPECT_EQ(fish.mX, -fish.mWidth + fish.mSpeed);
}

TEST_F(FishAreaTest, ScareTurnsTheFishAwayAndDashes) {
  struct Row {
    const char* name;
    float px;
    float py;
    int direction;
    int startTimer;
    int endDirection;
    int endTimer;
  };
  // A fish at (100, 50), 40 x 20.
  const Row rows[] = {
      {"swimming at the mouse flips", 110, 50, 1, 0, -1, 1500},
      {"swimming away keeps", 110, 50, -1, 0, -1, 1500},
      {"exactly at its x flips", 100, 50, -1, 0, 1, 1500},
      {"during a dash keeps", 110, 50, 1, 700, 1, 1500},
      {"on the box edge no scare", 120, 50, 1, 0, 1, 0},
      {"outside vertically", 100, 61, 1, 0, 1, 0},
      {"not a number", std::nanf(""), 50, 1, 0, 1, 0},
      {"infinite", INFINITY, -INFINITY, 1, 0, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Wexo::AreaFish fish = Swimmer(100, row.direction, 1);
    fish.mDashTimer = row.startTimer;
    Wexo::cFishArea::ScareFish(fish, Wexo::FPoint{row.px, row.py});
    EXPECT_EQ(fish.mDirection, row.endDirection);
    EXPECT_EQ(fish.mDashTimer, row.endTimer);
  }
}

TEST_F(FishAreaTest, ShadowsDarkenTowardsTheBandBottom) {
  Wexo::testing::NamedImage fishImage(40, 20, "f");
  Wexo::testing::NamedImage shadowImage(40, 10, "s");
  struct Row {
    float y;
    int calls;
    const char* colour;
  };
  // Scale 1: full alpha 230 (e6).
  for (const Row& row : {Row{40, 0, nullptr}, Row{100, 1, "e6ffffff"}, Row{110, 1, "e6ffffff"},
                         Row{75, 1, "73ffffff"}}) {
    SCOPED_TRACE(row.y);
    Wexo::AreaFish fish = Swimmer(100, 1, 1);
    fish.mImage = &fishImage;
    fish.mShadowImage = &shadowImage;
    fish.mY = row.y;
    // DrawFishShadow is called on its own here, so the test switches on the tinting its alpha
    // needs.
    g.SetTintImages(true);
    screen.mCalls.clear();
    Wexo::cFishArea::DrawFishShadow(fish, &g);
    ASSERT_EQ(static_cast<int>(screen.mCalls.size()), row.calls);
    if (row.calls > 0) {
      EXPECT_NE(screen.mCalls[0].find(row.colour), std::string::npos) << screen.mCalls[0];
    }
    // On the band bottom: the 10-pixel shadow centred 8 pixels below it.
    if (row.y == 100) {
      // The shadow is 40 x 10 with its centre at (100, 108), so its corner is at 100 - 20 = 80 and
      // 108 - 5 = 103.
      EXPECT_EQ(screen.mCalls[0].rfind("PaintFlipped s 80 103 ", 0), 0u) << screen.mCalls[0];
    }
  }
}

TEST_F(FishAreaTest, DrawsShadowsUnderFishAndNoneWithoutShadowImage) {
  auto* area = LoadArea("2");
  // At the band bottom a shadow has its full alpha, so both fish are certain to produce a shadow
  // call wherever they were spawned.
  for (int i = 0; i < 2; ++i) area->mFish[i].mY = static_cast<float>(area->mFish[i].mBandBottom);
  area->Draw(&g);
  ASSERT_EQ(screen.mCalls.size(), 4u);
  // Both shadows come before either fish, so one fish's shadow cannot cover the other fish.
  EXPECT_NE(screen.mCalls[0].find(" pic "), std::string::npos) << screen.mCalls[0];
  EXPECT_NE(screen.mCalls[1].find(" pic "), std::string::npos) << screen.mCalls[1];
  EXPECT_NE(screen.mCalls[2].find(" fish "), std::string::npos) << screen.mCalls[2];
  EXPECT_FALSE(g.GetTintImages());

  Wexo::FreeObjectList(list);
  list.clear();
  auto* bare = LoadArea("2", false);
  screen.mCalls.clear();
  bare->Draw(&g);
  EXPECT_EQ(screen.mCalls.size(), 2u);
}

}  // namespace

// The hero in water: entering and leaving, the surface band, swimming speeds and animations,
// oxygen, the water attack and the bubbles.

#include <gtest/gtest.h>

#include <cmath>

#include "game/particles/EmitterArea.h"
#include "tests/game/world/HeroLevelKit.h"

namespace wexo_hero_test {
namespace {

// Each test loads a one-hero level through the base fixture, forces the hero's position, velocity
// or tick counters, advances it with Tick() or a direct Update(), and compares the resulting
// state. The second argument of Load picks the water: 0x03 gives a pool with a surface, 0x02 water
// everywhere. The hero, the context and the sound counts are shared by all steps of a test, so
// later expectations build on earlier ticks. EmittersOf reads the level's particle system to find
// the bursts a splash has started.
class HeroWater : public HeroLevel {
 protected:
  // The level's emitters started with the template slot.
  std::vector<ParticleEmitter*> EmittersOf(int slot) {
    std::vector<ParticleEmitter*> found;
    cParticleSystem* particles = context.mLevel->mParticles.get();
    for (int k = 0; k < particles->GetEmitterCount(); ++k) {
      ParticleEmitter* emitter = particles->GetEmitter(k);
      if (emitter->mActive && emitter->mTemplates[0] == EmitterTemplateTable[slot]) found.push_back(emitter);
    }
    return found;
  }
};

TEST_F(HeroWater, EachEntryOfTheFeetSplashesOnce) {
  Load({0, -60}, 0x03);
  hero->mAirborne = 1;
  int ticks = 0;
  while (hero->mInWater == 0 && ticks++ < 200) Tick();
  ASSERT_EQ(hero->mInWater, 1);
  const float left = hero->mX + hero->mBoundX;
  const struct {
    int slot;
    float rate;
  } bursts[] = {{2, 40}, {3, 50}};
  for (const auto& burst : bursts) {
    const std::vector<ParticleEmitter*> emitters = EmittersOf(burst.slot);
    ASSERT_EQ(emitters.size(), 1u) << burst.slot;
    const ParticleEmitter& e = *emitters[0];
    EXPECT_EQ(e.mRate, burst.rate);
    EXPECT_EQ(e.mLife, 500);
    EXPECT_EQ(e.mLifeSpread, 300);
    // The segment is stored as a start point plus an extent: from the box's left edge at y 32, the
    // box's width to the right and 0 down.
    EXPECT_EQ(e.mPositionArea.mKind, kAreaSegment);
    EXPECT_FLOAT_EQ(e.mPositionArea.mP[0], left);
    EXPECT_EQ(e.mPositionArea.mP[1], 32);
    EXPECT_EQ(e.mPositionArea.mP[2], hero->mBoundW);
    EXPECT_EQ(e.mPositionArea.mP[3], 0);
    EXPECT_EQ(e.mVelocityArea.mKind, kAreaRing);
    EXPECT_EQ(e.mVelocityArea.mP[0], 0);
    EXPECT_EQ(e.mVelocityArea.mP[1], -3);
    EXPECT_EQ(e.mVelocityArea.mP[8], 1.5f);
  }
  EXPECT_EQ(Count("HERO_WATER_DROP"), 1);
  Tick(100);
  EXPECT_EQ(hero->mSwimming, 1);
  EXPECT_EQ(Count("HERO_WATER_DROP"), 1);

  // Out at the surface and back in: a second splash.
  hero->mY = 40;
  hero->mVelocity = {0, 0};
  Key(kJump, true);
  Tick();
  Key(kJump, false);
  ASSERT_EQ(hero->mSwimming, 0);
  // The splash belongs to the change from dry to wet, so the hero has to spend a tick above the
  // water, clearing mInWater, before a second fall can count.
  hero->mY = -50;
  hero->mVelocity = {0, 0};
  Tick();
  ASSERT_EQ(hero->mInWater, 0);
  ticks = 0;
  while (Count("HERO_WATER_DROP") < 2 && ticks++ < 300) Tick();
  EXPECT_EQ(Count("HERO_WATER_DROP"), 2);
}

TEST_F(HeroWater, SwimmingStartsHalfInWaterOnceTheJumpPushHasEnded) {
  floorY = 500;
  Load({0, -100}, 0x03);
  hero->mAirborne = 1;
  hero->mAirTicks = 10;
  // The push case runs first on purpose: mSwimming carries over between rounds, so starting with
  // jump state 0 would leave a 1 behind. Both rounds have the same push ticks left, so the jump
  // state alone decides.
  for (int jumpState : {1, 0}) {
    hero->mY = 25;
    hero->mVelocity = {0, 0};
    hero->mJumpState = jumpState;
    hero->mPushTicks = 10;
    hero->mPushTotal = 50;
    hero->Update();
    EXPECT_EQ(hero->mSwimming, jumpState == 0 ? 1 : 0) << jumpState;
  }
}

TEST_F(HeroWater, TheSurfaceBandBrakesRisingAndPullsBackDown) {
  Load({0, 200}, 0x03);
  ASSERT_EQ(hero->mSwimming, 1);
  // Here out is the speed after one update: the band acts first, then 0.001 of sinking is added,
  // then 0.97 of drag applies. At y 80 a still hero gets (0.6 + 0.001) * 0.97 = 0.58297.
  const struct {
    float y, vy, out;
  } cases[] = {
      {100, -1, (-1 * 0.4f + 0.001f) * 0.97f},  // braked in the band
      {80, 0, (0.6f + 0.001f) * 0.97f},         // falls back above y 90
      {130, -1, (-1 + 0.001f) * 0.97f},         // below the band: only drag
      {110, -0.05f, (-0.05f + 0.001f) * 0.97f}, // too slow to be braked
  };
  for (const auto& c : cases) {
    hero->mY = c.y;
    hero->mVelocity = {0, c.vy};
    hero->Update();
    EXPECT_NEAR(hero->mVelocity.mY, c.out, 1e-6) << c.y;
  }
  // Checks the table's own arithmetic against a literal: -0.4 + 0.001 = -0.399, times 0.97.
  EXPECT_NEAR(cases[0].out, -0.38703, 1e-6);
}

TEST_F(HeroWater, AJumpAtTheSurfaceLeavesOnlyWaterWithASurface) {
  Load({0, 50}, 0x03);
  // Holding the hero at y 50 without speed for five ticks makes it float still, which brings up
  // both loops that the jump must then end.
  for (int i = 0; i < 5; ++i) {
    hero->mY = 50;
    hero->mVelocity = {0, 0};
    Tick();
  }
  EXPECT_EQ(Live("HERO_WATER_IDLE"), 1);
  EXPECT_EQ(Live("HERO_AIR_CHARGE"), 1);
  Key(kJump, true);
  hero->Update();
  EXPECT_EQ(Count("HERO_JUMP0"), 1);
  EXPECT_EQ(hero->mSwimming, 0);
  EXPECT_EQ(Oxygen(), 0);
  EXPECT_EQ(hero->mSnapDown, 1);
  EXPECT_EQ(Live("HERO_WATER_IDLE"), 0);
  EXPECT_EQ(Live("HERO_AIR_CHARGE"), 0);
}

TEST_F(HeroWater, AJumpInWaterEverywhereAttacksInstead) {
  Load({0, 50}, 0x02);
  Key(kJump, true);
  Tick();
  EXPECT_EQ(hero->mSwimming, 1);
  EXPECT_EQ(hero->mAttackTicks, 99u);
  EXPECT_EQ(Count("HERO_WATER_ATTACK"), 1);
  // Jump stays held here. After 60 more ticks 39 of the attack are left, few enough for a new one
  // to be allowed, so this shows that holding the key does not start it.
  Tick(60);
  EXPECT_EQ(hero->mSwimming, 1);
  EXPECT_EQ(Count("HERO_WATER_ATTACK"), 1);
  EXPECT_EQ(Count("HERO_JUMP0"), 0);
}

TEST_F(HeroWater, SwimmingSpeedsSettleAtTheirLimitsAfterDrag) {
  Load({0, 500}, 0x02);
  Key(kRight, true);
  Tick();
  // Acceleration comes before drag: (0 + 0.1) * 0.97 = 0.097, then (0.097 + 0.1) * 0.97 = 0.19109.
  EXPECT_NEAR(hero->mVelocity.mX, 0.097, 1e-6);
  Tick();
  EXPECT_NEAR(hero->mVelocity.mX, 0.19109, 1e-6);
  EXPECT_EQ(hero->mFacing, 0);
  Tick(100);
  // The speed is capped at 2 before drag, giving 2 * 0.97 = 1.94. Drag alone would let it climb to
  // about 3.23, so this value depends on the cap.
  EXPECT_NEAR(hero->mVelocity.mX, 1.94, 1e-5);
  Key(kRight, false);
  Key(kLeft, true);
  Tick();
  EXPECT_EQ(hero->mFacing, 1);
  Key(kLeft, false);
  hero->mVelocity = {0, 0};
  Key(kDown, true);
  Tick();
  EXPECT_NEAR(hero->mVelocity.mY, (0.1 + 0.001) * 0.97, 1e-6);
  Tick(100);
  // Downwards the cap is 1.5, and the sinking is added after it: (1.5 + 0.001) * 0.97 = 1.45597.
  EXPECT_NEAR(hero->mVelocity.mY, 1.45597, 1e-5);
}

TEST_F(HeroWater, TheIdleTurnPlaysBetweenSwimAndFloat) {
  Load({0, 500}, 0x02);
  ASSERT_EQ(hero->mAnimIndex, cHero::kAnimSwimIdle);
  Key(kRight, true);
  Tick();
  // One turn animation serves both directions: reversed when leaving the float, forwards when
  // returning to it.
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimSwimIdleIn);
  EXPECT_NE(hero->mPlayer.mFlags & kAnimReverse, 0);
  int ticks = 0;
  while (hero->mAnimIndex != cHero::kAnimSwim && ticks++ < 400) Tick();
  ASSERT_EQ(hero->mAnimIndex, cHero::kAnimSwim);
  EXPECT_NE(hero->mPlayer.mFlags & kAnimLoop, 0);
  // Its period is 1005 ms.
  Tick(110);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimSwim);
  EXPECT_NE(hero->mSounds[cHero::kSoundSwim].mLastPlayTime, 0u);

  Key(kRight, false);
  hero->Update();
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimSwimIdleIn);
  EXPECT_EQ(hero->mPlayer.mFlags & kAnimReverse, 0);
  int snaps = 0;
  for (int i = 0; i < 400; ++i) {
    // The flag is cleared before each update so that the sum counts how often it is set, not how
    // long it stays set. Going idle must fit the box once, not on every idle tick.
    hero->mSnapDown = 0;
    hero->Update();
    snaps += hero->mSnapDown;
  }
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimSwimIdle);
  EXPECT_EQ(snaps, 1);
}

// Going idle sets the box fit: the floor under the feet is not inside the box, so the hero
// stays on it, in water with a surface as in water everywhere.
void GoIdleOnAFloor(HeroWater& test, std::uint8_t flags) {
  test.floorY = 200;
  test.Load({0, 200}, flags);
  cHero* hero = test.hero;
  test.Key(kRight, true);
  test.Tick(60);
  // A failed ASSERT returns from this helper only, not from the test that called it, so the helper
  // has to be void and its callers do nothing after it.
  ASSERT_EQ(hero->mAnimIndex, cHero::kAnimSwim);
  ASSERT_NEAR(hero->mY, 200, 0.01f);
  test.Key(kRight, false);
  bool idle = false;
  for (int i = 0; i < 200; ++i) {
    test.Tick();
    idle = idle || hero->mAnimIndex == cHero::kAnimSwimIdle;
    ASSERT_NEAR(hero->mY, 200, 0.01f) << "tick " << i;
  }
  EXPECT_TRUE(idle);
  EXPECT_EQ(hero->mSwimming, 1);
}

TEST_F(HeroWater, GoingIdleOnAPoolFloorLeavesTheHeroOnIt) { GoIdleOnAFloor(*this, 0x03); }

TEST_F(HeroWater, GoingIdleOnAFloorInWaterEverywhereLeavesTheHeroOnIt) { GoIdleOnAFloor(*this, 0x02); }

// A hero thrown out of the pool onto the bank walks there; without it the swimming rules keep
// it floating on dry ground. Below the water line it swims on. `raise` lifts the swimming box
// above the feet, as the sample cat's is: the hero lands on the bank with that box, and the
// standing box must not then reach into the bank, whose top faces up only.
void ThrowOntoTheBank(HeroWater& test, std::int16_t raise) {
  test.map.Wall(100, -60, 3000, -60, 1);
  test.Load({0, 200}, 0x03);
  cHero* hero = test.hero;
  ASSERT_EQ(hero->mSwimming, 1);
  for (int swim : {cHero::kAnimSwim, cHero::kAnimSwimIdle, cHero::kAnimSwimIdleIn}) {
    hero->mAnims[swim].mBby = static_cast<std::int16_t>(hero->mAnims[swim].mBby - raise);
  }
  hero->SetScale(1);
  test.Tick(5);
  ASSERT_GT(test.Live("HERO_WATER_IDLE"), 0);
  hero->mX = 300;
  hero->mY = -100 - raise;
  hero->mVelocity = {1, -2};
  int ticks = 0;
  while (hero->mSwimming != 0 && ticks++ < 100) test.Tick();
  ASSERT_EQ(hero->mSwimming, 0);
  // With the box raised by 40, landing on that box alone would leave the feet near y -20, inside
  // the bank. The change to the standing box has to bring them up to its top at -60.
  EXPECT_NEAR(hero->mY, -60, 0.01f);
  EXPECT_EQ(test.Oxygen(), 0);
  EXPECT_EQ(test.Live("HERO_WATER_IDLE"), 0);
  test.Key(kRight, true);
  test.Tick(30);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimRun);
  EXPECT_NEAR(hero->mY, -60, 0.01f);
  test.Key(kRight, false);
  test.Tick(100);
  EXPECT_EQ(hero->mSwimming, 0);
  EXPECT_NEAR(hero->mY, -60, 0.01f);
  EXPECT_NE(hero->mAnimIndex, cHero::kAnimSwimIdle);
}

TEST_F(HeroWater, AHeroThrownOntoTheBankStandsAndWalksThere) { ThrowOntoTheBank(*this, 0); }

TEST_F(HeroWater, AHeroWithARaisedSwimmingBoxLandsOnTheBankNotInIt) { ThrowOntoTheBank(*this, 40); }

// At the surface with Right and Up held: against a bank's face (a wall from the bank's top down
// into the water) the hero makes no way and breathes, as one floating still does; in open water
// it swims on and its air runs down.
void PressRightAtTheSurface(HeroWater& test, bool bank) {
  if (bank) {
    // The order of the end points matters for one-sided walls: going from the first point to the
    // second, the ground lies on the right hand. The face therefore runs upwards and the top runs
    // left to right.
    test.map.Wall(100, 1000, 100, -60, 1);
    test.map.Wall(100, -60, 3000, -60, 1);
  }
  test.Load({0, 200}, 0x03);
  cHero* hero = test.hero;
  ASSERT_EQ(hero->mSwimming, 1);
  // The surface reaches as deep as the sample cat's swimming box puts it, below where a hero
  // holding Up is pulled back to.
  hero->mAnims[cHero::kAnimSwim].mBby = -72;
  hero->mAnims[cHero::kAnimSwim].mBbys = 34;
  test.Key(kRight, true);
  test.Key(kUp, true);
  test.Tick(300);
  // The first 300 ticks bring the hero up from y 200 and against the bank if there is one. Air is
  // compared from here, so what the climb cost does not enter: 1000 ticks at 10 each make the
  // 10000 below.
  const float air = test.Oxygen();
  test.Tick(1000);
  ASSERT_EQ(hero->mSwimming, 1);
  EXPECT_LE(hero->mY, 120) << "the hero is below the surface";
  if (bank) {
    EXPECT_LT(hero->mX, 100);
    EXPECT_EQ(test.Oxygen(), 40000);
  } else {
    EXPECT_EQ(test.Oxygen(), air - 10000);
  }
}

TEST_F(HeroWater, AtTheSurfaceAHeroHeldByABankBreathes) { PressRightAtTheSurface(*this, true); }

TEST_F(HeroWater, AtTheSurfaceAHeroSwimmingOnRunsOutOfAir) { PressRightAtTheSurface(*this, false); }

TEST_F(HeroWater, OxygenLastsFourThousandTicksThenAHitGivesAThirdBack) {
  Load({0, 500}, 0x02);
  ASSERT_EQ(Oxygen(), 40000);
  // At 10 a tick, 3001 ticks leave 40000 - 30010 = 9990. The tick that gets there started at 10000
  // and is still silent; the next one, starting below it, sounds the warning.
  Tick(3001);
  EXPECT_EQ(Oxygen(), 9990);
  EXPECT_EQ(hero->mSounds[cHero::kSoundAirWarning].mLastPlayTime, 0u);
  Tick();
  EXPECT_NE(hero->mSounds[cHero::kSoundAirWarning].mLastPlayTime, 0u);
  Tick(997);
  EXPECT_EQ(context.mArmor, 4);
  EXPECT_EQ(Oxygen(), 0 + 10);
  // This is tick 4000: the last 10 are used up, the hit takes one armor and 33 % of 40000, 13200,
  // comes back. That lasts another 1320 ticks, hence the 1319 and 1 below.
  Tick();
  EXPECT_EQ(context.mArmor, 3);
  EXPECT_FLOAT_EQ(Oxygen(), 13200);
  Tick(1319);
  EXPECT_EQ(context.mArmor, 3);
  Tick();
  EXPECT_EQ(context.mArmor, 2);

  // With one armor left the lack of air kills.
  context.mArmor = 1;
  // Invulnerability left from the last hit would refuse this one, as the next test shows. An
  // oxygen of 5 is less than one tick's use, so the air ends at once.
  hero->mInvulnTicks = 0;
  context.SetOxygen(5, 0);
  Tick();
  EXPECT_EQ(hero->mDeathState, 1);
}

TEST_F(HeroWater, ARefusedOutOfAirHitStillGivesTheAirBack) {
  Load({0, 500}, 0x02);
  hero->mInvulnTicks = 50;
  context.SetOxygen(5, 0);
  Tick();
  EXPECT_EQ(context.mArmor, 4);
  EXPECT_FLOAT_EQ(Oxygen(), 13200);
}

TEST_F(HeroWater, WithoutAnOxygenMaximumHitsAreSpacedByInvulnerability) {
  context.oxygenMax = 0;
  Load({0, 500}, 0x02);
  Tick(150);
  // A share of a maximum of 0 refills nothing, so the hero is out of air on every tick. Just two
  // hits in 150 ticks show that the invulnerability after a hit sets the pace.
  EXPECT_EQ(context.mArmor, 2);
  EXPECT_TRUE(std::isfinite(hero->mY));
}

TEST_F(HeroWater, FloatingAtTheSurfaceKeepsTheAirAndOneIdleLoop) {
  Load({0, 50}, 0x03);
  for (int i = 0; i < 30; ++i) {
    hero->mY = 50;
    hero->mVelocity = {0, 0};
    Tick();
    ASSERT_EQ(Oxygen(), 40000) << i;
  }
  EXPECT_EQ(Count("HERO_WATER_IDLE"), 1);
  EXPECT_EQ(Live("HERO_WATER_IDLE"), 1);
  Key(kRight, true);
  Tick();
  // The loop ends in the tick that starts the turn, while the air is first drawn in the tick after
  // it, so two ticks cost 10 and not 20.
  EXPECT_EQ(Live("HERO_WATER_IDLE"), 0);
  // The turn has started: no longer floating still.
  Tick();
  EXPECT_EQ(Oxygen(), 40000 - 10);
}

TEST_F(HeroWater, ABubbleSourceChargesWhileTouched) {
  Load({0, 500}, 0x02);
  cProto bubbleProto(kTypeBubbleSource);
  cDynamic bubble;
  bubble.mProto = &bubbleProto;
  for (int i = 0; i < 3; ++i) {
    // A touch counts for the tick that follows it and has to be renewed. Three touches in a row
    // keep one loop running; the first tick without one ends it.
    hero->OnTouch(&bubble);
    Tick();
  }
  EXPECT_EQ(Count("HERO_AIR_CHARGE"), 1);
  EXPECT_EQ(Live("HERO_AIR_CHARGE"), 1);
  Tick();
  EXPECT_EQ(Live("HERO_AIR_CHARGE"), 0);
}

TEST(HeroWaterAlone, WithoutASoundManagerNothingStarts) {
  Wexo::testing::TemplateTableScope templates;
  cContext context;
  context.mOxygenMax = 100;
  cLevel level(&context);
  level.Reset();
  level.mSettings.mBytes[0] = 0x03;
  cProto proto;
  cHero hero;
  hero.Setup(&level, &proto);
  hero.Init();
  hero.Reset();
  hero.mY = 10;
  for (int i = 0; i < 20; ++i) {
    hero.mAirRefilled = 1;
    // Alternating slink reaches both its press and its release, so the attack and both loops are
    // asked for while there is nothing to play them.
    hero.mSlink = static_cast<std::uint8_t>(i % 2);
    hero.Swim();
  }
  hero.WaterEntrySplash();
  EXPECT_EQ(hero.mAirChargeLoop.mInstance, nullptr);
  EXPECT_EQ(hero.mWaterIdleLoop.mInstance, nullptr);
  EXPECT_TRUE(std::isfinite(hero.mVelocity.mY));
}

TEST_F(HeroWater, TheAttackCostsTwentyATickForAHundredTicks) {
  Load({0, 500}, 0x02);
  Key(kSlink, true);
  Tick();
  EXPECT_EQ(Count("HERO_WATER_ATTACK"), 1);
  EXPECT_EQ(hero->mAttackTicks, 99u);
  // An attack tick costs the usual 10 plus 20, so 100 ticks use 3000. Afterwards the cost is 10
  // again, although slink is still held.
  EXPECT_EQ(Oxygen(), 40000 - 30);
  Tick(99);
  EXPECT_EQ(hero->mAttackTicks, 0u);
  EXPECT_EQ(Oxygen(), 40000 - 3000);
  Tick();
  EXPECT_EQ(Oxygen(), 40000 - 3010);
  EXPECT_EQ(Count("HERO_WATER_ATTACK"), 1);

  // Releasing slink starts the next one, from 50 ticks left on.
  for (std::uint32_t left : {50u, 51u}) {
    hero->mAttackTicks = left;
    Key(kSlink, false);
    Tick();
    EXPECT_EQ(hero->mAttackTicks, left == 50 ? 99u : 50u) << left;
    Key(kSlink, true);
    // Pressing slink with 100 ticks left is too early for a new attack, so this only restores the
    // held key that the next round releases.
    hero->mAttackTicks = 100;
    Tick();
  }
}

TEST_F(HeroWater, TheDashPushesForItsFirstFiftyTicks) {
  Load({0, 500}, 0x02);
  // The push of 0.3 is added after drag: moving right gives 0.1 * 0.97 + 0.3 = 0.397. Angles run 0
  // right, 90 up, 180 left, 270 down. From 90 ticks left the push and the slow playback apply;
  // from 40 just the angle is still set.
  const struct {
    const char* name;
    int key;
    std::uint32_t ticks;
    FPoint velocity;
    float angle;
    float speed;
  } cases[] = {
      {"moving right", kRight, 90, {0.1f * 0.97f + 0.3f, 0.001f * 0.97f}, 0, 0.3f},
      {"moving left", kLeft, 90, {-0.1f * 0.97f - 0.3f, 0.001f * 0.97f}, 180, 0.3f},
      {"still, floating", -1, 90, {0, 0.001f * 0.97f - 0.3f}, 90, 0.3f},
      {"going down", kDown, 90, {0, (0.1f + 0.001f) * 0.97f + 0.3f}, 270, 0.3f},
      {"afterwards", kRight, 40, {0.1f * 0.97f, 0.001f * 0.97f}, 0, 1},
  };
  for (const auto& c : cases) {
    hero->PlayAnimation(cHero::kAnimSwimIdle, true, false, true);
    hero->mVelocity = {0, 0};
    hero->mAttackTicks = c.ticks;
    // No case expects 45, so a match proves that the update wrote the angle.
    hero->mAttackAngle = 45;
    if (c.key >= 0) Key(c.key, true);
    hero->Update();
    if (c.key >= 0) Key(c.key, false);
    EXPECT_NEAR(hero->mVelocity.mX, c.velocity.mX, 1e-6) << c.name;
    EXPECT_NEAR(hero->mVelocity.mY, c.velocity.mY, 1e-6) << c.name;
    EXPECT_EQ(hero->mAttackAngle, c.angle) << c.name;
    EXPECT_EQ(hero->mPlayer.mSpeed, c.speed) << c.name;
  }
}

TEST_F(HeroWater, TheAttackPulsesTheScale) {
  Load({0, 500}, 0x02);
  // The update counts 90 down to 89 before it scales, hence 0.89 of the attack left. Counts of 76
  // and 51 become 0.75 and 0.5, where the sine is 0 and the scale is back at 1.
  const float t = 0.89f;
  const float st = std::sin(4 * kPiF * t) * t;
  const struct {
    std::uint32_t before;
    bool swimming;
    float x, y;
  } cases[] = {
      {76, true, 1, 1},
      {51, false, 1, 1},
      {90, true, 1 + 0.5f * st, 1 - 0.25f * st},
      {90, false, 1 - 0.25f * st, 1 + 0.5f * st},
  };
  for (const auto& c : cases) {
    hero->PlayAnimation(c.swimming ? cHero::kAnimSwim : cHero::kAnimSwimIdle, true, false, true);
    hero->mAttackTicks = c.before;
    if (c.swimming) Key(kRight, true);
    hero->Update();
    Key(kRight, false);
    EXPECT_NEAR(hero->mPlayer.mScaleX, c.x, 1e-5) << c.before << " " << c.swimming;
    EXPECT_NEAR(hero->mPlayer.mScaleY, c.y, 1e-5) << c.before << " " << c.swimming;
  }
}

TEST_F(HeroWater, BubblesStepOverTheBoxBelowTheEffectsWaterLine) {
  for (std::uint8_t flags : {std::uint8_t{0x03}, std::uint8_t{0x02}}) {
    PlayContext own;
    MapBuilder m;
    MapSettings settings;
    settings.flags = flags;
    m.Settings(settings);
    m.Object(m.Proto(kTypeHero)).Position(0, 100).Box(-10, -40, 20, 40);
    ASSERT_TRUE(m.Write("b.map"));
    own.LoadLevel("b.map");
    cHero* h = own.mHero;
    ASSERT_NE(h, nullptr);
    for (float feet : {20.0f, 60.0f, 300.0f}) {
      h->mY = feet;
      // A point area marks an emitter as not stepped, so the areas are reset before each height;
      // otherwise the rectangle of the height before would pass for a new one.
      for (int k = 2; k <= 8; ++k) h->mEmitters[k].mPositionArea = EmitterArea{};
      h->AttackBubbles();
      h->SwimBubbles();
      h->IdleBubbles();
      const float top = feet + h->mBoundY;
      const std::string name = std::to_string(flags) + " at " + std::to_string(feet);
      const bool surface = flags == 0x03;
      for (int k : {2, 3, 6, 7, 8}) {
        const EmitterArea& area = h->mEmitters[k].mPositionArea;
        if (surface && feet < 32) {
          EXPECT_EQ(area.mKind, kAreaPoint) << name << " emitter " << k;
          continue;
        }
        EXPECT_EQ(area.mKind, kAreaRectangle) << name << " emitter " << k;
        EXPECT_EQ(area.mP[0], -10) << name;
        // The box reaches 40 above the feet. With feet at 60 its top is at 20, so in a pool the
        // rectangle is cut to run from 32 to 60; in water everywhere it keeps the full 20 to 60.
        EXPECT_EQ(area.mP[1], surface ? std::fmax(top, 32.0f) : top) << name;
        EXPECT_EQ(area.mP[2], 10) << name;
        EXPECT_EQ(area.mP[3], feet) << name;
      }
      for (int k : {4, 5}) {
        const EmitterArea& area = h->mEmitters[k].mPositionArea;
        if (surface && top < 32) {
          EXPECT_EQ(area.mKind, kAreaPoint) << name << " emitter " << k;
          continue;
        }
        EXPECT_EQ(area.mKind, kAreaRing) << name;
        EXPECT_EQ(area.mP[0], 0) << name;
        EXPECT_EQ(area.mP[1], top) << name;
        EXPECT_EQ(area.mP[8], 8) << name;
      }
    }
  }
}

TEST_F(HeroWater, TheUpdateChoosesTheBubblesBySpeedAndAttack) {
  Load({0, 500}, 0x02);
  const struct {
    float vx;
    std::uint32_t attack;
    int stepped;
  } cases[] = {{1, 0, 2}, {0.05f, 0, 4}, {-1, 0, 2}, {0, 90, 6}};
  for (const auto& c : cases) {
    for (int k = 2; k <= 8; ++k) hero->mEmitters[k].mPositionArea = EmitterArea{};
    // Dividing by 0.97 undoes the drag of the coming update, and the extra attack tick undoes its
    // countdown, so the choice is made on exactly the values in the table.
    hero->mVelocity = {c.vx / 0.97f, 0};
    hero->mAttackTicks = c.attack + 1;
    hero->Update();
    // Emitters 2, 4 and 6 each stand for one group: swimming, idle and attack. Exactly one group
    // may be stepped in an update, and an attack wins over standing still.
    for (int k = 2; k <= 6; k += 2) {
      EXPECT_EQ(hero->mEmitters[k].mPositionArea.mKind != kAreaPoint, k == c.stepped) << c.vx << " emitter " << k;
    }
  }
}

}  // namespace
}  // namespace wexo_hero_test

// Bomb birds, fish and sharks: presets and kinds, passes on the sine path, bombs, the band and
// its resync, leaps, the power-ups and the knock-outs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/objects/cBullet.h"
#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "tests/game/enemies/EnemyTestKit.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::gBlasts;
using wexo_enemy_test::SoundIds;

// Flies birds and fish through small levels and checks their states tick by tick. Each test writes
// a preset file, places its objects, loads the level, which already runs one tick, and then looks
// the objects up in the order they were placed. From there it either lets the level tick or sets
// positions and states by hand to reach one rule at a time. A tick is 10 ms, which links the times
// in the presets to the tick counts expected here, and y grows downwards, so a flyer at -250 is
// above the floor at 0.
const char* const kBombIni = "data/Objects/Ride_Bomb/RIDE_BOMB.ini";
const char* const kFishIni = "data/Objects/Fish/FISH.ini";

// A preset with the sections of `animations`, each one 20 x 40 frame, and the given [param].
testing::IniWriter FlyerIni(const std::vector<std::string>& animations,
                            const std::vector<std::pair<std::string, std::string>>& params) {
  testing::IniWriter ini;
  // The animation sections written below carry just a name, so their frame count, time and box
  // come from this default section. One frame of 100 ms makes a cycle of 10 ticks, a number
  // several fish tests count on.
  ini.Section("default")
      .Key("frames", "1").Key("time", "100")
      .Key("sprx", "-10").Key("spry", "-20")
      .Key("bbx", "-10").Key("bby", "-20").Key("bbxs", "20").Key("bbys", "40");
  for (const std::string& name : animations) ini.Section(name).Key("name", "act.tga");
  ini.Section("param");
  for (const auto& [key, value] : params) ini.Key(key, value);
  // The sound section is left open on return, so a key added by a caller lands in it. A caller
  // that wants other settings has to open a section first.
  ini.Section("sound").Key("stun", "STUN").Key("attack", "ATTACK").Key("jump", "IMPACT");
  return ini;
}

class Flyers : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    // The 12 px height matters later: a dropped bomb starts half of it, 6 px, below the bird.
    textures.Add("bomb.tga", 16, 12);
    for (int i = 0; i < gTextureCache->mMain.Count(); ++i) gTextureCache->mMain[i]->mPermanent = true;
  }
  // The position is the centre of the 20 x 40 box. The builder is returned so that a test can
  // still add properties, which must happen before the level is loaded.
  MapObjectBuilder& Place(std::int16_t type, float x, float y) {
    return map.Object(map.Proto(type).Flags(wexo_enemy_test::kWarriorProtoFlags))
        .Position(x, y)
        .Box(-10, -20, 20, 40)
        .Layer(layer);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
};

// --- Birds -----------------------------------------------------------------------------------

class Birds : public Flyers {
 protected:
  // The three switches choose the behaviour under test. Without the bomb key the bird carries
  // none, without the sleep section it drops out under a power-up instead of hovering, and a low
  // speed keeps it in view for longer.
  void WriteBird(bool bomb = true, bool sleep = false, const char* speed = "4") {
    std::vector<std::string> anims = {"fly_empty", "fly_bomb"};
    if (sleep) anims.push_back("sleep");
    std::vector<std::pair<std::string, std::string>> params = {
        {"start_velocity", speed}, {"start_accel", "0.5"}, {"idle_damp", "0.5"}};
    if (bomb) params.push_back({"bomb", "bomb.tga"});
    FlyerIni(anims, params).Write(kBombIni);
  }
  cBombBird* LoadBird(std::function<void(MapObjectBuilder&)> props, float heroX = 0) {
    // Placed after anything the test has placed itself, so in a test with several birds this one
    // has the highest index.
    MapObjectBuilder& b = Place(kTypeBombBird, 0, -250);
    props(b);
    Load(heroX);
    return Find<cBombBird>();
  }
  // A bird with its box centred on (0, -250) over a hero at the origin, on a level of their own,
  // the view held with the bird half out at `halfOut` (wholly in view for kNone); with
  // `heroTouches` the hero's whole box meets what it touches, as the levels' hero's does.
  cBombBird* LoadBirdHalfOut(wexo_enemy_test::ViewEdge halfOut, bool heroTouches) {
    context.NewLevel();
    // Uses a map builder of its own, so a test can call this once per view case and start each
    // time from a new level with a new bird and hero.
    MapBuilder local;
    MapLayerBuilder& player = local.Layer("player");
    local.Size(8000, 8000);
    local.Object(local.Proto(kTypeBombBird).Flags(wexo_enemy_test::kWarriorProtoFlags))
        .Position(0, -250).Box(-10, -20, 20, 40).Layer(player).Effect("patrol_x", 1);
    local.Object(local.Proto(kTypeHero).Flags(heroTouches ? wexo_enemy_test::kWarriorProtoFlags : 0))
        .Position(0, 0).Box(-10, -40, 20, 40).Layer(player);
    local.Wall(-1500, 0, 1500, 0, 1);
    if (!local.Write("x.map")) {
      ADD_FAILURE() << local.Error();
      return nullptr;
    }
    context.LoadLevel("x.map");
    Tick();
    // The camera is held before the view is centred, so that the following ticks do not move the
    // view and the bird stays at the chosen edge.
    context.mCameraHeld = 1;
    context.mLevel->SetViewCentre(wexo_enemy_test::ViewCentreFor({0, -250}, halfOut));
    return Find<cBombBird>();
  }
  // Where the bird is held against the view's edges, and whether it is then wholly in view.
  struct ViewCase {
    const char* what;
    wexo_enemy_test::ViewEdge halfOut;
    bool inView;
  };
  static constexpr ViewCase kViewCases[] = {
      {"wholly in view", wexo_enemy_test::ViewEdge::kNone, true},
      {"half out on the left", wexo_enemy_test::ViewEdge::kLeft, false},
      {"half out on the right", wexo_enemy_test::ViewEdge::kRight, false},
      {"half out at the top", wexo_enemy_test::ViewEdge::kTop, false},
  };
};

TEST_F(Birds, PresetKindsAndScale) {
  EXPECT_STREQ(BirdPresetName(0), "b_bombbird");
  EXPECT_STREQ(BirdPresetName(3), "b_shark");
  EXPECT_STREQ(BirdIniPath(1), "DATA\\OBJECTS\\RIDE_BOMB\\ride_bird.ini");
  EXPECT_EQ(BirdPresetName(4), nullptr);
  // The fly key goes into the sound section that FlyerIni leaves open. Its 40 letters are cut to
  // 31 when read.
  FlyerIni({"fly_empty"}, {{"start_velocity", "nan"}, {"start_accel", "1e999"}, {"bomb", "bomb.tga"}})
      .Key("fly", std::string(40, 'F'))
      .Write("data/Objects/Fish/ride_FISH.ini");
  WriteBird();
  cBombBird* fish = LoadBird([](MapObjectBuilder& b) { b.Effect("kind", 2); });
  ASSERT_NE(fish, nullptr);
  const cBirdPreset& p = *fish->mBirdPreset;
  EXPECT_EQ(p.mName, "b_fish");
  EXPECT_EQ(p.mStartVelocity, 0) << "not a number reads 0";
  EXPECT_EQ(p.mStartAccel, 0);
  EXPECT_EQ(std::string(p.mFlySound), std::string(31, 'F'));
  EXPECT_NE(p.BombImage(), nullptr);
  EXPECT_FALSE(p.Has(kBirdFlyBomb));
  EXPECT_FLOAT_EQ(fish->mBoundW, 18) << "scaled by 0.9";
  // Bombing needs both parts, the image and the fly_bomb animation. This preset has just the
  // image, so the bird starts empty.
  EXPECT_EQ(fish->mBirdState, kBirdEmpty) << "a bomb image without fly_bomb never bombs";
  EXPECT_FALSE(fish->mHasBomb);
  EXPECT_EQ(fish->mCategory, 4);
  EXPECT_EQ(fish->mTouchMask, 0x400);
  EXPECT_TRUE(fish->IsWaterTarget());
}

TEST_F(Birds, PassStartsOutsideTheViewAndEnds) {
  WriteBird(false);
  Place(kTypeBombBird, 0, -250).Effect("patrol_x", -1).Effect("wait", 500);
  LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); });
  cBombBird* left = Find<cBombBird>(0);
  cBombBird* right = Find<cBombBird>(1);
  ASSERT_NE(left, nullptr);
  const FPoint viewMin = context.mLevel->mViewMin;
  const FPoint viewMax = context.mLevel->mViewMax;
  // One tick has run: the pass started at the edge at start speed, then moved once.
  EXPECT_FLOAT_EQ(right->mX, viewMin.mX - (right->mBoxX + right->mBoxW) + 4);
  EXPECT_FLOAT_EQ(left->mX, viewMax.mX - left->mBoxX - 4);
  EXPECT_FLOAT_EQ(right->mVelocity.mX, 4);
  EXPECT_FLOAT_EQ(left->mVelocity.mX, -4);
  EXPECT_TRUE(right->IsInActiveArea());
  int ticks = 1;
  // Both birds fly at the same speed across the same view in opposite directions, so one loop
  // covers both passes. The bound of 1000 ticks turns a pass that never ends into a failure
  // instead of a hang.
  while (right->mInPass && ticks < 1000) {
    Tick();
    ++ticks;
    EXPECT_TRUE(right->IsAlive());
  }
  EXPECT_FALSE(right->mInPass);
  EXPECT_GT(right->mX + right->mBoundX, viewMax.mX);
  EXPECT_FALSE(left->mInPass);
  // The left one waits 500 ms after its pass ended; the right one (wait 0) never flies again.
  const std::uint32_t leftTimer = left->mTimer;
  int waited = 0;
  while (!left->mInPass && waited < 1000) {
    Tick();
    ++waited;
  }
  // The wait must be exceeded, not just reached: at 500 the bird still waits, and the tick that
  // brings the timer to 510 starts the next pass.
  EXPECT_EQ(leftTimer + 10u * static_cast<std::uint32_t>(waited), 510u);
  Ticks(200);
  EXPECT_FALSE(right->mInPass) << "wait 0: one pass per activation";
}

TEST_F(Birds, SinePathByPeriodAndAmplitude) {
  // Slow enough to stay in view for two waves.
  WriteBird(false, false, "0.1");
  // A negative patrol_y starts the wave half a cycle later, at phase 1000, and the load's tick
  // makes that 1010. This bird therefore mirrors the third one, and their heights always add up to
  // -500. The bird without a period flies level even though it has a patrol_y.
  Place(kTypeBombBird, 0, -250).Effect("period", 1000).Effect("patrol_y", -40);
  Place(kTypeBombBird, 0, -250).Effect("patrol_y", 40);
  LoadBird([](MapObjectBuilder& b) { b.Effect("period", 1000).Effect("patrol_y", 40).Effect("patrol_x", 1); });
  cBombBird* opposite = Find<cBombBird>(0);
  cBombBird* level = Find<cBombBird>(1);
  cBombBird* bird = Find<cBombBird>(2);
  EXPECT_EQ(opposite->mPhase, 1010u) << "the opposite point of the wave";
  std::vector<float> ys;
  for (int i = 0; i < 400; ++i) {
    Tick();
    ys.push_back(bird->mY);
    EXPECT_NEAR(bird->mY + opposite->mY, -500, 1e-3);
    EXPECT_FLOAT_EQ(level->mY, -250);
    EXPECT_FLOAT_EQ(level->mVelocity.mY, 0);
  }
  EXPECT_NEAR(ys[10], ys[210], 1e-3) << "the path repeats every 200 ticks";
  // A full wave takes twice the period, 2000 ms or 200 ticks. At this tick the phase is 500, where
  // the sine is 1, so the bird is 40 px lower, at -210.
  EXPECT_NEAR(ys[49], -250 + 40, 1e-3);
  EXPECT_TRUE(bird->mInPass);
}

TEST_F(Birds, HeroBelowTable) {
  WriteBird();
  cBombBird* bird = LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); }, 300);
  // The bird's own box spans x -10 to 10 and y -270 to -230 at (0, -250); the hero's box is 20
  // wide and 40 high above its feet.
  struct Case {
    float heroLeft;
    float heroTop;
    // Both tests are strict. With its left at -30 the hero ends at -10 and merely touches the
    // bird's box, while at -29 it overlaps. A top of -230 is level with the bird's bottom and does
    // not count, but -229.9 does.
    bool below;
  } cases[] = {{-30, -200, false}, {-29, -200, true}, {9, -200, true}, {10, -200, false},
               {0, -230, false}, {0, -229.9f, true}, {-10, -100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.heroLeft << ", " << c.heroTop);
    bird->mX = 0;
    bird->mY = -250;
    hero->mX = c.heroLeft + 10;
    hero->mY = c.heroTop + 40;
    EXPECT_EQ(bird->IsHeroBelow(), c.below);
  }
}

TEST_F(Birds, DropsTheBombOnTheHero) {
  WriteBird();
  cBombBird* bird = LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); }, 300);
  ASSERT_EQ(bird->mBirdState, kBirdCarrying);
  bird->mX = 300;
  bird->mVelocity = {4, 0};
  NewSounds();
  // Dropping and becoming empty are two calls, made here by hand in that order, and together they
  // must make a single attack sound.
  bird->DropBomb();
  bird->SetEmpty();
  EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kAttack});
  EXPECT_EQ(bird->mBirdState, kBirdEmpty);
  EXPECT_EQ(bird->mAnimIndex, kBirdFlyEmpty);
  cBullet* bomb = nullptr;
  // The bomb is found in the spawn queue because no tick has run since the drop. The loop keeps
  // the result for the last entry, so the bomb has to be the last object queued.
  for (int i = 0; i < context.mLevel->mSpawnQueue.Count(); ++i) bomb = dynamic_cast<cBullet*>(context.mLevel->mSpawnQueue[i]);
  ASSERT_NE(bomb, nullptr);
  // The bomb starts right beside its bird, so it is told to ignore it; the owner is recorded
  // separately.
  EXPECT_EQ(bomb->mIgnored, bird);
  EXPECT_EQ(bomb->mOwner, bird);
  EXPECT_EQ(bomb->mFlags, kBulletExplodeOnContact);
  EXPECT_EQ(bomb->mTouchMask, 102);
  EXPECT_EQ(bomb->mSolidMask, 98);
  EXPECT_EQ(bomb->mProto->mImage->GetRows(), 1);
  EXPECT_EQ(bomb->mTickLimit, 0);
  EXPECT_FLOAT_EQ(bomb->mAcceleration.mY, 0.3f);
  EXPECT_FLOAT_EQ(bomb->mDamping.mX, 0.98f);
  EXPECT_FLOAT_EQ(bomb->mImpactDamping.mY, 1);
  // The bomb takes over the bird's speed of 4 and so keeps moving forwards as it falls.
  EXPECT_FLOAT_EQ(bomb->mVelocity.mX, 4);
  EXPECT_FLOAT_EQ(bomb->mX, 300);
  EXPECT_FLOAT_EQ(bomb->mY, -230 + 6) << "half the cel height below the own box";
  EXPECT_EQ(bomb->mEndBlast, 4);
  // The blast list is shared, so it is emptied before the fall. The bomb gains 0.3 a tick, which
  // covers the 224 px to the floor well within 100 ticks.
  gBlasts.clear();
  Ticks(100);
  ASSERT_EQ(gBlasts.size(), 1u) << "exploded at the floor";
  EXPECT_EQ(gBlasts[0].kind, 4);
}

// A bird drops its bomb on the hero below only once it has flown wholly in view for a person's
// reaction and a jump's rise: half out of the view at its left, right or top edge it keeps it.
TEST_F(Birds, DropsOnlyOnceWhollyInViewForAWhile) {
  WriteBird();
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.what);
    cBombBird* bird = LoadBirdHalfOut(c.halfOut, false);
    ASSERT_NE(bird, nullptr);
    ASSERT_TRUE(bird->mHasBomb);
    int drop = -1;
    for (int tick = 1; tick <= 150 && drop < 0; ++tick) {
      // The bird is put back over the hero on each tick. Left to fly, it would cross the view and
      // the time at the chosen edge could not be measured.
      bird->mX = 0;
      bird->mY = -250;
      bird->mVelocity = {0, 0};
      Tick();
      if (!bird->mHasBomb) drop = tick;
    }
    EXPECT_EQ(drop >= 0, c.inView) << "dropped at tick " << drop;
    // The bound is one tick below the threshold because the helper has already run a tick, which
    // may have counted.
    if (c.inView) {
      EXPECT_GE(drop, cEnemyUnit::kShownTicks - 1) << "dropped before the player could see it coming";
    }
  }
}

// A bird's touch hurts the hero only once the bird has flown wholly in view for a person's
// reaction and a jump's rise: half above the view's top edge (a hero coming up out of the water
// under it, the view still low) or half out at a side, it hurts nothing however long it stays.
TEST_F(Birds, HurtsByItsTouchOnlyOnceWhollyInViewForAWhile) {
  // This preset has no bomb, so a loss of armour in this test comes from the touch.
  FlyerIni({"fly_empty"}, {{"start_velocity", "4"}}).Section("damage").Key("coll_damage", "1").Write(kBombIni);
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.what);
    cBombBird* bird = LoadBirdHalfOut(c.halfOut, true);
    // Taken from the context, because the helper built a new level and the fixture's hero is not
    // the one in it.
    cHero* held = context.mHero;
    ASSERT_NE(bird, nullptr);
    ASSERT_NE(held, nullptr);
    held->mAppearing = 0;
    context.mArmorMax = 5;
    context.mArmor = 5;
    const float armor = context.mArmor;
    int hurt = -1;
    for (int tick = 1; tick <= 150 && hurt < 0; ++tick) {
      bird->mX = 0;
      bird->mY = -250;
      bird->mVelocity = {0, 0};
      // With its feet at -215 the hero overlaps the bird, which spans -270 to -230. The knock-out
      // line lies at -270 + 0.8 x 40 = -238, so these feet are below it and the touch hurts rather
      // than knocking the bird out.
      held->SetPosition({0, -215});
      held->mVelocity = {0, 0};
      Tick();
      if (context.mArmor < armor) hurt = tick;
    }
    EXPECT_EQ(hurt >= 0, c.inView) << "hurt at tick " << hurt;
    if (c.inView) {
      EXPECT_GE(hurt, cEnemyUnit::kShownTicks - 1) << "hurt before the player could see it coming";
    }
  }
}

TEST_F(Birds, CarriedBombIsDrawnOneCelBelowTheBox) {
  WriteBird();
  cBombBird* bird = LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); }, 300);
  ASSERT_TRUE(bird->mInPass);
  ASSERT_TRUE(bird->mHasBomb);
  wexo_world_test::RecordingScreen screen;
  bird->Draw();
  bird->mHasBomb = false;
  bird->Draw();
  ASSERT_EQ(screen.image.quads.size(), 3u) << "the bird and its bomb, then the bird alone";
  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  };
  // Takes the smallest and largest corner of one drawn quad. The start values are inverted, so the
  // first corner replaces them all.
  auto bounds = [&](std::size_t i) {
    Box b;
    for (const auto& v : screen.image.quads[i]) {
      b.x0 = std::min(b.x0, v.mX);
      b.y0 = std::min(b.y0, v.mY);
      b.x1 = std::max(b.x1, v.mX);
      b.y1 = std::max(b.y1, v.mY);
    }
    return b;
  };
  const Box body = bounds(0);
  const Box bomb = bounds(1);
  // bomb.tga is one 16 x 12 cel; the bird's cel is its 20 x 40 box.
  EXPECT_NEAR(body.x1 - body.x0, 20, 1e-3);
  EXPECT_NEAR(bomb.x1 - bomb.x0, 16, 1e-3);
  EXPECT_NEAR(bomb.y1 - bomb.y0, 12, 1e-3);
  EXPECT_NEAR(bomb.y0, body.y1, 1e-3) << "its top on the box bottom";
  EXPECT_NEAR(bomb.x0 + bomb.x1, body.x0 + body.x1, 1e-3) << "centred under the box";
  // The bomb is drawn through the bird's own box fields for a moment. They must be restored, or
  // the next collision test would use the bomb's size.
  EXPECT_EQ(bird->mBoxW, 20) << "the borrowed box is put back";
  EXPECT_EQ(bird->mBoxH, 40);
}

// The factor falls from 1 to 0 over the first 500 ms of a power-up and rises again over the last
// 500. At 9750 half of the first ramp is left, which gives 0.5. A remaining time above 10000 gives
// 0.
TEST_F(Birds, EaseFactorTable) {
  struct Case {
    std::int32_t left;
    float f;
  } cases[] = {{10000, 1}, {9750, 0.5f}, {9500, 0}, {5000, 0}, {250, 0.5f}, {0, 1}, {10001, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(cBombBird::EaseFactor(c.left), c.f) << c.left;
}

TEST_F(Birds, HoverUnderPowerUps) {
  WriteBird(true, true);
  cBombBird* bird = LoadBird([](MapObjectBuilder& b) { b.Effect("period", 1000).Effect("patrol_y", 40).Effect("patrol_x", 1); });
  // Slows the bird after the load, so that it does not fly out of view during the ticks below.
  bird->mBirdPreset->mStartVelocity = 0.1f;
  context.freeze = true;
  // 375 ms into the freeze the factor is 1 - 375 / 500 = 0.25, so the phase moves by 2.5 instead
  // of 10. At 9000 the factor is 0 and the phase stands still.
  context.freezeLeft = 9625;
  bird->mPhase = 1000;
  Tick();
  EXPECT_EQ(bird->mPhase, 1002u) << "1002.5 rounds to even";
  EXPECT_EQ(bird->mBirdState, kBirdCarrying) << "a bird with sleep hovers";
  context.freezeLeft = 9000;
  Tick();
  EXPECT_EQ(bird->mPhase, 1002u);
  context.sleep = true;
  // With 100 ms of sleep left the factor is 1 - 100 / 500 = 0.8, against 0 from the freeze. The
  // phase gains 8 and goes from 1002 to 1010.
  context.sleepLeft = 100;
  Tick();
  EXPECT_EQ(bird->mPhase, 1010u) << "the larger factor wins";
  EXPECT_EQ(bird->mAnimIndex, kBirdSleep);
}

TEST_F(Birds, DropOutWithoutSleepAndKnockOut) {
  WriteBird();
  Place(kTypeBombBird, 0, -250).Effect("patrol_x", 1);
  LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); });
  cBombBird* other = Find<cBombBird>(0);
  cBombBird* bird = Find<cBombBird>(1);
  NewSounds();
  context.freeze = true;
  Tick();
  EXPECT_EQ(bird->mBirdState, kBirdKnockedOut);
  // The knock-out sets a downward speed of 5, and the same tick already adds the first 0.01 of the
  // fall.
  EXPECT_FLOAT_EQ(bird->mVelocity.mY, 5 + 0.01f);
  EXPECT_EQ(bird->mCategory, 0);
  EXPECT_EQ(bird->mTouchMask, 0);
  // Dropping out under a power-up is not credited to the player: no count, no stun sound, and a
  // later hit is refused.
  EXPECT_EQ(context.mMonstersKnockedOut, 0);
  EXPECT_TRUE(NewSounds().empty()) << "no stun sound";
  EXPECT_FALSE(bird->Hit(-1, nullptr, {0, 0}, 1));
  context.freeze = false;
  int ticks = 0;
  while (bird->IsAlive() && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_FALSE(bird->IsAlive()) << "gone once it left the view";

  // The other was knocked out too; a fresh one is hit once.
  EXPECT_EQ(other->mBirdState, kBirdKnockedOut);
}

TEST_F(Birds, HitCountsOnce) {
  WriteBird();
  cBombBird* bird = LoadBird([](MapObjectBuilder& b) { b.Effect("patrol_x", 1); });
  bird->mX = hero->mX;
  NewSounds();
  // The first hit returns true, counts and sounds; the second finds the bird already knocked out
  // and returns false. No tick runs in between, so the speed is still exactly 5.
  EXPECT_TRUE(bird->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kStun});
  EXPECT_FALSE(bird->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_EQ(context.mMonstersKnockedOut, 1);
  EXPECT_FLOAT_EQ(bird->mVelocity.mY, 5);
}

// --- Fish ------------------------------------------------------------------------------------

class Fish : public Flyers {
 protected:
  void WriteFish(const std::vector<std::string>& anims, std::vector<std::pair<std::string, std::string>> params = {}) {
    FlyerIni(anims, params).Write(kFishIni);
  }
  cFishWarrior* LoadFish(std::function<void(MapObjectBuilder&)> props, float heroX = -350) {
    // The fish under test is placed last, so a test with other fish looks each one up by its index
    // and ignores the return value.
    MapObjectBuilder& f = Place(kTypeFish, 0, -200);
    props(f);
    // There is no floor in these levels, so a test that needs the hero at a fixed place has to put
    // it back on every tick.
    withFloor = false;
    Load(heroX);
    return Find<cFishWarrior>();
  }
};

TEST_F(Fish, KindsTable) {
  struct Case {
    int kind;
    const char* name;
    const char* ini;
    bool water;
  } cases[] = {{0, "f_fish", "data\\objects\\fish\\fish.ini", true},
               {1, "f_shark", "data\\objects\\shark\\shark.ini", true},
               {2, "f_bird", "data\\objects\\fly_bird\\fly_bird.ini", false},
               {3, "f_jump_fish", "data\\objects\\fish\\jump_fish.ini", true},
               {4, "f_kamkadze", "data\\objects\\fly_bird\\kamikaze.ini", false}};
  for (const Case& c : cases) {
    EXPECT_STREQ(FishPresetName(c.kind), c.name);
    EXPECT_STREQ(FishIniPath(c.kind), c.ini);
    // The answer depends on the kind alone, so a fish without a level or a preset is enough. Kinds
    // 2 and 4 are not water targets and so fall under the land contact rule.
    cFishWarrior fish;
    fish.mKind = static_cast<std::uint8_t>(c.kind);
    EXPECT_EQ(fish.IsWaterTarget(), c.water) << c.kind;
  }
  EXPECT_EQ(FishPresetName(5), nullptr);
}

TEST_F(Fish, FirstStateMasksAndScale) {
  WriteFish({"idle", "swim"});
  // 257 is 0x101, so its low byte is 1 and still switches the terrain explosion on. That adds 0x60
  // to both masks, and 0x400 becomes 0x460.
  FlyerIni({"idle"}, {{"terrain_expl", "257"}}).Write("data/Objects/Shark/SHARK.ini");
  Place(kTypeFish, -100, -200).Effect("kind_value", 500);
  Place(kTypeFish, 100, -200).Effect("kind", 1);
  FlyerIni({"idle"}, {}).Write("data/Objects/Fly_Bird/KAMIKAZE.ini");
  Place(kTypeFish, 300, -200).Effect("kind", 4);
  LoadFish([](MapObjectBuilder& f) { f.Effect("patrol_x", 100); });
  cFishWarrior* delayed = Find<cFishWarrior>(0);
  cFishWarrior* shark = Find<cFishWarrior>(1);
  cFishWarrior* kamikaze = Find<cFishWarrior>(2);
  cFishWarrior* swimmer = Find<cFishWarrior>(3);
  EXPECT_FLOAT_EQ(kamikaze->mBoundW, 13) << "scaled by 0.65";
  EXPECT_FLOAT_EQ(kamikaze->mBoundH, 26);
  // The first state follows from the placement: a kind_value holds the fish back, a horizontal
  // patrol lets it swim, and with neither it idles.
  EXPECT_EQ(swimmer->mFishState, kFishSwimming);
  EXPECT_EQ(delayed->mFishState, kFishDelayed);
  EXPECT_EQ(shark->mFishState, kFishIdling);
  EXPECT_FLOAT_EQ(swimmer->mBoundW, 18);
  EXPECT_FLOAT_EQ(shark->mBoundW, 20);
  EXPECT_EQ(swimmer->mTouchMask, 0x400);
  EXPECT_EQ(swimmer->mSolidMask, 0);
  EXPECT_EQ(shark->mTouchMask, 0x460) << "terrain_expl keeps its low byte";
  EXPECT_EQ(shark->mSolidMask, 0x60);
  EXPECT_EQ(swimmer->mCategory, 4);
}

TEST_F(Fish, DelayedStartHoldsForTheKindValue) {
  WriteFish({"idle", "swim"}, {{"move_damp_x", "1"}, {"velocity_x", "1"}, {"max_velocity_x", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("kind_value", 1500).Effect("patrol_x", 50); });
  // Starts at 1 for the load's tick. After 150 ticks the timer stands at 1500, which does not yet
  // exceed the delay, so the fish starts on tick 151.
  int ticks = 1;
  while (fish->mFishState == kFishDelayed && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 151);
  EXPECT_EQ(fish->mFishState, kFishSwimming);
}

TEST_F(Fish, NegativeRangeSwimsLeftAndTurnsAtBothEnds) {
  WriteFish({"idle", "swim"}, {{"move_damp_x", "0.5"}, {"velocity_x", "1"}, {"max_velocity_x", "2"}, {"damp_y", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("patrol_x", -300); });
  EXPECT_FLOAT_EQ(fish->mDirection, -1);
  // A negative range extends to the left of the start, so the limits are sorted into -300 and 0
  // and the fish sets off to the left.
  EXPECT_FLOAT_EQ(fish->mMinX, -300);
  EXPECT_FLOAT_EQ(fish->mMaxX, 0);
  float minX = 0;
  float maxX = -1000;
  std::vector<float> turns;
  float direction = fish->mDirection;
  for (int i = 0; i < 600; ++i) {
    Tick();
    minX = std::min(minX, fish->mX);
    maxX = std::max(maxX, fish->mX);
    if (fish->mDirection != direction) {
      turns.push_back(fish->mX);
      direction = fish->mDirection;
    }
  }
  ASSERT_GE(turns.size(), 2u);
  // The fish turns once it has passed a limit, not before, so each turn lies beyond it, by less
  // than 6 px.
  EXPECT_LT(turns[0], -300);
  EXPECT_GT(turns[0], -306);
  EXPECT_GT(turns[1], 0);
  EXPECT_LT(turns[1], 6);
}

TEST_F(Fish, WaitsAtTheEndUntilWaitAndACycle) {
  WriteFish({"idle", "swim"}, {{"move_damp_x", "1"}, {"velocity_x", "2"}, {"max_velocity_x", "2"}, {"delay_damp_x", "0"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("patrol_x", 20).Effect("wait", 500); });
  int ticks = 0;
  while (fish->mFishState != kFishWaiting && ticks < 100) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(fish->mFishState, kFishWaiting);
  // The direction is already reversed when the wait begins, so afterwards the fish simply swims
  // off.
  EXPECT_FLOAT_EQ(fish->mDirection, -1);
  int waited = 0;
  while (fish->mFishState == kFishWaiting && waited < 1000) {
    Tick();
    ++waited;
  }
  // The idle animation cycles every 100 ms: the first cycle after 500 ms ends it.
  EXPECT_GE(waited * 10, 500);
  // Two conditions end the wait: the 500 ms must be over and the idle animation must finish a
  // cycle. With cycles of 100 ms the second adds at most 100 ms.
  EXPECT_LE(waited * 10, 600);
  EXPECT_EQ(fish->mFishState, kFishSwimming);
}

// The hero held level with the fish's box at x (its feet on the box bottom).
void HoldHeroBeside(cHero* hero, float x) {
  hero->SetPosition({x, -180});
  // The speed is cleared as well, or it would build up from tick to tick and carry the hero away
  // from its place.
  hero->mVelocity = {0, 0};
}

TEST_F(Fish, IdleFishTurnsWithItsAnimationThenSnaps) {
  WriteFish({"idle", "turn", "attack"}, {{"attack_dist", "100"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder&) {}, 60);
  ASSERT_EQ(fish->mFishState, kFishIdling);
  ASSERT_FLOAT_EQ(fish->mDirection, 1);
  // The picture is mirrored by a flag on the prototype. It is noted before the turn, because the
  // direction changes at once while the flag must wait for the turn animation to end.
  const bool mirroredRight = (fish->mProto->mFlags & kProtoFlipX) != 0;
  NewSounds();
  // Behind it and within attack_dist: it turns first, the picture mirrored only at the end.
  HoldHeroBeside(hero, -60);
  Tick();
  EXPECT_FLOAT_EQ(fish->mDirection, -1);
  EXPECT_EQ(fish->mAnimIndex, kFishTurn);
  int turnTicks = 1;
  while (fish->mAnimIndex == kFishTurn && turnTicks < 100) {
    EXPECT_EQ((fish->mProto->mFlags & kProtoFlipX) != 0, mirroredRight) << "mirrored before the turn ended";
    EXPECT_TRUE(NewSounds().empty()) << "snapped while turning";
    HoldHeroBeside(hero, -60);
    Tick();
    ++turnTicks;
  }
  EXPECT_GE(turnTicks, 9) << "the 100 ms turn animation played";
  EXPECT_NE((fish->mProto->mFlags & kProtoFlipX) != 0, mirroredRight) << "mirrored at the turn's end";
  // The snap may begin on the tick that ends the turn or on the one after, so a further tick is
  // run only if it has not begun yet.
  if (fish->mAnimIndex != kFishAttack) {
    HoldHeroBeside(hero, -60);
    Tick();
  }
  EXPECT_EQ(fish->mAnimIndex, kFishAttack);
  EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kAttack});

  // Each completed cycle snaps again while the hero stays in front, and ends once it left.
  int snaps = 0;
  // Thirty ticks are 300 ms, about three cycles of the 100 ms attack animation. At least two snaps
  // are asked for, since the first cycle may already be under way.
  for (int i = 0; i < 30; ++i) {
    HoldHeroBeside(hero, -60);
    Tick();
    snaps += static_cast<int>(NewSounds().size());
  }
  EXPECT_EQ(fish->mAnimIndex, kFishAttack);
  EXPECT_GE(snaps, 2);
  // At -300 the hero is out of the attack distance of 100. The running cycle is played to its end
  // first, hence up to 12 ticks rather than one.
  for (int i = 0; i < 12 && fish->mAnimIndex == kFishAttack; ++i) {
    HoldHeroBeside(hero, -300);
    Tick();
  }
  EXPECT_EQ(fish->mAnimIndex, kFishIdle);
  EXPECT_EQ(fish->mFishState, kFishIdling);
  EXPECT_TRUE(NewSounds().empty());

  // Frozen, it does not snap at a hero in front.
  context.freeze = true;
  fish->OnFreeze();
  for (int i = 0; i < 5; ++i) {
    HoldHeroBeside(hero, -60);
    Tick();
  }
  EXPECT_NE(fish->mAnimIndex, kFishAttack);
}

TEST_F(Fish, ChargesOnlyWhileTheHeroIsWithinBoostReach) {
  struct Case {
    float heroX;
    float topSpeed;
  } cases[] = {{250, 6}, {700, 2}};
  WriteFish({"idle", "swim"}, {{"move_damp_x", "1"}, {"velocity_x", "0.5"}, {"max_velocity_x", "2"},
                               {"boost_x", "1"}, {"max_boost_x", "6"}, {"delay_damp_x", "1"}});
  cFishWarrior* fish =
      LoadFish([](MapObjectBuilder& f) { f.Effect("patrol_x", 2000).Effect("boost_reach", 300); }, 250);
  ASSERT_EQ(fish->mFishState, kFishSwimming);
  for (const Case& c : cases) {
    // Both rows start from the same place at rest. Gaining 1 a tick, 12 ticks are enough to reach
    // 6, and the fish covers at most 72 px, so the hero at 700 stays beyond the reach of 300.
    fish->SetPosition({0, -200});
    fish->mVelocity = {0, 0};
    float top = 0;
    for (int i = 0; i < 12; ++i) {
      HoldHeroBeside(hero, c.heroX);
      Tick();
      top = std::max(top, fish->mVelocity.mX);
    }
    EXPECT_FLOAT_EQ(top, c.topSpeed) << c.heroX;
  }
}

TEST_F(Fish, JumpAttackNeedsTheHeroOnTheLeapsSide) {
  // TargetInReachY is 1 for a hero below within reach, -1 above; the leap needs
  // sign(start_jump) x sign(height).
  struct Case {
    float startJump;
    std::int16_t height;
    float heroFeet;
    bool leaps;
  } cases[] = {
      {-0.3f, -120, -80, true},    // below, 60 px away: 1 = (-1)(-1)
      {-0.3f, -120, -270, false},  // above: -1
      {0.3f, -120, -270, true},    // above: -1 = (1)(-1)
      {0.3f, -120, -80, false},
      {0.3f, 120, -80, true},      // below: 1 = (1)(1)
      {-0.3f, -120, 40, false},    // below but 180 px away, beyond the height
      {-0.3f, -120, -400, false},  // above, out of reach
  };
  WriteFish({"idle"}, {{"can_jump_attack", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("jump_height", -120); }, 5);
  ASSERT_NE(fish->mFishPreset, nullptr);
  // Just come into view, it leaps at no one; the sides are tested on a fish seen long enough.
  fish->mFishPreset->mStartJump = -0.3f;
  hero->SetPosition({5, -80});
  EXPECT_FALSE(fish->CanJumpAttack()) << "leapt before the player could see it";
  fish->mShownTicks = cEnemyUnit::kShownTicks;
  // The preset and the height are changed directly, so one loaded fish serves all rows. The size
  // of the height is also the reach: 120 px covers the hero 60 px below but not the one 180 px
  // away.
  for (const Case& c : cases) {
    fish->mFishPreset->mStartJump = c.startJump;
    fish->mJumpHeight = c.height;
    hero->SetPosition({5, c.heroFeet});
    EXPECT_EQ(fish->CanJumpAttack(), c.leaps) << c.startJump << " " << c.height << " " << c.heroFeet;
  }
  hero->SetPosition({200, -80});
  EXPECT_FALSE(fish->CanJumpAttack()) << "beside the fish, not above or below it";
  fish->mFishPreset->mCanJumpAttack = 0;
  hero->SetPosition({5, -80});
  EXPECT_FALSE(fish->CanJumpAttack()) << "without can_jump_attack";
  // Without can_jump_attack the fish does not aim at the hero and leaps on its own instead.
  EXPECT_TRUE(fish->JumpsOnItsOwn());

  // An idle fish with the hero on the leap's side leaps on the next tick.
  fish->mFishPreset->mCanJumpAttack = 1;
  fish->mFishPreset->mStartJump = -0.3f;
  fish->mJumpHeight = -120;
  fish->SetPosition({0, -200});
  fish->mVelocity = {0, 0};
  // The state, place and speed are set by hand, so the next tick decides from a known idle fish
  // that has already been seen long enough.
  fish->mFishState = kFishIdling;
  hero->SetPosition({5, -80});
  hero->mVelocity = {0, 0};
  Tick();
  EXPECT_EQ(fish->mFishState, kFishRising);
}

TEST_F(Fish, BandReentryAndResync) {
  WriteFish({"idle", "sleep"}, {{"velocity_y", "0.2"}, {"max_velocity_y", "2"}, {"damp_y", "1"}, {"delay_damp_x", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("patrol_y", 40).Effect("period", 600); });
  // The band reaches 40 px either way from -200, so -290 is 50 px above its upper edge at -240.
  fish->mY = -200 - 40 - 50;
  fish->mVelocity = {0, 0};
  std::vector<float> speeds;
  for (int i = 0; i < 40 && fish->mY < -240; ++i) {
    Tick();
    speeds.push_back(fish->mVelocity.mY);
  }
  ASSERT_GE(speeds.size(), 10u);
  EXPECT_NEAR(speeds[0], 0.2f, 1e-5);
  EXPECT_NEAR(speeds[1], 0.4f, 1e-5);
  // Gains of 0.2 a tick reach the limit of 2 on the tenth tick, after 11 px. The other 39 px take
  // about 20 more ticks, so the loop's 40 are enough.
  EXPECT_NEAR(speeds[9], 2.0f, 1e-5) << "limited to max_velocity_y";
  EXPECT_TRUE(fish->mResync);
  Tick();
  EXPECT_FALSE(fish->mResync) << "picked up the wave where it entered";

  // At sy - A/2 when a freeze ends: asin(-0.5) x 600 / pi = -100, so phase 1100.
  context.freeze = true;
  Tick();
  fish->mY = -220;
  fish->mVelocity = {0, 0};
  context.freeze = false;
  Tick();
  // A full wave is 2 x 600 = 1200, so the phase of -100 wraps to 1100 before the step of 10 is
  // added.
  EXPECT_EQ(fish->mPhase, 1110u) << "resynced to 1100, then one step";
}

TEST_F(Fish, LeapUpAndLand) {
  // Upwards the rising push and the falling pull are given with the leap's sign.
  WriteFish({"idle"}, {{"impulse_jump_y", "30"}, {"start_jump", "-0.3"}, {"finish_jump", "-0.5"},
                       {"jump_damp_x", "1"}, {"jump_damp_y", "1"}, {"delay_damp_x", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("jump_height", -120).Effect("jump_power", 50); });
  // An idle leaper leaps on its own once its wait (0) is over: on the load's tick.
  ASSERT_EQ(fish->mFishState, kFishRising);
  // The impulse is 30 x 50 / 100 = 15, and the negative jump height turns it upwards. The rising
  // push, -0.3 times the sign -1, then slows the leap by 0.3 a tick. Undamped it would climb 225 /
  // 0.6 = 375 px, so it passes the height of 120 before it stops.
  EXPECT_FLOAT_EQ(fish->mVelocity.mY, -15) << "impulse x power / 100 x sign";
  const float start = fish->mLeapStartY;
  float top = start;
  int ticks = 0;
  while (fish->mFishState == kFishRising && ticks < 200) {
    // Measured before the tick, because the state changes on the basis of the height already
    // reached. The fish therefore overshoots 120 px by part of a step before it falls.
    const bool within = start - fish->mY <= 120;
    Tick();
    ++ticks;
    EXPECT_EQ(fish->mFishState == kFishRising, within);
    top = std::min(top, fish->mY);
  }
  EXPECT_EQ(fish->mFishState, kFishFalling);
  EXPECT_GT(start - top, 120);
  while (fish->mFishState == kFishFalling && ticks < 400) {
    Tick();
    ++ticks;
  }
  EXPECT_GT(fish->mY, start) << "lands on the first tick below its start";
  EXPECT_FLOAT_EQ(fish->mVelocity.mY, 0);
  EXPECT_EQ(fish->mFishState, kFishIdling);
  // After landing the fish is off its wave, so the flag makes it pick the wave up from its present
  // height instead of jumping to the old phase.
  EXPECT_TRUE(fish->mResync);
}

TEST_F(Fish, TiltFollowsTheLeap) {
  WriteFish({"idle"}, {{"can_jump_rotate", "1"}, {"max_velocity_x", "1"}, {"jump_damp_x", "1"}, {"jump_damp_y", "1"}});
  cFishWarrior* fish = LoadFish([](MapObjectBuilder& f) { f.Effect("jump_height", -120); });
  // Puts the fish into a rise by hand at a constant speed of -1. With both dampings at 1 and no
  // jump pushes in the preset the angle stays the same, and 12 ticks climb just 12 px, far from
  // the height of 120.
  fish->mFishState = kFishRising;
  fish->mLeapStartY = fish->mY;
  fish->mVelocity = {0, -1};
  std::vector<float> tilts;
  for (int i = 0; i < 12; ++i) {
    Tick();
    tilts.push_back(fish->mTilt);
  }
  // atan2(-1, 1) = -45 degrees; facing right the target is +45, reached 5 degrees a tick.
  EXPECT_FLOAT_EQ(tilts[0], 5);
  EXPECT_FLOAT_EQ(tilts[8], 45);
  fish->mFishState = kFishIdling;
  Tick();
  EXPECT_FLOAT_EQ(fish->mTilt, 40) << "straightens after landing";
}

TEST_F(Fish, TerrainExplosionOnce) {
  FlyerIni({"idle"}, {{"terrain_expl", "1"}}).Write(kFishIni);
  cFishWarrior* fish = LoadFish([](MapObjectBuilder&) {});
  WallSegment wall{};
  Contact contact;
  contact.mSegment = &wall;
  gBlasts.clear();
  Contact body;
  body.mObject = hero;
  fish->ApplyContact(body, {fish->mX, fish->mY}, {0, 0});
  EXPECT_TRUE(fish->IsAlive()) << "a body contact alone does nothing";
  fish->ApplyContact(contact, {fish->mX, fish->mY}, {0, 0});
  // The second wall contact arrives when the fish is already gone, as can happen with several
  // contacts in one tick. It must not cause a second blast.
  fish->ApplyContact(contact, {fish->mX, fish->mY}, {0, 0});
  ASSERT_EQ(gBlasts.size(), 1u);
  EXPECT_EQ(gBlasts[0].kind, 4);
  EXPECT_FALSE(fish->IsAlive());
  EXPECT_EQ(context.mMonstersKnockedOut, 0);
}

TEST_F(Fish, PowerUpsAndKnockOut) {
  WriteFish({"idle"});
  FlyerIni({"idle", "sleep"}, {}).Write("data/Objects/Shark/SHARK.ini");
  Place(kTypeFish, 100, -200).Effect("kind", 1);
  LoadFish([](MapObjectBuilder&) {});
  cFishWarrior* shark = Find<cFishWarrior>(0);
  cFishWarrior* fish = Find<cFishWarrior>(1);
  shark->mX = hero->mX;
  // Only the shark is put into a leap. It also has a sleep animation, so what keeps it from
  // falling asleep below is the leap alone.
  shark->mFishState = kFishRising;
  NewSounds();
  context.sleep = true;
  Tick();
  EXPECT_EQ(fish->mFishState, kFishKnockedOut) << "no sleep animation: drops out";
  EXPECT_FLOAT_EQ(fish->mVelocity.mY, 5);
  EXPECT_EQ(fish->mTouchMask, 0);
  EXPECT_TRUE(NewSounds().empty());
  EXPECT_EQ(context.mMonstersKnockedOut, 0);
  EXPECT_NE(shark->mFishState, kFishAsleep) << "a leaping fish ignores the sleep";
  // The fish that dropped out cannot be hit any more, while the shark, still active, can. Its hit
  // accounts for the single stun sound and the count of 1.
  EXPECT_FALSE(fish->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_TRUE(shark->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kStun});
  EXPECT_EQ(context.mMonstersKnockedOut, 1);
  int ticks = 0;
  while (fish->IsAlive() && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_FALSE(fish->IsAlive()) << "gone once it left the view";
}

}  // namespace
}  // namespace Wexo

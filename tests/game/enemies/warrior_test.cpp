// The walking warrior: its kinds and preset, set-up and knock-out, patrol, sleep and power-ups,
// attack with strike and spin, and throws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/cWarrior.h"
#include "game/enemies/cWarriorPreset.h"
#include "game/objects/cBullet.h"
#include "game/objects/cDynamicCoin.h"
#include "game/world/CreateObject.h"
#include "tests/game/enemies/EnemyTestKit.h"
#include "tests/support/game/ScopedObjectMaker.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::SoundIds;
using wexo_enemy_test::WarriorIni;

// Sixteen names, one for each animation the attack test wants to see used. Other tests pass
// shorter lists on purpose: a state without its animation is passed over, so {"idle0",
// "hit_start", "hit_postfix"} gives a hit that never enters the hit process state.
const std::vector<std::string> kAllAnimations = {
    "idle0",       "idle1",       "move",      "run",      "attack_intro", "hit_prefix",
    "hit_start",   "hit_process", "hit_postfix", "hit_delay", "attack_outro", "throw_in",
    "throw_out",   "throw_delay", "sleep",     "sleep_out"};

const char* const kDogIni = "data/Objects/Dog/DOG.ini";

// Adds state watching and hero placing to the shared enemy world. The tests write an ini first,
// then place warriors and load, because the preset is taken from the ini when the level is set up.
// After that they tick the world and read the warrior's fields directly.
class Warrior : public EnemyWorld {
 protected:
  // Runs ticks until the warrior's state differs from `from` (at most `limit` ticks); the ticks.
  int TicksUntilLeaves(cWarrior& w, std::int32_t from, int limit = 1000) {
    // A warrior that never leaves the state gives back `limit` rather than hanging the test, so a
    // caller that cares also checks the state afterwards.
    int ticks = 0;
    while (w.mWarriorState == from && ticks < limit) {
      Tick();
      ++ticks;
    }
    return ticks;
  }
  // The states the warrior passes through within `ticks` ticks, each change once.
  std::vector<int> States(cWarrior& w, int ticks) {
    // The list opens with the state before the first tick, which keeps back() valid and makes
    // seen[1] the first change. A state entered and left inside one tick does not show, since the
    // look comes after each whole tick.
    std::vector<int> seen{w.mWarriorState};
    for (int i = 0; i < ticks; ++i) {
      Tick();
      if (w.mWarriorState != seen.back()) seen.push_back(w.mWarriorState);
    }
    return seen;
  }
  // A new level of the warrior at the origin and the hero `heroX` from it on one floor, loaded
  // and run a tick; false when the map could not be written.
  bool LoadWarriorAndHero(float heroX) {
    // Builds with its own MapBuilder instead of the fixture's map, so one test can call it once
    // per case. The fixture's `hero` is not set here: a test that uses it takes context.mHero
    // again after the call.
    context.NewLevel();
    MapBuilder local;
    MapLayerBuilder& player = local.Layer("player");
    local.Size(8000, 8000);
    local.Object(local.Proto(kTypeWarrior).Flags(wexo_enemy_test::kWarriorProtoFlags)).Position(0, 0).Box(-10, -40, 20, 40).Layer(player);
    local.Object(local.Proto(kTypeHero)).Position(heroX, 0).Box(-10, -40, 20, 40).Layer(player);
    local.Wall(-1500, 0, 1500, 0, 1);
    if (!local.Write("x.map")) return false;
    context.LoadLevel("x.map");
    Tick();
    return true;
  }
  // Puts the hero where a strike can be measured: at rest, open to damage, and with the armour
  // full, so the damage is 100 minus what is left. A second call wipes out the earlier damage, so
  // the armour has to be checked before it.
  void HeroAt(float x) {
    hero->mX = x;
    hero->mVelocity = {0, 0};
    hero->mInvulnTicks = 0;
    context.mArmorMax = 100;
    context.mArmor = 100;
  }
};

TEST_F(Warrior, KindsNameTheirPresetsAndScaleTheirBoxes) {
  const char* names[] = {"w_dog", "w_panda", "w_hiena", "w_archer", "w_hippo", "w_beaver", "w_hedgehog", "w_turtle",
                         "w_jaguar"};
  // The array has to hold a name for each kind below kWarriorKindCount. Raising the count without
  // adding a name here would read past its end.
  for (int kind = 0; kind < kWarriorKindCount; ++kind) EXPECT_STREQ(WarriorPresetName(kind), names[kind]);
  // The folder does not always follow the preset name: kind 8 is "w_jaguar" but reads from "bars".
  // The paths have backslashes and small letters, while the files below are written with slashes
  // and mixed case.
  EXPECT_STREQ(WarriorIniPath(2), "data\\objects\\hiena\\hiena.ini");
  EXPECT_STREQ(WarriorIniPath(8), "data\\objects\\bars\\bars.ini");
  // The kinds run from 0 to 8, so 9 is the first value without a name.
  EXPECT_EQ(WarriorPresetName(9), nullptr);

  WarriorIni({"idle0"}).Write(kDogIni);
  WarriorIni({"idle0"}).Write("data/Objects/Hiena/hiena.ini");
  WarriorIni({"idle0"}).Write("data/Objects/Panda/panda.ini");
  PlaceWarrior(-100, 0, 0);
  PlaceWarrior(0, 0, 2);
  PlaceWarrior(100, 0, 1);
  PlaceWarrior(200, 0, 0);
  Load(300);
  // In order of placing, which is kinds 0, 2, 1, 0. A box of 20 by 40 becomes 24 by 48 for kind 0
  // and 26 by 52 for kind 2, and kind 1 keeps its size.
  const float scales[] = {1.2f, 1.3f, 1.0f, 1.2f};
  for (int i = 0; i < 4; ++i) {
    cWarrior* w = WarriorAt(i);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->mBoundW, 20 * scales[i]);
    EXPECT_FLOAT_EQ(w->mBoundH, 40 * scales[i]);
    EXPECT_FLOAT_EQ(w->mBoxW, 20 * scales[i]);
    EXPECT_EQ(w->mTouchMask, 0x72);
    EXPECT_EQ(w->mSolidMask, 0x72);
    EXPECT_EQ(w->mCategory, 4);
  }
  // Compares pointers, not contents: two warriors of kind 0 share one preset object, so a change
  // made through one would show in the other.
  EXPECT_EQ(WarriorAt(0)->mWarriorPreset, WarriorAt(3)->mWarriorPreset) << "one preset per kind";
}

// One row of the reset table: range, flipped and kindValue go into the map object, and the
// remaining fields are what Reset must make of them. In each row the target is the bound behind
// the warrior (facing 1 with target 0, facing -1 with target 1), because the end of the first idle
// switches it.
struct ResetCase {
  const char* name;
  std::int16_t range;
  bool flipped;
  std::uint32_t kindValue;
  int facing;
  int target;
  float left;
  float right;
  int state;
};

// The sign of the range picks the side of the bounds: +200 gives 0 to 200, -200 gives -200 to 0.
// The flip turns only the facing, not the bounds. A kind_value of 0 starts the warrior asleep, any
// other value in the table starts it idling.
TEST_F(Warrior, ResetFacesAlongThePatrolAndStartsAsleepOrIdle) {
  WarriorIni({"idle0", "move", "sleep"}).Section("param").Key("watch_dist", "100").Write(kDogIni);
  const ResetCase cases[] = {
      {"range +200", 200, false, 1, 1, 0, 0, 200, kWarriorIdling},
      {"range -200", -200, false, 1, -1, 1, -200, 0, kWarriorIdling},
      {"flipped +200", 200, true, 1, -1, 1, 0, 200, kWarriorIdling},
      {"asleep at home", 0, false, 0, -1, 1, 0, 0, kWarriorSleeping},
      {"first wait 1500", 0, false, 1500, -1, 1, 0, 0, kWarriorIdling},
  };
  // Built by hand because the flip flag differs from row to row. All five stand at the origin, so
  // the bounds can be read as plain offsets from home.
  for (const ResetCase& c : cases) {
    MapObjectBuilder& o = map.Object(map.Proto(kTypeWarrior).Flags(static_cast<std::uint16_t>(wexo_enemy_test::kWarriorProtoFlags | (c.flipped ? kProtoFlipX : 0))))
                              .Position(0, 0).Box(-10, -40, 20, 40).Layer(layer);
    o.Effect("kind", 0).Effect("patrol_x", c.range).Effect("kind_value", c.kindValue);
  }
  Load(300, 0, false);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const ResetCase& c = cases[i];
    SCOPED_TRACE(c.name);
    cWarrior* w = WarriorAt(i);
    ASSERT_NE(w, nullptr);
    // Called directly so that the checks see the fields as Reset leaves them, before a further
    // tick can move the warrior on.
    w->Reset();
    EXPECT_EQ(w->mFacing, c.facing);
    // Reset rewrites the flip flag to agree with the facing. The row "flipped +200" comes in with
    // the flag set and faces left, so it must end with the flag cleared, while "range +200" comes
    // in without it and ends with it set.
    EXPECT_EQ((w->ProtoFlags() & kProtoFlipX) != 0, c.facing == 1);
    EXPECT_EQ(w->mTargetBound, c.target);
    EXPECT_EQ(w->mLeftBound, c.left);
    EXPECT_EQ(w->mRightBound, c.right);
    EXPECT_EQ(w->mWarriorState, c.state);
    EXPECT_EQ(w->mFirstIdle, c.kindValue != 0);
  }
  // The first wait: 1500 ms, then the warrior (without a patrol) sleeps at home.
  cWarrior* waiting = WarriorAt(4);
  // A tick is 10 ms, so 1500 ms take 150 ticks, and the tick that activates the warrior adds one
  // more.
  EXPECT_EQ(TicksUntilLeaves(*waiting, kWarriorIdling), 151) << "the activation restarts the timer";
  EXPECT_EQ(waiting->mWarriorState, kWarriorSleeping);
}

TEST_F(Warrior, ResetLandsWithin150PixelsAndHitKnocksOutOnce) {
  WarriorIni({"idle0"}).Section("sound").Key("stun", "STUN")
      .Section("drop_item").Key("min", "3").Write(kDogIni);
  // The floor is at 0, so the first warrior hangs 100 above it and is set down, while the second
  // hangs 200 above it, out of the 150 pixel reach, and stays where it was placed.
  PlaceWarrior(-60, -100, 0);
  PlaceWarrior(60, -200, 0);
  Load(300);
  cWarrior* low = WarriorAt(0);
  cWarrior* high = WarriorAt(1);
  EXPECT_FLOAT_EQ(low->mY, 0);
  EXPECT_FLOAT_EQ(high->mY, -200);

  // NewSounds gives the sounds since its last call, so this call throws away those of the loading
  // and the later check sees only the hit.
  NewSounds();
  context.mMonstersKnockedOut = 0;
  // The queue may already hold objects, so the drops are counted as the growth from here: three,
  // the "min" of the ini.
  const int queued = context.mLevel->mSpawnQueue.Count();
  EXPECT_TRUE(low->Hit(-1, hero, {0, 0}, 1));
  EXPECT_EQ(low->mWarriorState, kWarriorKnockedOut);
  // Up is negative, so the knock-out throws the warrior upwards first. With its category and both
  // masks at 0 nothing stops it any more, and it falls through the floor.
  EXPECT_EQ(low->mVelocity.mY, -10);
  EXPECT_EQ(low->mCategory, 0);
  EXPECT_EQ(low->mTouchMask, 0);
  EXPECT_EQ(low->mSolidMask, 0);
  EXPECT_EQ(context.mLevel->mSpawnQueue.Count() - queued, 3);
  EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kStun});
  EXPECT_EQ(context.mMonstersKnockedOut, 1);
  // A second hit on a knocked-out warrior is refused and must not raise the count again, or one
  // warrior would score twice.
  EXPECT_FALSE(low->Hit(-1, hero, {0, 0}, 1));
  EXPECT_EQ(context.mMonstersKnockedOut, 1);
  // It falls out of the view and is gone.
  for (int i = 0; i < 200 && low->IsAlive(); ++i) Tick();
  EXPECT_FALSE(low->IsAlive());
}

TEST_F(Warrior, KindWithoutPresetAndPresetWithoutIdleAnimations) {
  WarriorIni({"move"}).Section("param").Key("gravity", "1").Write(kDogIni);
  // Kinds 9 and 255 both lie beyond the last named kind. The one with 255 also carries the ends of
  // the number ranges, the lowest 16-bit patrol and the highest 32-bit idle time, which loading
  // has to bear.
  PlaceWarrior(-60, 0, 9).Effect("patrol_x", 100);
  PlaceWarrior(60, 0, 0);
  PlaceWarrior(0, 0, 255).Effect("patrol_x", -32768).Effect("idle_time", 4294967295.0);
  Load(300);
  cWarrior* none = WarriorAt(0);
  // A kind without a preset still gets one, a shared "w_none" of zeros, so code that reads the
  // preset needs no null check. Its boxes shrink to nothing as well, although the map object had a
  // size.
  ASSERT_NE(none->mWarriorPreset, nullptr);
  EXPECT_EQ(none->mWarriorPreset->mName, "w_none");
  EXPECT_EQ(none->mWarriorPreset, WarriorAt(2)->mWarriorPreset);
  EXPECT_EQ(none->mWarriorPreset->mCollDamage, 0);
  EXPECT_EQ(none->mBoundW, 0);
  EXPECT_EQ(none->mBoxH, 0);
  EXPECT_EQ(none->DropMinimum(), 0);
  cWarrior* plain = WarriorAt(1);
  // -1 means there is no idle animation to pick. The idling warrior then keeps the animation index
  // it had, which the fifty ticks below confirm.
  EXPECT_EQ(plain->PickIdleAnimation(), -1);
  const std::uint8_t index = plain->mAnimIndex;
  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_EQ(plain->mAnimIndex, index);
  EXPECT_EQ(plain->mWarriorState, kWarriorIdling);
  // It was given a patrol of 100, but with the zero preset it does not move from its place.
  EXPECT_EQ(none->mX, -60);
}

// attack_rotate is in degrees per second: 360 over an attack time of 250 ms gives 90 degrees. The
// warrior is of kind 1, whose scale of 1.0 leaves the lengths as placed.
TEST_F(Warrior, SpinsAboutItsBoxCentreInTheHitStates) {
  WarriorIni({"idle0", "hit_start"}).Section("param").Key("attack_rotate", "360").Write(kDogIni);
  PlaceWarrior(0, 0, 1);
  WarriorIni({"idle0", "hit_start"}).Section("param").Key("attack_rotate", "360").Write("data/Objects/Panda/panda.ini");
  Load(300);
  cWarrior* w = WarriorAt();
  w->SetFacing(1);
  w->PlayAnimation(kWarriorHitStart, true, false, true);
  // Made after loading, so the two Draw calls below are the only ones it records: quad 0 in the
  // idle state, quad 1 in a hit state.
  wexo_world_test::RecordingScreen screen;
  w->mWarriorState = kWarriorIdling;
  w->Draw();
  w->mWarriorState = kWarriorHitStartState;
  w->mAttackTime = 250;
  w->Draw();
  ASSERT_EQ(screen.image.quads.size(), 2u);
  const auto& straight = screen.image.quads[0];
  const auto& turned = screen.image.quads[1];
  // The box centre stays; the corners turn a quarter.
  float sx = 0;
  float sy = 0;
  float tx = 0;
  float ty = 0;
  // The sum of a rectangle's corners is its centre times their number, so equal sums mean the
  // centre has not moved, without working the centre out.
  for (std::size_t k = 0; k < straight.size(); ++k) {
    sx += straight[k].mX;
    sy += straight[k].mY;
    tx += turned[k].mX;
    ty += turned[k].mY;
  }
  EXPECT_NEAR(tx, sx, 0.01f);
  EXPECT_NEAR(ty, sy, 0.01f);
  // The edge from corner 0 to corner 1 stands upright after the quarter turn: no width and a
  // height of 20. The absolute values leave the direction of the turn open.
  const float edgeX = turned[1].mX - turned[0].mX;
  const float edgeY = turned[1].mY - turned[0].mY;
  EXPECT_NEAR(std::fabs(edgeX), 0, 0.01f);
  EXPECT_NEAR(std::fabs(edgeY), 20, 0.01f);
  // The spin belongs to the drawing alone. The object's own angle stays 0 and does not build up
  // from frame to frame.
  EXPECT_EQ(w->mAngle, 0);
}

// --- Patrol, sleep, power-ups ------------------------------------------------------------

void WritePatroller(const std::vector<std::string>& animations, const char* path = kDogIni) {
  WarriorIni(animations)
      .Section("param").Key("accel", "1").Key("max_velocity", "2").Key("damp", "1").Key("idle_damp", "0.5")
      .Key("gravity", "1")
      .Section("sound").Key("sleep", "SLEEP")
      .Write(path);
}

// The first warrior walks from 0 to its far bound at 200 and turns back. The second has bounds of
// -400 and -100 with a wall at -250 between them, so it must turn before it reaches its bound.
TEST_F(Warrior, PatrolsToTheFartherBoundTurnsAndIdles) {
  WritePatroller({"idle0", "move"});
  PlaceWarrior(0, 0, 0).Effect("patrol_x", 200).Effect("idle_time", 100);
  // A wall inside the second warrior's bounds.
  PlaceWarrior(-400, 0, 0).Effect("patrol_x", 300).Effect("idle_time", 100);
  // The same segment is laid twice with its ends swapped, so it stands in both directions.
  map.Wall(-250, 0, -250, -100, 1);
  map.Wall(-250, -100, -250, 0, 1);
  Load(1000);
  context.mLevel->SetViewCentre({0, 0});
  cWarrior* w = WarriorAt(0);
  cWarrior* walled = WarriorAt(1);
  float farthest = walled->mX;
  // Does the work of TicksUntilLeaves, but also notes after each tick how far right the walled
  // warrior has come, since its turning point can fall between two checks.
  auto until = [&](std::int32_t from) {
    int ticks = 0;
    while (w->mWarriorState == from && ticks < 1000) {
      Tick();
      farthest = std::max(farthest, walled->mX);
      ++ticks;
    }
    return ticks;
  };
  // An idle_time of 100 ms is ten ticks of 10 ms.
  EXPECT_EQ(until(kWarriorIdling), 10) << "the activation tick counts";
  EXPECT_EQ(w->mWarriorState, kWarriorWalking);
  EXPECT_EQ(w->mFacing, 1);
  EXPECT_EQ(w->mTargetBound, 1);
  until(kWarriorWalking);
  EXPECT_EQ(w->mWarriorState, kWarriorIdling);
  // It turns only after passing the bound, so it stops a little beyond 200. The new facing is
  // already set when the idling starts, while the target bound changes only when the idling ends.
  EXPECT_GT(w->mX, 200);
  EXPECT_EQ(w->mFacing, -1);
  EXPECT_TRUE(w->mSkipRun);
  until(kWarriorIdling);
  EXPECT_EQ(w->mTargetBound, 0);
  EXPECT_EQ(w->mFacing, -1);

  // Compares the right edge of the box, not the position, with the wall. The 0.01 allows for float
  // rounding.
  EXPECT_LE(farthest + walled->mBoundX + walled->mBoundW, -250 + 0.01f) << "never through the wall";
  EXPECT_GT(farthest, -300) << "the walk went up to the wall";
  EXPECT_LT(walled->mX, farthest) << "and turned back";
}

// The sleep_out animation decides whether there are steps in between: with it the warrior passes
// through falling asleep and waking, without it it goes straight from idling to sleeping and back.
TEST_F(Warrior, FallsAsleepAtHomeAndWakesThroughItsAnimation) {
  struct Case {
    std::vector<std::string> animations;
    std::vector<int> states;
    int sleepSounds;
  };
  const Case cases[] = {
      {{"idle0", "sleep", "sleep_out"}, {kWarriorIdling, kWarriorFallingAsleep, kWarriorSleeping}, 1},
      {{"idle0", "sleep"}, {kWarriorIdling, kWarriorSleeping}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animations.size());
    testing::IniWriter ini = WarriorIni(c.animations);
    ini.Section("param").Key("watch_dist", "50").Key("idle_damp", "0.5")
        .Section("sound").Key("sleep", "SLEEP").Write(kDogIni);
    // Each case writes new contents to the same path. Without dropping the cached ini, the second
    // case would run with the first one's animations.
    IniFreeCache();
    context.NewLevel();
    MapBuilder local;
    MapLayerBuilder& player = local.Layer("player");
    // A kind_value of 50 is a first wait of 50 ms, about five ticks, so the 40 ticks watched below
    // cover the way into sleep. The hero at 300 is far beyond the watch_dist of 50 and does not
    // disturb it.
    local.Object(local.Proto(kTypeWarrior).Flags(wexo_enemy_test::kWarriorProtoFlags)).Position(0, 0).Box(-10, -40, 20, 40).Layer(player).Effect("kind_value", 50);
    local.Size(8000, 8000);
    local.Object(local.Proto(kTypeHero)).Position(300, 0).Box(-10, -40, 20, 40).Layer(player);
    local.Wall(-1500, 0, 1500, 0, 1);
    ASSERT_TRUE(local.Write("x.map")) << local.Error();
    context.LoadLevel("x.map");
    hero = context.mHero;
    Tick();
    cWarrior* w = WarriorAt();
    NewSounds();
    EXPECT_EQ(States(*w, 40), c.states);
    const std::vector<int> played = NewSounds();
    EXPECT_GE(std::count(played.begin(), played.end(), SoundIds::kSleep), c.sleepSounds);
    // A slinking hero within reach is not seen; a walking one is.
    hero->mX = 60;
    hero->mSlinking = 1;
    // The positions are 60 apart and a reach of 50 still sees the hero, so the reach is more
    // generous than the plain difference of the two mX values.
    EXPECT_FALSE(w->SeesHero(50));
    hero->mSlinking = 0;
    EXPECT_TRUE(w->SeesHero(50));
    const std::vector<int> waking = States(*w, 20);
    // Entry 0 is the sleeping state before the first tick, so entry 1 is what the warrior wakes
    // into.
    EXPECT_EQ(waking[1], c.animations.size() == 3 ? kWarriorWaking : kWarriorIdling);
    // Awake at home with the hero in view it goes on: back to sleep, and awake again.
    EXPECT_NE(std::find(waking.begin(), waking.end(), kWarriorIdling), waking.end());
  }
}

// Two warriors in different states meet the same power-ups: one walks its patrol after a first
// wait of 10 ms, the other is attacking at once, as the hero at 60 is within its attack_dist of
// 100.
TEST_F(Warrior, SleepPowerUpSendsItToSleepAndFreezeHoldsIt) {
  WritePatroller({"idle0", "move", "sleep"});
  WarriorIni({"idle0", "hit_start", "sleep"})
      .Section("param").Key("attack_dist", "100").Key("idle_damp", "0.5")
      .Section("snd_run").Key("name", "LOOP")
      .Write("data/Objects/Hedgehog/hedgehog.ini");
  PlaceWarrior(-300, 0, 0).Effect("patrol_x", 200).Effect("kind_value", 10);
  PlaceWarrior(0, 0, 6);
  Load(60);
  cWarrior* walker = WarriorAt(0);
  cWarrior* hedgehog = WarriorAt(1);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(walker->mWarriorState, kWarriorWalking);
  EXPECT_EQ(hedgehog->mWarriorState, kWarriorHitStartState);
  EXPECT_NE(hedgehog->mHedgehogLoop.mInstance, nullptr);
  context.sleep = true;
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(walker->mWarriorState, kWarriorSleeping);
  EXPECT_EQ(hedgehog->mWarriorState, kWarriorSleeping);
  EXPECT_EQ(hedgehog->mHedgehogLoop.mInstance, nullptr) << "the attack loop stops";
  EXPECT_EQ(Count("Dispose"), 1);
  // Sleep forced by the power-up ends with it: one tick later the walker is on its way again,
  // without waiting for the hero to come near.
  context.sleep = false;
  Tick();
  EXPECT_EQ(walker->mWarriorState, kWarriorWalking) << "it did not fall asleep by itself: awake and on its way";

  context.freeze = true;
  // One tick lets the freeze take hold before the values are noted. After that nothing may be
  // computed anew, so even the floats are compared exactly.
  Tick();
  const std::int32_t state = walker->mWarriorState;
  const std::uint32_t timer = walker->mStateTimer;
  const float vy = walker->mVelocity.mY;
  const float y = walker->mY;
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_EQ(walker->mWarriorState, state);
  EXPECT_EQ(walker->mStateTimer, timer);
  EXPECT_EQ(walker->mVelocity.mY, vy);
  EXPECT_EQ(walker->mY, y);
}

// --- Attack -----------------------------------------------------------------------------

TEST_F(Warrior, AttackRunsThroughItsStatesAndStrikesAtTheStartOfTheHitProcess) {
  WarriorIni(kAllAnimations)
      .Section("param").Key("attack_dist", "30").Key("hit_dist", "30").Key("damage_power", "2")
      .Key("damage_on_attack", "1").Key("idle_damp", "0.5")
      .Section("damage").Key("damage_vel_x", "8").Key("damage_vel_y", "6")
      .Section("sound").Key("attack", "ATTACK")
      .Write(kDogIni);
  PlaceWarrior(0, 0, 0);
  Load(300);
  cWarrior* w = WarriorAt();
  NewSounds();
  HeroAt(35);
  std::vector<int> states = States(*w, 150);
  EXPECT_FLOAT_EQ(context.mArmor, 98) << "struck once, when the hit process began";
  HeroAt(300);
  const std::vector<int> rest = States(*w, 150);
  // The first entry of `rest` is the state in which `states` ended, so it is skipped to avoid
  // listing one state twice.
  states.insert(states.end(), rest.begin() + 1, rest.end());
  const std::vector<int> expected = {kWarriorIdling, kWarriorAttackIntroState, kWarriorHitPrefixState,
                                     kWarriorHitStartState, kWarriorHitProcessState, kWarriorHitPostfixState,
                                     kWarriorHitDelayState};
  // std::equal reads as many entries of `states` as `expected` has, so the length must be certain
  // first. Only the opening is compared, since further hits may follow the first delay.
  ASSERT_GE(states.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), states.begin()));
  EXPECT_EQ(states.back(), kWarriorIdling);
  EXPECT_NE(std::find(states.begin(), states.end(), kWarriorAttackOutroState), states.end());
  const std::vector<int> played = NewSounds();
  EXPECT_GE(std::count(played.begin(), played.end(), SoundIds::kAttack), 1);
}

TEST_F(Warrior, WithoutHitDelayItHitsAgainAtOnceAndTheStrikeIsOncePerHit) {
  WarriorIni({"idle0", "hit_start", "hit_postfix"})
      .Section("param").Key("attack_dist", "30").Key("hit_dist", "5").Key("damage_power", "1")
      .Key("damage_on_attack", "1").Key("idle_damp", "0.5")
      .Section("sound").Key("attack", "ATTACK")
      .Write(kDogIni);
  PlaceWarrior(0, 0, 0);
  Load(300);
  cWarrior* w = WarriorAt();
  HeroAt(30);  // within 1.2 x attack_dist, beyond hit_dist
  NewSounds();
  // Starts empty, unlike the list from States, so the idling before the first tick is not in it.
  // The check for no idling at all depends on that.
  std::vector<int> seen;
  bool dangerousInHits = true;
  for (int i = 0; i < 120; ++i) {
    Tick();
    if (seen.empty() || seen.back() != w->mWarriorState) seen.push_back(w->mWarriorState);
    if (w->mWarriorState == kWarriorHitStartState || w->mWarriorState == kWarriorHitPostfixState) {
      dangerousInHits = dangerousInHits && w->mDangerous;
    }
  }
  EXPECT_TRUE(dangerousInHits);
  // Six starts in 120 ticks, about twenty ticks a hit: the start and the postfix take turns, with
  // no idling or delay between them.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kWarriorHitStartState), 6);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kWarriorHitProcessState), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kWarriorIdling), 0);
  const std::vector<int> played = NewSounds();
  // The attack sound comes with each hit even when the strike reaches nobody.
  EXPECT_GE(std::count(played.begin(), played.end(), SoundIds::kAttack), 6);
  EXPECT_EQ(context.mArmor, 100) << "the hero stood beyond hit_dist at each hit's process";
}

TEST_F(Warrior, HitImpulseDecaysOverItsTime) {
  WarriorIni({"idle0", "hit_start"})
      .Section("param").Key("attack_dist", "30").Key("attack_imp_x", "4").Key("attack_imp_time", "100")
      .Key("attack_damp", "0")
      .Write(kDogIni);
  PlaceWarrior(0, 0, 0);
  Load(300);
  cWarrior* w = WarriorAt();
  w->SetFacing(1);
  w->mWarriorState = kWarriorHitStartState;
  // With the hit starting at 0, the state timer is itself the time since the start. The velocity
  // is cleared before each call, so each reading shows what a single HitMove gives.
  w->mHitStartTime = 0;
  for (std::uint32_t timer : {0u, 50u, 90u, 100u}) {
    w->mStateTimer = timer;
    w->mVelocity = {0, 0};
    w->HitMove();
    EXPECT_FLOAT_EQ(w->mVelocity.mX, 4 * (100 - static_cast<float>(timer)) / 100) << timer;
  }
}

TEST_F(Warrior, BadPresetsAndPropertiesRunWithoutFault) {
  // Only an outro: the hit without animations would start the next hit at once, without end.
  WarriorIni({"attack_outro"}).Section("param").Key("attack_dist", "500").Write(kDogIni);
  // Numbers that are infinite, not a number, too big or negative, and texts that are too long. The
  // checks below pin down three outcomes: "inf" reads as 0, the stun name of 300 letters is
  // dropped whole, and the fire name of 40 is cut to 31.
  WarriorIni({"idle0", "move", "run", "hit_start"})
      .Section("param").Key("accel", "1e38").Key("max_velocity", "inf").Key("run_dist", "nan")
      .Key("run_accel", "9999999999").Key("gravity", "-1e38").Key("hit_delay", "-2147483648")
      .Key("attack_dist", "1e30").Key("attack_imp_time", "0").Key("attack_imp_x", "1e38")
      .Section("sound").Key("stun", std::string(300, 's')).Key("fire", std::string(40, 'f'))
      .Section("drop_item").Key("min", "-1").Key("delta", "2147483647")
      .Write("data/Objects/Hiena/hiena.ini");
  PlaceWarrior(0, 0, 0);
  PlaceWarrior(-100, 0, 2).Effect("patrol_x", 32767).Effect("patrol_y", -32768).Effect("kind_value", 4294967295.0);
  Load(60);
  cWarrior* outro = WarriorAt(0);
  cWarrior* wild = WarriorAt(1);
  EXPECT_EQ(wild->mWarriorPreset->mMaxVelocity, 0) << "not finite reads 0";
  EXPECT_EQ(wild->mWarriorPreset->mStunSound[0], '\0') << "a value longer than the reader takes";
  EXPECT_EQ(std::string(wild->mWarriorPreset->mFireSound), std::string(31, 'f'));
  bool outroSeen = false;
  // The main check is that these ticks come to an end. The outro must also be seen, which shows
  // that the warrior without hit animations did get into its attack and out of it.
  for (int i = 0; i < 300; ++i) {
    Tick();
    outroSeen = outroSeen || outro->mWarriorState == kWarriorAttackOutroState;
  }
  EXPECT_TRUE(outroSeen);
  // The knock-out is where the drop numbers, -1 and the largest 32-bit value, and the emptied stun
  // sound come into use.
  EXPECT_TRUE(wild->Hit(-1, hero, {0, 0}, 1));
  for (int i = 0; i < 10; ++i) Tick();
}

// --- Throws -----------------------------------------------------------------------------

class StoneThrower : public cWarrior {
 public:
  void ThrowStone(FPoint position, FPoint velocity) override { stones.push_back({position, velocity}); }
  struct Stone {
    FPoint position;
    FPoint velocity;
  };
  std::vector<Stone> stones;
};

TEST_F(Warrior, ThrowsArrowsAndStones) {
  // As long as `maker` lives, map objects of the warrior type are created as StoneThrower. The
  // casts below rely on it.
  testing::ScopedObjectMaker maker(kTypeWarrior, &MakeObject<StoneThrower>);
  // throw_id picks what is thrown: 2 an arrow, 1 a stone, 0 nothing and without a sound.
  for (const char* id : {"2", "1", "0"}) {
    WarriorIni({"idle0", "throw_out"})
        .Section("param").Key("throw_id", id).Key("throw_dist", "200")
        .Section("sound").Key("fire", "FIRE")
        .Write(kDogIni);
    IniFreeCache();
    ASSERT_TRUE(LoadWarriorAndHero(100));
    auto* w = dynamic_cast<StoneThrower*>(WarriorAt());
    ASSERT_NE(w, nullptr);
    NewSounds();
    // Loading has already run a tick, so anything noted in it is cleared before the one throw
    // under test.
    w->stones.clear();
    const int queued = context.mLevel->mSpawnQueue.Count();
    w->SetFacing(1);
    // Called directly, past the states and the checks on the hero that lead up to a throw in play.
    w->Throw();
    const std::vector<int> played = NewSounds();
    if (std::string(id) == "2") {
      // The new object goes to the end of the queue, so it sits at index `queued`. The assertion
      // stops the test before that index is read from a queue that did not grow.
      ASSERT_EQ(context.mLevel->mSpawnQueue.Count(), queued + 1);
      auto* arrow = dynamic_cast<cBullet*>(context.mLevel->mSpawnQueue[queued]);
      ASSERT_NE(arrow, nullptr);
      EXPECT_EQ(arrow->mFlags, kBulletExplodeOnContact);
      EXPECT_EQ(arrow->mTouchMask, 0x66);
      EXPECT_EQ(arrow->mSolidMask, 0x62);
      EXPECT_EQ(arrow->mTickLimit, 25);
      EXPECT_EQ(arrow->mVelocity.mX, 10);
      EXPECT_EQ(arrow->mVelocity.mY, 0);
      EXPECT_EQ(arrow->mAcceleration.mY, 0);
      // It leaves from the front edge of the box, 0.4 of the height down from its top: for the
      // scaled height of 48 that is 19.2. A stone starts at half the height.
      EXPECT_FLOAT_EQ(arrow->mX, w->mX + w->mBoundX + w->mBoundW);
      EXPECT_FLOAT_EQ(arrow->mY, w->mY + w->mBoundY + 0.4f * w->mBoundH);
      EXPECT_NE(arrow->ProtoFlags() & kProtoFlipX, 0);
      // The arrow starts at its thrower's edge, so the thrower is the object it ignores. The owner
      // is kept separately and is the same warrior here.
      EXPECT_EQ(arrow->IgnoredObject(), w);
      EXPECT_EQ(arrow->Owner(), w);
      EXPECT_EQ(arrow->mLayer, w->mLayer);
      EXPECT_EQ(arrow->mBoundW, 16);
      EXPECT_EQ(arrow->mBoundH, 8);
      EXPECT_EQ(played, std::vector<int>{SoundIds::kFire});
    } else if (std::string(id) == "1") {
      ASSERT_EQ(w->stones.size(), 1u);
      EXPECT_FLOAT_EQ(w->stones[0].position.mX, w->mX + w->mBoundX + w->mBoundW);
      EXPECT_FLOAT_EQ(w->stones[0].position.mY, w->mY + w->mBoundY + 0.5f * w->mBoundH);
      EXPECT_EQ(w->stones[0].velocity.mX, 5);
      // Negative is upwards, so a stone is lobbed, while the arrow above flies level.
      EXPECT_EQ(w->stones[0].velocity.mY, -7);
      EXPECT_EQ(played, std::vector<int>{SoundIds::kFire});
    } else {
      EXPECT_TRUE(w->stones.empty());
      EXPECT_EQ(context.mLevel->mSpawnQueue.Count(), queued);
      EXPECT_TRUE(played.empty());
    }
  }
}

// A thrower throws only once it has stood wholly in view for a person's reaction and a jump's
// rise, and never at the back of a hero who looks away from it: half out of the view at its
// left, right or top edge it keeps its stones whichever side the hero stands on; wholly in view
// it throws at a hero who looks at it, on either side, and at none who looks away. Its time in
// view counts from its reset: one seen long before, reset where it stands, waits again.
TEST_F(Warrior, ThrowsOnlyWhollyInViewAndAtAHeroLookingAtIt) {
  testing::ScopedObjectMaker maker(kTypeWarrior, &MakeObject<StoneThrower>);
  WarriorIni({"idle0", "throw_out"})
      .Section("param").Key("throw_id", "1").Key("throw_dist", "200")
      .Section("sound").Key("fire", "FIRE")
      .Write(kDogIni);
  IniFreeCache();
  using wexo_enemy_test::ViewEdge;
  // heroSide is -1 for left and 1 for right, and is multiplied by 100 to place the hero, well
  // inside the throw_dist of 200. The last field defaults to false, so only the row that needs a
  // reset names it.
  struct Case {
    const char* what;
    ViewEdge halfOut;
    int heroSide;
    bool heroLooksAtIt;
    bool throws;
    bool resetWhenSeen = false;  // seen long enough by a hero looking away, then reset in view
  };
  const Case cases[] = {
      {"in view, the hero on its left looking at it", ViewEdge::kNone, -1, true, true},
      {"in view, reset when seen, the hero on its right looking at it", ViewEdge::kNone, 1, true, true, true},
      {"in view, the hero on its right looking at it", ViewEdge::kNone, 1, true, true},
      {"in view, the hero on its left looking away", ViewEdge::kNone, -1, false, false},
      {"in view, the hero on its right looking away", ViewEdge::kNone, 1, false, false},
      {"half out on the left, the hero on its left", ViewEdge::kLeft, -1, true, false},
      {"half out on the left, the hero on its right", ViewEdge::kLeft, 1, true, false},
      {"half out on the right, the hero on its left", ViewEdge::kRight, -1, true, false},
      {"half out on the right, the hero on its right", ViewEdge::kRight, 1, true, false},
      {"half out at the top, the hero on its left", ViewEdge::kTop, -1, true, false},
      {"half out at the top, the hero on its right", ViewEdge::kTop, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadWarriorAndHero(100.0f * static_cast<float>(c.heroSide)));
    auto* w = dynamic_cast<StoneThrower*>(WarriorAt());
    ASSERT_NE(w, nullptr);
    hero = context.mHero;
    FPoint min;
    FPoint max;
    TargetRect(*w, min, max);
    const FPoint centre{(min.mX + max.mX) / 2, (min.mY + max.mY) / 2};
    const FPoint view = wexo_enemy_test::ViewCentreFor(centre, c.halfOut);
    // Facing 0 looks right.
    const std::int32_t looks = (c.heroSide < 0) == c.heroLooksAtIt ? 0 : 1;
    // The view held where the case puts it, after a tick with the thrower out of sight.
    context.mCameraHeld = 1;
    // 2000 pixels to the side puts the thrower out of sight for a tick, so its time in view starts
    // with the first tick of the view set next.
    context.mLevel->SetViewCentre({centre.mX + 2000, centre.mY});
    Tick();
    context.mLevel->SetViewCentre(view);
    if (c.resetWhenSeen) {
      for (int tick = 0; tick < cEnemyUnit::kShownTicks; ++tick) {
        // Set again before each tick, so the hero's own update cannot leave it looking the other
        // way. `1 - looks` is the opposite direction, which keeps the thrower from throwing while
        // its time in view fills up.
        hero->mFacing = 1 - looks;
        Tick();
      }
      // Both must hold for the reset to prove anything: the thrower was ready by its time in view,
      // and only the hero's looking away held it back.
      ASSERT_TRUE(w->IsShownLongEnough());
      ASSERT_TRUE(w->stones.empty());
      w->Reset();
    }
    w->stones.clear();
    int firstThrow = -1;
    // Counting from 1 makes firstThrow the number of ticks run since the view was set, or since
    // the reset in the row that has one. It stays -1 if 150 ticks pass without a stone.
    for (int tick = 1; tick <= 150 && firstThrow < 0; ++tick) {
      hero->mFacing = looks;
      Tick();
      if (!w->stones.empty()) firstThrow = tick;
    }
    EXPECT_EQ(firstThrow >= 0, c.throws) << "first throw at tick " << firstThrow;
    if (c.throws) {
      // In the row with the reset this also shows that the time in view began again: with the old
      // time kept, a throw could come sooner.
      EXPECT_GE(firstThrow, cEnemyUnit::kShownTicks) << "thrown before the player could see it coming";
    }
  }
}

TEST_F(Warrior, RapidBurstThrowsWithoutTurningToTheHero) {
  WarriorIni({"idle0", "throw_out"})
      .Section("param").Key("throw_id", "2").Key("throw_dist", "200").Key("throw_rapid", "3")
      .Section("sound").Key("fire", "FIRE")
      .Write(kDogIni);
  PlaceWarrior(0, 0, 0).Effect("idle_time", 50);
  // The hero stands at -100 while the warrior is made to face right, so turning towards the hero
  // at any point of the burst would show as a change of mFacing.
  Load(-100);
  cWarrior* w = WarriorAt();
  w->SetFacing(1);  // the hero is behind it
  NewSounds();
  TicksUntilLeaves(*w, kWarriorIdling);
  EXPECT_EQ(w->mWarriorState, kWarriorThrowOutState);
  TicksUntilLeaves(*w, kWarriorThrowOutState);
  // The first throw is over by now, so the count begins at 1 and the loop adds one each time the
  // throw-out state is entered from another state.
  int throws = 1;
  while (w->mWarriorState == kWarriorThrowOutState || throws < 3) {
    const std::int32_t before = w->mWarriorState;
    Tick();
    if (before != kWarriorThrowOutState && w->mWarriorState == kWarriorThrowOutState) ++throws;
    // Leaves before the facing is checked, since the burst ends with idling. The facing after it
    // is checked once below.
    if (w->mWarriorState == kWarriorIdling) break;
    ASSERT_EQ(w->mFacing, 1);
  }
  const std::vector<int> played = NewSounds();
  // The sounds count the throws independently of the loop: exactly three, the throw_rapid of the
  // ini.
  EXPECT_EQ(std::count(played.begin(), played.end(), SoundIds::kFire), 3);
  EXPECT_EQ(w->mFacing, 1);
}

}  // namespace
}  // namespace Wexo

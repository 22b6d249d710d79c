// The level's hazards: mines on their paths and their blasts, the press cycle with its sounds,
// spikes with their hurt and plumes, and the trap's cycle from growth to re-arming.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cSpike.h"
#include "game/enemies/cTrap.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cBullet.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cKinematic.h"
#include "tests/game/enemies/EnemyTestKit.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::SoundIds;
using wexo_enemy_test::WarriorIni;
using wexo_enemy_test::gBlasts;

// The events of the hazards, each on its own logged sound.
constexpr int kMineSound = SoundIds::kMonster;
// These ids pair with the links set in AddSounds. A link changed there without its constant here
// makes the NewSounds comparisons fail.
constexpr int kPressStart = SoundIds::kStun;
constexpr int kPressStop = SoundIds::kFire;
constexpr int kPressBackLoop = SoundIds::kLoop;
constexpr int kTrapShake = SoundIds::kAttack;
constexpr int kTrapCharge = SoundIds::kSleep;
constexpr int kTrapStart = SoundIds::kImpact;

// Shared ground for the hazard tests: it links the hazards' sound events, places objects on the
// map and puts the hero into a known state. Objects are placed first, Load then builds the level
// and runs one tick, and after that a test ticks on or calls a hazard's methods directly.
class Hazards : public EnemyWorld {
 protected:
  void AddSounds(testing::IniWriter& ini) override {
    ini.Section("MINE_EXPLOSION").Key("link0", "HERO_RUN0")
        .Section("PRESS_START").Key("link0", "HERO_RUN1")
        .Section("PRESS_STOP").Key("link0", "HERO_RUN2")
        .Section("PRESS_BACK").Key("link0", "HERO_STAIR0")
        .Section("T_SHAKE").Key("link0", "HERO_ROPE0")
        .Section("T_CHARGE").Key("link0", "HERO_ROPE1")
        .Section("T_START").Key("link0", "HERO_ROPE2");
  }
  // The box is laid around the position, so (x, y) is the object's centre and a 20 px box reaches
  // 10 px to each side. The builder is returned so that a test can chain its Effect properties
  // before Load reads the map.
  MapObjectBuilder& Place(std::int16_t type, float x, float y, float w = 20, float h = 20) {
    return map.Object(map.Proto(type).Flags(wexo_enemy_test::kWarriorProtoFlags))
        .Position(x, y)
        .Box(-w / 2, -h / 2, w, h)
        .Layer(layer);
  }
  // Clears what an earlier hit leaves behind, so the next case in a loop starts afresh: a leftover
  // velocity would blur the push, and leftover invulnerability could hide the hurt. With armour at
  // 100, one hit reads as 99.
  void HeroStill() {
    hero->mVelocity = {0, 0};
    hero->mInvulnTicks = 0;
    context.mArmorMax = 100;
    context.mArmor = 100;
  }
  // One tick is 10 ms of game time, so 100 ticks make a second.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
};

// --- Mines -----------------------------------------------------------------------------------

class Mines : public Hazards {
 protected:
  // The mine's ini has to be on disk before a test calls Load.
  void SetUp() override {
    Hazards::SetUp();
    WarriorIni({"idle"}).Write("data/Objects/Mine/MINE.ini");
  }
};

// One mine swings along x, one has amplitudes but no period and so stays put, and one bobs along y
// from a phase. A period is the time of half a turn: with 1000 the swing goes from +100 to -100 in
// 1000 ms and is back at 2000.
TEST_F(Mines, FollowTheirPathFromThePhase) {
  Place(kTypeMine, 0, -200).Effect("amplitude_x", 100).Effect("period_x", 1000);
  Place(kTypeMine, 100, -200).Effect("amplitude_x", 50).Effect("amplitude_y", 50);
  Place(kTypeMine, -200, -200).Effect("amplitude_y", -30).Effect("period_y", 400).Effect("phase", 200);
  Load(-300);
  cMine* swing = Find<cMine>(0);
  cMine* still = Find<cMine>(1);
  cMine* bob = Find<cMine>(2);
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(swing->mPreset, still->mPreset) << "one shared preset";
  EXPECT_EQ(swing->mCategory, 0x400);
  // The load's tick reset the clock to the phase and moved one step.
  EXPECT_EQ(swing->mClock, 10u);
  // The load's tick already put 10 ms on the clock, so 99 more bring it to exactly 1000.
  Ticks(99);
  EXPECT_NEAR(swing->mX, -100, 1e-3) << "half a turn after 1000 ms";
  Ticks(100);
  EXPECT_NEAR(swing->mX, 100, 1e-3) << "back after 2000 ms";
  EXPECT_FLOAT_EQ(still->mX, 100);
  EXPECT_FLOAT_EQ(still->mY, -200);
  // Phase 200 of a 400 ms half wave with a negative amplitude: sin passes 0 going down, so the
  // mine rises by the amplitude as the clock nears 400.
  EXPECT_NEAR(bob->PathPosition().mY, -200 - 30 * std::sin(bob->mClock * std::numbers::pi / 400), 1e-3);

  FPoint min;
  FPoint max;
  // The world box covers the whole path, not just the present spot: amplitude 100 plus half the 20
  // px box gives -110 to 110 in x, while y, without an amplitude, stays at -200 plus or minus 10.
  swing->GetWorldBox(min, max);
  EXPECT_FLOAT_EQ(min.mX, -110);
  EXPECT_FLOAT_EQ(max.mX, 110);
  EXPECT_FLOAT_EQ(min.mY, -210);
  EXPECT_FLOAT_EQ(max.mY, -190);
  bob->GetWorldBox(min, max);
  // Amplitude 30 and half a box of 10 around -200 give -240 to -160.
  EXPECT_FLOAT_EQ(min.mY, -240) << "a negative amplitude spans as its size";
  EXPECT_FLOAT_EQ(max.mY, -160);
}

// The push length is 5 * (150² - d²) / d², capped at 120. At d = 100 that is 5 * 12500 / 10000 =
// 6.25 and at 75 it is 15. The formula reaches the cap at d = 30, and at 10 it would give 1120.
// Towards 150 it fades to nothing.
TEST_F(Mines, PushTable) {
  struct Case {
    float distance;
    float length;
  } cases[] = {{100, 6.25f}, {75, 15}, {30, 120}, {10, 120}, {1, 120}, {149.9f, 5 * (22500 - 149.9f * 149.9f) / (149.9f * 149.9f)}};
  for (const Case& c : cases) {
    // The argument is the offset from the mine to the body, and the push points the same way: a
    // body above the mine, with negative y, is thrown further up.
    const FPoint push = MinePush({0, -c.distance});
    EXPECT_NEAR(push.mX, 0, 1e-5) << c.distance;
    EXPECT_NEAR(push.mY, -c.length, 1e-3) << c.distance;
  }
  // This close to the centre the formula would divide by almost nothing, so it is not applied. At
  // a distance of 1, in the table above, it still is, and the cap holds.
  const FPoint tiny = MinePush({0.0005f, 0});
  EXPECT_FLOAT_EQ(tiny.mX, 0.0005f) << "at the centre the push is the offset itself";
  // The offset (60, 80) is 100 long, so the push of 6.25 splits by 0.6 and 0.8 into 3.75 and 5.
  const FPoint diagonal = MinePush({60, 80});
  EXPECT_NEAR(diagonal.mX, 6.25f * 0.6f, 1e-4);
  EXPECT_NEAR(diagonal.mY, 6.25f * 0.8f, 1e-4);
}

// The radius is exclusive: at exactly 150 the hero is unhurt, and at 0 the blast still hurts.
// Every case uses up a mine of its own, since a mine is spent by its first touch.
TEST_F(Mines, BlastReachesHeroesWithinTheRadiusOnly) {
  struct Case {
    float distance;
    bool hurt;
  } cases[] = {{160, false}, {150, false}, {100, true}, {0, true}};
  constexpr int kCases = 4;
  for (int i = 0; i < kCases; ++i) Place(kTypeMine, -100, -100);
  // This mine is a witness. It lies 40 px from the others, well within their radius, and must
  // outlive all four blasts.
  Place(kTypeMine, -60, -100);
  Load(-300);
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.distance);
    HeroStill();
    cMine* mine = Find<cMine>(i);
    ASSERT_NE(mine, nullptr);
    // The hero's box centre is 20 px above its feet; the mine's centre is its position.
    mine->mX = -100;
    mine->mY = -100;
    // Centre to centre along x.
    const FPoint from = mine->GetCenter();
    const FPoint at = hero->GetCenter();
    // The hero's position is at its feet, so it is moved by the gap between the wanted and the
    // present centre instead of being set outright.
    hero->mX += from.mX + c.distance - at.mX;
    hero->mY += from.mY - at.mY;
    // Both logs are emptied just before the touch, so what they hold afterwards comes from this
    // mine alone.
    gBlasts.clear();
    NewSounds();
    // OnTouch is called directly, without a tick, so the velocity read below is the push itself,
    // before any movement can change it.
    mine->OnTouch(hero);
    EXPECT_FALSE(mine->IsAlive());
    EXPECT_EQ(NewSounds(), std::vector<int>{kMineSound});
    ASSERT_EQ(gBlasts.size(), 1u);
    EXPECT_EQ(gBlasts[0].kind, 4);
    EXPECT_EQ(context.mArmor, c.hurt ? 99 : 100);
    if (c.distance == 100) {
      EXPECT_NEAR(hero->mVelocity.mX, 6.25f, 1e-4);
    }
    // A second toucher in the same tick finds the mine spent.
    mine->OnTouch(hero);
    EXPECT_EQ(gBlasts.size(), 1u);
    EXPECT_TRUE(NewSounds().empty());
  }
  EXPECT_TRUE(Find<cMine>(kCases)->IsAlive()) << "blasts never set off other mines";
}

// Neither a warrior nor a null toucher sets a mine off: it stays alive and no blast is logged.
TEST_F(Mines, IgnoreOtherTouchers) {
  WarriorIni({"idle0"}).Write("data/Objects/Dog/DOG.ini");
  Place(kTypeMine, 0, -100);
  PlaceWarrior(100, 0, 0);
  Load(-300);
  cMine* mine = Find<cMine>();
  mine->OnTouch(WarriorAt());
  mine->OnTouch(nullptr);
  EXPECT_TRUE(mine->IsAlive());
  EXPECT_TRUE(gBlasts.empty());
}

// --- Presses ---------------------------------------------------------------------------------

class Presses : public Hazards {
 protected:
  cPressUnit* press = nullptr;
  // The properties are applied before Load, which reads the map. With y at -150 and a travel of
  // 100, the press rests at -150 and holds at -50. The load's tick is already the press's first
  // update.
  void LoadPress(std::function<void(MapObjectBuilder&)> props) {
    MapObjectBuilder& p = Place(kTypePress, 0, -150, 40, 40).Effect("travel_y", 100);
    props(p);
    Load(-300);
    press = Find<cPressUnit>();
    ASSERT_NE(press, nullptr);
  }
  // Gives the number of ticks taken, or 0 if the press is already in the state. A state that is
  // never reached ends the loop at the limit, so the caller's comparison fails instead of the test
  // hanging.
  int UpdatesUntil(std::int32_t state, int limit = 1000) {
    int n = 0;
    while (press->mPressState != state && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
};

TEST_F(Presses, WaitWithStartOffsetThenPlainWaits) {
  LoadPress([](MapObjectBuilder& p) {
    // The start offset of 300 delays the first wait only: that one takes 82 updates, the later one
    // 51.
    p.Effect("wait_time", 500).Effect("start_offset", 300).Effect("down_time", 200).Effect("back_time", 200);
  });
  EXPECT_EQ(press->mCategory, 0x200);
  // Drops anything logged during the load, so the next call reports the start of the descent
  // alone.
  NewSounds();
  // The load's tick was the first update; timer -300 + 10 x 81 exceeds 500 on the 82nd.
  EXPECT_EQ(UpdatesUntil(kPressDown) + 1, 82);
  EXPECT_EQ(NewSounds(), std::vector<int>{kPressStart});
  // A step ends when its timer exceeds the time, not when it reaches it: 20 updates make 200 ms
  // and the 21st ends the descent. The return below follows the same count.
  EXPECT_EQ(UpdatesUntil(kPressHold), 21);
  EXPECT_NEAR(press->mY, -50, 1e-3);
  EXPECT_EQ(NewSounds(), std::vector<int>{kPressStop});
  EXPECT_EQ(press->mBackSound.mInstance, nullptr);
  Tick();
  EXPECT_EQ(press->mPressState, kPressBack) << "hold 0";
  EXPECT_EQ(NewSounds(), std::vector<int>{kPressBackLoop}) << "the return's loop";
  EXPECT_NE(press->mBackSound.mInstance, nullptr);
  // The loop has to keep playing for the whole return, so nothing is disposed of yet.
  EXPECT_EQ(Count("Dispose"), 0);
  EXPECT_EQ(UpdatesUntil(kPressWait), 21);
  EXPECT_NEAR(press->mY, -150, 1e-3);
  EXPECT_EQ(Count("Dispose"), 1) << "the return's loop stops at its end";
  EXPECT_EQ(press->mBackSound.mInstance, nullptr);
  // From 0 the timer exceeds 500 on the 51st update after the return.
  EXPECT_EQ(UpdatesUntil(kPressDown), 51);
}

// The descent follows 1 - cos(t * pi / 2), slow at first and fastest at the end. At half time the
// press is only 100 * (1 - 0.7071) = 29.3 px down.
TEST_F(Presses, DescentIsEased) {
  LoadPress([](MapObjectBuilder& p) { p.Effect("down_time", 1000).Effect("start_state", 1); });
  // The load's tick has already begun the descent, so the press is put back at its start before
  // the velocities are measured.
  press->Reset();
  press->Place(0.5f);
  EXPECT_NEAR(press->mVelocity.mY, 100 * (1 - std::cos(std::numbers::pi / 4)), 1e-4);
  // Place sets a velocity and leaves the moving to the tick. As no tick runs in between, this call
  // gives the full 100 and not the 70.7 left after the first one.
  press->Place(1);
  EXPECT_NEAR(press->mVelocity.mY, 100, 1e-4);
}

// State 1 starts the press on its descent. The values 4 and 255 are kept in mPressState as they
// are, and the press stands still.
TEST_F(Presses, StartStates) {
  struct Case {
    int startState;
    bool moves;
  } cases[] = {{1, true}, {4, false}, {255, false}};
  for (int i = 0; i < 3; ++i) {
    Place(kTypePress, -200.0f + 100.0f * i, -150, 40, 40).Effect("travel_y", 100).Effect("start_state", cases[i].startState);
  }
  Load(-300);
  // Ten ticks are enough to see movement but too few to finish the default descent, so the moving
  // press still reports state 1.
  Ticks(10);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].startState);
    cPressUnit* p = Find<cPressUnit>(i);
    EXPECT_EQ(p->mY > -150, cases[i].moves);
    EXPECT_EQ(p->mPressState, cases[i].startState);
  }
}

TEST_F(Presses, ZeroTimesJumpToTheEndsAndNoSoundManagerIsHarmless) {
  LoadPress([](MapObjectBuilder& p) {
    // With times of 0, progress cannot be worked out as elapsed time over total time. The press
    // has to land exactly on its ends, and the NaN checks below guard against a division by zero.
    p.Effect("down_time", 0).Effect("back_time", 0).Effect("start_state", 1);
  });
  // No tag 110: the offset is 0.
  EXPECT_EQ(press->mStartOffset, 0);
  EXPECT_FLOAT_EQ(press->mY, -50) << "the descent of 0 ms ends on its first tick";
  Ticks(2);
  EXPECT_EQ(press->mPressState, kPressBack);
  Tick();
  EXPECT_FLOAT_EQ(press->mY, -150);
  EXPECT_FALSE(std::isnan(press->mVelocity.mY));

  // Without a sound manager, resetting, running and deactivating the press must all get by without
  // their sounds.
  game.app->soundManager = nullptr;
  press->Reset();
  for (int i = 0; i < 20; ++i) Tick();
  press->Deactivate();
  EXPECT_FALSE(std::isnan(press->mY));
}

// --- Spikes ----------------------------------------------------------------------------------

// A category-4 body whose touch mask takes in the spikes, which no enemy's mask does.
class TouchingBody : public cKinematic {
 public:
  // Records the hit instead of taking damage, so a test can check exactly what the spike passed
  // on.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override {
    hits.push_back({amount, source, push, share});
    return true;
  }
  struct Record {
    float amount;
    cInstance* source;
    FPoint push;
    int share;
  };
  std::vector<Record> hits;
};

class Spikes : public Hazards {
 protected:
  // The spike is centred on (0, -10) and its box spans y from -20 to 0. The hero starts at x =
  // -200, clear of it.
  cSpike* LoadSpike(int kind) {
    Place(kTypeSpike, 0, -10, 40, 20).Effect("kind", kind);
    Load(-200);
    return Find<cSpike>();
  }
};

// Kind 1 hurts without throwing. The others throw by 10 on each axis, away from the spike: feet at
// -15 are above its -10 and give -10, feet at 20 are below and give +10, and a hero level with it
// in x gets no sideways push.
TEST_F(Spikes, HurtAndThrowTheHeroByKind) {
  struct Case {
    int kind;
    float heroX;
    float heroFeet;
    FPoint push;
  } cases[] = {
      {1, 10, -15, {0, 0}},
      {2, 10, -15, {10, -10}},
      {2, -10, -15, {-10, -10}},
      {2, 0, 20, {0, 10}},
      {0, 10, -15, {10, -10}},
      {3, 10, -15, {10, -10}},
  };
  cSpike* spike = LoadSpike(0);
  ASSERT_NE(spike, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // One spike serves all cases, because OnTouch reads the kind afresh at each touch.
    spike->mKind = static_cast<std::uint8_t>(c.kind);
    HeroStill();
    hero->mX = c.heroX;
    hero->mY = c.heroFeet;
    spike->OnTouch(hero);
    EXPECT_FLOAT_EQ(hero->mVelocity.mX, c.push.mX);
    EXPECT_FLOAT_EQ(hero->mVelocity.mY, c.push.mY);
    EXPECT_EQ(context.mArmor, 99);
  }
}

// The same touch is made twice with the boots on: kind 1 costs nothing, kind 2 costs one point of
// armour. The first touch does no harm, so the hero needs no reset in between.
TEST_F(Spikes, BootsWalkOverKindOneOnly) {
  cSpike* spike = LoadSpike(1);
  HeroStill();
  context.boots = true;
  spike->OnTouch(hero);
  EXPECT_EQ(context.mArmor, 100);
  spike->mKind = 2;
  spike->OnTouch(hero);
  EXPECT_EQ(context.mArmor, 99);
}

TEST_F(Spikes, KnockOutCategoryFourBodies) {
  WarriorIni({"idle0"}).Write("data/Objects/Dog/DOG.ini");
  // The warrior has to be placed before LoadSpike, which loads the map.
  PlaceWarrior(300, 0, 0);
  cSpike* spike = LoadSpike(2);
  // This body lives on the stack and is never added to the level. It meets the spike only through
  // the direct OnTouch calls.
  TouchingBody body;
  body.mCategory = 4;
  // 0x80 is the spike's own category.
  body.mTouchMask = 0x80;
  spike->OnTouch(&body);
  ASSERT_EQ(body.hits.size(), 1u);
  // The hit carries an amount of -1 and no push, unlike the one point of armour and the throw that
  // a hero gets.
  EXPECT_EQ(body.hits[0].amount, -1);
  EXPECT_EQ(body.hits[0].source, spike);
  EXPECT_EQ(body.hits[0].push.mX, 0);
  EXPECT_EQ(body.hits[0].push.mY, 0);
  EXPECT_EQ(body.hits[0].share, 1);
  // The mask still takes in the spike, so only the changed category can be what stops the second
  // hit.
  body.mCategory = 0x10;
  spike->OnTouch(&body);
  EXPECT_EQ(body.hits.size(), 1u) << "other categories are left alone";

  cWarrior* warrior = WarriorAt();
  ASSERT_NE(warrior, nullptr);
  spike->OnTouch(warrior);
  EXPECT_EQ(warrior->mWarriorState, kWarriorKnockedOut);
  // No enemy's touch mask takes in the spike's category, so play never brings them together.
  EXPECT_EQ(warrior->mTouchMask & spike->mCategory, 0);
}

// Kind 1 has two emitters and kind 2 has three. The other kinds, 200 among them, have none, and
// their emitters must stay inactive.
TEST_F(Spikes, PlumesByKind) {
  struct Case {
    int kind;
    int emitters;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 0}, {200, 0}};
  for (int i = 0; i < 5; ++i) Place(kTypeSpike, -200.0f + 100.0f * i, -10, 40, 20).Effect("kind", cases[i].kind);
  Load(-300);
  for (int n = 0; n < 5; ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.kind);
    cSpike* spike = Find<cSpike>(n);
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->mCategory, 0x80);
    for (int i = 0; i < cSpike::kEmitterCount; ++i) {
      const ParticleEmitter& e = spike->mEmitters[i];
      EXPECT_EQ(e.mActive, i < c.emitters) << i;
      if (i >= c.emitters) continue;
      EXPECT_EQ(e.mDuration, -1);
      EXPECT_EQ(e.mRate, 20);
      EXPECT_EQ(e.mLifeSpread, 100);
      EXPECT_EQ(e.mOwnerSystem, context.mLevel->mParticles.get());
      // SpikeTemplates holds the slots of both kinds in one row: entries 0 and 1 belong to kind 1,
      // entries 2 to 4 to kind 2.
      const int slot = SpikeTemplates[c.kind == 1 ? i : i + 2];
      EXPECT_EQ(e.mTemplates[0], EmitterTemplateTable[slot]);
    }
    if (c.kind == 1) {
      EXPECT_EQ(spike->mEmitters[0].mLife, 200);
      EXPECT_EQ(spike->mEmitters[0].mPositionArea.mKind, kAreaRectangle);
      EXPECT_FLOAT_EQ(spike->mEmitters[0].mVelocityArea.mP[1], -1);
      EXPECT_FLOAT_EQ(spike->mEmitters[1].mVelocityArea.mP[1], -0.5f);
    }
    if (c.kind == 2) {
      EXPECT_EQ(spike->mEmitters[2].mLife, 400);
      EXPECT_EQ(spike->mEmitters[0].mPositionArea.mKind, kAreaRing);
      EXPECT_FLOAT_EQ(spike->mEmitters[0].mPositionArea.mP[8], 24);
      EXPECT_FLOAT_EQ(spike->mEmitters[1].mVelocityArea.mP[8], 0.5f);
      // The count is taken before and after ten ticks, so a rise shows that the emitter really
      // runs and is not merely set up.
      const std::int32_t spawned = spike->mEmitters[2].mSpawned;
      Ticks(10);
      EXPECT_GT(spike->mEmitters[2].mSpawned, spawned) << "stepped every tick";
    }
  }
}

// --- Traps -----------------------------------------------------------------------------------

class Traps : public Hazards {
 protected:
  // Every section names the same three sounds, so a test can expect them whatever the trap's kind.
  // There are eight sections, for kinds 0 to 7; kind 8 has none and is silent.
  void SetUp() override {
    Hazards::SetUp();
    testing::IniWriter ini;
    for (const char* section : {"acid", "forest_cone", "lava_cone", "lava_volcano", "icecle", "snow_volcano", "bullet",
                                "kaktus"}) {
      ini.Section(section).Key("shake", "T_SHAKE").Key("charge", "T_CHARGE").Key("start", "T_START");
    }
    ini.Write("data/Objects/Trap/TRAP.ini");
  }
  cTrap* trap = nullptr;
  // By default the hero starts 300 px to the side of the trap, so that a test with a trigger range
  // does not fire it during the load.
  void LoadTrap(std::function<void(MapObjectBuilder&)> props, float heroX = -300) {
    MapObjectBuilder& t = Place(kTypeTrap, 0, -200, 20, 40);
    props(t);
    Load(heroX);
    trap = Find<cTrap>();
  }
  // Updates until the trap is in `phase`; the count.
  int UpdatesUntil(std::int32_t phase, int limit = 3000) {
    int n = 0;
    while (trap->mPhase != phase && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
};

TEST_F(Traps, NeverFireWithoutTrigger) {
  // The hero stands at the trap's own x, yet without a trigger range or a trigger time nothing
  // sets it off, here for 5 seconds.
  LoadTrap([](MapObjectBuilder&) {}, 0);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->mPhase, kTrapArmed);
  ASSERT_NE(trap->mCurrentPart, nullptr);
  EXPECT_FLOAT_EQ(trap->mCurrentPart->mBoxW, 20) << "armed with a full-grown part";
  Ticks(500);
  EXPECT_EQ(trap->mPhase, kTrapArmed);
}

// The timer has to exceed 3000 ms, which takes 301 updates at 10 ms each. The shake then lasts 200
// more, so the launch falls on update 501.
TEST_F(Traps, TriggerTimeFiresThenShakes) {
  LoadTrap([](MapObjectBuilder& t) { t.Effect("trigger_time", 3000); });
  NewSounds();
  // The load's tick was update 1.
  EXPECT_EQ(UpdatesUntil(kTrapShaking) + 1, 301);
  EXPECT_EQ(NewSounds(), std::vector<int>{kTrapShake});
  // A part that is not kept is let go at the launch, and the trap re-arms at once.
  EXPECT_EQ(UpdatesUntil(kTrapRearmWait) + 301, 501) << "the default shake of 2000 ms";
  EXPECT_EQ(NewSounds(), std::vector<int>{kTrapStart});
}

// A shake time of 0 skips the shaking phase altogether: the launch comes in update 301, the very
// one that triggers the trap.
TEST_F(Traps, TriggerTimeWithoutShakeLaunchesAtOnce) {
  LoadTrap([](MapObjectBuilder& t) { t.Effect("trigger_time", 3000).Effect("shake_time", 0); });
  NewSounds();
  EXPECT_EQ(UpdatesUntil(kTrapRearmWait) + 1, 301);
  EXPECT_EQ(NewSounds(), std::vector<int>{kTrapStart}) << "no shake sound";
}

TEST_F(Traps, ProximityUsesTheHeroBoxCorner) {
  // The hero's box is 20 wide and 40 high above its feet: its top-left corner is the feet
  // position + (-10, -40). The trap's centre is (0, -200).
  struct Case {
    float cornerX;
    bool fires;
  } cases[] = {{29, true}, {-29, true}, {30, false}, {29.4f, true}, {29.5f, false}, {30.5f, false}};
  // The distance is rounded to a whole number and must then be below the range: 29.4 becomes 29
  // and fires, 29.5 becomes 30 and does not.
  LoadTrap([](MapObjectBuilder& t) { t.Effect("trigger_range_x", 30).Effect("trigger_range_y", 30); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cornerX);
    hero->mX = c.cornerX + 10;
    // Feet at -160 put the box's top at -200, level with the trap's centre, so x alone decides.
    hero->mY = -200 + 40;
    // IsTriggered is asked directly, without a tick, so the trap stays armed and the cases do not
    // affect each other.
    EXPECT_EQ(trap->IsTriggered(), c.fires);
  }
}

TEST_F(Traps, RearmPatterns) {
  // keep 0, re-arm -1, burst 0: fires once, then waits for ever.
  LoadTrap([](MapObjectBuilder& t) { t.Effect("trigger_time", 100).Effect("shake_time", 0); });
  // 100 ms are exceeded on the 11th update, and the load's tick was the first of them.
  EXPECT_EQ(UpdatesUntil(kTrapRearmWait), 10);
  EXPECT_EQ(trap->mCurrentPart, nullptr);
  Ticks(1000);
  EXPECT_EQ(trap->mPhase, kTrapRearmWait);
}

TEST_F(Traps, KeptPartsRearmInBurstsThenPause) {
  // A kept part holds the trap in its launched phase until the part ends. The launch velocity
  // sends it down to the floor.
  LoadTrap([](MapObjectBuilder& t) {
    t.Effect("trigger_time", 10).Effect("shake_time", 0).Effect("keep_part", 1).Effect("rearm_delay", 500)
        .Effect("burst_count", 2).Effect("pause_time", 1000).Effect("launch_y", 1000);
  });
  std::vector<std::int32_t> waits;
  for (int round = 0; round < 3; ++round) {
    // Counting starts at the launch, so each wait includes the part's flight as well as the delay.
    // The flight is the same each round, and only the delay can make the third wait longer.
    UpdatesUntil(kTrapLaunched);
    ASSERT_NE(trap->mCurrentPart, nullptr);
    // The part blows up on the floor, which tells the trap.
    const int n = UpdatesUntil(kTrapArmed);
    // A round that hits the limit is stored as -1, so a trap that never re-arms fails the
    // comparisons below.
    waits.push_back(trap->mPhase == kTrapArmed ? n : -1);
  }
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_LT(waits[0], waits[2]) << "the third wait is the pause";
  EXPECT_EQ(waits[0], waits[1]);
  // The pause refills the burst, so two short waits come next again.
  EXPECT_EQ(trap->mBurstLeft, 2);
}

TEST_F(Traps, IcicleGrowsDownFromTheCentre) {
  LoadTrap([](MapObjectBuilder& t) {
    t.Effect("kind", 4).Effect("trigger_time", 10).Effect("shake_time", 0).Effect("rearm_delay", 100)
        .Effect("grow_time", 1000);
  });
  UpdatesUntil(kTrapGrowing);
  NewSounds();
  // 50 ticks are half of the 1000 ms growth, so the part has half of the trap's 20 x 40 box.
  Ticks(50);
  cBullet* part = trap->mCurrentPart;
  ASSERT_NE(part, nullptr);
  EXPECT_FLOAT_EQ(part->mBoxW, 10);
  EXPECT_FLOAT_EQ(part->mBoxH, 20);
  EXPECT_FLOAT_EQ(part->mY + part->mBoxY, -200) << "top at the trap centre";
  // Growth also ends only once its time is exceeded, on update 101: 50 are done, so 51 remain.
  EXPECT_EQ(UpdatesUntil(kTrapArmed), 51);
  EXPECT_FLOAT_EQ(trap->mCurrentPart->mBoxH, 40);
}

TEST_F(Traps, LaunchVelocityAndFlags) {
  LoadTrap([](MapObjectBuilder& t) {
    // The load's tick brings the timer to 10, which does not yet exceed the trigger time. The trap
    // therefore still holds its part when the pointer is read below, and the next tick launches
    // it.
    t.Effect("trigger_time", 10).Effect("shake_time", 0).Effect("launch_y", -800).Effect("random_x", 200)
        .Effect("keep_part", 1);
  });
  cBullet* part = trap->mCurrentPart;
  ASSERT_NE(part, nullptr);
  // The random state is fixed right before the launch, so that the sideways share drawn from
  // random_x comes out the same on every run.
  gGameRandom.mState = 125423;
  Tick();
  ASSERT_EQ(trap->mPhase, kTrapLaunched);
  EXPECT_NEAR(part->mVelocity.mX, -0.19f, 1e-5);
  // Launch speeds are given per second and stored per tick of 10 ms, so -800 becomes -8.
  EXPECT_NEAR(part->mVelocity.mY, -8.0f, 1e-5);
  EXPECT_NE(part->mFlags & kBulletReleased, 0);
  EXPECT_NE(part->mFlags & kBulletStays, 0) << "kept by a trap that does not re-arm";
  EXPECT_EQ(part->mFlags & kBulletFuseFromLaunch, 0);
}

TEST_F(Traps, ExtrasByKind) {
  struct Case {
    int kind;
    int endBlast;
    int impactBlast;
    int trailSlot;
  } cases[] = {{0, 9, 0, TrapAcidTemplate}, {1, 0, 8, -1}, {2, 7, 0, -1}, {3, 5, 0, TrapLavaTemplate},
               {4, 6, 0, -1}, {5, 0, 0, -1}, {6, 0, 0, -1}, {7, 10, 0, TrapKaktusTemplate}, {8, 0, 0, -1}};
  constexpr int kCases = 9;
  for (int i = 0; i < kCases; ++i) {
    Place(kTypeTrap, -300.0f + 60.0f * i, -200, 20, 40)
        .Effect("kind", cases[i].kind).Effect("trigger_time", 10).Effect("shake_time", 0).Effect("keep_part", 1);
  }
  Load(0);
  std::vector<cBullet*> parts;
  // The parts are noted before the launching tick, so the checks can look at them in flight.
  for (int i = 0; i < kCases; ++i) parts.push_back(Find<cTrap>(i)->mCurrentPart);
  NewSounds();
  Tick();
  // All nine traps launch in this one tick, each with a single start sound except the silent kind.
  EXPECT_EQ(NewSounds().size(), 8u) << "kind 8 plays nothing";
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.kind);
    cBullet* part = parts[i];
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Find<cTrap>(i)->mPhase, kTrapLaunched);
    EXPECT_EQ(part->mEndBlast, c.endBlast);
    EXPECT_EQ(part->mImpactBlast, c.impactBlast);
    EXPECT_EQ(part->mEmitterCount, c.trailSlot >= 0 ? 1 : 0);
    if (c.trailSlot >= 0) {
      EXPECT_EQ(part->mEmitter.mTemplates[0], EmitterTemplateTable[c.trailSlot]);
      EXPECT_EQ(part->mEmitter.mStartDelay, 200);
      EXPECT_EQ(part->mEmitter.mDuration, -1);
    }
  }
}

TEST_F(Traps, UnkeptPartsAreLetGo) {
  LoadTrap([](MapObjectBuilder& t) {
    t.Effect("trigger_time", 10).Effect("shake_time", 0).Effect("rearm_delay", 500);
  });
  cBullet* part = trap->mCurrentPart;
  UpdatesUntil(kTrapRearmWait);
  // A part let go has its fuse counted from the launch and is not marked to stay, the reverse of
  // the kept part in LaunchVelocityAndFlags.
  EXPECT_EQ(part->mFlags & kBulletStays, 0);
  EXPECT_NE(part->mFlags & kBulletFuseFromLaunch, 0);
  EXPECT_EQ(trap->mCurrentPart, nullptr);
}

TEST_F(Traps, LeavingTheAreaEndsShakingAndCompletesGrowing) {
  LoadTrap([](MapObjectBuilder& t) { t.Effect("trigger_time", 10).Effect("rearm_delay", 100).Effect("grow_time", 1000); });
  UpdatesUntil(kTrapShaking);
  cBullet* part = trap->mCurrentPart;
  // Deactivating a shaking trap destroys the part it holds and goes on to the re-arm wait, with no
  // launch.
  trap->Deactivate();
  EXPECT_FALSE(part->IsAlive());
  EXPECT_EQ(trap->mPhase, kTrapRearmWait);
  UpdatesUntil(kTrapGrowing);
  // Only 100 of the 1000 ms have passed here, so the full width of 20 checked below can only come
  // from Deactivate finishing the growth.
  Ticks(10);
  trap->Deactivate();
  EXPECT_EQ(trap->mPhase, kTrapArmed);
  EXPECT_FLOAT_EQ(trap->mCurrentPart->mBoxW, 20);
}

TEST_F(Traps, FirstTickTriggerLaunchesItsPart) {
  // The hero stands in range from the start, so the trap fires on its first awake tick.
  LoadTrap([](MapObjectBuilder& t) {
    t.Effect("trigger_range_x", 1000).Effect("trigger_range_y", 1000).Effect("shake_time", 0);
  }, 0);
  // The load's tick alone has created the part, triggered the trap and launched. Both part
  // pointers must be empty afterwards, or the trap would go on holding a part it has already let
  // go.
  EXPECT_EQ(trap->mPhase, kTrapRearmWait);
  EXPECT_EQ(trap->mCurrentPart, nullptr);
  EXPECT_EQ(trap->mNewPart, nullptr);
}

}  // namespace
}  // namespace Wexo

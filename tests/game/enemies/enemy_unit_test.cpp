// The enemy base: its preset, the contact rule, the power-up reactions and the freeze tint, the
// coin drop, the world box, the probes and the reach tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/cEnemyPreset.h"
#include "game/enemies/cEnemyUnit.h"
#include "game/objects/cDynamicCoin.h"
#include "game/world/cProto.h"
#include "tests/game/enemies/EnemyTestKit.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::SoundIds;

// Puts one enemy on a small test level and checks how the base class answers ticks, touches,
// power-ups and reach queries. A recording subclass logs the hooks the base calls, so a test can
// see both which hook ran and what it left in the hero and the context. The order of setup
// matters: a test writes its ini file, loads the level, and only then calls Make, which hands over
// the level pointer and reads the preset. After that the tests set flags and positions by hand and
// call the enemy directly, with armour, freeze, sleep and the knock-out count shared through the
// context.
class TestEnemy : public cEnemyUnit {
 public:
  bool IsWaterTarget() const override { return water; }
  // Logged without a call to the base, as are the sleep and the wake, so these entries show that
  // the hook was called and nothing of what the base does in it.
  void OnHeroHurt() override { events.emplace_back("hurt"); }
  void OnFreeze() override {
    events.emplace_back("freeze");
    cEnemyUnit::OnFreeze();
  }
  void OnSleep() override { events.emplace_back("sleep"); }
  void OnWake() override { events.emplace_back("wake"); }
  // Logged before the base decides, so a hit that has no effect still appears in the list. The
  // frozen case of the contact table relies on this: it expects a "hit" entry together with the
  // result 0.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override {
    events.emplace_back("hit");
    return cEnemyUnit::Hit(amount, source, push, share);
  }
  bool water = false;
  std::vector<std::string> events;
};

class EnemyUnit : public EnemyWorld {
 protected:
  // An enemy with its box top at 100 and height 50 (position (0, 100), box 40 wide).
  void Make(const char* ini = "data/Objects/Test/TEST.ini") {
    // Needs the level that Load created, so Make has to come after Load in each test.
    enemy.Setup(context.mLevel, &proto);
    enemy.mX = 0;
    enemy.mY = 100;
    // The box and the bound are given the same numbers, so an expectation holds whichever of the
    // two a method measures with.
    enemy.mBoxX = enemy.mBoundX = -20;
    enemy.mBoxY = enemy.mBoundY = 0;
    enemy.mBoxW = enemy.mBoundW = 40;
    enemy.mBoxH = enemy.mBoundH = 50;
    enemy.Init();
    enemy.Reset();
    enemy.LoadPreset("e_test", ini);
    // Seen long enough to hurt by its touch.
    enemy.mShownTicks = cEnemyUnit::kShownTicks;
  }
  // The hero's feet at `feet`, its centre x at `x`.
  void HeroAt(float x, float feet) {
    // Solves centre = mX + mBoundX + mBoundW / 2 for mX, and the next line does the same for the
    // feet. With a bound from -10 and 20 wide, x = 5 gives mX = 5.
    hero->mX = x - hero->mBoundX - hero->mBoundW / 2;
    hero->mY = feet - hero->mBoundY - hero->mBoundH;
    hero->mVelocity = {0, 0};
    // Velocity, invulnerability, death state and armour are put back on each call, so a hurt in
    // one case of a table does not carry over into the next.
    hero->mInvulnTicks = 0;
    hero->mDeathState = 0;
    context.mArmorMax = 10;
    context.mArmor = 10;
  }

  cProto proto{1107};
  TestEnemy enemy;
};

TEST_F(EnemyUnit, PresetReadsZeroForMissingKeysAndIsSharedByNameAtTheEndOfTheList) {
  testing::IniWriter().Section("Damage").Key("coll_damage", "2").Write("data/Objects/Lone/LONE.ini");
  // The keys probe the number reader: nan, infinity and overflow read 0, and 77.9 loses its
  // fraction. The length limit shows in the last section, where -999999999 has exactly 10
  // characters and is kept, while 12345678901 has 11 and becomes 0. The file's name also differs
  // in case and slashes from the path used to read it below.
  testing::IniWriter()
      .Section("damage").Key("coll_damage", "nan").Key("impulse_vel", "1e999").Key("impulse_time", "77.9")
      .Key("damage_vel_x", "-inf").Key("damage_vel_y", "9999999999")
      .Section("drop_item").Key("min", "-999999999").Key("delta", "12345678901").Key("a0", "30").Key("a1", "x")
      .Write("data/Objects/Wild/wild.INI");
  Load();
  const int before = context.mPresets.Count();
  cEnemyPreset* lone = GetEnemyPreset("e_lone", context.mPresets, "data\\objects\\lone\\lone.ini");
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->mCollDamage, 0) << "the section name is matched exactly";
  cEnemyPreset* wild = GetEnemyPreset("e_wild", context.mPresets, "data\\objects\\wild\\wild.ini");
  ASSERT_NE(wild, nullptr);
  EXPECT_EQ(wild->mCollDamage, 0);
  EXPECT_EQ(wild->mImpulseVel, 0);
  EXPECT_EQ(wild->mImpulseTime, 77);
  EXPECT_EQ(wild->mDamageVelX, 0);
  EXPECT_EQ(wild->mDamageVelY, 9999999999.0f);
  EXPECT_EQ(wild->mDropMin, -999999999);
  EXPECT_EQ(wild->mDropDelta, 0) << "more than 10 characters are refused";
  EXPECT_EQ(wild->mDropA0, 30);
  EXPECT_EQ(wild->mDropA1, 0);
  ASSERT_EQ(context.mPresets.Count(), before + 2);
  // New presets are appended, so the second one requested sits at the index before + 1.
  EXPECT_EQ(context.mPresets[before + 1], wild);

  testing::IniWriter().Section("damage").Key("coll_damage", "2").Write("data/Objects/Dog/DOG.ini");
  cEnemyPreset* dog = GetEnemyPreset("e_dog", context.mPresets, "data\\objects\\dog\\dog.ini");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->mCollDamage, 2);
  EXPECT_EQ(dog->mImpulseVel, 0);
  EXPECT_EQ(dog->mImpulseTime, 0);
  EXPECT_EQ(dog->mDamageVelX, 0);
  // The file now says 5, but the preset is found by its name first. The same pointer comes back
  // and the value stays 2, for this and any other holder of that preset.
  testing::IniWriter().Section("damage").Key("coll_damage", "5").Write("data/Objects/Dog/DOG.ini");
  EXPECT_EQ(GetEnemyPreset("e_dog", context.mPresets, "data\\objects\\dog\\dog.ini"), dog);
  EXPECT_EQ(dog->mCollDamage, 2) << "a known name reads no file";
  EXPECT_EQ(context.mPresets[context.mPresets.Count() - 1], dog);
  // A path without a file still yields a preset, with its values at 0; the result is used here
  // without a null check.
  EXPECT_EQ(GetEnemyPreset("e_gone", context.mPresets, "data\\objects\\none.ini")->mImpulseTime, 0);
}

// One row of the contact table. The result is 0 for no effect, 1 when the hero knocks the enemy
// out and 2 when the enemy hurts the hero.
struct ContactCase {
  const char* name;
  float heroFeet;
  float heroX;
  bool dangerous;
  bool harmless;
  bool frozen;
  bool touchable;
  std::uint8_t result;
  // The hero's velocity change when hurt.
  float pushX;
  float pushY;
};

// The line at 140 is 80 percent of the height below the top: 100 + 0.8 x 50. Feet at 139.9 knock
// the enemy out, and feet at exactly 140 get hurt. The sign of the sideways push follows the
// hero's side. The sign of the vertical push follows the middle at 125: feet at 120 give -6, feet
// at 140 give +6. The harmless flag outranks the dangerous one, so a jump from above then still
// succeeds.
TEST_F(EnemyUnit, ContactRuleOnLand) {
  testing::IniWriter()
      .Section("damage").Key("coll_damage", "1.5").Key("impulse_vel", "3").Key("impulse_time", "250")
      .Key("damage_vel_x", "8").Key("damage_vel_y", "6")
      .Write("data/Objects/Test/TEST.ini");
  Load();
  Make();
  // Enemy box: top 100, height 50, so the knock-out line is at 140 and the middle at 125.
  const ContactCase cases[] = {
      {"feet just above the line", 139.9f, 5, false, false, false, true, 1, 0, 0},
      {"feet on the line, right of the centre", 140, 5, false, false, false, true, 2, 8, 6},
      {"feet below the line, left", 145, -5, false, false, false, true, 2, -8, 6},
      {"harmless from the side", 140, 5, false, true, false, true, 0, 0, 0},
      {"harmless from above", 120, 5, true, true, false, true, 1, 0, 0},
      {"dangerous from above", 120, 5, true, false, false, true, 2, 8, -6},
      {"frozen", 140, 5, true, false, true, true, 0, 0, 0},
      {"not touchable", 120, 5, false, false, false, false, 0, 0, 0},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    enemy.events.clear();
    enemy.mDangerous = c.dangerous;
    enemy.mHarmless = c.harmless;
    enemy.mFrozen = c.frozen;
    enemy.mTouchable = c.touchable;
    // The flags, the counter and the hero's push are state that an earlier row changes, so each
    // row starts by setting them again.
    context.mMonstersKnockedOut = 0;
    hero->mPushTotal = 0;
    hero->mPushX = hero->mPushY = 0;
    HeroAt(c.heroX, c.heroFeet);
    // Discards the sounds made so far, so that the next call returns just those of this contact.
    NewSounds();
    EXPECT_EQ(enemy.OnHeroContact(hero), c.result);
    const std::vector<int> sounds = NewSounds();
    if (c.result == 1) {
      EXPECT_EQ(enemy.events, std::vector<std::string>{"hit"});
      EXPECT_EQ(sounds, std::vector<int>{SoundIds::kMonster});
      EXPECT_EQ(hero->mVelocity.mY, -3);
      EXPECT_EQ(hero->mPushY, -3);
      // The impulse time of 250 ms is 25 ticks of 10 ms, and the total expected here is one less,
      // 24.
      EXPECT_EQ(hero->mPushTotal, 24u);
      EXPECT_EQ(context.mMonstersKnockedOut, 1);
    } else if (c.result == 2) {
      EXPECT_EQ(enemy.events, std::vector<std::string>{"hurt"});
      EXPECT_EQ(hero->mVelocity.mX, c.pushX);
      EXPECT_EQ(hero->mVelocity.mY, c.pushY);
      // The collision damage of 1.5 comes off the armour of 10 that HeroAt has just restored.
      EXPECT_FLOAT_EQ(context.mArmor, 8.5f);
    } else {
      EXPECT_EQ(enemy.events, c.frozen ? std::vector<std::string>{"hit"} : std::vector<std::string>{});
      EXPECT_TRUE(sounds.empty());
      EXPECT_EQ(hero->mVelocity.mX, 0);
      EXPECT_EQ(hero->mVelocity.mY, 0);
      EXPECT_EQ(context.mArmor, 10);
    }
  }
  // Only the hero is answered.
  enemy.mDangerous = enemy.mHarmless = enemy.mFrozen = false;
  cDynamic other;
  EXPECT_EQ(enemy.OnHeroContact(&other), 0);
}

// An enemy not wholly in view for a person's reaction and a jump's rise hurts nothing by its
// touch, on land or in the water, dangerous or not (the player has not seen it coming); the
// hero still knocks it out.
TEST_F(EnemyUnit, ATouchHurtsOnlyOnceTheEnemyWasSeenLongEnough) {
  testing::IniWriter().Section("damage").Key("coll_damage", "1").Key("impulse_vel", "3").Key("damage_vel_x", "8")
      .Key("damage_vel_y", "6").Write("data/Objects/Test/TEST.ini");
  Load();
  Make();
  struct Case {
    const char* name;
    float heroFeet;
    bool dangerous;
    bool water;
    std::uint8_t seen;
    std::uint8_t justComeIntoView;
  };
  const Case cases[] = {
      {"from the side", 145, false, false, 2, 0},
      {"dangerous, from above", 120, true, false, 2, 0},
      {"from above", 120, false, false, 1, 1},
      {"swimming into it", 145, false, true, 2, 0},
  };
  // Each row runs twice, with the counter exactly at the threshold and one tick short of it. Only
  // the hurting result depends on it: the row from above gives 1 both times and leaves the armour
  // at 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enemy.mDangerous = c.dangerous;
    enemy.water = c.water;
    hero->mSwimming = c.water ? 1 : 0;
    // Without attack ticks the swimming hero is not attacking, so the water row can end in a hurt.
    hero->mAttackTicks = 0;
    for (const bool seen : {true, false}) {
      enemy.Reset();
      enemy.mShownTicks = seen ? cEnemyUnit::kShownTicks : cEnemyUnit::kShownTicks - 1;
      // Set again because Reset ran after the assignment above; the row must not depend on what
      // Reset does to the flag.
      enemy.mDangerous = c.dangerous;
      HeroAt(5, c.heroFeet);
      EXPECT_EQ(enemy.OnHeroContact(hero), seen ? c.seen : c.justComeIntoView) << (seen ? "seen" : "not yet seen");
      EXPECT_EQ(context.mArmor, seen && c.seen == 2 ? 9 : 10) << (seen ? "seen" : "not yet seen");
    }
  }
}

// An enemy's time in view counts from its reset (the level's activation of it, as when the view
// comes back to it): one reset while wholly in view hurts nothing by its touch until it has
// stood in view for the reaction and the rise again, however long it was seen before.
TEST_F(EnemyUnit, AnEnemyResetInViewWaitsToBeSeenAgainBeforeItsTouchHurts) {
  testing::IniWriter().Section("damage").Key("coll_damage", "1").Write("data/Objects/Test/TEST.ini");
  Load();
  Make();
  const FPoint min{enemy.mX + enemy.mBoundX, enemy.mY + enemy.mBoundY};
  // A precondition of the count: if the box were not wholly in view, the ticks below would not add
  // up and the loop would end without a hurt.
  ASSERT_TRUE(context.mLevel->IsBoxWithinView(min, {min.mX + enemy.mBoundW, min.mY + enemy.mBoundH}));
  // First after the fixture's count, then after one the enemy's own updates reached.
  for (const char* before : {"seen long enough", "seen long enough through its updates"}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(enemy.IsShownLongEnough());
    enemy.Reset();
    int hurt = -1;
    // Runs to twice the threshold, so a late hurt is still caught and reported with its tick.
    // HeroAt is called on each tick to keep the hero's feet at 145, below the knock-out line,
    // where a touch hurts.
    for (int tick = 1; tick <= 2 * cEnemyUnit::kShownTicks && hurt < 0; ++tick) {
      enemy.Update();
      HeroAt(5, 145);
      if (enemy.OnHeroContact(hero) == kContactHeroHurt) hurt = tick;
    }
    EXPECT_EQ(hurt, int{cEnemyUnit::kShownTicks});
  }
}

// In water the height of the feet does not decide. The hero needs a movement towards the enemy and
// attack ticks inside a window: 51 and 80 succeed, 50 and 101 fail. Otherwise it is hurt and
// pushed away along the line between the centres.
TEST_F(EnemyUnit, WaterRuleKnocksOutOnAnAttackTowardsItAndPushesAlongTheCentreLine) {
  testing::IniWriter().Section("damage").Key("coll_damage", "1").Key("damage_vel_x", "8").Key("damage_vel_y", "2")
      .Write("data/Objects/Test/TEST.ini");
  Load();
  Make();
  enemy.water = true;
  hero->mSwimming = 1;
  // Enemy centre (0, 125).
  struct Case {
    std::uint32_t attackTicks;
    int animation;
    FPoint heroCentre;
    FPoint heroVelocity;
    std::uint8_t result;
  };
  const Case cases[] = {
      {80, 11, {-30, 125}, {2, 0}, 1},
      {80, 11, {-30, 125}, {-2, 0}, 2},
      {101, 11, {-30, 125}, {2, 0}, 2},
      {51, 0, {0, 105}, {0, 1}, 1},
      {50, 11, {-30, 85}, {2, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attackTicks);
    HeroAt(c.heroCentre.mX, c.heroCentre.mY + hero->mBoundH / 2);
    hero->mAttackTicks = c.attackTicks;
    hero->mAnimIndex = static_cast<std::uint8_t>(c.animation);
    hero->mVelocity = c.heroVelocity;
    EXPECT_EQ(enemy.OnHeroContact(hero), c.result);
  }
  // The last case: the hero at (-30, -40) from the enemy's centre gets (-4.8, -6.4) on (2, 0).
  EXPECT_FLOAT_EQ(hero->mVelocity.mX, 2 - 4.8f);
  EXPECT_FLOAT_EQ(hero->mVelocity.mY, -6.4f);
}

TEST_F(EnemyUnit, PowerUpsReactOnceAndTheFreezeTintFadesInAndBlinks) {
  Load();
  Make();
  enemy.mPlayer.mFlags |= kAnimPlaying;
  context.freeze = true;
  context.sleep = true;
  // Three updates under both power-ups must log each reaction once: the enemy reacts to the
  // change, not to the state.
  for (int i = 0; i < 3; ++i) enemy.Update();
  EXPECT_EQ(enemy.events, (std::vector<std::string>{"freeze", "sleep"}));
  EXPECT_TRUE(enemy.mFrozen);
  EXPECT_EQ(enemy.mPlayer.mFlags & kAnimPlaying, 0);
  context.freeze = false;
  context.sleep = false;
  enemy.Update();
  enemy.Update();
  EXPECT_EQ(enemy.events, (std::vector<std::string>{"freeze", "sleep", "wake"}));
  EXPECT_FALSE(enemy.mFrozen);
  EXPECT_NE(enemy.mPlayer.mFlags & kAnimPlaying, 0);

  struct Case {
    std::int32_t left;
    std::uint32_t corner;
    std::uint32_t additive;
  };
  // The remaining time counts down from 10000. The tint fades in over the first 200 ms, so at 9900
  // each channel is half way: 0x80 has only reached 0xC0, and the additive 0x18 is 0x0C. Near the
  // end the tint blinks in steps of 80 ms, with even quotients tinted and odd ones plain.
  const Case cases[] = {
      {9900, 0xFFC0C0FFu, 0x000C0C10u},  // half way into the fade
      {10000, 0xFFFFFFFFu, 0},
      {5000, 0xFF8080FFu, 0x00181820u},
      {950, 0xFFFFFFFFu, 0},             // 950 / 80 = 11: plain
      {870, 0xFF8080FFu, 0x00181820u},   // 10: tinted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    context.freezeLeft = c.left;
    std::uint32_t corner = 0xFFFFFFFFu;
    std::uint32_t additive = 0;
    enemy.GetFreezeTint(corner, additive);
    EXPECT_EQ(corner, c.corner);
    EXPECT_EQ(additive, c.additive);
  }
}

TEST_F(EnemyUnit, FrozenDrawingTintsACopyOfTheColours) {
  Load();
  Make();
  sAnimDesc desc;
  desc.mImage = textures.Add("enemy.tga", 40, 50);
  desc.mFrames = 1;
  desc.mTime = 10;
  desc.mBbxs = 40;
  desc.mBbys = 50;
  enemy.mAnimTable = &desc;
  enemy.PlayAnimation(0, true, false, true);
  wexo_world_test::RecordingScreen screen;
  enemy.Draw();
  // 870 lies in a tinted step of the blink, 870 / 80 = 10, so the second drawing must differ in
  // colour.
  context.freezeLeft = 870;
  enemy.mFrozen = true;
  enemy.Draw();
  enemy.mFrozen = false;
  enemy.Draw();
  ASSERT_EQ(screen.image.quads.size(), 3u);
  const auto& plain = screen.image.quads[0];
  const auto& tinted = screen.image.quads[1];
  const auto& after = screen.image.quads[2];
  ASSERT_FALSE(plain.empty());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(after[i].mColor, plain[i].mColor);
    EXPECT_EQ(tinted[i].mX, plain[i].mX);
    EXPECT_NE(tinted[i].mColor, plain[i].mColor);
  }
  // The enemy's own corner colour is still white after a tinted drawing, so the tint does not add
  // up from frame to frame.
  EXPECT_EQ(enemy.mCornerColor[0], 0xFFFFFFFFu);
}

TEST_F(EnemyUnit, DropsFollowThePresetAndTheNoDropFlag) {
  testing::IniWriter().Section("drop_item").Key("min", "2").Key("delta", "3").Key("a0", "30").Key("a1", "150")
      .Write("data/Objects/Test/TEST.ini");
  testing::IniWriter().Section("drop_item").Key("min", "258").Key("delta", "0").Write("data/Objects/Test/FIXED.ini");
  testing::IniWriter().Section("drop_item").Key("min", "-1").Key("delta", "2147483647").Write("data/Objects/Test/HUGE.ini");
  Load();
  Make();
  auto coins = [&] {
    int n = 0;
    for (int i = 0; i < context.mLevel->mSpawnQueue.Count(); ++i) {
      n += dynamic_cast<cDynamicCoin*>(context.mLevel->mSpawnQueue[i]) != nullptr ? 1 : 0;
    }
    return n;
  };
  // Counts the coins as a difference, so coins queued earlier do not matter, and then ticks the
  // level so the queue is processed between drops.
  auto drop = [&] {
    const int before = coins();
    enemy.DropItems();
    const int dropped = coins() - before;
    Tick();
    return dropped;
  };
  std::set<int> seen;
  // The count is min plus a random number below delta, here 2 + (0 to 2). Sixty drops make it
  // practically certain that all three counts turn up, and no 5 may appear.
  for (int i = 0; i < 60; ++i) seen.insert(drop());
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
  context.mNoDrop = 1;
  EXPECT_EQ(drop(), 0);
  context.mNoDrop = 0;
  // Uses a new preset name, because a known name would return the earlier preset without reading
  // the file. 258 modulo 256 is 2.
  enemy.LoadPreset("e_fixed", "data/Objects/Test/FIXED.ini");
  EXPECT_EQ(drop(), 2) << "the count is taken modulo 256";
  enemy.LoadPreset("e_huge", "data/Objects/Test/HUGE.ini");
  // The sum runs from -1 to over two thousand million, so the test checks just that the count
  // stays within 0 to 255.
  const int huge = drop();
  EXPECT_GE(huge, 0);
  EXPECT_LT(huge, 256);
}

// A patrol range stretches the box on the side it points to: -200 moves the left edge from -20 to
// -220 and leaves the right edge at 20, while +30 downwards moves the bottom from 150 to 180.
TEST_F(EnemyUnit, WorldBoxCoversThePatrolArea) {
  Load();
  Make();
  enemy.mPatrolRangeX = -200;
  FPoint min;
  FPoint max;
  enemy.GetWorldBox(min, max);
  EXPECT_EQ(min.mX, -220);
  EXPECT_EQ(max.mX, 20);
  EXPECT_EQ(min.mY, 100);
  EXPECT_EQ(max.mY, 150);
  enemy.mPatrolRangeX = 0;
  enemy.mPatrolRangeY = 30;
  enemy.GetWorldBox(min, max);
  EXPECT_EQ(min.mX, -20);
  EXPECT_EQ(max.mY, 180);
}

TEST_F(EnemyUnit, ReachTestsNeedAStrictOverlapAcrossAndMeasureTheGap) {
  Load();
  Make();
  // Enemy box x -20..20, y 100..150; the hero 20 x 40 placed by its centre.
  struct Case {
    FPoint heroCentre;
    float reach;
    float margin;
    int x;
  };
  // In the first row the hero spans 50 to 70, so the gap from 20 is 30 and just within reach. In
  // the overlapping row it spans 15 to 35, so the gaps on both sides are negative and count as
  // within reach, and the answer is -1 although its centre is to the right.
  const Case cases[] = {
      {{60, 125}, 30, 0, 1},     // gap 30 to the right
      {{61, 125}, 30, 0, 0},     // gap 31
      {{-60, 125}, 30, 0, -1},   // to the left
      {{25, 125}, 30, 0, -1},    // overlapping: the gap is negative
      {{60, 60}, 30, 0, 0},      // bottom 80 above the top 100
      {{60, 70}, 30, 0, 0},      // bottom 90: no overlap
      {{60, 70}, 30, 10, 0},     // bottom 90 touches 100 - 10: strict
      {{60, 70}, 30, 10.5f, 1},
      {{60, 190}, 30, 0, 0},     // top 170 below the bottom 150
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.heroCentre.mX) + "," + ::testing::PrintToString(c.heroCentre.mY));
    hero->mX = c.heroCentre.mX - hero->mBoundX - hero->mBoundW / 2;
    hero->mY = c.heroCentre.mY - hero->mBoundY - hero->mBoundH / 2;
    EXPECT_EQ(enemy.TargetInReachX(hero, c.reach, c.margin), c.x);
  }
  hero->mX = -hero->mBoundX - hero->mBoundW / 2;
  hero->mY = 210 - hero->mBoundY - hero->mBoundH / 2;  // top 190: 40 below
  EXPECT_EQ(enemy.TargetInReachY(hero, 40, 0), 1);
  EXPECT_EQ(enemy.TargetInReachY(hero, 39, 0), 0);
  EXPECT_EQ(enemy.TargetInReachX(nullptr, 100, 100), 0);
  // A real target gives -1 or 1, with a tie counted as left, so 0 is free to mean no target.
  EXPECT_EQ(enemy.TargetSideX(hero), -1) << "equal centres are not to the right";
  EXPECT_EQ(enemy.TargetSideX(nullptr), 0);
}

TEST_F(EnemyUnit, WayIsBlockedByWallsAndLedgesButNotByFlatFloorOrPlatforms) {
  withFloor = false;
  // Floor y 0 from -300 to 300 with a wall at x 200, a one-way platform from 300 on; a ledge
  // at -300.
  map.Wall(-300, 0, 300, 0, 1);
  map.Wall(200, 0, 200, -100, 1);
  map.Wall(300, 0, 600, 0, 0);
  Load(-1000, -500);
  // Set up by hand instead of through Make, because here the box must stand on its position: it
  // runs from -40 to 0, so mY = 0 puts its bottom on the floor.
  enemy.Setup(context.mLevel, &proto);
  enemy.mBoxX = enemy.mBoundX = -10;
  enemy.mBoxY = enemy.mBoundY = -40;
  enemy.mBoxW = enemy.mBoundW = 20;
  enemy.mBoxH = enemy.mBoundH = 40;
  struct Case {
    float x;
    int facing;
    bool blocked;
  };
  // At 185 the box ends at 195, so the wall at 200 is inside the probe length of 10. At -285 it
  // ends at -295, 5 px short of the ledge. Facing away from either, the way is free.
  const Case cases[] = {
      {0, 1, false},      // flat floor
      {0, -1, false},
      {185, 1, true},     // the wall 5 px ahead
      {185, -1, false},
      {-285, -1, true},   // the ledge ahead
      {400, 1, false},    // on the one-way platform
      {400, -1, false},
  };
  for (const Case& c : cases) {
    // Adds a tenth in the facing direction, so two rows at the same x get different traces, such
    // as 185.1 and 184.9.
    SCOPED_TRACE(c.x + c.facing * 0.1f);
    enemy.mX = c.x;
    enemy.mY = 0;
    EXPECT_EQ(enemy.IsWayBlocked(c.facing, 10), c.blocked);
  }
}

}  // namespace
}  // namespace Wexo

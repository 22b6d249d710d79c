// The level context's events, counters, presets, level totals and moving-coin batches, and the
// camera follower.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/Properties.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cStaticCoin.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/IniWriter.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

// Two fixtures drive the same context class from different sides. LevelContext writes small ini
// and map files, loads them and reads back the counters, presets, totals and coins that loading
// and updating leave. Camera drives the follower inside the context, either directly on a bare
// level or through UpdateLevel with a hero. The log collects the context's callbacks and is
// emptied in SetUp, so each test sees its own. A level is made with NewLevel before anything is
// set on it or loaded into it.
std::vector<std::string> gLog;

// The moving coins of the level, in the order they were spawned.
std::vector<cDynamicCoin*> MovingCoins(cLevel& level) {
  std::vector<cDynamicCoin*> coins;
  for (cInstance* object : level.mObjects) {
    if (auto* coin = dynamic_cast<cDynamicCoin*>(object)) coins.push_back(coin);
  }
  // Spawned objects wait in the queue until the level takes them in during an update. Reading the
  // queue after the objects finds each coin in either place and keeps the older ones first.
  for (cInstance* object : level.mSpawnQueue) {
    if (auto* coin = dynamic_cast<cDynamicCoin*>(object)) coins.push_back(coin);
  }
  return coins;
}

// Stands in for the screen that reacts to the context: the two callbacks leave their names in the
// log, and a plain field answers whether the level is over, so a test can switch that at will.
class RecordingContext : public cContext {
 public:
  void OnLostLife() override { gLog.push_back("OnLostLife"); }
  void OnGameOver() override { gLog.push_back("OnGameOver"); }
  bool IsLevelOver() override { return mLevelOver; }
  bool mLevelOver = false;
};

int gPresetsDeleted = 0;
// Counts deletions through the virtual destructor, so a preset deleted through its base pointer is
// counted too.
struct CountedPreset : cPreset {
  ~CountedPreset() override { ++gPresetsDeleted; }
};

// Writes the scores and drop counts that the totals below are worked out from: 10 for a small
// coin, 50 for a big one, 200 for a life, 100 for a lucky star. The ini cache is emptied on both
// sides of a test, so values read by one test do not answer for the files of another.
class LevelContext : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    IniFreeCache();
    testing::IniWriter ini;
    ini.Section("coin_small").Key("score", "10");
    ini.Section("coin_big").Key("score", "50");
    ini.Section("life").Key("score", "200");
    ini.Section("lucky_star").Key("score", "100");
    ini.Write("data/objects/bonus/bonus.ini");
    // The warriors of kind 0 drop 2 + up to 3 coins.
    testing::IniWriter().Section("drop_item").Key("min", "2").Key("delta", "3").Write("data/objects/dog/dog.ini");
    RegisterLevelObjectClasses();
    // The templates are made with a loader that returns null for every name, so the emitters can
    // start without any images.
    CreateEmitterTemplates([](const std::string&) { return nullptr; });
  }
  void TearDown() override {
    DeleteEmitterTemplates();
    IniFreeCache();
  }
  // A new level of the map, with the flag set as the screen sets it.
  void Load(MapBuilder& map, bool noDrop = false) {
    ASSERT_TRUE(map.Write("level.map")) << map.Error();
    context.NewLevel();
    // The flag has to be set before LoadLevel, because the drop totals are worked out while
    // loading.
    context.mNoDrop = noDrop ? 1 : 0;
    context.LoadLevel("level.map");
  }
  MapObjectBuilder& Coin(MapBuilder& map, int kind, int order = 0) {
    return map.Object(map.Proto(kTypeStaticCoin)).Effect("kind", kind).Effect("order", order);
  }

  // Declared before the context, so the folder is destroyed after it.
  testing::ScratchFolder folder{"wexo-context"};
  RecordingContext context;
};

TEST_F(LevelContext, EventsAndCounters) {
  struct LivesCase {
    std::int32_t before;
    std::int32_t value;
    const char* event;
    std::int32_t after;
  };
  // Zero or less ends the game and is stored as 0, a lower count above zero loses a life, and a
  // higher one raises no event.
  for (const LivesCase& c : {LivesCase{1, 0, "OnGameOver", 0}, LivesCase{3, 2, "OnLostLife", 2},
                             LivesCase{0, -1, "OnGameOver", 0}, LivesCase{2, 5, nullptr, 5}}) {
    SCOPED_TRACE(c.value);
    gLog.clear();
    context.mLives = c.before;
    context.SetLives(c.value, 0);
    EXPECT_EQ(context.mLives, c.after);
    EXPECT_EQ(gLog, c.event != nullptr ? std::vector<std::string>{c.event} : std::vector<std::string>{});
  }
  context.mArmorMax = 5;
  context.SetArmor(7.5f, 0);
  EXPECT_FLOAT_EQ(context.mArmor, 5);
  context.mOxygenMax = 10;
  context.SetOxygen(-3, 0);
  EXPECT_FLOAT_EQ(context.mOxygen, 0);

  context.NewLevel();
  context.mLives = 2;
  context.mArmorMax = 5;
  context.mArmor = 1;
  struct BonusCase {
    const char* name;
    std::int16_t type;
    int kind;
    // For a flying coin: thrown as a moving coin.
    bool counts;
    std::int32_t score;
    std::int32_t lives;
    float armor;
    std::int32_t stars;
    std::int32_t collected;
  };
  // Kinds without an effect of their own, such as 25 and 255, still count as collected. A flying
  // coin gives its score either way but counts only after StartMovingCoin.
  const BonusCase cases[] = {
      {"life", kTypeStaticCoin, 12, true, 200, 3, 1, 0, 1},
      {"armor", kTypeStaticCoin, 13, true, 0, 2, 2, 0, 1},
      {"lucky star", kTypeStaticCoin, 18, true, 100, 2, 1, 1, 1},
      {"kind 25", kTypeStaticCoin, 25, true, 0, 2, 1, 0, 1},
      {"kind 255", kTypeStaticCoin, 255, true, 0, 2, 1, 0, 1},
      {"moving coin", cDynamicCoin::kTypeId, 1, true, 50, 2, 1, 0, 1},
      {"flying coin without the flag", cDynamicCoin::kTypeId, 1, false, 50, 2, 1, 0, 0},
      {"not a coin", 1107, 1, true, 0, 2, 1, 0, 0},
  };
  for (const BonusCase& c : cases) {
    SCOPED_TRACE(c.name);
    cProto proto(c.type);
    cStaticCoin placed;
    cDynamicCoin flying;
    cInstance* coin = &placed;
    if (c.type == cDynamicCoin::kTypeId) {
      flying.Setup(nullptr, &proto);
      flying.mKind = static_cast<std::uint8_t>(c.kind);
      if (c.counts) flying.StartMovingCoin(25, 700);
      coin = &flying;
    } else {
      // The last case is a cStaticCoin object with another type in its proto. It earns nothing, so
      // the type decides and not the C++ class.
      placed.Setup(nullptr, &proto);
      placed.mKind = static_cast<std::uint8_t>(c.kind);
    }
    // All cases share one context, so everything a bonus can change is put back first.
    context.mScore = 0;
    context.mLives = 2;
    context.mArmor = 1;
    context.mLuckyStarsCollected = 0;
    context.mCoinsCollected = 0;
    context.OnBonus(coin);
    EXPECT_EQ(context.mScore, c.score);
    EXPECT_EQ(context.mLives, c.lives);
    EXPECT_FLOAT_EQ(context.mArmor, c.armor);
    EXPECT_EQ(context.mLuckyStarsCollected, c.stars);
    EXPECT_EQ(context.mCoinsCollected, c.collected);
  }

  cEntrance gate;
  cDynamic notAGate;
  EXPECT_FALSE(context.IsExitReached());
  // State 4 comes after 3 on purpose: the answer follows the latest touch, so a gate in another
  // state takes it back.
  for (std::uint32_t state : {0u, 2u, 3u, 4u}) {
    gate.mGateState = state;
    context.OnExitTouched(&gate);
    EXPECT_EQ(context.IsExitReached(), state == 3) << state;
  }
  context.OnExitTouched(&notAGate);
  EXPECT_FALSE(context.IsExitReached());
}

TEST_F(LevelContext, PresetsByExactNameNewestFirstDeletedWithTheLevel) {
  gPresetsDeleted = 0;
  context.NewLevel();
  CountedPreset* walker = context.GetPreset<CountedPreset>("walker_big", "a.ini");
  // The second name is the beginning of the first, and its preset is newer and so searched first.
  // A lookup by prefix would return the wrong one for either name.
  CountedPreset* other = context.GetPreset<CountedPreset>("walker", "a.ini");
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(context.mPresets[0], other);
  EXPECT_EQ(context.mPresets[1], walker);
  EXPECT_EQ(context.GetPreset<CountedPreset>("walker_big", "a.ini"), walker);
  EXPECT_EQ(context.mPresets.Count(), 2);
  EXPECT_EQ(FindPreset(context.mPresets, "walker_b"), nullptr);
  EXPECT_EQ(FindPreset(context.mPresets, "walker"), other);
  context.NewLevel();
  EXPECT_EQ(gPresetsDeleted, 2);
  EXPECT_EQ(context.mPresets.Count(), 0);
  {
    // This context is left without a call to NewLevel, so the third deletion comes from its
    // destructor.
    RecordingContext scoped;
    scoped.GetPreset<CountedPreset>("x", "a.ini");
  }
  EXPECT_EQ(gPresetsDeleted, 3);
}

TEST_F(LevelContext, LoadCountsTotalsAndPlacesHeroAndCamera) {
  auto build = [&](MapBuilder& map, std::uint8_t movingCoins) {
    MapSettings settings;
    settings.movingCoins = movingCoins;
    map.Settings(settings).Size(2000, 2000);
    for (int i = 0; i < 3; ++i) map.Object(map.Proto(212)).Box(0, 0, 10, 10);
    for (int kind : {0, 1, 12, 18, 18}) Coin(map, kind);
    for (int i = 0; i < 2; ++i) map.Object(map.Proto(1107)).Effect("kind", 0);
    map.Object(map.Proto(1119));
    map.Object(map.Proto(1122));
    map.Object(map.Proto(1116));
    map.Object(map.Proto(1116));
    map.Object(map.Proto(kTypeHero)).Position(100, 50).Box(0, 0, 40, 80);
    map.Object(map.Proto(kTypeHero)).Position(500, 50).Box(0, 0, 40, 80);
  };
  {
    MapBuilder map;
    build(map, 0);
    context.mCameraHeld = 1;
    Load(map);
  }
  EXPECT_EQ(context.mSecretTotal, 3);
  EXPECT_EQ(context.mStaticCoinTotal, 5);
  // Kinds 0, 1, 12 and two of 18 add up to 10 + 50 + 200 + 100 + 100 = 460.
  EXPECT_EQ(context.mCoinScoreTotal, 460);
  EXPECT_EQ(context.mLuckyStarsTotal, 2);
  EXPECT_EQ(context.mMonsterTotal, 4);
  // Two warriors drop at least 2 coins each, counted as small ones: 2 * 2 * 10 = 40. At most they
  // drop 2 + 3 each, counted as big ones: 2 * 5 * 50 = 500.
  EXPECT_EQ(context.mWarriorDropMin, 40);
  EXPECT_EQ(context.mWarriorDropMax, 500);
  EXPECT_EQ(context.mBoxDropMin, 100);
  EXPECT_EQ(context.mBoxDropMax, 1000);
  ASSERT_NE(context.mHero, nullptr);
  EXPECT_FLOAT_EQ(context.mHero->mX, 100);
  EXPECT_EQ(context.mCameraHeld, 0);
  // The first hero in the map is used and the second ignored. The camera starts at the middle of
  // its box: 100 + 40 / 2 = 120 and 50 + 80 / 2 = 90.
  EXPECT_FLOAT_EQ(context.mLevel->mCameraCenter.mX, 120);
  EXPECT_FLOAT_EQ(context.mLevel->mCameraCenter.mY, 90);
  for (cInstance* object : context.mLevel->mObjects) EXPECT_TRUE(object->IsAlive());
  {
    MapBuilder map;
    build(map, 3);
    Load(map, true);
  }
  // The flag takes away the warriors' drops but not those of the boxes.
  EXPECT_EQ(context.mWarriorDropMin, 0);
  EXPECT_EQ(context.mWarriorDropMax, 0);
  EXPECT_EQ(context.mBoxDropMin, 100);
  EXPECT_EQ(context.mCoinPlaces.Count(), 5);
  for (cInstance* object : context.mLevel->mObjects) {
    // In a level with moving coins the placed coins serve as places only: they are remembered in
    // mCoinPlaces and are not alive themselves.
    EXPECT_EQ(object->IsAlive(), object->TypeId() != kTypeStaticCoin);
  }
  {
    MapBuilder map;
    map.Size(2000, 2000);
    Load(map);
  }
  // The hero of the level before must not remain in the context, since its level is gone.
  EXPECT_EQ(context.mHero, nullptr);
  EXPECT_FLOAT_EQ(context.mLevel->mCameraCenter.mX, 0);
  EXPECT_FLOAT_EQ(context.mLevel->mCameraCenter.mY, 0);
}

// A preset's drop counts are any 32-bit numbers: the totals wrap as 32-bit values, without
// overflowing.
TEST_F(LevelContext, DropTotalsOfExtremePresetsWrap) {
  // Replaces the file from SetUp before the first Load, so the presets read these counts.
  testing::IniWriter()
      .Section("drop_item")
      .Key("min", "2147483647")
      .Key("delta", "2147483647")
      .Write("data/objects/dog/dog.ini");
  MapBuilder map;
  map.Size(2000, 2000);
  for (int i = 0; i < 2; ++i) map.Object(map.Proto(1107)).Effect("kind", 0);
  Load(map);
  // Two warriors of 2^31 - 1 each: 2^32 - 2, that is -2, times the small coin's 10.
  EXPECT_EQ(context.mWarriorDropMin, -20);
  // Each warrior's minimum and delta make -2; two make -4, times the big coin's 50.
  EXPECT_EQ(context.mWarriorDropMax, -200);
  EXPECT_EQ(context.mMonsterTotal, 2);
}

TEST_F(LevelContext, HeroKeysAndMouse) {
  MapBuilder map;
  map.Size(2000, 2000);
  map.Object(map.Proto(kTypeHero)).Box(0, 0, 40, 80);
  Load(map);
  ASSERT_NE(context.mHero, nullptr);
  context.SetHeroKey(8, true, 1234);
  EXPECT_EQ(context.mHero->mKeys[8].mTime, 1234u);
  EXPECT_EQ(context.mHero->mKeys[8].mDown, 1);
  // Slot 8 is the last one. The slots outside the range carry a time of their own, 99, so a stray
  // write to any key would show in the loop below.
  for (int slot : {9, -1, 1000}) context.SetHeroKey(slot, true, 99);
  for (const HeroKey& key : context.mHero->mKeys) EXPECT_NE(key.mTime, 99u);
  context.HeroMouse(1, 5, 5);
}

TEST_F(LevelContext, MovingCoinBatches) {
  struct Case {
    const char* name;
    int staticCoins;
    bool allCoins;
    int perBatch;
    int collected;
    int expected;
  };
  // Where all coins are asked for, a batch is cut to what is left: 12 placed less 11 collected
  // leaves 1 of the 3. Without that setting the batch stays full, but a level with no placed coin
  // gets none.
  for (const Case& c : {Case{"all coins, one left", 12, true, 3, 11, 1}, Case{"no static coin", 0, false, 3, 0, 0},
                        Case{"batch of three", 4, false, 3, 0, 3}, Case{"all collected", 4, true, 3, 4, 0}}) {
    SCOPED_TRACE(c.name);
    MapBuilder map;
    MapSettings settings;
    settings.allCoins = c.allCoins ? 1 : 0;
    settings.movingCoins = static_cast<std::uint8_t>(c.perBatch);
    settings.coinLife = 5;
    map.Settings(settings).Size(2000, 2000);
    for (int i = 0; i < c.staticCoins; ++i) Coin(map, 0).Position(static_cast<float>(i), 0);
    Load(map);
    // Set after Load, because loading begins with a new level.
    context.mCoinsCollected = c.collected;
    context.UpdateLevel();
    EXPECT_EQ(context.mMovingCoinsAlive, c.expected);
    EXPECT_EQ(static_cast<int>(MovingCoins(*context.mLevel).size()), c.expected);
  }
}

TEST_F(LevelContext, MovingCoinsCycleThroughThePlacesInOrder) {
  MapBuilder map;
  MapSettings settings;
  settings.movingCoins = 3;
  settings.coinLife = 7;
  map.Settings(settings).Size(2000, 2000);
  MapLayerBuilder& layer = map.Layer("coins");
  // Orders 3, 1, 2, 1 give the places 1, 3, 2, 0 by position.
  const int orders[] = {3, 1, 2, 1};
  for (int i = 0; i < 4; ++i) Coin(map, 10 + i, orders[i]).Position(100.0f * static_cast<float>(i), 50).Layer(layer);
  Load(map);
  ASSERT_EQ(context.mCoinPlaces.Count(), 4);
  context.UpdateLevel();
  // Each takes its place's kind, position and layer, stands still, and fades in over 25 ticks to
  // live the level's 7 s.
  struct Expected {
    int kind;
    float x;
  };
  // Sorted by order, equal orders keep their place in the map: places 1 and 3 with order 1, then
  // 2, then 0. The kinds are 10 plus the place and x is 100 times it, so a batch of three gives
  // 11, 13, 12.
  const Expected first[] = {{11, 100}, {13, 300}, {12, 200}};
  std::vector<cDynamicCoin*> coins = MovingCoins(*context.mLevel);
  ASSERT_EQ(coins.size(), 3u);
  cLayer* coinLayer = context.mCoinPlaces[0]->mLayer;
  ASSERT_NE(coinLayer, nullptr);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const cDynamicCoin& coin = *coins[i];
    EXPECT_EQ(coin.mKind, first[i].kind);
    EXPECT_FLOAT_EQ(coin.mX, first[i].x);
    EXPECT_FLOAT_EQ(coin.mY, 50);
    EXPECT_EQ(coin.mLayer, coinLayer);
    EXPECT_FLOAT_EQ(coin.mVelocity.mX, 0);
    EXPECT_FLOAT_EQ(coin.mVelocity.mY, 0);
    EXPECT_EQ(coin.mMovingCoin, 1);
    EXPECT_EQ(coin.mFadeInTicks, 25u);
    EXPECT_EQ(coin.mLifeTicks, 700u);
  }
  // The sparkle of the last coin: two emitters started on the level's particle system.
  cParticleSystem& particles = *context.mLevel->mParticles;
  // Each coin starts two emitters, so the three coins take 0 to 5 and the last one has 4 and 5.
  ParticleEmitter& sparks = *particles.GetEmitter(4);
  ParticleEmitter& glow = *particles.GetEmitter(5);
  EXPECT_EQ(sparks.mTemplates[0], EmitterTemplateTable[82]);
  EXPECT_EQ(sparks.mTemplates[1], EmitterTemplateTable[81]);
  EXPECT_EQ(sparks.mTemplateCount, 2);
  EXPECT_FLOAT_EQ(sparks.mRate, 200);
  EXPECT_EQ(sparks.mDuration, 250);
  EXPECT_EQ(sparks.mLife, 600);
  EXPECT_EQ(sparks.mLifeSpread, 200);
  EXPECT_EQ(sparks.mPositionArea.mKind, kAreaRadial);
  EXPECT_FLOAT_EQ(sparks.mPositionArea.mP[0], 200);
  EXPECT_FLOAT_EQ(sparks.mPositionArea.mP[7], -5);
  EXPECT_EQ(glow.mTemplates[0], EmitterTemplateTable[83]);
  EXPECT_FLOAT_EQ(glow.mRate, 20);
  EXPECT_EQ(glow.mDuration, 250);
  EXPECT_EQ(glow.mLife, 700);
  EXPECT_EQ(glow.mPositionArea.mKind, kAreaPoint);

  // While a coin is alive, or the level is over, no batch; the level still updates.
  context.UpdateLevel();
  EXPECT_EQ(MovingCoins(*context.mLevel).size(), 3u);
  context.mMovingCoinsAlive = 0;
  // The alive count is set to 0 first, so that the level being over is the only thing left to hold
  // back the batch.
  context.mLevelOver = true;
  const int objects = context.mLevel->mObjects.Count();
  // Something waiting in the queue makes the update visible: afterwards the queue is empty,
  // although no batch was started and the object count is as before.
  ASSERT_NE(context.mLevel->Spawn(kTypeScenery), nullptr);
  context.UpdateLevel();
  EXPECT_EQ(MovingCoins(*context.mLevel).size(), 3u);
  EXPECT_EQ(context.mLevel->mObjects.Count(), objects);
  EXPECT_EQ(context.mLevel->mSpawnQueue.Count(), 0);
  context.mLevelOver = false;
  context.UpdateLevel();
  coins = MovingCoins(*context.mLevel);
  ASSERT_EQ(coins.size(), 6u);
  // The cycle goes on where it stopped: place 0, left over from the first batch, then round again
  // to places 1 and 3.
  EXPECT_FLOAT_EQ(coins[3]->mX, 0);
  EXPECT_FLOAT_EQ(coins[4]->mX, 100);
  EXPECT_FLOAT_EQ(coins[5]->mX, 300);
}

// A follower on a level of the given size with an 800 x 600 screen.
class Camera : public ::testing::Test {
 protected:
  // Builds a bare level without a map file. The follower is set up last and starts at the origin,
  // so each call also clears the base, the look and the speeds left by the case before.
  void Level(std::int32_t width, std::int32_t height, std::uint8_t flags = 0) {
    context.NewLevel();
    context.mLevel->Reset();
    context.mLevel->mWidth = width;
    context.mLevel->mHeight = height;
    context.mLevel->mSettings.mBytes[0] = flags;
    follower.Init(&context, {0, 0});
  }
  testing::ScratchFolder folder{"wexo-camera"};
  cContext context;
  // Refers into the context, which has to be declared first to exist by then.
  ViewFollower& follower = context.mFollower;
};

TEST_F(Camera, BasePointLookAheadAndClamp) {
  struct Case {
    const char* name;
    FPoint target;
    FPoint base;
  };
  // Far from the target the base follows at a set distance: 200 gives 70, which is 130 behind in
  // x, and 200 gives 120, which is 80 behind in y. Nearer, it covers just part of the way, and
  // close by it rests.
  const Case cases[] = {
      {"x dead zone", {20, 0}, {0, 0}},      {"x soft zone", {80, 0}, {12.5f, 0}},
      {"x beyond", {200, 0}, {70, 0}},       {"x soft zone left", {-80, 0}, {-12.5f, 0}},
      {"y soft zone", {0, 100}, {0, 1.25f}}, {"y beyond", {0, 200}, {0, 120}},
      {"y beyond above", {0, -200}, {0, -120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level(4000, 4000);
    const FPoint centre = follower.Update(c.target);
    EXPECT_NEAR(follower.mBase.mX, c.base.mX, 1e-5f);
    EXPECT_NEAR(follower.mBase.mY, c.base.mY, 1e-5f);
    EXPECT_NEAR(centre.mX, c.base.mX, 1e-5f);
  }
  Level(4000, 4000);
  follower.mLookTarget = {120, 0};
  follower.Update({0, 0});
  // The speed is applied to the offset before it decays: the offset moves by 0.08 and the speed
  // left is 0.08 * 0.9 = 0.072.
  EXPECT_NEAR(follower.mLookOffset.mX, 0.08f, 1e-6f);
  EXPECT_NEAR(follower.mLookSpeed.mX, 0.072f, 1e-6f);
  // A frozen axis stops pulling; its speed decays.
  follower.mFreezeX = 1;
  follower.mLookSpeed = {1, 0};
  follower.Update({0, 0});
  EXPECT_NEAR(follower.mLookSpeed.mX, 0.7f, 1e-6f);
  follower.Update({0, 0});
  EXPECT_NEAR(follower.mLookSpeed.mX, 0.49f, 1e-6f);

  Level(4000, 4000, LevelSettings::kCameraFloor);
  // With the floor flag the centre sits 80 above a target at 0. For a target at -500 the centre
  // trails by 80, the same distance as in the table.
  EXPECT_FLOAT_EQ(follower.Update({0, 0}).mY, -80);
  EXPECT_FLOAT_EQ(follower.Update({0, -500}).mY, -420);
  Level(600, 400);
  // A level smaller than the 800 x 600 screen leaves no room to move, so the centre stays at 0 on
  // both axes.
  const FPoint small = follower.Update({300, 300});
  EXPECT_FLOAT_EQ(small.mX, 0);
  EXPECT_FLOAT_EQ(small.mY, 0);
  Level(1000, 1000);
  // The level lies around the origin, so the centre may go half the level less half the screen:
  // 500 - 400 = 100 in x and 500 - 300 = 200 in y.
  const FPoint edge = follower.ClampToLevel({5000, -5000});
  EXPECT_FLOAT_EQ(edge.mX, 100);
  EXPECT_FLOAT_EQ(edge.mY, -200);
}

TEST_F(Camera, ShakeDrawsFromTheProgramGeneratorAndDecays) {
  Level(4000, 4000);
  // A fresh generator makes the first offsets the same on every run, whatever was drawn before.
  gGameRandom = GameRandom();
  follower.StartShake(200, {2, 2});
  FPoint first = follower.Update({0, 0});
  EXPECT_NEAR(first.mX, -0.1636f, 1e-4f);
  EXPECT_NEAR(first.mY, 0.8397f, 1e-4f);
  // The strength of 2 times sin(1) is about 1.683, the furthest an offset may get.
  const float limit = 2 * std::sin(1.0f) + 1e-5f;
  // The update above was tick 1, so counting starts at 2. From tick 200 on the offset must be
  // exactly 0, not merely small.
  for (int tick = 2; tick <= 260; ++tick) {
    const FPoint offset = follower.Update({0, 0});
    EXPECT_LE(std::fabs(offset.mX), limit);
    EXPECT_LE(std::fabs(offset.mY), limit);
    if (tick >= 200) {
      EXPECT_EQ(offset.mX, 0) << tick;
      EXPECT_EQ(offset.mY, 0) << tick;
    }
  }
  // No draws once the shake is over.
  const std::uint32_t state = gGameRandom.mState;
  follower.Update({0, 0});
  EXPECT_EQ(gGameRandom.mState, state);
}

// Standing near an edge, the view leans towards the ground past it when that ground would be out
// of view (a drop's foot below, a ledge's top above), a few pixels a tick; not for ground behind
// the hero, an edge too far ahead, a pit with no foot in reach, ground the view shows anyway, or
// the floor of water the hero comes down into at its line.
TEST_F(Camera, TheViewLeansTowardsTheGroundPastTheEdgeAhead) {
  struct Case {
    const char* name;
    float heroX;
    std::int32_t facing;
    // The ground past the edge at x 0 (y grows downwards; the hero's ground is at 0); none: a pit.
    std::optional<float> beyond;
    // Whether the view leans until that ground is well inside it; otherwise it stays put.
    bool leans;
    // The level's settings flags (water below the line y 0, with 0x02).
    std::uint8_t flags = 0x01;
  };
  // Half the screen is 300 high, so ground 420 below or 380 above the hero is out of view, while a
  // step of 100 shows anyway. Facing 0 looks right, towards the edge at x 0.
  const Case cases[] = {
      {"a deep drop ahead", -100, 0, 420, true},
      {"a deep drop walked up to from further back", -280, 0, 420, true},
      {"a ledge's top ahead", -100, 0, -380, true},
      {"a deep drop behind the hero's back", -100, 1, 420, false},
      {"a deep drop beyond the look", -600, 0, 420, false},
      {"a pit", -100, 0, std::nullopt, false},
      {"a low step down", -100, 0, 100, false},
      {"a pool's floor under water that starts at the hero's feet", -100, 0, 420, false, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder map;
    map.Size(8000, 8000);
    map.Settings({c.flags});
    map.Object(map.Proto(kTypeHero)).Position(c.heroX, 0).Box(-11, -40, 22, 40);
    map.Wall(-2000, 0, 0, 0, 1);
    if (c.beyond) {
      // One call serves both cases: a positive height draws the wall down as the face of a drop, a
      // negative one draws it up as the face of a ledge, and the ground ends up on the proper side
      // each time.
      map.Wall(0, 0, 0, *c.beyond, 1);
      map.Wall(0, *c.beyond, 2000, *c.beyond, 1);
    } else {
      map.Wall(0, 0, 0, 3000, 1);
      // The far wall closes the pit without a floor, so a search downwards finds no ground to lean
      // to.
      map.Wall(1000, 3000, 1000, 0, 1);
    }
    ASSERT_TRUE(map.Write("level.map")) << map.Error();
    context.NewLevel();
    context.LoadLevel("level.map");
    ASSERT_NE(context.mHero, nullptr);
    context.mHero->mFacing = c.facing;
    // One update runs before the start is taken, so the follower's first step is not mistaken for
    // leaning.
    context.UpdateLevel();
    const FPoint start = context.mLevel->mCameraCenter;
    FPoint last = start;
    for (int tick = 0; tick < 150; ++tick) {
      context.UpdateLevel();
      const FPoint now = context.mLevel->mCameraCenter;
      EXPECT_LE(std::fabs(now.mY - last.mY), 5.0f + 1e-3f) << "a jerk at tick " << tick;
      last = now;
    }
    const cLevel& level = *context.mLevel;
    if (!c.leans) {
      EXPECT_FLOAT_EQ(last.mY, start.mY);
      continue;
    }
    // Leaning has to go on until the ground is at least 16 inside the view, not just at its
    // border.
    EXPECT_GE(*c.beyond, level.mViewMin.mY + 16);
    EXPECT_LE(*c.beyond, level.mViewMax.mY - 16);
    // The hero stays well inside the view.
    EXPECT_GE(context.mHero->mY - 40, level.mViewMin.mY + 16);
    EXPECT_LE(context.mHero->mY, level.mViewMax.mY - 16);
  }
}

TEST_F(Camera, ContextFollowsTheHeroUnlessHeld) {
  MapBuilder map;
  map.Size(4000, 4000);
  map.Object(map.Proto(kTypeHero)).Position(0, 0).Box(0, 0, 40, 80);
  ASSERT_TRUE(map.Write("level.map")) << map.Error();
  context.NewLevel();
  context.LoadLevel("level.map");
  ASSERT_NE(context.mHero, nullptr);
  context.mHero->mLookX = 1;
  context.mHero->mX = 300;
  context.UpdateLevel();
  const FPoint moved = context.mLevel->mCameraCenter;
  // The centre starts at 20, the middle of the hero's box, so anything above that shows the camera
  // has moved.
  EXPECT_GT(moved.mX, 20);
  // The look factor reaches the follower after its update.
  EXPECT_FLOAT_EQ(follower.mLookTarget.mX, 120);
  // Since the target arrives after the follower's step, the offset is still 0 and first moves in
  // the next update.
  EXPECT_FLOAT_EQ(follower.mLookOffset.mX, 0);
  context.mCameraHeld = 1;
  context.mHero->mX = 1000;
  context.UpdateLevel();
  EXPECT_FLOAT_EQ(context.mLevel->mCameraCenter.mX, moved.mX);
}

}  // namespace
}  // namespace Wexo

// Placed bonuses, flying bonuses and the coin spray.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cStaticCoin.h"
#include "game/world/Collision.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "tests/game/objects/ObjectsTestKit.h"

namespace Wexo {
namespace {

using wexo_objects_test::ObjectsTest;

// A test fills a MapBuilder, ends it with LoadWithHero, then drives coins or the spray directly
// and reads the outcome from the shared context: score, lives, armor, counters and the level's
// object list. Drawing is checked through the recording screen, which keeps its paint calls as
// text.
class Coins : public ObjectsTest {
 protected:
  // A hero at (0, 0) and whatever the test adds before.
  void LoadWithHero(MapBuilder& map) {
    // The hero goes in after the test's own objects, so those keep their places from 0 on in
    // mObjects. Tests below index that list directly.
    map.Object(map.Proto(kTypeHero)).Position(0, 0).Box(0, 0, 10, 10);
    Load(map);
    // A failed ASSERT leaves this helper only; the calling test still runs on.
    ASSERT_NE(context.mHero, nullptr);
    // Lives and armor start where one bonus shows as a step of one: 2 to 3 lives, armor 1 to 2.
    context.mLives = 2;
    context.mArmorMax = 5;
    context.mArmor = 1;
    context.mScore = 0;
  }
  // Flying bonuses the level holds once its spawn phase ran.
  std::vector<cDynamicCoin*> FlyingCoins() {
    // The result keeps the order of mObjects. SprayOne depends on that: it takes the last entry as
    // the newest coin.
    std::vector<cDynamicCoin*> out;
    for (cInstance* object : context.mLevel->mObjects) {
      if (auto* coin = dynamic_cast<cDynamicCoin*>(object)) out.push_back(coin);
    }
    return out;
  }
  cDynamicCoin* SprayOne(cInstance* dropper) {
    SprayDynamicCoins(1, {300, 300}, context.mLevel, {1, 3}, {2, 5}, dropper, nullptr, 0, 3.1415927f);
    // The spray only queues its coins, so without this update the new one would not yet be among
    // the level's objects.
    context.mLevel->Update();
    std::vector<cDynamicCoin*> coins = FlyingCoins();
    return coins.empty() ? nullptr : coins.back();
  }
  // The count runs from the start of the test, so callers compare it before and after a Draw.
  int Draws() { return static_cast<int>(screen.Calls("PaintColoredTriangles").size()); }

  wexo_world_test::RecordingScreen screen;
};

TEST_F(Coins, PlacedBonusesArePickedUpByTheHeroOnly) {
  MapBuilder map;
  MapProtoBuilder& coin = map.Proto(kTypeStaticCoin).ColorA({1, 2, 3, 4}).ColorB({5, 6, 7});
  // The six coins are static coins 0 to 5 and also objects 0 to 5 of the level; the two objects
  // after them are 6 and 7.
  map.Object(coin).Position(50, 60).Box(-8, -8, 16, 16).Effect("kind", 0).Effect("order", 3);
  map.Object(coin).Position(80, 60).Effect("kind", kBonusKindLife);
  map.Object(coin).Position(90, 60).Effect("kind", kBonusKindArmor);
  map.Object(coin).Position(100, 60).Effect("kind", kBonusKindLuckyStar).Effect("order", 35);
  // Property 75 is written as a raw byte, 19 and then 255. Both coins must end up with kind 0 and
  // its record.
  map.Object(coin).Position(110, 60).Prop(75, MapValue::Integer(MapKind::kU8, 19));
  map.Object(coin).Position(120, 60).Prop(75, MapValue::Integer(MapKind::kU8, 255));
  map.Object(map.Proto(1111)).Position(0, 100);  // a rolling stone's stand-in
  map.Object(map.Proto(1107)).Position(0, 100);  // an enemy's stand-in
  LoadWithHero(map);
  cStaticCoin* small = Find<cStaticCoin>(0);
  ASSERT_NE(small, nullptr);

  // What the play screen reads.
  EXPECT_EQ(small->KindRecord(), &context.mBonusKinds[0]);
  EXPECT_EQ(small->Position().mX, 50);
  EXPECT_EQ(small->Layer(), small->mLayer);
  EXPECT_EQ(small->CurrentFrame(), 0);
  EXPECT_EQ(small->ProtoColorA(), small->mProto->mColorA);
  EXPECT_EQ(small->ProtoColorB(), small->mProto->mColorB);
  // The two checks above compare with the prototype itself, so they would also hold if its colour
  // had stayed all ones. This one rules that out.
  EXPECT_NE(small->ProtoColorA(), 0xFFFFFFFFu);
  EXPECT_EQ(small->LuckyStarNumber(), 3);
  EXPECT_EQ(Find<cStaticCoin>(3)->LuckyStarNumber(), 3);
  // The expected star numbers fit a wrap at 32: 35 gives 3, as 35 is 32 + 3, and 65535 gives 31.
  EXPECT_EQ(LuckyStarNumber(65535), 31);
  for (int nth : {4, 5}) {
    EXPECT_EQ(Find<cStaticCoin>(nth)->mKind, 0) << nth;
    EXPECT_EQ(Find<cStaticCoin>(nth)->KindRecord(), &context.mBonusKinds[0]) << nth;
  }

  // Glow 0, glow 1, then the coin itself.
  small->Draw();
  const std::vector<std::string> calls = screen.Calls("PaintColoredTriangles");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].find("glow.tga"), std::string::npos);
  EXPECT_NE(calls[1].find("glow.tga"), std::string::npos);
  EXPECT_NE(calls[2].find("coin.tga"), std::string::npos);

  // Two foreign objects and another coin touch it. The cast gives the braced list a single element
  // type, which the range-for needs to deduce it.
  for (cInstance* other : {context.mLevel->mObjects[6], context.mLevel->mObjects[7],
                           static_cast<cInstance*>(Find<cStaticCoin>(1))}) {
    small->OnTouch(other);
  }
  small->OnTouch(nullptr);
  // None of these touches, the null one included, may have used the coin up or counted it.
  EXPECT_TRUE(small->IsAlive());
  EXPECT_EQ(small->mCategory, cStaticCoin::kCategory);
  EXPECT_EQ(context.mCoinsCollected, 0);

  // The numbers are totals after the pickup, not its own gain, so the rows hold only when touched
  // in the listed order.
  struct Pick {
    int nth;
    std::int32_t score, lives;
    float armor;
    std::int32_t stars;
  };
  // Score runs 10, then 10 + 130 = 140, then 140 + 140 = 280, then 280 + 190 = 470. The life bonus
  // raises lives to 3, the armor bonus armor to 2, and the last row brings the first star.
  const Pick picks[] = {{0, 10, 2, 1, 0}, {1, 10 + 130, 3, 1, 0}, {2, 140 + 140, 3, 2, 0}, {3, 280 + 190, 3, 2, 1}};
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.nth);
    cStaticCoin* picked = Find<cStaticCoin>(p.nth);
    picked->OnTouch(context.mHero);
    EXPECT_EQ(context.mScore, p.score);
    EXPECT_EQ(context.mLives, p.lives);
    EXPECT_FLOAT_EQ(context.mArmor, p.armor);
    EXPECT_EQ(context.mLuckyStarsCollected, p.stars);
    EXPECT_EQ(context.mCoinsCollected, p.nth + 1);
    EXPECT_FALSE(picked->IsAlive());
    EXPECT_EQ(picked->mCategory, 0);
  }
  // A reset must not bring back a coin that was already picked up.
  small->Reset();
  EXPECT_FALSE(small->IsAlive());
}

TEST_F(Coins, SprayKindsFollowTheWeightsOfLivesAndArmor) {
  MapBuilder map;
  LoadWithHero(map);
  struct Row {
    std::int32_t lives;
    float armor;
    // Each row adds up to 1000, the range of the draw: 7 + 45 + 100 + 848 in the first.
    int weights[4];  // life, armor, big coin, small coin
  };
  const Row rows[] = {{2, 4.0f, {7, 45, 100, 848}},
                      {3, 2.5f, {5, 18, 100, 877}},
                      {0, 0.0f, {21, 80, 100, 799}},
                      {3, 3.99f, {5, 0, 100, 895}}};
  const int kinds[] = {kBonusKindLife, kBonusKindArmor, kBonusKindCoinBig, kBonusKindCoinSmall};
  // A context seed whose next draw gives r.
  auto seedFor = [](int r) {
    // Searches for the seed by running the generator's step: 15 bits of the next state are scaled
    // to 0..999. Seed 0 steps to 2531011, whose upper bits give 38, and 38 * 1000 / 32768 is 1. An
    // r outside 0..999 would match no seed and the loop would not end.
    for (std::uint32_t seed = 0;; ++seed) {
      const std::uint32_t next = seed * 214013u + 2531011u;
      if (static_cast<int>(((next >> 16) & 0x7FFF) * 1000 / 32768) == r) return static_cast<std::int32_t>(seed);
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lives) + " lives, armor " + std::to_string(row.armor));
    context.mLives = row.lives;
    context.mArmor = row.armor;
    int sum = 0;
    // Three boundaries suffice, since the fourth sum is 1000 and no draw reaches it. For the first
    // row the sums are 7, 52 and 152, so r takes 6, 7, 51, 52, 151 and 152, the last draw of one
    // kind and the first of the next.
    for (int k = 0; k < 3; ++k) {
      sum += row.weights[k];
      for (int r : {sum - 1, sum}) {
        if (r < 0) continue;
        int want = kBonusKindCoinSmall;
        int running = 0;
        // The kind is the first whose running sum exceeds r. A weight of 0 is skipped: in the last
        // row r = 5 passes life (5) and armor (still 5) and lands on the big coin (105).
        for (int j = 0; j < 4; ++j) {
          running += row.weights[j];
          if (running > r) {
            want = kinds[j];
            break;
          }
        }
        // Set anew before each pick, because a kind draw moves the seed on.
        context.mRandomSeed = seedFor(r);
        EXPECT_EQ(PickSprayBonusKind(context.mLevel), want) << "r " << r;
      }
    }
  }
}

TEST_F(Coins, SprayThrowsAFanThatJoinsTheLevelInTheSpawnPhase) {
  MapBuilder map;
  LoadWithHero(map);
  cLayer* layer = context.mHero->mLayer;
  // Two generators are in play: kinds come from the context's seed, speeds from the program's.
  // Both get fixed states so the draws can be replayed.
  context.mRandomSeed = 777;
  gGameRandom.mState = 4242;
  // A spray of no coins must neither draw a number nor queue anything.
  SprayDynamicCoins(0, {300, 300}, context.mLevel, {1, 3}, {2, 5}, context.mHero, layer, 0, 3.1415927f);
  EXPECT_EQ(context.mRandomSeed, 777);
  EXPECT_EQ(gGameRandom.mState, 4242u);
  EXPECT_EQ(context.mLevel->mSpawnQueue.Count(), 0);

  // The expected draws: one kind draw from the context's seed, then two from the program's.
  std::uint32_t levelSeed = 777;
  GameRandom program;
  program.mState = 4242;
  std::vector<FPoint> velocities;
  std::vector<float> angles;
  // The span is divided by the number of coins, so the far end is not used: five coins over pi
  // stand at 0, 0.2, 0.4, 0.6 and 0.8 pi.
  const float step = 3.1415927f / 5;
  float angle = 0;
  for (int i = 0; i < 5; ++i, angle += step) {
    levelSeed = levelSeed * 214013u + 2531011u;
    // The first number belongs to x, the second to y; swapping them changes each velocity. With
    // both at 0.5, x is cos(angle) * 2 and y is -(sin(angle) * 5.5). The minus sign throws
    // upwards, against the gravity that is added to y.
    const float r1 = static_cast<float>(program.Next()) / 32768.0f;
    const float r2 = static_cast<float>(program.Next()) / 32768.0f;
    angles.push_back(angle);
    velocities.push_back({std::cos(angle) * (1 + 2 * r1), -(std::sin(angle) * (3 + 5 * r2))});
  }
  SprayDynamicCoins(5, {300, 300}, context.mLevel, {1, 3}, {2, 5}, context.mHero, layer, 0, 3.1415927f);
  EXPECT_EQ(static_cast<std::uint32_t>(context.mRandomSeed), levelSeed);
  EXPECT_EQ(gGameRandom.mState, program.mState);
  EXPECT_TRUE(FlyingCoins().empty());
  context.mLevel->Update();
  const std::vector<cDynamicCoin*> coins = FlyingCoins();
  ASSERT_EQ(coins.size(), 5u);
  EXPECT_NEAR(angles.back(), 0.8f * 3.1415927f, 1e-5);
  for (std::size_t i = 0; i < coins.size(); ++i) {
    SCOPED_TRACE(i);
    // The level's update moved each coin once already; its start is where it was thrown.
    EXPECT_FLOAT_EQ(coins[i]->mStart.mX, 300);
    EXPECT_EQ(coins[i]->mDropper, context.mHero);
    EXPECT_EQ(coins[i]->mLayer, layer);
    EXPECT_TRUE(coins[i]->IsAlive());
    // The update that brought the coins in does not count towards their life.
    EXPECT_EQ(coins[i]->mTicks, 0u);
    EXPECT_FLOAT_EQ(coins[i]->mVelocity.mX, velocities[i].mX);
    EXPECT_FLOAT_EQ(coins[i]->mVelocity.mY, velocities[i].mY);
  }

  // A full fan of 255: every coin arrives; life and armor do not fall.
  context.mLives = 0;
  // With no lives and no armor the weights are 21 and 80 of 1000, so 255 coins should include
  // about 26 that drift.
  context.mArmor = 0;
  SprayDynamicCoins(255, {300, 300}, context.mLevel, {1, 3}, {2, 5}, nullptr, layer, 0, 6.2831853f);
  context.mLevel->Update();
  const std::vector<cDynamicCoin*> fan = FlyingCoins();
  // The five coins of the first spray are still in the level.
  EXPECT_EQ(fan.size(), 5u + 255u);
  int floating = 0;
  for (const cDynamicCoin* coin : fan) {
    const bool drifts = coin->mKind == kBonusKindLife || coin->mKind == kBonusKindArmor;
    floating += drifts;
    EXPECT_EQ(coin->mGravity.mY, drifts ? 0.0f : 0.3f) << int{coin->mKind};
  }
  // Without a single drifting coin the loop would have checked only the falling kind.
  EXPECT_GT(floating, 0);
}

TEST_F(Coins, FlyingBonusLifeBlinkAndFadeIn) {
  MapBuilder map;
  LoadWithHero(map);
  cDynamicCoin* coin = SprayOne(nullptr);
  ASSERT_NE(coin, nullptr);
  // Starts the life over, so the loop's tick number matches the coin's own count.
  coin->mTicks = 0;
  struct Span {
    std::uint32_t from, to;
    bool shown;
  };
  // After tick 900 the coin shows in alternate tens: 901 to 909 belong to ten number 90, even and
  // hidden, 910 to 919 to number 91, odd and shown. Tick 900 itself is still before the blinking.
  const Span spans[] = {{1, 900, true}, {901, 909, false}, {910, 919, true}, {920, 929, false}, {1000, 1000, false}};
  for (std::uint32_t tick = 1; tick <= 1000; ++tick) {
    coin->Update();
    ASSERT_TRUE(coin->IsAlive()) << tick;
    for (const Span& span : spans) {
      if (tick < span.from || tick > span.to) continue;
      const int before = Draws();
      coin->Draw();
      EXPECT_EQ(Draws() - before, span.shown ? 1 : 0) << "tick " << tick;
    }
  }
  // The coin is alive through update 1000 and ends with the next one.
  coin->Update();
  EXPECT_FALSE(coin->IsAlive());

  // A moving coin fades in over 25 ticks and counts down the context's moving coins.
  auto* moving = dynamic_cast<cDynamicCoin*>(context.mLevel->Spawn(cDynamicCoin::kTypeId));
  ASSERT_NE(moving, nullptr);
  moving->SetKind(0, 0, 0);
  moving->SetPosition({100, 100});
  moving->StartMovingCoin(25, 30);
  context.mLevel->Update();
  // Starting at 2 lets the end of this one coin show as 1.
  context.mMovingCoinsAlive = 2;
  for (std::uint32_t ticks : {0u, 24u}) {
    moving->mTicks = ticks;
    screen.image.quads.clear();
    moving->Draw();
    ASSERT_EQ(screen.image.quads.size(), 1u);
    // Alpha is the share of the 25 fade ticks: 24 * 255 / 25 = 244.8, cut to 244.
    EXPECT_EQ(screen.image.quads[0][0].mColor >> 24, ticks == 0 ? 0u : 244u);
  }
  EXPECT_EQ(moving->mTickLimit, 500);
  // However far away it is, a moving coin stays active, so it can still run out its time and lower
  // the counter.
  moving->SetPosition({1e6f, 1e6f});
  EXPECT_TRUE(moving->IsInActiveArea());
  // 30 is the second value given to StartMovingCoin; the next update must end the coin.
  moving->mTicks = 30;
  moving->Update();
  EXPECT_FALSE(moving->IsAlive());
  EXPECT_EQ(context.mMovingCoinsAlive, 1);
}

TEST_F(Coins, KeepAliveComesFromTheKindsDestroyTime) {
  MapBuilder map;
  LoadWithHero(map);
  for (int kind : {kBonusKindCoinSmall, kBonusKindLife}) {
    auto* coin = dynamic_cast<cDynamicCoin*>(context.mLevel->Spawn(cDynamicCoin::kTypeId));
    ASSERT_NE(coin, nullptr);
    coin->SetKind(kind, 0, 0);
    // The bad kind has to replace the one set before it, not leave it in place, which is why the
    // real kind is set once more below.
    coin->SetKind(kind + 400, 0, 0);  // out of range: the small coin
    EXPECT_EQ(coin->mKind, 0);
    coin->SetKind(kind, 0, 0);
    context.mLevel->Update();
    EXPECT_EQ(coin->mTickLimit, kind == kBonusKindLife ? 300 : 500);
    EXPECT_EQ(coin->ProtoFlags() & 0xF, 0xF);
  }
}

TEST_F(Coins, TheDropperWaitsUpTo21UpdatesOthersPickAtOnce) {
  MapBuilder map;
  map.Object(map.Proto(1116)).Position(0, 100);  // a box's stand-in
  LoadWithHero(map);
  cInstance* box = context.mLevel->mObjects[0];

  cDynamicCoin* kept = SprayOne(context.mHero);
  // The dropper touches it after each update and is refused 21 times; the touch after update 22
  // picks it up.
  for (int update = 1; update <= 21; ++update) {
    kept->Update();
    kept->OnTouch(context.mHero);
    ASSERT_TRUE(kept->IsAlive()) << update;
  }
  kept->Update();
  kept->OnTouch(context.mHero);
  EXPECT_FALSE(kept->IsAlive());
  EXPECT_EQ(kept->mCategory | kept->mTouchMask | kept->mSolidMask, 0);

  cDynamicCoin* untouched = SprayOne(context.mHero);
  // Two updates without a touch from the dropper end the wait early, so a coin that has left him
  // can be caught at once.
  untouched->Update();
  untouched->Update();
  untouched->OnTouch(context.mHero);
  EXPECT_FALSE(untouched->IsAlive());

  cDynamicCoin* fromBox = SprayOne(box);
  // The box that dropped it cannot collect it, while the hero, who is not its dropper, needs no
  // wait.
  fromBox->Update();
  fromBox->OnTouch(box);
  EXPECT_TRUE(fromBox->IsAlive());
  fromBox->OnTouch(context.mHero);
  EXPECT_FALSE(fromBox->IsAlive());
  // Sprayed coins are not moving coins: they score but do not count as collected.
  EXPECT_EQ(context.mCoinsCollected, 0);
  EXPECT_EQ(context.mScore, 3 * 10 + 0);
}

TEST_F(Coins, BouncesDieAwayAndWaterHoldsCoinsUp) {
  MapBuilder map;
  LoadWithHero(map);
  cDynamicCoin* coin = SprayOne(nullptr);
  int contacts = 0;
  // Each contact weakens the bounce by the same factor, so this ends; the loop counts how many it
  // takes to fall below 0.1.
  while (coin->mRestitution >= 0.1f) {
    coin->ApplyContact(Contact{}, {coin->mX, coin->mY}, {0, -1});
    ++contacts;
  }
  EXPECT_EQ(contacts, 28);  // 0.92^28 < 0.1 <= 0.92^27
  coin->Update();
  // Once below 0.1 the next update sets it to exactly 0, so the coin comes to rest.
  EXPECT_EQ(coin->mRestitution, 0.0f);

  struct Case {
    std::uint8_t flags;
    float y;
    bool falls;
  };
  // With the water flag alone the coin is held at either height. With 0x03 the height decides: 50
  // is held, while -50 and 0 fall, so 0 itself counts as outside.
  const Case cases[] = {{0x00, 50, true},  {LevelSettings::kWater, 50, false}, {LevelSettings::kWater, -50, false},
                        {0x03, 50, false}, {0x03, -50, true},                  {0x03, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " at " + std::to_string(c.y));
    context.mLevel->mSettings.mBytes[0] = c.flags;
    coin->mY = c.y;
    coin->mVelocity = {0, 1};
    coin->Update();
    // Damping comes before gravity: 1 * 0.98 + 0.3 = 1.28. The other order would give 1.3 * 0.98 =
    // 1.274.
    EXPECT_FLOAT_EQ(coin->mVelocity.mY, c.falls ? 0.98f + 0.3f : 0.98f);
  }
}

}  // namespace
}  // namespace Wexo

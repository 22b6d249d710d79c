// Barrels, boulders and thrown stones: kicks, pushes, rolling, dust, hits and breaking.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/objects/cLaunchStone.h"
#include "game/objects/cRollingBarell.h"
#include "game/objects/cRollingStone.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cProto.h"
#include "tests/game/objects/HoldablesTestKit.h"
#include "tests/support/game/HitLog.h"

namespace Wexo {
namespace {

using wexo_holdables_test::HoldablesWorld;
using wexo_holdables_test::HoldSounds;
using wexo_holdables_test::kUnitFlags;

// A toucher that logs the hits it takes; an enemy (category 4) or, with type 1001, the hero.
class Toucher : public testing::HitLog {
 public:
  // mProto points into this object, so a copy would still refer to the original's proto; the tests
  // use each toucher in place.
  Toucher(std::int16_t type, std::uint16_t category, FPoint centre) : proto(type) {
    mProto = &proto;
    mCategory = category;
    mX = centre.mX;
    mY = centre.mY;
    mState = kStateAlive;
  }
  cProto proto;
};

class Rolling : public HoldablesWorld {
 protected:
  void SetUp() override {
    HoldablesWorld::SetUp();
    Keep("barrel.tga", 32, 32);
    // The thrown stone's box is later expected to be 18 by 14, the size given here.
    Keep(cLaunchStone::kImage, 18, 14);
  }
  MapObjectBuilder& Place(std::int16_t type, float x, float feet = 0) {
    // The box reaches 16 px either side of the centre, so a centre at feet - 16 puts its bottom
    // edge exactly at feet: with feet 0, y is -16 and the box spans -32 to 0.
    return map.Object(map.Proto(type).Flags(kUnitFlags).Image("barrel.tga")).Position(x, feet - 16).Box(-16, -16, 32, 32).Layer(layer);
  }
  template <typename T>
  T* Item(int n = 0) {
    // n counts items of type T alone: a stone placed after three barrels is still stone 0.
    return Nth<T>(n);
  }
};

TEST_F(Rolling, KicksAndPushesRampUpAndStartTheMoveSound) {
  Place(cRollingBarell::kTypeId, 100);
  Place(cRollingBarell::kTypeId, -100);
  Place(cRollingBarell::kTypeId, 0.5f);
  Place(cRollingStone::kTypeId, 200).Effect("push_x", 150).Effect("push_ms", 0).Effect("delay", 1000);
  Place(cRollingStone::kTypeId, -200);
  Load(0, 0, false);
  struct Case {
    int barrel;
    float speed;
  };
  // The hero's centre is at x 0: left of the first, right of the second, within 1 px of the third.
  for (const Case& c : {Case{0, 2.9f}, Case{1, -2.9f}, Case{2, 0}}) {
    SCOPED_TRACE(c.barrel);
    cRollingBarell* barrel = Item<cRollingBarell>(c.barrel);
    EXPECT_FALSE(barrel->IsRolling());
    // Called to drop what was logged so far, so that the next call returns only the sounds of the
    // kick.
    NewSounds();
    barrel->Kick(hero);
    // The third barrel is too close to the hero's centre for the kick to have a side, so it stays
    // at rest and silent.
    EXPECT_EQ(barrel->IsRolling(), c.speed != 0);
    EXPECT_EQ(NewSounds(), c.speed != 0 ? std::vector<int>{HoldSounds::kMove} : std::vector<int>{});
    for (int t = 0; t < 30; ++t) barrel->Update();
    EXPECT_NEAR(barrel->mVelocity.mX, c.speed, 1e-4);
  }

  cRollingStone* stone = Item<cRollingStone>(0);
  // Updated outside the level, the items would fall: each update starts at rest.
  for (int t = 0; t < 100; ++t) {
    stone->mVelocity = {0, 0};
    stone->Update();
  }
  // The delay of 1000 ms takes 100 updates of 10 ms, so the stone still rests here and starts on
  // the next one.
  EXPECT_FALSE(stone->IsRolling());
  stone->mVelocity = {0, 0};
  stone->Update();
  EXPECT_TRUE(stone->IsRolling());
  // 150 px per second over a 10 ms tick is 1.5 px; with push_ms 0 the full speed is there at once.
  EXPECT_FLOAT_EQ(stone->mVelocity.mX, 1.5f);

  // A resting item knocked above 5 px per tick starts rolling.
  cRollingStone* knocked = Item<cRollingStone>(1);
  knocked->mVelocity = {5.0f, 0};
  knocked->Update();
  EXPECT_FALSE(knocked->IsRolling());
  knocked->mVelocity = {5.2f, 0};
  knocked->Update();
  EXPECT_TRUE(knocked->IsRolling());
}

TEST_F(Rolling, ItemsBreakOnTheirTwentyFirstUpdateAtRestOnce) {
  Place(cRollingBarell::kTypeId, 100);
  Place(cRollingStone::kTypeId, -100);
  Load(0, 0, false);
  struct Case {
    cRollingItem* item;
    int blast;
  };
  for (const Case& c : {Case{Item<cRollingBarell>(), 1}, Case{Item<cRollingStone>(), 2}}) {
    SCOPED_TRACE(c.blast);
    wexo_enemy_test::gBlasts.clear();
    // A push with no speed and no duration sets the item rolling without moving it, which is the
    // state in which the rest clock runs.
    c.item->Push({0, 0}, 0);
    // Moving again does not reset the rest clock. Updated outside the level, the item would
    // fall: each update starts at rest.
    for (int t = 0; t < 10; ++t) {
      c.item->mVelocity = {0, 0};
      c.item->Update();
    }
    c.item->mVelocity = {1, 0};
    c.item->Update();
    for (int t = 0; t < 10; ++t) {
      c.item->mVelocity = {0, 0};
      c.item->Update();
    }
    // 10 updates at rest, one moving and 10 more at rest make 20 on the clock, one short of
    // breaking.
    EXPECT_TRUE(c.item->IsAlive());
    NewSounds();
    c.item->mVelocity = {0, 0};
    c.item->Update();
    EXPECT_FALSE(c.item->IsAlive());
    // Touching the hero in the same tick changes nothing more.
    c.item->OnTouch(hero);
    // The item is already broken, so this must add neither a second blast nor a second sound.
    c.item->Destroy();
    EXPECT_EQ(Blasts(c.blast), 1);
    EXPECT_EQ(wexo_enemy_test::gBlasts.size(), 1u);
    EXPECT_EQ(wexo_enemy_test::gBlasts[0].object, c.item);
    EXPECT_EQ(NewSounds(), std::vector<int>{HoldSounds::kDestroy});
  }
}

TEST_F(Rolling, SpinDustAndLandingFollowTheMotion) {
  Place(cRollingBarell::kTypeId, 100);
  Load(0, 0, false);
  cRollingBarell* barrel = Item<cRollingBarell>();
  barrel->Push({0, 0}, 0);
  // The spin has the opposite sign to the velocity and is capped at 40: speeds of 20 and 30 both
  // reach the cap, while 7.5 gives 20.
  for (FPoint want : {FPoint{20, -40}, FPoint{7.5f, -20}, FPoint{-30, 40}}) {
    barrel->mSpin = 0;
    barrel->mVelocity = {want.mX, 0};
    barrel->Update();
    EXPECT_FLOAT_EQ(barrel->mSpin, want.mY) << want.mX;
  }

  struct Profile {
    std::uint8_t byte;
    int walk;
  };
  cParticleSystem* particles = context.mLevel->mParticles.get();
  // Bytes 1 and 2 share a template, and 9, which has no entry of its own, gets the same one as 0.
  // The landing burst uses the template right after the walking one.
  for (const Profile& p : {Profile{0, 40}, Profile{1, 43}, Profile{2, 43}, Profile{3, 46}, Profile{9, 40}}) {
    SCOPED_TRACE(int{p.byte});
    context.mProfileByte = p.byte;
    // Init picks the dust template from the profile byte, so it has to run again after each change
    // of the byte.
    barrel->Init();
    EXPECT_EQ(barrel->mDust.mTemplates[0], EmitterTemplateTable[p.walk]);
    // Rolling over dusty ground steps the walking emitter.
    barrel->mOnDustyGround = 1;
    barrel->mVelocity = {3, 0};
    const std::int32_t age = barrel->mDust.mAge;
    barrel->Update();
    EXPECT_EQ(barrel->mDust.mAge, age + 10);
    // Landing after more than 6 ticks in the air starts one burst.
    barrel->mTicksOffGround = 7;
    barrel->Update();
    EXPECT_EQ(barrel->mAirborne, 1);
    barrel->mTicksOffGround = 0;
    barrel->mOnDustyGround = 1;
    barrel->mVelocity = {3, 0};
    // Looked up before the update, because the landing takes this free emitter; afterwards the
    // same call could return another one.
    ParticleEmitter* burst = particles->FindFreeEmitter();
    barrel->Update();
    EXPECT_EQ(burst->mTemplates[0], EmitterTemplateTable[p.walk + 1]);
    EXPECT_EQ(burst->mRate, 10);
    EXPECT_EQ(burst->mDuration, 0);
  }
}

TEST_F(Rolling, RollingItemsHitWhatTheyRunInto) {
  Place(cRollingBarell::kTypeId, 100);
  Place(cRollingStone::kTypeId, -100);
  Load(0, 0, false);
  cRollingBarell* barrel = Item<cRollingBarell>();
  cRollingStone* stone = Item<cRollingStone>();
  struct Case {
    cRollingItem* item;
    bool rolling;
    std::int16_t type;
    std::uint16_t category;
    float dx;  // the toucher's centre from the item, along the item's velocity (+1 px per tick)
    bool hit;
    bool breaks;
  };
  // A rolling barrel hits an enemy on either side but leaves the hero alone. A rolling stone hits
  // an enemy only ahead of it, yet hits the hero even from behind and breaks on him. Resting items
  // hit nobody.
  const Case cases[] = {
      {barrel, true, kTypeScenery, 4, 30, true, false},  {barrel, true, kTypeScenery, 4, -30, true, false},
      {barrel, true, kTypeHero, 1, 30, false, false},    {barrel, false, kTypeScenery, 4, 30, false, false},
      {stone, true, kTypeScenery, 4, 30, true, false},   {stone, true, kTypeScenery, 4, -30, false, false},
      {stone, false, kTypeHero, 1, 30, false, false},    {stone, true, kTypeHero, 1, -30, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    // The items are shared between cases, so each case starts from a reset one, whatever the
    // previous case left rolling.
    c.item->Reset();
    if (c.rolling) c.item->Push({0, 0}, 0);
    c.item->mVelocity = {1, 0};
    Toucher other(c.type, c.category, {c.item->mX + c.dx, c.item->mY});
    c.item->OnTouch(&other);
    ASSERT_EQ(other.hits.size(), c.hit ? 1u : 0u);
    if (c.hit) {
      EXPECT_EQ(other.hits[0].amount, -1);
      EXPECT_EQ(other.hits[0].source, c.item);
      EXPECT_EQ(other.hits[0].push.mX, 0);
      EXPECT_EQ(other.hits[0].share, 1);
    }
    EXPECT_EQ(c.item->IsAlive(), !c.breaks);
  }
  // Only the last case breaks its item, hence a single stone blast for the whole table.
  EXPECT_EQ(Blasts(2), 1);
}

TEST_F(Rolling, ThrownStonesIgnoreTheThrowerAndPassThroughEnemies) {
  Load(0, 0, false);
  Toucher thrower(kTypeScenery, 4, {0, -100});
  auto* stone = dynamic_cast<cLaunchStone*>(context.mLevel->Spawn(cLaunchStone::kTypeId));
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->mCategory, 0x1000);
  // Bit 0x4 is the enemy category, so without it in the mask enemies are not solid to the stone.
  EXPECT_EQ(stone->mSolidMask & 0x4, 0);
  stone->mThrower = &thrower;
  stone->mProto->mImage = gTextureCache->GetImage(cLaunchStone::kImage, false)->mImage;
  stone->Push({0, 0}, 0);
  stone->mVelocity = {5, -7};
  stone->SetPosition({10, -100});
  // The box is sized from the image, so the image must be set first. At ratio 1 the 18 by 14 image
  // is centred on the stone, giving offsets of -9 and -7.
  stone->SetSizeRatio({1, 1});
  EXPECT_EQ(stone->mBoxW, 18);
  EXPECT_EQ(stone->mBoxX, -9);
  EXPECT_EQ(stone->mBoundH, 14);
  EXPECT_EQ(stone->mBoundY, -7);
  context.mLevel->Update();
  EXPECT_TRUE(stone->IsAlive());
  EXPECT_TRUE(stone->IsRolling());

  stone->OnTouch(&thrower);
  EXPECT_TRUE(thrower.hits.empty());
  // Created after the level update because their places are relative to where the stone is now. It
  // flies to the right, so +40 is ahead and only that one is hit.
  Toucher behind(kTypeScenery, 4, {stone->mX - 40, stone->mY});
  Toucher ahead(kTypeScenery, 4, {stone->mX + 40, stone->mY});
  stone->OnTouch(&behind);
  stone->OnTouch(&ahead);
  EXPECT_TRUE(behind.hits.empty());
  EXPECT_EQ(ahead.hits.size(), 1u);
  // A thrower no longer alive is forgotten in the move phase.
  thrower.mState = 0;
  const float x = stone->mX;
  stone->Move();
  EXPECT_EQ(stone->mX, x + 5);
  // Move still advances the stone by its 5 px while it drops the pointer, so the stone does not
  // hold on to a thrower that has gone.
  EXPECT_EQ(stone->mThrower, nullptr);
  stone->Deactivate();
  EXPECT_FALSE(stone->IsAlive());
}

TEST_F(Rolling, LeavingTheActiveAreaEndsARollingItemAndResetsAResting) {
  Place(cRollingBarell::kTypeId, 100);
  Place(cRollingBarell::kTypeId, -100);
  Load(0, 0, false);
  cRollingBarell* rolling = Item<cRollingBarell>(0);
  cRollingBarell* resting = Item<cRollingBarell>(1);
  rolling->Push({1, 0}, 0);
  rolling->Deactivate();
  EXPECT_FALSE(rolling->IsAlive());
  // Shifted from -100 to -70, so that the check after Activate shows the barrel back at its
  // starting place.
  resting->mX += 30;
  resting->Deactivate();
  EXPECT_TRUE(resting->IsAlive());
  resting->Activate();
  EXPECT_EQ(resting->mX, -100);
  // Leaving the area ends the rolling barrel without breaking it, so there is no blast.
  EXPECT_EQ(Blasts(1), 0);

  // Without a sound manager nothing plays and nothing fails.
  NewSounds();
  game.app->soundManager = nullptr;
  resting->Push({1, 0}, 100);
  for (int t = 0; t < 30; ++t) resting->Update();
  resting->Destroy();
  EXPECT_TRUE(NewSounds().empty());
  game.app->soundManager = &sounds;
}

TEST_F(Rolling, WarriorsThrowLaunchedStones) {
  Load(0, 0, false);
  // The using-declaration makes ThrowStone public in this struct, so the test can call the
  // warrior's own throw directly.
  struct Thrower : cWarrior {
    using cWarrior::ThrowStone;
  };
  Thrower warrior;
  cProto proto(kTypeWarrior);
  warrior.Setup(context.mLevel, &proto);
  // Added to the flags from Setup rather than replacing them. The warrior has to count as alive,
  // so that clearing the state later is what makes the stone forget it.
  warrior.mState |= kStateAlive;
  warrior.ThrowStone({40, -60}, {5, -7});
  // The new stone waits in the spawn queue until the level updates, so it is read from there,
  // already pushed and sized.
  ASSERT_EQ(context.mLevel->mSpawnQueue.Count(), 1);
  auto* stone = dynamic_cast<cLaunchStone*>(context.mLevel->mSpawnQueue[0]);
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->mThrower, &warrior);
  EXPECT_EQ(stone->mTickLimit, 25);
  EXPECT_TRUE(stone->IsRolling());
  EXPECT_EQ(stone->mVelocity.mX, 5);
  EXPECT_EQ(stone->mVelocity.mY, -7);
  EXPECT_EQ(stone->mX, 40);
  EXPECT_EQ(stone->mBoxW, 18);
  // The warrior leaves before the stone: the stone forgets it.
  warrior.mState = 0;
  context.mLevel->Update();
  stone->Move();
  EXPECT_EQ(stone->mThrower, nullptr);
}

TEST_F(Rolling, TheHeroWalkingIntoARestingBarrelKicksIt) {
  Place(cRollingBarell::kTypeId, 60);
  Load();
  cRollingBarell* barrel = Item<cRollingBarell>();
  for (int t = 0; t < 120 && !barrel->IsRolling(); ++t) {
    // The key is stamped 10 ms ahead of the game time, which is one tick, and is set again each
    // round because the time moves on.
    context.SetHeroKey(1, true, context.mGameTime + 10);
    Tick();
  }
  EXPECT_TRUE(barrel->IsRolling());
  const float x = barrel->mX;
  // With the key released, the 20 px the barrel must still cover come from its own rolling, not
  // from a hero who keeps walking into it.
  context.SetHeroKey(1, false, context.mGameTime + 10);
  for (int t = 0; t < 40; ++t) Tick();
  EXPECT_GT(barrel->mX, x + 20);
}

}  // namespace
}  // namespace Wexo

// Bonus boxes, bubbles and bubble sources: who bursts a box and what it sprays, the bubble's
// growth, rise, boxes, drawing and knock-outs, the sources' emitters and the hero's air.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/objects/cBox.h"
#include "game/objects/cBubble.h"
#include "game/objects/cBubbleSource.h"
#include "game/objects/cDynamicCoin.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cHero.h"
#include "tests/game/objects/SurfacesTestKit.h"
#include "tests/support/game/HitLog.h"
#include "tests/support/game/ScopedObjectMaker.h"

namespace Wexo {
namespace {

using wexo_surfaces_test::kUnitFlags;
using wexo_surfaces_test::SurfacesWorld;

// The generator state whose next draw is r: the step run backwards from the state r << 16.
std::uint32_t StateBefore(int r) {
  // Newton's step for the inverse of 214013 modulo 2^32. The multiplier is odd, so 1 is right in
  // the lowest bit, and each pass doubles the number of right bits: 2, 4, 8, 16, 32. Five passes
  // are therefore enough.
  std::uint32_t inverse = 1;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  // Undoes state * 214013 + 2531011, the addition first and then the multiplication. The
  // arithmetic has to stay unsigned, because it relies on wrapping modulo 2^32.
  return ((static_cast<std::uint32_t>(r) << 16) - 2531011u) * inverse;
}

// A fish or bird that records the hits it takes.
using HitRecorder = testing::BasicHitLog<cDynamic>;

cInstance* MakeHitRecorder() { return new HitRecorder(); }
// Id 1111 (a rolling stone in play) stands for a plain object of no behaviour of its own here.
cInstance* MakePlain() { return new cDynamic(); }

class Boxes : public SurfacesWorld {
 protected:
  // `count` boxes along y 0 from x 100, a hero at (-200, 0) and a plain object whose category
  // the test sets.
  void LoadBoxes(int count) {
    // One prototype serves all the boxes. They stand 40 apart and are 32 wide, so neighbours keep
    // a gap of 8.
    MapProtoBuilder& proto = map.Proto(cBox::kTypeId).Flags(kUnitFlags);
    for (int i = 0; i < count; ++i) {
      map.Object(proto).Position(100 + 40.0f * static_cast<float>(i), 0).Box(-16, -16, 32, 32).Layer(layer);
    }
    map.Object(map.Proto(kTypeHero)).Position(-200, 0).Box(-10, -40, 20, 40).Layer(layer);
    // This object has to be placed last: `other` is taken from the end of the level's object list
    // after loading.
    map.Object(map.Proto(1111)).Position(-300, 0).Layer(layer);
    Load();
    // A failed ASSERT leaves this helper but not the test that called it, so the lines after
    // LoadBoxes would still run.
    ASSERT_NE(context.mHero, nullptr);
    // With a nonzero mAppearing the hero refuses the push of a burst box, as a later test shows,
    // so it is cleared here.
    context.mHero->mAppearing = 0;
    other = context.mLevel->mObjects[context.mLevel->mObjects.Count() - 1];
  }
  int Spawned() const { return context.mLevel->mSpawnQueue.Count(); }

  // The maker has to be in place before Load() creates the objects; as a fixture member it is
  // there before the test body starts.
  testing::ScopedObjectMaker plain{1111, &MakePlain};
  cInstance* other = nullptr;
};

TEST_F(Boxes, TheHeroAndTouchersOfExactlyTheProjectileOrRollingCategoryBurstIt) {
  const struct {
    bool hero;
    std::uint16_t category;
    // 0x90 is 0x80 and 0x10 together and still bursts nothing, so the category is compared as a
    // whole and not tested bit by bit.
    bool bursts;
  } cases[] = {{true, 0, true}, {false, 0x80, true}, {false, 0x10, true}, {false, 0x90, false}, {false, 0x4, false}};
  // One box per case, since a burst box can't be used again.
  LoadBoxes(5);
  int bursts = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    cBox* box = Find<cBox>(i);
    other->mCategory = cases[i].category;
    const int before = Spawned();
    box->OnTouch(cases[i].hero ? context.mHero : other);
    EXPECT_EQ(box->IsAlive(), !cases[i].bursts);
    // Played() is compared with a running total, so a refused touch must leave the sound count
    // where the earlier cases put it.
    bursts += cases[i].bursts ? 1 : 0;
    EXPECT_EQ(Played("BOX"), bursts);
    if (!cases[i].bursts) {
      EXPECT_EQ(Spawned(), before);
      // A box that stayed whole has no spray to look at, and `before` would not index a new entry
      // of the queue.
      continue;
    }
    // The spray: from the box's place and layer, the toucher as dropper.
    ASSERT_GE(Spawned(), before + 5);
    // The entry at index `before` is the first one queued by this touch.
    auto* coin = dynamic_cast<cDynamicCoin*>(context.mLevel->mSpawnQueue[before]);
    ASSERT_NE(coin, nullptr);
    // The cast gives both branches of the conditional one type, cInstance*.
    EXPECT_EQ(coin->mDropper, cases[i].hero ? static_cast<cInstance*>(context.mHero) : other);
    EXPECT_EQ(coin->mLayer, box->mLayer);
    context.mLevel->Update();
  }
}

TEST_F(Boxes, TheCoinCountIsFiveToNineFromOneDraw) {
  const struct {
    int r;
    // The expected counts fit 5 + r * 5 / 32768 in whole numbers: 6553 * 5 = 32765 still adds 0,
    // 6554 * 5 = 32770 adds 1, and 32767 adds 4.
    int coins;
  } draws[] = {{0, 5}, {6553, 5}, {6554, 6}, {32767, 9}};
  LoadBoxes(5);
  other->mCategory = 0x80;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(draws[i].r);
    // Set right before the touch, so that the draw for the count is the next one taken, whatever
    // the previous pass drew.
    gGameRandom.mState = StateBefore(draws[i].r);
    const int before = Spawned();
    Find<cBox>(i)->OnTouch(other);
    EXPECT_EQ(Spawned() - before, draws[i].coins);
    context.mLevel->Update();
  }
  // The last box checks the generator's ordinary starting state, whose first draw must give seven
  // coins.
  gGameRandom.mState = GameRandom::kInitialState;
  const int before = Spawned();
  Find<cBox>(4)->OnTouch(other);
  EXPECT_EQ(Spawned() - before, 7);
}

TEST_F(Boxes, TheHeroIsThrownUpAndARefusedPushStillBurstsTheBox) {
  LoadBoxes(2);
  cHero* hero = context.mHero;
  hero->mVelocity = {0, 0};
  Find<cBox>(0)->OnTouch(hero);
  // Y grows downwards, so -1 throws the hero up.
  EXPECT_FLOAT_EQ(hero->mVelocity.mY, -1.0f);
  // From here the hero refuses the push. The velocity is zeroed again so that the throw from the
  // first box can't hide a wrong one.
  hero->mAppearing = 1;
  hero->mVelocity = {0, 0};
  Find<cBox>(1)->OnTouch(hero);
  EXPECT_EQ(hero->mVelocity.mY, 0);
  EXPECT_FALSE(Find<cBox>(1)->IsAlive());
  EXPECT_EQ(Played("BOX"), 2);
}

TEST_F(Boxes, TwoTouchersInOneTickBurstItOnce) {
  LoadBoxes(1);
  // 0x10 alone bursts a box, so the second touch would spray again if the box did not remember
  // that it is already burst.
  other->mCategory = 0x10;
  // The hero and a rolling item both overlap the box in the same pair phase.
  cBox* box = Find<cBox>();
  box->OnTouch(context.mHero);
  const int spawned = Spawned();
  box->OnTouch(other);
  EXPECT_EQ(Spawned(), spawned);
  EXPECT_EQ(Played("BOX"), 1);
}

class Bubbles : public SurfacesWorld {
 protected:
  // A bubble at (100, 100), a fish and a bird stand-in, and a plain object.
  void LoadBubble() {
    // The order of these objects is relied on: the bubble is 0, the fish 1 and 2, the bird 3 and
    // the plain object 4, which a test finds by that index.
    map.Object(map.Proto(cBubble::kTypeId).Flags(kUnitFlags)).Position(100, 100).Layer(layer);
    map.Object(map.Proto(kTypeFish)).Position(-300, 0).Layer(layer);
    map.Object(map.Proto(kTypeFish)).Position(-300, 0).Layer(layer);
    map.Object(map.Proto(kTypeBombBird)).Position(-300, 0).Layer(layer);
    map.Object(map.Proto(1111)).Position(-300, 0).Layer(layer);
    Load();
    bubble = Find<cBubble>();
    ASSERT_NE(bubble, nullptr);
  }
  // Both makers below build the same recorder type, so the numbering runs across them: 0 and 1 are
  // the fish, 2 is the bird.
  HitRecorder* Enemy(int nth) { return Find<HitRecorder>(nth); }

  testing::ScopedObjectMaker plain{1111, &MakePlain};
  testing::ScopedObjectMaker fishes{kTypeFish, &MakeHitRecorder};
  testing::ScopedObjectMaker birds{kTypeBombBird, &MakeHitRecorder};
  cBubble* bubble = nullptr;
};

TEST_F(Bubbles, GrowsInPulsesAndRisesEverFaster) {
  LoadBubble();
  EXPECT_EQ(bubble->mScale.mX, 0);
  EXPECT_EQ(bubble->mScale.mY, 0);
  EXPECT_TRUE(bubble->IsInActiveArea());
  Tick(100);
  // The speed grows by 0.005 a tick, so n ticks lift the bubble by 0.005 * n * (n + 1) / 2; for
  // 100 ticks that is 25.25, from 100 to 74.75.
  EXPECT_NEAR(bubble->mY, 100 - 0.005 * 100 * 101 / 2, 1e-3);
  EXPECT_LT(bubble->mScale.mX, 0.5f);
  Tick(100);
  // Two seconds in: the full pulse, the wobble over.
  const float pulse = 0.5f + 0.05f * std::sin(2000 * 3.14159265f / 1000);
  // At 2000 ms the sine's argument is a whole turn, so the pulse comes to 0.5, and the sizes below
  // follow: 100 * 0.5 = 50 and 80 * 0.5 = 40.
  EXPECT_NEAR(bubble->mScale.mX, pulse, 1e-5);
  EXPECT_NEAR(bubble->mScale.mY, pulse, 1e-5);
  // The body image is 100 x 80: boxes rounded and centred, the own box at 0.6.
  EXPECT_EQ(bubble->mBoxW, 50);
  EXPECT_EQ(bubble->mBoxH, 40);
  EXPECT_EQ(bubble->mBoxX, -25);
  EXPECT_EQ(bubble->mBoxY, -20);
  // 0.6 of 50 x 40 is 30 x 24, and half of each, negated, gives the offsets -15 and -12.
  EXPECT_EQ(bubble->mBoundW, 30);
  EXPECT_EQ(bubble->mBoundH, 24);
  EXPECT_EQ(bubble->mBoundX, -15);
  EXPECT_EQ(bubble->mBoundY, -12);
  EXPECT_NEAR(bubble->mY, 100 - 0.005 * 200 * 201 / 2, 1e-2);
  // Far out of view it still rises.
  Tick(500);
  EXPECT_TRUE(bubble->IsAlive());
  // The tolerance widens with the number of ticks, since each one adds its own float rounding to
  // the position.
  EXPECT_NEAR(bubble->mY, 100 - 0.005 * 700 * 701 / 2, 0.1);
}

TEST_F(Bubbles, AFishOrBirdIsHitOnceAndTheBubbleIsGone) {
  LoadBubble();
  // Some ticks first, so that the bubble has a rising speed and the push compared below is not
  // simply zero.
  Tick(10);
  // Index 4 is the plain object, which must not end the bubble.
  bubble->OnTouch(Find<cInstance>(4));
  EXPECT_TRUE(bubble->IsAlive());
  // Two fish in the same pair phase: one hit.
  bubble->OnTouch(Enemy(0));
  bubble->OnTouch(Enemy(1));
  // Fatal on failure, because the entry is read by index below.
  ASSERT_EQ(Enemy(0)->hits.size(), 1u);
  EXPECT_TRUE(Enemy(1)->hits.empty());
  const HitRecorder::Entry& hit = Enemy(0)->hits[0];
  EXPECT_EQ(hit.amount, -1);
  EXPECT_EQ(hit.source, bubble);
  EXPECT_EQ(hit.push.mY, bubble->mVelocity.mY);
  EXPECT_EQ(hit.share, 1);
  EXPECT_FALSE(bubble->IsAlive());
}

TEST_F(Bubbles, ABirdKnocksOutAnotherBubble) {
  LoadBubble();
  // Touched before any tick, so a bubble still at scale 0 already knocks out a bird.
  bubble->OnTouch(Enemy(2));
  EXPECT_EQ(Enemy(2)->hits.size(), 1u);
  EXPECT_FALSE(bubble->IsAlive());
}

TEST_F(Bubbles, DrawsBodyFiveSpecksAndTheGlowInOrder) {
  LoadBubble();
  Tick(150);
  // Drops what was recorded during the ticks, so that the counts below belong to this one Draw().
  screen.image.mCalls.clear();
  screen.image.quads.clear();
  bubble->Draw();
  const std::vector<std::string> calls = screen.Calls("PaintColoredTriangles");
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_NE(calls[0].find("bubble_body"), std::string::npos);
  for (int i = 1; i <= 5; ++i) EXPECT_NE(calls[static_cast<std::size_t>(i)].find("bubble_dust"), std::string::npos) << i;
  EXPECT_NE(calls[6].find("bubble_glow"), std::string::npos);
  // 150 ticks are 1500 ms, hence the sine of 1.5. It is about 0.9975, which gives 254.68 and
  // rounds to 255, a white glow.
  const auto grey = static_cast<std::uint32_t>(std::lround((std::sin(1.5) + 1) * 0.5 * 255));
  EXPECT_EQ(screen.image.quads[6][0].mColor, 0xFF000000u | grey << 16 | grey << 8 | grey);
  for (const auto& quad : screen.image.quads) {
    for (const auto& v : quad) EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
  }
}

TEST_F(Bubbles, WithoutItsBodyImageItIsGoneAfterItsFirstUpdate) {
  // The cache no longer finds the body under its name, and no file holds it.
  for (int i = 0; i < gTextureCache->mMain.Count(); ++i) {
    // The name has to be spoilt before LoadBubble(), so that a lookup made while loading fails as
    // well.
    if (std::string(gTextureCache->mMain[i]->mName) == "DATA\\FX\\bubble_body.jpg") gTextureCache->mMain[i]->mName[0] = '#';
  }
  LoadBubble();
  EXPECT_TRUE(bubble->IsAlive());
  Tick();
  EXPECT_FALSE(bubble->IsAlive());
  screen.image.quads.clear();
  // Drawing the ended bubble may give no quads at all; those it does give must have finite
  // corners, with no image size to divide by.
  bubble->Draw();
  for (const auto& quad : screen.image.quads) {
    for (const auto& v : quad) EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
  }
}

class BubbleSources : public SurfacesWorld {};

TEST_F(BubbleSources, ThreeEndlessEmittersUpOrDownFromTheBox) {
  MapProtoBuilder& up = map.Proto(cBubbleSource::kTypeId).Flags(kUnitFlags);
  // The prototype's vertical flip is the one thing that differs between the two kinds; it turns
  // the stream downwards.
  MapProtoBuilder& down = map.Proto(cBubbleSource::kTypeId).Flags(kUnitFlags | kProtoFlipY);
  map.Object(up).Position(100, 0).Box(-20, -30, 40, 60).Layer(layer);
  map.Object(down).Position(200, 0).Box(-20, -30, 40, 60).Layer(layer);
  // Far outside the view, to compare a sleeping source with the waking ones.
  map.Object(up).Position(3000, 3000).Box(-20, -30, 40, 60).Layer(layer);
  Load();
  const struct {
    int nth;
    float speed;
    // The mouth lies 16 inside the box: the upward source has it at 14, near the bottom edge, the
    // downward one at -14, near the top.
    float mouthY;
  } cases[] = {{0, -0.7f, 0 - 30 + 60 - 16}, {1, 1.7f, 0 - 30 + 16}};
  // The first and third emitters share a template and differ in the horizontal scale of their
  // velocity ring, 0.5 against 1.
  const int slots[] = {29, 30, 29};
  const float scaleX[] = {0.5f, 0.5f, 1.0f};
  for (const auto& c : cases) {
    cBubbleSource* source = Find<cBubbleSource>(c.nth);
    EXPECT_EQ(source->mCategory, cBubbleSource::kCategory);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(c.nth * 3 + k);
      const ParticleEmitter& e = source->mEmitters[k];
      EXPECT_EQ(e.mTemplates[0], EmitterTemplateTable[slots[k]]);
      EXPECT_EQ(e.mDuration, -1);
      EXPECT_EQ(e.mRate, 20);
      EXPECT_EQ(e.mLife, 700);
      EXPECT_EQ(e.mLifeSpread, 500);
      EXPECT_EQ(e.mVelocityArea.mKind, kAreaRing);
      EXPECT_FLOAT_EQ(e.mVelocityArea.mP[1], c.speed);
      EXPECT_EQ(e.mVelocityArea.mP[4], scaleX[k]);
      EXPECT_EQ(e.mVelocityArea.mP[5], 1);
      EXPECT_EQ(e.mPositionArea.mP[0], source->mX);
      EXPECT_EQ(e.mPositionArea.mP[1], c.mouthY);
    }
  }
  Tick(100);
  EXPECT_GT(Find<cBubbleSource>(0)->mEmitters[0].mSpawned, 0);
  // Asleep out of view: nothing emitted.
  EXPECT_EQ(Find<cBubbleSource>(2)->mEmitters[0].mSpawned, 0);
}

TEST_F(BubbleSources, EachTickOfTheHerosTouchAddsAir) {
  // The source's box spans -40 to 40 both ways, and the hero's, from -20 to 20 in height, lies
  // wholly inside, so they touch from the first tick.
  map.Object(map.Proto(cBubbleSource::kTypeId).Flags(kUnitFlags)).Position(0, 0).Box(-40, -40, 80, 80).Layer(layer);
  map.Object(map.Proto(kTypeHero).Flags(kUnitFlags)).Position(0, 20).Box(-10, -40, 20, 40).Layer(layer);
  Load();
  ASSERT_NE(context.mHero, nullptr);
  context.mHero->mAppearing = 0;
  context.mOxygenMax = 1000;
  context.mOxygen = 0;
  Tick();
  const float first = context.mOxygen;
  EXPECT_EQ(first, 100);
  Tick(3);
  EXPECT_EQ(context.mOxygen, 400);
  // 24 ticks of 100 would make 2400; the air stops at mOxygenMax.
  Tick(20);
  EXPECT_EQ(context.mOxygen, 1000);
}

}  // namespace
}  // namespace Wexo

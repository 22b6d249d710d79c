// Layout particle sprites: the host and its emitters, finding the host, visibility, and the
// keys that build an emitter's template and areas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/particles/EmitterTemplate.h"
#include "game/screens/sprites/cEmitterInterface.h"
#include "game/screens/sprites/cParticleInterface.h"
#include "tests/game/screens/sprites/EffectSpritesKit.h"

namespace {

using Wexo::cEmitterInterface;
using Wexo::cParticleInterface;
using wexo_effect_sprites_test::EffectSpritesTest;

// Capacity must exceed what a test spawns, or live counts would stop at the ceiling: the default
// 100 leaves room for the 30 particles the rectangle test expects.
void AddHost(Wexo::LayoutNodeBuilder& root, const char* particles = "100") {
  root.Child("host", 3, 6).Prop("_intMaxParticles", particles).Prop("_intMaxEmitters", "4");
}

// At rate 100 and 10 ms per update this emitter spawns one particle each update, which makes live
// counts predictable. _intMinTime is longer than the roughly 2 s of the longest test using it, so
// no count drops through expiry. The position keys span x 10 to 110 and y 20 to 70.
void AddEmitter(Wexo::LayoutNodeBuilder& root, const char* owner = "host") {
  root.Child("em", 3, 5)
      .Prop("_keyImg", "pic")
      .Prop("_strOwnerName", owner)
      .Prop("_floatRate", "100")
      .Prop("_intMinTime", "5000")
      .Prop("_intPosType", "2")
      .Prop("_intX", "10")
      .Prop("_intY", "20")
      .Prop("_intWidth", "100")
      .Prop("_intHeight", "50");
}

using ParticleSpritesTest = EffectSpritesTest;

// Layout order may delay the first particle but must not break the link: by the end of the first
// update the emitter points at the host's system in both orders.
TEST_F(ParticleSpritesTest, EmitterFindsItsHostBeforeOrAfterIt) {
  struct Row {
    bool emitterFirst;
    int liveAfterFirst;
    int liveAfterSecond;
  };
  // An emitter listed before its host lags by one update, giving 0 then 1 live particles instead
  // of 1 then 2. From then on both orders gain one per update.
  for (const Row& row : {Row{true, 0, 1}, Row{false, 1, 2}}) {
    SCOPED_TRACE(row.emitterFirst ? "emitter first" : "host first");
    // The objects of the previous row are released first, then the list drops its stale pointers
    // before Load fills it again. Pointers from an earlier row are dead from here on.
    Wexo::FreeObjectList(list);
    list.clear();
    Load([&](Wexo::LayoutNodeBuilder& root) {
      if (row.emitterFirst) AddEmitter(root);
      AddHost(root);
      if (!row.emitterFirst) AddEmitter(root);
    });
    auto* host = Find<cParticleInterface>("host");
    auto* emitter = Find<cEmitterInterface>("em");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(emitter, nullptr);
    UpdateAll();
    EXPECT_EQ(host->mSystem.GetLiveCount(), row.liveAfterFirst);
    EXPECT_EQ(emitter->mOwnerSystem, &host->mSystem);
    UpdateAll();
    EXPECT_EQ(host->mSystem.GetLiveCount(), row.liveAfterSecond);
  }
}

// Both ways of missing a host are covered: "em" names an object that is no host, and "em2" names
// "host", whose first match is a plain sprite. The lookup does not go on to the real host behind
// it.
TEST_F(ParticleSpritesTest, OwnerMustBeTheFirstObjectOfThatNameAndAHost) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("words", 4, 0).Prop("_keyText", "t");
    root.Child("host", 3, 0).Prop("_keyImg", "pic");  // a plain sprite hides the later host
    AddHost(root);
    AddEmitter(root, "words");
    root.Child("em2", 3, 5).Prop("_strOwnerName", "host").Prop("_floatRate", "100");
  });
  // Taken by position because two objects share the name "host". The real one is the third child,
  // and index 3 shows that the children start at index 1.
  auto* host = dynamic_cast<cParticleInterface*>(list.at(3));
  ASSERT_NE(host, nullptr);
  // Twenty updates give the emitters time to retry, so a late link to the real host would show up
  // as well.
  UpdateAll(20);
  EXPECT_EQ(Find<cEmitterInterface>("em")->mOwnerSystem, nullptr);
  EXPECT_EQ(Find<cEmitterInterface>("em2")->mOwnerSystem, nullptr);
  EXPECT_EQ(host->mSystem.GetLiveCount(), 0);
}

TEST_F(ParticleSpritesTest, HostCountsAreClamped) {
  struct Row {
    const char* particles;
    const char* emitters;
    int particleCount;
    int emitterCount;
  };
  // Negative and unreadable numbers become 0, and large ones stop at 65536 particles and 4096
  // emitters. Each count is clamped by itself: the first row keeps its 3 emitters with no
  // particles at all.
  for (const Row& row : {Row{"0", "3", 0, 3}, Row{"-5", "-7", 0, 0}, Row{"99999999", "99999", 65536, 4096},
                         Row{"junk", "2", 0, 2}}) {
    SCOPED_TRACE(row.particles);
    Wexo::FreeObjectList(list);
    list.clear();
    Load([&](Wexo::LayoutNodeBuilder& root) {
      root.Child("host", 3, 6).Prop("_intMaxParticles", row.particles).Prop("_intMaxEmitters", row.emitters);
      AddEmitter(root);
    });
    auto* host = Find<cParticleInterface>("host");
    EXPECT_EQ(host->mSystem.GetParticleCount(), row.particleCount);
    EXPECT_EQ(host->mSystem.GetEmitterCount(), row.emitterCount);
    UpdateAll(5);
    screen.mCalls.clear();
    host->Draw(&g);
    // With no particle slots the emitter has nowhere to spawn, so five updates must leave nothing
    // alive and nothing to draw.
    if (row.particleCount == 0) {
      EXPECT_EQ(host->mSystem.GetLiveCount(), 0);
      EXPECT_TRUE(screen.mCalls.empty());
    }
  }
}

TEST_F(ParticleSpritesTest, HiddenHostFreezesAndDrawsNothing) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    AddHost(root);
    AddEmitter(root);
  });
  auto* host = Find<cParticleInterface>("host");
  UpdateAll(5);
  ASSERT_GT(host->mSystem.GetLiveCount(), 0);
  // This pointer stays valid across the hidden updates only because a frozen host neither retires
  // nor reuses particles.
  const Wexo::Particle* oldest = host->mSystem.GetLiveHead();
  const std::int32_t age = oldest->mAge;
  const int live = host->mSystem.GetLiveCount();
  host->SetVisible(false);
  // The emitter is hidden too, since otherwise it could go on spawning and change the live count
  // that must stay put.
  Find<cEmitterInterface>("em")->SetVisible(false);
  UpdateAll(50);
  EXPECT_EQ(oldest->mAge, age);
  EXPECT_EQ(host->mSystem.GetLiveCount(), live);
  screen.mCalls.clear();
  host->Draw(&g);
  EXPECT_TRUE(screen.mCalls.empty());
  host->SetVisible(true);
  // No update runs in between: the frozen particles are still there and can be drawn as soon as
  // the host is visible.
  host->Draw(&g);
  EXPECT_FALSE(screen.mCalls.empty());
}

TEST_F(ParticleSpritesTest, HiddenEmitterBuildsNoBacklog) {
  // Two identical emitters into one host: one runs 5 updates, the other 3, is hidden for 2 s,
  // then runs 2 more. Both end where 5 updates leave an emitter.
  Load([](Wexo::LayoutNodeBuilder& root) {
    // Room for 1000 keeps capacity out of the comparison: a backlog of 2 s at rate 100 would be
    // 200 extra particles, and they would all fit and be counted.
    AddHost(root, "1000");
    AddEmitter(root);
    root.Child("em2", 3, 5).Prop("_strOwnerName", "host").Prop("_floatRate", "100").Prop("_intMinTime", "5000");
  });
  auto* a = Find<cEmitterInterface>("em");
  auto* b = Find<cEmitterInterface>("em2");
  for (int i = 0; i < 3; ++i) {
    // The argument is not elapsed time. Calls with 0, 1, 2, 0 and 1 add up to an age of 50, so
    // every update counts as 10 ms.
    a->Update(i);
    b->Update(i);
  }
  b->SetVisible(false);
  for (int i = 0; i < 200; ++i) b->Update(i);
  b->SetVisible(true);
  for (int i = 0; i < 2; ++i) {
    a->Update(i);
    b->Update(i);
  }
  EXPECT_EQ(b->mEmitter.mAge, a->mEmitter.mAge);
  EXPECT_EQ(b->mEmitter.mSpawned, a->mEmitter.mSpawned);
  EXPECT_EQ(a->mEmitter.mAge, 50);
  EXPECT_EQ(a->mEmitter.mSpawned, 5);
}

TEST_F(ParticleSpritesTest, RectanglePositionsSpawnInsideTheSprite) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    AddHost(root);
    AddEmitter(root);
  });
  UpdateAll(30);
  auto* host = Find<cParticleInterface>("host");
  ASSERT_EQ(host->mSystem.GetLiveCount(), 30);
  // The bounds come from the emitter's keys: x from 10 to 10 + 100, y from 20 to 20 + 50, both
  // ends included.
  for (const Wexo::Particle* p = host->mSystem.GetLiveHead(); p != nullptr; p = p->mNext) {
    EXPECT_GE(p->mX, 10.0f);
    EXPECT_LE(p->mX, 110.0f);
    EXPECT_GE(p->mY, 20.0f);
    EXPECT_LE(p->mY, 70.0f);
  }
}

// Each row loads a lone emitter and compares the whole flag word, so a key that sets an extra bit
// fails too. Bit 0x01 is present even without keys; the row's keys add the rest, such as 0x08 for
// rotation or 0x10 for colour.
TEST_F(ParticleSpritesTest, KeysBuildTheTemplate) {
  using Check = void (*)(const cEmitterInterface&);
  struct Row {
    Wexo::LayoutPropertyList props;
    std::uint16_t flags;
    Check check;
  };
  const Row rows[] = {
      {{}, 0x01, [](const cEmitterInterface& e) { EXPECT_EQ(e.mEmitter.mRotationRange, 0.0f); }},
      {{{"_floatStartRotate", "90"}}, 0x09,
       [](const cEmitterInterface& e) {
         // Degrees become radians. The division is done in double and rounded to float once,
         // because the comparison is exact.
         EXPECT_EQ(e.mTemplate.mStart.mRotation, static_cast<float>(3.14159265358979323846 / 2));
         EXPECT_EQ(e.mTemplate.mFinish.mRotation, 0.0f);
       }},
      {{{"_colorItemSpr", "255"}}, 0x11,
       [](const cEmitterInterface& e) {
         // The sprite's own colour reaches all three keyframes. Red sits in the low byte of the
         // key's number, so 255 is pure red, and 65280 (0xFF00) in a later row is pure green.
         for (const Wexo::ParticleKeyframe* k : {&e.mTemplate.mStart, &e.mTemplate.mCentreKey, &e.mTemplate.mFinish}) {
           EXPECT_EQ(k->mR, 255.0f);
           EXPECT_EQ(k->mG, 0.0f);
           EXPECT_EQ(k->mB, 0.0f);
           EXPECT_EQ(k->mA, 255.0f);
         }
       }},
      {{{"_intAdd", "1"}}, 0x03, nullptr},
      {{{"_intExternalForce", "1"}}, 0x101, nullptr},
      {{{"_floatFloorY", "300"}}, 0x41, [](const cEmitterInterface& e) { EXPECT_EQ(e.mTemplate.mFloorY, 300.0f); }},
      {{{"_intSinPeriod", "100"}, {"_floatSinAmpl", "3"}}, 0x81,
       [](const cEmitterInterface& e) {
         EXPECT_EQ(e.mTemplate.mWobblePeriod, 100);
         EXPECT_EQ(e.mTemplate.mWobbleAmplitude, 3.0f);
       }},
      {{{"_floatCenterX", "2"}}, 0x201,
       [](const cEmitterInterface& e) {
         EXPECT_EQ(e.mTemplate.mStretchX, 2.0f);
         EXPECT_EQ(e.mTemplate.mStretchY, 0.0f);
       }},
      {{{"_floatStartScale", "2"}}, 0x05, [](const cEmitterInterface& e) { EXPECT_EQ(e.mTemplate.mStart.mScale, 2.0f); }},
      {{{"_intFinishOpacity", "0"}, {"_colorItemCenter", "65280"}}, 0x11,
       [](const cEmitterInterface& e) {
         EXPECT_EQ(e.mTemplate.mStart.mA, 255.0f);  // the start keyframe is the sprite's
         EXPECT_EQ(e.mTemplate.mFinish.mA, 0.0f);
         EXPECT_EQ(e.mTemplate.mCentreKey.mR, 0.0f);
         EXPECT_EQ(e.mTemplate.mCentreKey.mG, 255.0f);
       }},
      {{{"_floatStartAngle", "45"}, {"_floatStartDeltaAngle", "nan"}}, 0x09,
       [](const cEmitterInterface& e) {
         EXPECT_EQ(e.mEmitter.mRotationBase, static_cast<float>(3.14159265358979323846 / 4));
         // A "nan" delta counts as 0, while the valid angle beside it is still used.
         EXPECT_EQ(e.mEmitter.mRotationRange, 0.0f);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.props.empty() ? std::string("none") : row.props[0].first);
    Wexo::FreeObjectList(list);
    list.clear();
    auto* e = LoadOne<cEmitterInterface>(5, row.props);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mTemplate.mFlags, row.flags);
    if (row.check != nullptr) row.check(*e);
  }
}

TEST_F(ParticleSpritesTest, AreasFollowThePositionKindAndSortTheVelocityRing) {
  auto* e = LoadOne<cEmitterInterface>(5, {{"_intPosType", "5"}, {"_floatPosRadius2", "10"},
                                           {"_intX", "10"}, {"_intY", "20"}, {"_intWidth", "100"},
                                           {"_intHeight", "50"}, {"_floatVelRadius1", "2"},
                                           {"_floatVelRadius2", "5"}, {"_floatVelScale", "0.25"},
                                           {"_floatVelX", "1"}});
  const Wexo::EmitterArea& pos = e->mEmitter.mPositionArea;
  EXPECT_EQ(pos.mKind, Wexo::kAreaRing);
  // The ring is centred on the sprite's rectangle: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(pos.mP[0], 60.0f);
  EXPECT_EQ(pos.mP[1], 45.0f);
  EXPECT_EQ(pos.mP[4], 1.0f);
  // Height over width, 50 / 100, flattens the ring. With the outer radius of 50, half the width,
  // it reaches 25 vertically, half the height.
  EXPECT_EQ(pos.mP[5], 0.5f);
  EXPECT_EQ(pos.mP[8], 50.0f);
  EXPECT_EQ(pos.mP[9], 10.0f);
  const Wexo::EmitterArea& vel = e->mEmitter.mVelocityArea;
  EXPECT_EQ(vel.mKind, Wexo::kAreaRing);
  EXPECT_EQ(vel.mP[0], 1.0f);
  EXPECT_EQ(vel.mP[5], 0.25f);
  // The larger radius goes first whichever key holds it: the keys give 2 then 5, the area stores 5
  // then 2.
  EXPECT_EQ(vel.mP[8], 5.0f);
  EXPECT_EQ(vel.mP[9], 2.0f);

  struct Row {
    const char* type;
    std::int32_t kind;
  };
  // A missing type behaves like "0" and gives a point, and "7" ends up as a rectangle.
  for (const Row& row : {Row{nullptr, Wexo::kAreaPoint}, Row{"0", Wexo::kAreaPoint}, Row{"1", Wexo::kAreaSegment},
                         Row{"7", Wexo::kAreaRectangle}, Row{"5", Wexo::kAreaRing}}) {
    SCOPED_TRACE(row.type == nullptr ? "absent" : row.type);
    Wexo::FreeObjectList(list);
    list.clear();
    // A negative width and a zero height strain the derived values, above all the ring's ratio of
    // the two sides.
    Wexo::LayoutPropertyList props = {{"_intX", "10"}, {"_intY", "20"}, {"_intWidth", "-100"}, {"_intHeight", "0"}};
    if (row.type != nullptr) props.push_back({"_intPosType", row.type});
    auto* one = LoadOne<cEmitterInterface>(5, props);
    EXPECT_EQ(one->mEmitter.mPositionArea.mKind, row.kind);
    // Every slot is checked, including those the kind may not use, so no infinity or NaN is left
    // behind in the area.
    for (float p : one->mEmitter.mPositionArea.mP) EXPECT_TRUE(std::isfinite(p));
  }
}

// Degenerate timing: no _intMinTime, a negative _intDeltaTime and a centre parameter of 0.
// Divisions by a lifetime or by the centre would fail on such values.
TEST_F(ParticleSpritesTest, ZeroLifeAndCentreParameterDrawSafely) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    AddHost(root);
    root.Child("em", 3, 5)
        .Prop("_keyImg", "pic")
        .Prop("_strOwnerName", "host")
        .Prop("_floatRate", "500")
        .Prop("_floatCenterParam", "0")
        .Prop("_intDeltaTime", "-40")
        .Prop("_floatStartScale", "2");
  });
  // Drawing after every update catches particles while they are fresh. Rate 500 means five spawns
  // per 10 ms update, so there is something to handle each time.
  for (int i = 0; i < 10; ++i) {
    UpdateAll();
    for (Wexo::sObject* o : list) o->Draw(&g);
  }
  // The key says 0, but the template has to keep a centre above 0.
  EXPECT_GT(Find<cEmitterInterface>("em")->mTemplate.mCentre, 0.0f);
}

}  // namespace

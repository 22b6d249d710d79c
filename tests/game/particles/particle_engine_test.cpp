// The particle engine's tick: emitter timing, the order of the random draws, the areas, and
// what one tick does to a live particle.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Trig.h"
#include "tests/game/particles/ParticleTestKit.h"

namespace {

using Wexo::cParticleSystem;
using Wexo::EmitterArea;
using Wexo::EmitterTemplate;
using Wexo::Particle;
using Wexo::ParticleEmitter;
using wexo_particle_test::LiveParticles;
using wexo_particle_test::PointArea;
using wexo_particle_test::RandomOracle;

// The oracle and the global generator start from this one seed. A test that uses both has to take
// the oracle's numbers in exactly the engine's order, since one number more or less shifts all the
// values after it.
constexpr std::uint32_t kSeed = 4357;

// SetUp leaves the system without an Init, because the tests choose their own counts, and a test
// must call Init before the Start helper can get an emitter. Time moves only through Update, by 10
// ms a call. The shared template has no image, as nothing here is drawn.
class ParticleEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::SeedGlobalRandom(kSeed);
    // The wobble test reads gSinTable directly, so the table must be filled before any test body
    // runs.
    Wexo::InitTrigTables();
    plain.Init(nullptr, 0, 0, Wexo::kParticleLive, 1, 0.5f, 1);
  }

  // An array emitter started with point areas.
  ParticleEmitter* Start(std::int32_t duration, float rate, std::int32_t life,
                         std::int32_t delay = 0, const EmitterTemplate* templ = nullptr) {
    // Needs a system with at least one emitter, since FindFreeEmitter returns null otherwise. If
    // all of them are busy it hands out the first again, so a test that starts more emitters than
    // Init made would restart an earlier one.
    ParticleEmitter* emitter = system.FindFreeEmitter();
    emitter->Start(duration, PointArea(0, 0), PointArea(0, 0), rate,
                   templ != nullptr ? templ : &plain, life, 0, delay);
    return emitter;
  }

  cParticleSystem system;
  EmitterTemplate plain;
};

// ---- Emitter timing -----------------------------------------------------------------------------

struct TimingCase {
  const char* name;
  int particles;
  std::int32_t duration;
  float rate;
  std::int32_t delay;
  // Both lists must have the same length, as one index walks through them.
  std::vector<int> live;     // after each tick
  std::vector<bool> active;  // after each tick
};

TEST_F(ParticleEngineTest, EmitterTiming) {
  const TimingCase cases[] = {
      {"burst of 30 into 100 free", 100, 0, 30, 0, {30, 30}, {false, false}},
      {"burst of 30 into 10 free", 10, 0, 30, 0, {10, 10}, {false, false}},
      {"rate 30 for 120 ms, halves to even",
       100,
       120,
       30,
       0,
       {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4},
       {true, true, true, true, true, true, true, true, true, true, true, false, false}},
      {"burst delayed 30 ms", 100, 0, 5, 30, {0, 0, 5}, {true, true, false}},
      {"burst of 2.5 rounds to 2", 100, 0, 2.5f, 0, {2}, {false}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    system.Init(4, c.particles);
    // A life of 100000 ms outlasts the longest case, so no particle dies and the live count equals
    // the number spawned. Rate 30 owes 0.3 more per tick: 1.5 after tick 5 rounds to 2, and 3.6
    // after tick 12 rounds to 4. The emitter ends on that same tick 12, at 120 ms, but still makes
    // its fourth particle.
    ParticleEmitter* emitter = Start(c.duration, c.rate, 100000, c.delay);
    for (std::size_t tick = 0; tick < c.live.size(); ++tick) {
      system.Update();
      EXPECT_EQ(system.GetLiveCount(), c.live[tick]) << "tick " << tick + 1;
      EXPECT_EQ(emitter->mActive, c.active[tick]) << "tick " << tick + 1;
    }
  }
}

TEST_F(ParticleEngineTest, StarvedEndlessEmitterSpawnsItsBacklogAtOnce) {
  system.Init(2, 50);
  Start(0, 50, 1000);         // takes every particle for 1 s
  // It comes after the burst in the array, so the burst takes all 50 slots on the first tick.
  // While no slot is free, mSpawned does not move, which is how the debt is remembered.
  ParticleEmitter* endless = Start(-1, 20, 100000);
  for (int tick = 1; tick <= 101; ++tick) system.Update();
  EXPECT_EQ(endless->mSpawned, 0);
  EXPECT_EQ(system.GetLiveCount(), 50);
  // The burst's particles pass their life on tick 102 (age 1010); the emitter then owes 20.
  system.Update();
  // Due are 20 x 1.02 = 20.4, rounded to 20. They appear in the very tick that frees the burst, so
  // the system has to age its particles before it steps its emitters.
  EXPECT_EQ(system.GetLiveCount(), 20);
  EXPECT_EQ(endless->mSpawned, 20);
  EXPECT_TRUE(endless->mActive);
}

TEST_F(ParticleEngineTest, NegativeAgeRestartsTheEmission) {
  system.Init(2, 100);
  ParticleEmitter* emitter = Start(-1, 100, 100000);
  for (int tick = 0; tick < 10; ++tick) system.Update();
  EXPECT_EQ(emitter->mSpawned, 10);
  // A negative age starts the count afresh: the age becomes 0 and then 10 within the same tick,
  // and mSpawned is cleared with it. Had mSpawned stayed at 10, the one particle due at 10 ms
  // would count as already made. The ten earlier particles are untouched, which gives 11.
  emitter->mAge = -1;
  system.Update();
  EXPECT_EQ(emitter->mAge, 10);
  EXPECT_EQ(emitter->mSpawned, 1);
  EXPECT_EQ(system.GetLiveCount(), 11);
}

TEST_F(ParticleEngineTest, EmbeddedEmitters) {
  system.Init(1, 100);
  ParticleEmitter embedded;
  EXPECT_FALSE(embedded.mActive);
  // This emitter is not part of the system's array, so the caller has to step it and has to set
  // its owner. Start does not supply an owner.
  embedded.Start(0, PointArea(0, 0), PointArea(0, 0), 5, &plain, 100000, 0, 0);

  // Without an owner system nothing spawns and nothing is counted.
  embedded.Update();
  // The burst is used up even though nothing could be spawned: the emitter goes inactive while its
  // count stays 0.
  EXPECT_EQ(embedded.mSpawned, 0);
  EXPECT_FALSE(embedded.mActive);

  // Update does not test the active flag: a finished burst fires again.
  embedded.mOwnerSystem = &system;
  embedded.Update();
  EXPECT_EQ(system.GetLiveCount(), 5);
  EXPECT_FALSE(embedded.mActive);
  embedded.Update();
  EXPECT_EQ(system.GetLiveCount(), 10);

  // The system only steps its own array.
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 10);
}

TEST_F(ParticleEngineTest, StartAndTemplateListEdges) {
  system.Init(3, 10);
  ParticleEmitter* emitter = Start(0, 1, 100);
  emitter->mForceX = 3;
  emitter->mOwnTemplate = &plain;
  // A null template leaves the emitter as it was.
  emitter->Start(50, PointArea(7, 7), PointArea(0, 0), 9, nullptr, 1, 0, 0);
  EXPECT_EQ(emitter->mDuration, 0);
  EXPECT_EQ(emitter->mForceX, 3);

  // Start resets every setting but keeps the owner.
  Wexo::EmitterArea rect;
  // The corners may come in either order. The emitter then stands at the centre of its position
  // area, ((10 + 0) / 2, (30 + 10) / 2) = (5, 20).
  rect.SetRect(10, 30, 0, 10);
  emitter->Start(50, rect, PointArea(0, 0), 9, &plain, 1, 0, 0);
  EXPECT_EQ(emitter->mForceX, 0);
  EXPECT_EQ(emitter->mOwnTemplate, nullptr);
  EXPECT_EQ(emitter->mOwnerSystem, &system);
  EXPECT_EQ(emitter->mX, 5);
  EXPECT_EQ(emitter->mY, 20);
  EXPECT_EQ(emitter->mTemplateCount, 1);

  EmitterTemplate others[6];
  for (EmitterTemplate& t : others) emitter->AddTemplate(&t);
  emitter->AddTemplate(nullptr);
  // The list takes five templates. Start has put in the first, so others[0] to others[3] fill the
  // rest and the last two are dropped, as is the null.
  EXPECT_EQ(emitter->mTemplateCount, 5);
  EXPECT_EQ(emitter->mTemplates[4], &others[3]);
}

TEST_F(ParticleEngineTest, FindFreeEmitter) {
  // Negative counts are held to 0, and a system without slots can still be ticked.
  system.Init(-5, -5);
  EXPECT_EQ(system.FindFreeEmitter(), nullptr);
  EXPECT_EQ(system.GetParticleCount(), 0);
  system.Update();

  system.Init(3, 100);
  EXPECT_EQ(system.FindFreeEmitter(), system.GetEmitter(0));
  Start(-1, 100, 100000);
  // Rate 0 keeps an emitter busy without spawning, so the two live particles counted below both
  // come from the first emitter: 100 per second is one per tick.
  Start(-1, 0, 100000);
  EXPECT_EQ(system.FindFreeEmitter(), system.GetEmitter(2));
  Start(-1, 0, 100000);
  system.Update();
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 2);
  // All busy: the first is handed out again, and the particles of its run live on.
  ParticleEmitter* again = system.FindFreeEmitter();
  ASSERT_EQ(again, system.GetEmitter(0));
  // Restarting resets the emitter but not what it has already made: its 2 old particles plus the
  // burst of 2 give 4.
  again->Start(0, PointArea(0, 0), PointArea(0, 0), 2, &plain, 100000, 0, 0);
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 4);

  system.Clear();
  EXPECT_EQ(system.GetLiveCount(), 0);
  EXPECT_EQ(system.GetLiveHead(), nullptr);
  EXPECT_EQ(system.FindFreeEmitter(), system.GetEmitter(0));
  for (int i = 0; i < system.GetParticleCount(); ++i) EXPECT_EQ(system.GetParticle(i)->mFlags, 0);
}

// A level load re-inits its system in place and restores only the slots used since the last
// Init: after particles lived, died and were cleared and emitters were handed out and changed,
// the system must be exactly a new one's, free chain order included.
TEST_F(ParticleEngineTest, ReInitGivesTheStateOfANewSystem) {
  constexpr int kEmitters = 4;
  constexpr int kParticles = 50;
  // Uses up the system it checks, since it takes all the free particles at the end. Call Clear or
  // Init before working with that system again.
  auto expectFresh = [](cParticleSystem& used, const char* when) {
    SCOPED_TRACE(when);
    cParticleSystem fresh;
    fresh.Init(kEmitters, kParticles);
    EXPECT_EQ(used.GetLiveCount(), 0);
    EXPECT_EQ(used.GetLiveHead(), nullptr);
    EXPECT_EQ(used.GetLiveTail(), nullptr);
    auto index = [](cParticleSystem& s, const Particle* p) {
      // The two systems have separate arrays, so their pointers can never be equal. The distance
      // from slot 0 makes them comparable, with -1 standing for null.
      return p == nullptr ? -1 : static_cast<int>(p - s.GetParticle(0));
    };
    for (int i = 0; i < kParticles; ++i) {
      auto fields = [&index](cParticleSystem& s, const Particle& p) {
        return std::tuple(p.mFlags, p.mX, p.mVY, p.mColorG, p.mAge, p.mLife, p.mTemplate, index(s, p.mNext),
                          index(s, p.mPrev));
      };
      EXPECT_EQ(fields(used, *used.GetParticle(i)), fields(fresh, *fresh.GetParticle(i))) << "particle " << i;
    }
    for (int i = 0; i < kEmitters; ++i) {
      auto fields = [](const ParticleEmitter& e) {
        return std::tuple(e.mActive, e.mX, e.mAge, e.mSpawned, e.mTemplateCount);
      };
      EXPECT_EQ(fields(*used.GetEmitter(i)), fields(*fresh.GetEmitter(i))) << "emitter " << i;
      EXPECT_EQ(used.GetEmitter(i)->mOwnerSystem, &used) << "emitter " << i;
    }
    // Both hand out their slots in the same order.
    for (int i = 0; i < kParticles; ++i) EXPECT_EQ(index(used, used.TakeFreeParticle()), i);
    EXPECT_EQ(used.TakeFreeParticle(), nullptr);
  };

  system.Init(kEmitters, kParticles);
  // A stream whose particles die after 4 ticks and a burst that outlives the test.
  Start(-1, 500, 40);
  Start(0, 20, 100000);
  for (int tick = 0; tick < 8; ++tick) system.Update();
  ASSERT_GT(system.GetLiveCount(), 0);
  // Slot 3 was never handed out by FindFreeEmitter. It is changed through GetEmitter alone, and
  // Init has to restore it as well.
  system.GetEmitter(3)->mX = 77;
  system.Init(kEmitters, kParticles);
  expectFresh(system, "after live particles");

  // Every particle was just taken; a Clear between leaves dead slots with their old values.
  system.Clear();
  Start(0, 10, 10);
  system.Update();
  system.Clear();
  system.Init(kEmitters, kParticles);
  expectFresh(system, "after a clear");

  // The first call follows a system emptied by expectFresh; the second finds nothing used since
  // the last Init and must still leave the complete starting state.
  system.Init(kEmitters, kParticles);
  system.Init(kEmitters, kParticles);
  expectFresh(system, "twice in a row");
}

// ---- Random draws -------------------------------------------------------------------------------

TEST_F(ParticleEngineTest, GeneratorMatchesTheOracle) {
  RandomOracle oracle(kSeed);
  // A random fraction is the number modulo 10000, divided by 10000, so 4468 stands for 0.4468. The
  // fixed values tie both generators to a known sequence; comparing them only with each other
  // would miss an error they share.
  const int firstFractions[] = {4468, 2587, 4231, 4022};
  for (int expected : firstFractions) {
    const std::uint32_t drawn = Wexo::GlobalRandom();
    EXPECT_EQ(drawn, oracle.Next());
    EXPECT_EQ(static_cast<int>(drawn % 10000), expected);
  }
}

TEST_F(ParticleEngineTest, AreaSamples) {
  RandomOracle oracle(kSeed);
  EmitterArea rect;
  rect.SetRect(100, 50, 0, 0);
  const Wexo::FPoint p = rect.RandomPoint();
  // The x coordinate takes the first number and y the second: 0.4468 x 100 = 44.68 and 0.2587 x 50
  // = 12.935. The values are written out here, so the oracle has to skip two numbers to stay in
  // step.
  EXPECT_FLOAT_EQ(p.mX, 44.68f);
  EXPECT_FLOAT_EQ(p.mY, 12.935f);
  oracle.Skip(2);

  // A ring with equal radii draws its direction only.
  EmitterArea ring;
  ring.SetRing(10, 20, 8, 8, 2, 0.5f);
  const Wexo::FPoint r = ring.RandomPoint();
  // Keep the two draws in separate statements, x before y. Within a single expression C++ may
  // evaluate them in either order, and the coordinates could swap.
  float dx = oracle.Fraction() - 0.5f;
  float dy = oracle.Fraction() - 0.5f;
  const float length = std::sqrt(dx * dx + dy * dy);
  dx /= length;
  dy /= length;
  EXPECT_FLOAT_EQ(r.mX, 10 + dx * 8 * 2);
  EXPECT_FLOAT_EQ(r.mY, 20 + dy * 8 * 0.5f);
  // The next number matches only if the ring took exactly two. A third draw for the radius, which
  // does happen when the radii differ, would show up here.
  EXPECT_EQ(Wexo::GlobalRandom(), oracle.Next());

  // Radii given in either order: inner + (outer - inner) u.
  ring.SetRing(0, 0, 10, 4, 1, 1);
  // The radii are stored as given and not sorted. With 10 and 4 the formula runs downwards, 10 -
  // 6u, and covers the same band.
  EXPECT_EQ(ring.mP[8], 10);
  EXPECT_EQ(ring.mP[9], 4);

  // Kinds outside 0-7 sample (0, 0), draw nothing and never move.
  for (std::int32_t kind : {8, 9, -1, 1000}) {
    EmitterArea odd;
    odd.mKind = kind;
    odd.mP[0] = 5;
    odd.Move(3, 4);
    EXPECT_EQ(odd.mP[0], 5);
    EXPECT_EQ(odd.RandomPoint().mX, 0);
    EXPECT_EQ(odd.Centre().mY, 0);
  }
  EXPECT_EQ(Wexo::GlobalRandom(), oracle.Next());

  // Triangles fold the far half back; parallelograms do not.
  EmitterArea triangle;
  triangle.mKind = Wexo::kAreaTriangle;
  triangle.mP[4] = 10;  // A = (10, 0)
  triangle.mP[7] = 10;  // B = (0, 10)
  EmitterArea parallelogram = triangle;
  parallelogram.mKind = Wexo::kAreaParallelogram;
  for (int i = 0; i < 20; ++i) {
    const float a = oracle.Fraction();
    const float b = oracle.Fraction();
    const Wexo::FPoint t = triangle.RandomPoint();
    // For a = 0.7 and b = 0.6 the sum is 1.3, which lies beyond the side from A to B. Folding
    // gives 0.3 and 0.4, the point (3, 4) inside the triangle, while the parallelogram keeps (7,
    // 6).
    const bool fold = a + b >= 1;
    EXPECT_FLOAT_EQ(t.mX, (fold ? 1 - a : a) * 10);
    EXPECT_FLOAT_EQ(t.mY, (fold ? 1 - b : b) * 10);
    const float a2 = oracle.Fraction();
    const float b2 = oracle.Fraction();
    const Wexo::FPoint q = parallelogram.RandomPoint();
    EXPECT_FLOAT_EQ(q.mX, a2 * 10);
    EXPECT_FLOAT_EQ(q.mY, b2 * 10);
  }
}

TEST_F(ParticleEngineTest, PlainSpawnTakesFiveDraws) {
  RandomOracle oracle(kSeed);
  system.Init(1, 10);
  ParticleEmitter* emitter = system.FindFreeEmitter();
  emitter->Start(0, PointArea(3, 4), PointArea(1, -2), 1, &plain, 500, 0, 0);
  // Base plus spread times the fraction: the first number gives 0.5 + 0.5 x 0.4468 = 0.7234. Both
  // fields are set after Start because Start would reset them.
  emitter->mColorR = 0.5f;
  emitter->mColorSpreadR = 0.5f;
  system.Update();
  const auto live = LiveParticles(system);
  ASSERT_EQ(live.size(), 1u);
  const Particle& p = *live[0];
  EXPECT_FLOAT_EQ(p.mColorR, 0.5f + 0.5f * oracle.Fraction());
  // Green, blue and the template choice use up a number each even though their spread is 0 and the
  // list has one entry. The point areas and the life spread of 0 draw nothing, so the angle is the
  // fifth number.
  oracle.Skip(3);  // G, B, template
  EXPECT_FLOAT_EQ(p.mAngle, 6.2831855f * oracle.Fraction());
  EXPECT_EQ(Wexo::GlobalRandom(), oracle.Next());
  EXPECT_EQ(p.mX, 3);
  EXPECT_EQ(p.mY, 4);
  EXPECT_EQ(p.mVX, 1);
  EXPECT_EQ(p.mVY, -2);
  EXPECT_EQ(p.mLife, 500);
  EXPECT_EQ(p.mAge, 0);
  EXPECT_EQ(p.mTemplate, &plain);
}

TEST_F(ParticleEngineTest, FullSpawnDrawsInOrder) {
  RandomOracle oracle(kSeed);
  EmitterTemplate second;
  second.Init(nullptr, 0, 0, Wexo::kParticleLive, 1, 0.5f, 1);
  system.Init(1, 10);
  EmitterArea ring;
  ring.SetRing(100, 200, 10, 30, 1, 1);
  EmitterArea segment;
  segment.mKind = Wexo::kAreaSegment;
  segment.mP[0] = 1;
  segment.mP[1] = 2;
  segment.mP[2] = 4;
  segment.mP[3] = -8;
  const Wexo::FPoint offsets[3] = {{1, 1}, {2, 2}, {3, 3}};
  const Wexo::FPoint directions[3] = {{1, 0}, {0, 1}, {-1, 0}};
  ParticleEmitter* emitter = system.FindFreeEmitter();
  emitter->Start(0, ring, segment, 3, &plain, 400, 100, 0);
  emitter->AddTemplate(&second);
  // A negative spread takes away from the base of 1, so green is 1 - u. Red and blue keep a spread
  // of 0 but still draw their number.
  emitter->mColorSpreadG = -1;
  emitter->mOffsets = offsets;
  emitter->mOffsetCount = 3;
  emitter->mDirections = directions;
  emitter->mDirectionCount = 3;
  emitter->mSpeedBase = 2;
  emitter->mSpeedSpread = 4;
  emitter->mSpawnOffsetX = 1000;
  emitter->mRotationBase = 1;
  emitter->mRotationRange = 2;
  system.Update();
  const auto live = LiveParticles(system);
  ASSERT_EQ(live.size(), 3u);
  // A particle takes twelve numbers here: three for colour, then template, life, velocity area,
  // two for the ring's direction, its radius, angle, list index and speed. The live list is in
  // spawn order, so walking it follows the order of the draws.
  for (const Particle* p : live) {
    const float r = oracle.Fraction();
    const float g = 1 - oracle.Fraction();
    const float b = oracle.Fraction();
    EXPECT_EQ(p->mColorR, 1.0f) << r;  // 1 + 0 x u, held to 1
    EXPECT_FLOAT_EQ(p->mColorG, g);
    EXPECT_EQ(p->mColorB, 1.0f) << b;
    EXPECT_EQ(p->mTemplate, oracle.Below(2) == 0 ? &plain : &second);
    EXPECT_EQ(p->mLife, 400 + oracle.Below(100));
    const float u = oracle.Fraction();
    // The segment holds a start and an extent, not two end points: u = 0.5 gives (1 + 2, 2 - 4) =
    // (3, -2). The velocity area is sampled before the position area.
    float vx = 1 + u * 4;
    float vy = 2 + u * -8;
    float dx = oracle.Fraction() - 0.5f;
    float dy = oracle.Fraction() - 0.5f;
    const float length = std::sqrt(dx * dx + dy * dy);
    dx /= length;
    dy /= length;
    const float radius = 10 + 20 * oracle.Fraction();
    EXPECT_FLOAT_EQ(p->mAngle, 1 + 2 * oracle.Fraction());
    // One index picks both the offset and the direction, so a particle at offset 1 always gets
    // direction 1. The speed is drawn after it, and the direction times the speed is added to the
    // sampled velocity.
    const int k = oracle.Below(3);
    const float speed = 2 + 4 * oracle.Fraction();
    vx += directions[k].mX * speed;
    vy += directions[k].mY * speed;
    EXPECT_FLOAT_EQ(p->mX, 100 + dx * radius + offsets[k].mX + 1000);
    EXPECT_FLOAT_EQ(p->mY, 200 + dy * radius + offsets[k].mY);
    EXPECT_FLOAT_EQ(p->mVX, vx);
    EXPECT_FLOAT_EQ(p->mVY, vy);
  }
  EXPECT_EQ(Wexo::GlobalRandom(), oracle.Next());
}

TEST_F(ParticleEngineTest, RadialAreaOnOneRay) {
  EmitterTemplate rayAngle = plain;
  rayAngle.mFlags |= Wexo::kParticleRadialAngle;
  const float angle = 0.7f;
  for (const EmitterTemplate* templ : {&plain, &rayAngle}) {
    system.Init(1, 20);
    EmitterArea radial;
    // Both angle limits are the same, so all the particles lie on one ray and the angle can be
    // checked exactly. The larger radius comes first, yet the distances still fall between 10 and
    // 20.
    radial.SetRadial(50, 60, 20, 10, 3, 1, angle, angle);
    EXPECT_EQ(radial.mP[8], 20);
    EXPECT_EQ(radial.mP[6], 1);
    system.FindFreeEmitter()->Start(0, radial, PointArea(0, 0), 10, templ, 1000, 0, 0);
    system.Update();
    for (const Particle* p : LiveParticles(system)) {
      const float dx = p->mX - 50;
      // Angles count upwards from the x axis while screen y grows downwards, so the y difference
      // and the y velocity are both negated. The particles have not moved yet, as they were made
      // in the only tick so far.
      const float dy = 60 - p->mY;
      const float distance = std::sqrt(dx * dx + dy * dy);
      EXPECT_GE(distance, 10 - 1e-3f);
      EXPECT_LE(distance, 20 + 1e-3f);
      EXPECT_NEAR(std::atan2(dy, dx), angle, 1e-5);
      EXPECT_NEAR(std::atan2(-p->mVY, p->mVX), angle, 1e-5);
      // With this flag the particle's angle is that of the ray. Without it the angle is the usual
      // random one and is not checked.
      if (templ == &rayAngle) {
        EXPECT_EQ(p->mAngle, angle);
      }
    }
  }
  // Sampled as a plain point, a radial area gives (0, 0).
  EmitterArea radial;
  radial.SetRadial(50, 60, 20, 10, 3, 1, angle, angle);
  EXPECT_EQ(radial.RandomPoint().mX, 0);
}

TEST_F(ParticleEngineTest, AreasFollowTheEmitter) {
  // A trail moved by (10, 0) spawns between the new point and the old one.
  system.Init(2, 100);
  EmitterArea trail;
  trail.mKind = Wexo::kAreaTrail;
  ParticleEmitter* emitter = system.FindFreeEmitter();
  emitter->Start(0, trail, PointArea(0, 0), 30, &plain, 1000, 0, 0);
  emitter->mVX = 10;
  system.Update();
  // The emitter moves before it spawns: the area's point goes to 10, and the extent of -10 leads
  // back to where it was. A spawn lands at 10 - 10u, and as u stays below 1, x can be 10 but not
  // 0.
  EXPECT_EQ(emitter->mPositionArea.mP[0], 10);
  EXPECT_EQ(emitter->mPositionArea.mP[2], -10);
  for (const Particle* p : LiveParticles(system)) {
    EXPECT_GT(p->mX, 0);
    EXPECT_LE(p->mX, 10);
    EXPECT_EQ(p->mY, 0);
  }

  // A kind above 7 spawns at (0, 0) and stays there while the emitter moves.
  system.Init(2, 100);
  EmitterArea odd;
  odd.mKind = 9;
  odd.mP[0] = 40;
  emitter = system.FindFreeEmitter();
  emitter->Start(-1, odd, PointArea(0, 0), 1000, &plain, 1000, 0, 0);
  emitter->mVX = 5;
  emitter->mForceY = 1;
  for (int tick = 0; tick < 3; ++tick) system.Update();
  // The area of an unknown kind ignores the move, but the emitter itself has gone 3 x 5 = 15 to
  // the right. Its own position therefore does not prove where its particles appear.
  EXPECT_EQ(emitter->mPositionArea.mP[0], 40);
  EXPECT_EQ(emitter->mX, 15);
  EXPECT_EQ(emitter->mY, 3);  // velocity y 0, 1, 2 added after each move
  for (const Particle* p : LiveParticles(system)) {
    EXPECT_EQ(p->mX, 0);
    EXPECT_EQ(p->mY, 0);
  }

  // Rectangles move both corners.
  EmitterArea rect;
  rect.SetRect(0, 0, 10, 10);
  // The corners go to (5, -5) and (15, 5), so the centre is (10, 0). Moving one corner alone would
  // shift the centre by half as much.
  rect.Move(5, -5);
  EXPECT_EQ(rect.Centre().mX, 10);
  EXPECT_EQ(rect.Centre().mY, 0);
}

// ---- Particle tick ------------------------------------------------------------------------------

struct TickCase {
  const char* name;
  std::uint16_t flags;
  float floorY;
  float y, vy;  // spawn position and velocity
  // When this is false the two expected values after it are not read.
  bool survives;
  float yAfter, vyAfter;
};

TEST_F(ParticleEngineTest, FloorLine) {
  const TickCase cases[] = {
      {"bounce below the floor", 0x41, 100, 95, 10, true, 100, -10},
      {"bounce above the floor does nothing", 0x41, 100, 50, 10, true, 60, 10},
      {"0x800 dies above", 0x801, 100, 95, -10, false, 0, 0},
      {"0x800 lives below", 0x801, 100, 95, 10, true, 105, 10},
      {"0x1000 dies below", 0x1001, 100, 95, 10, false, 0, 0},
      {"0x1000 lives above", 0x1001, 100, 95, -10, true, 85, -10},
      {"0x1000 ignored with 0x800", 0x1801, 100, 95, 10, true, 105, 10},
      {"bounce first, then the line holds", 0x1041, 100, 95, 10, true, 100, -10},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterTemplate t = plain;
    t.mFlags = c.flags;
    t.mFloorY = c.floorY;
    system.Init(1, 4);
    system.FindFreeEmitter()->Start(0, PointArea(0, c.y), PointArea(0, c.vy), 1, &t, 1000, 0, 0);
    // The first tick only spawns; the second moves the particle and then applies the floor. In the
    // first case y goes from 95 to 105, past the line at 100, so y is set to 100 and the velocity
    // turns from 10 to -10. In the last case that same reset puts the particle on the line, where
    // 0x1000 no longer kills it.
    system.Update();
    system.Update();
    const auto live = LiveParticles(system);
    ASSERT_EQ(live.size(), c.survives ? 1u : 0u);
    if (!c.survives) continue;
    EXPECT_EQ(live[0]->mY, c.yAfter);
    EXPECT_EQ(live[0]->mVY, c.vyAfter);
  }
}

TEST_F(ParticleEngineTest, WobbleForceAndDamping) {
  EmitterTemplate t = plain;
  t.mFlags = 0x81;
  t.mWobblePeriod = 500;
  t.mWobbleAmplitude = 0.05f;
  t.mForceX = 0.5f;
  t.mForceY = 2;
  t.mDamping = 0.5f;
  system.Init(1, 4);
  system.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(1, 1), 1, &t, 1000, 0, 0);
  system.Update();  // spawn
  float vx = 1;
  float vy = 1;
  for (int age = 10; age <= 600; age += 10) {
    system.Update();
    // One period runs once through the 1024 table entries, and the mask wraps the index: age 10
    // gives 20, and age 600 gives 1228, which wraps to 204. Running to 600 with a period of 500
    // covers the wrap.
    vx += Wexo::gSinTable[(age * 1024 / 500) & 1023] * 0.05f;
    // Force first, then damping.
    vx = (vx + 0.5f) * 0.5f;
    // The order decides the result: the first step gives (1 + 2) x 0.5 = 1.5, while damping first
    // would give 2.5.
    vy = (vy + 2) * 0.5f;
    const auto live = LiveParticles(system);
    ASSERT_EQ(live.size(), 1u);
    ASSERT_FLOAT_EQ(live[0]->mVX, vx) << age;
    ASSERT_FLOAT_EQ(live[0]->mVY, vy) << age;
  }

  // A period not above 0 gives no wobble rather than a division by zero.
  t.mWobblePeriod = 0;
  t.mForceX = 0;
  t.mDamping = 1;
  system.Init(1, 4);
  system.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(1, 0), 1, &t, 1000, 0, 0);
  system.Update();
  system.Update();
  EXPECT_EQ(LiveParticles(system)[0]->mVX, 1);
}

TEST_F(ParticleEngineTest, LiveListKeepsSpawnOrderWhileParticlesDie) {
  system.Init(3, 30);
  // Lives 100, 50 and 200 ms interleaved in the list.
  for (std::int32_t life : {100, 50, 200}) {
    // The particles appear only in the next Update, which steps the emitters in array order. The
    // list then holds three of life 100, three of 50 and three of 200, so the group that dies
    // first sits in the middle and has neighbours on both sides to be joined.
    system.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(0, 0), 3, &plain, life, 0, 0);
  }
  system.Update();
  ASSERT_EQ(system.GetLiveCount(), 9);
  for (int tick = 0; tick < 6; ++tick) system.Update();  // age 60: the 50 ms ones are gone
  auto live = LiveParticles(system);
  ASSERT_EQ(live.size(), 6u);
  for (std::size_t i = 0; i < live.size(); ++i) {
    EXPECT_EQ(live[i]->mLife, i < 3 ? 100 : 200);
    EXPECT_EQ(live[i]->mPrev, i == 0 ? nullptr : live[i - 1]);
  }
  EXPECT_EQ(system.GetLiveTail(), live.back());
  // Freed slots are used again.
  system.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(0, 0), 24, &plain, 10, 0, 0);
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 30);
}

TEST_F(ParticleEngineTest, ShortLivesLastOneTick) {
  system.Init(1, 4);
  system.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(0, 0), 2, &plain, -5, 0, 0);
  system.Update();
  const auto live = LiveParticles(system);
  ASSERT_EQ(live.size(), 2u);
  // The life of -5 is held to 1. The particle is therefore seen once at age 0, and at age 10 it is
  // past its life and freed.
  EXPECT_EQ(live[0]->mLife, 1);
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 0);
}

TEST_F(ParticleEngineTest, HostileCountsAndTemplates) {
  system.Init(2, 8);
  ParticleEmitter* emitter = system.FindFreeEmitter();
  const float rates[] = {NAN, INFINITY, -INFINITY, 1e30f, -5};
  for (float rate : rates) {
    for (std::int32_t duration : {0, 100, -1}) {
      // Life and life spread are both the largest 32-bit value, so their plain sum would overflow.
      // The delay is as far below 0 as the life is above it.
      emitter->Start(duration, PointArea(NAN, 1e38f), PointArea(INFINITY, 0), rate, &plain,
                     2147483647, 2147483647, -2147483647);
      // The count is written directly, past AddTemplate and its limit of five, once below 0 and
      // once far above the list. The only result checked for these runs is that the live count
      // stays within the 8 slots.
      emitter->mTemplateCount = -3;
      system.Update();
      emitter->mTemplateCount = 99;
      system.Update();
    }
  }
  EXPECT_LE(system.GetLiveCount(), 8);
  // An empty template list entry stops the spawning instead of making a particle without one.
  system.Clear();
  emitter->Start(0, PointArea(0, 0), PointArea(0, 0), 4, &plain, 100, 0, 0);
  // Both counted entries are null, so whichever one the random choice picks, there is no template
  // to spawn from.
  emitter->mTemplateCount = 2;
  emitter->mTemplates[0] = nullptr;
  emitter->mTemplates[1] = nullptr;
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 0);
}

// ---- Init again -----------------------------------------------------------------------------------

// Every field of every emitter and particle, pointers into the system as indices, so two
// systems compare.
std::string Describe(cParticleSystem& s) {
  std::string out;
  auto index = [&s](const Particle* p) {
    return p == nullptr ? -1L : static_cast<long>(p - s.GetParticle(0));
  };
  // Exact bits: a float off by one unit must not print as equal.
  auto add = [&out](double value) {
    // A double in this format needs about 25 characters with its sign, exponent and space, so 40
    // leaves room.
    char text[40];
    std::snprintf(text, sizeof text, "%a ", value);
    out += text;
  };
  for (int i = 0; i < s.GetEmitterCount(); ++i) {
    const ParticleEmitter& e = *s.GetEmitter(i);
    // The fields are listed by hand, so a field added to ParticleEmitter is compared only once it
    // is added here. Pointers to things outside the system are reduced to null or not null, and
    // the owner to whether it is this system, because the addresses of two systems would differ.
    for (double v : {double(e.mX), double(e.mY), double(e.mVX), double(e.mVY), double(e.mColorR),
                     double(e.mColorG), double(e.mColorB), double(e.mAge), double(e.mDuration),
                     double(e.mActive), double(e.mStartDelay), double(e.mRate), double(e.mLife),
                     double(e.mLifeSpread), double(e.mTemplateCount), double(e.mSpawned),
                     double(e.mForceX), double(e.mForceY), double(e.mDamping),
                     double(e.mSpawnOffsetX), double(e.mSpawnOffsetY), double(e.mColorSpreadR),
                     double(e.mColorSpreadG), double(e.mColorSpreadB), double(e.mOffsetCount),
                     double(e.mDirectionCount), double(e.mSpeedBase), double(e.mSpeedSpread),
                     double(e.mRotationBase), double(e.mRotationRange),
                     double(e.mVelocityInheritance), double(e.mOwnerSystem == &s),
                     double(e.mOffsets != nullptr), double(e.mDirections != nullptr),
                     double(e.mOwnTemplate != nullptr), double(e.mTemplates[0] != nullptr),
                     double(e.mTemplates[4] != nullptr)}) {
      add(v);
    }
    for (const EmitterArea* area : {&e.mPositionArea, &e.mVelocityArea}) {
      add(area->mKind);
      for (float p : area->mP) add(p);
    }
    out += '\n';
  }
  for (int i = 0; i < s.GetParticleCount(); ++i) {
    const Particle& p = *s.GetParticle(i);
    // Slots are walked by index, dead ones included, so an old value or a link left in a dead slot
    // counts as a difference too.
    for (double v : {double(p.mFlags), double(p.mX), double(p.mY), double(p.mVX), double(p.mVY),
                     double(p.mAngle), double(p.mColorR), double(p.mColorG), double(p.mColorB),
                     double(p.mAge), double(p.mLife), double(p.mTemplate != nullptr),
                     double(index(p.mNext)), double(index(p.mPrev))}) {
      add(v);
    }
    out += '\n';
  }
  for (double v : {double(s.mDrawOffsetX), double(s.mDrawOffsetY), double(s.GetLiveCount()),
                   double(index(s.GetLiveHead())), double(index(s.GetLiveTail()))}) {
    add(v);
  }
  return out;
}

// A level reset inits its system again on every load: that must be the state of a new system,
// and the same particles and random draws must follow.
TEST_F(ParticleEngineTest, InitAgainWithTheSameCountsEqualsANewSystem) {
  system.Init(3, 40);
  EmitterTemplate own;
  own.Init(nullptr, 0, 0, Wexo::kParticleLive | Wexo::kParticleWobble, 1, 0.5f, 1);
  const Wexo::FPoint offsets[] = {{1, 2}, {3, 4}};
  for (int i = 0; i < 3; ++i) {
    ParticleEmitter* e = Start(-1, 7, 60 + i, 0, &own);
    e->mX = 5.0f * i;
    e->mForceY = 0.5f;
    e->mDamping = 0.9f;
    e->mOffsets = offsets;
    e->mOffsetCount = 2;
    e->mOwnTemplate = &own;
    e->AddTemplate(&plain);
  }
  system.mDrawOffsetX = 12;
  // Rate 7 owes 7 x 0.08 = 0.56 after tick 8, which rounds to the first particle of each emitter.
  // With fewer than eight ticks nothing would be alive and the check below would stop the test.
  for (int tick = 0; tick < 9; ++tick) system.Update();
  ASSERT_GT(system.GetLiveCount(), 0);

  // The address is noted before the second Init, so the later check can tell a kept array from a
  // new one.
  const Particle* slots = system.GetParticle(0);
  system.Init(3, 40);
  cParticleSystem fresh;
  fresh.Init(3, 40);
  EXPECT_EQ(system.GetParticle(0), slots);  // the arrays are kept
  EXPECT_EQ(Describe(system), Describe(fresh));

  // The same run on both, from the same seed.
  std::string runs[2];
  cParticleSystem* both[2] = {&system, &fresh};
  for (int k = 0; k < 2; ++k) {
    // Both runs share the one global generator, so it is seeded again before each run; otherwise
    // the second run would continue where the first stopped.
    Wexo::SeedGlobalRandom(kSeed);
    cParticleSystem& s = *both[k];
    s.FindFreeEmitter()->Start(-1, PointArea(3, 4), PointArea(1, -1), 9, &own, 50, 20, 0);
    // Delay 2 lets the burst fire on the first tick. Its lives of 30 to 39 ms end by age 40, so
    // the 20 ticks cover deaths as well as spawns.
    s.FindFreeEmitter()->Start(0, PointArea(0, 0), PointArea(2, 0), 12, &plain, 30, 10, 2);
    for (int tick = 0; tick < 20; ++tick) s.Update();
    // The next random number is added to the text to show that both runs drew equally many
    // numbers, which equal fields alone would not prove.
    runs[k] = Describe(s) + std::to_string(Wexo::GlobalRandom());
  }
  EXPECT_EQ(runs[0], runs[1]);

  // Other counts take new arrays with the new sizes.
  system.Init(2, 41);
  EXPECT_EQ(system.GetEmitterCount(), 2);
  EXPECT_EQ(system.GetParticleCount(), 41);
  EXPECT_EQ(system.GetLiveCount(), 0);
}

}  // namespace

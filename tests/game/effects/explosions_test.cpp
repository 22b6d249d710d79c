// Explosions: the emitters each blast kind starts at a level object, where its particles
// appear, its sound, the kinds that do nothing, and a system short of emitters.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/core/IniReader.h"
#include "game/effects/Explosions.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/SoundTable.h"
#include "game/world/cDynamic.h"
#include "game/world/cLevel.h"
#include "game/world/cProto.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/particles/ParticleTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/TemplateFixtures.h"

namespace {

using Wexo::cParticleSystem;
using Wexo::EmitterTemplateTable;
using Wexo::ParticleEmitter;
using wexo_particle_test::LiveParticles;

// The arguments as the observer receives them: the kind before it is cut to a byte, and pointers
// that may be null.
struct ObservedCall {
  int kind;
  Wexo::cInstance* object;
  cParticleSystem* system;
};
// Lives outside the fixture because the observer lambda captures nothing. SetUp empties it for
// each test.
std::vector<ObservedCall> gObserved;

// The playback log entry of the blast sound comes with the number of emitters already active.
class WatchingSounds : public wexo_test::RecordingSoundManager {
 public:
  // Counts before handing on to the recorder, so the number describes the system at the moment the
  // sound is requested. The watched system must be set by then, which SetUp does.
  Wexo::SoundInstance* NewPlayback(int id) override {
    int active = 0;
    for (int i = 0; i < watched->GetEmitterCount(); ++i) active += watched->GetEmitter(i)->mActive;
    activeAtSound.push_back(active);
    return RecordingSoundManager::NewPlayback(id);
  }
  cParticleSystem* watched = nullptr;
  std::vector<int> activeAtSound;
};

// Replaces several globals (the splash id, the sound manager, the explosion observer) and puts
// them back in TearDown.
class ExplosionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random positions and speeds repeat from run to run.
    Wexo::SeedGlobalRandom(4357);
    savedSplash = Wexo::SOUND_SPLASH;
    // Set before the sound table is loaded, so the group's link leads to id 12, which the bomb
    // test finds in the log as "New 12".
    Wexo::SOUND_SPLASH = 12;
    // The blast sound is a group of one bound sound.
    Wexo::testing::IniWriter()
        .Section("SPLASH").Key("vol", "1")
        .Section("BOMB_EXPLOSON_1").Key("link0", "SPLASH")
        .Write("data/sound/sound.ini");
    // Drops cached ini contents so that the file just written is the one read.
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
    savedSounds = game.app->soundManager;
    game.app->soundManager = &sounds;
    sounds.givePlaybacks = true;
    sounds.watched = &system;

    object.Setup(&level, &proto);
    // With this box the centre is 100 - 10 + 20 / 2 = 100 and 200 - 20 + 40 / 2 = 200, the same
    // point as the object's position.
    object.mX = 100;
    object.mY = 200;
    object.mBoxX = -10;
    object.mBoxY = -20;
    object.mBoxW = 20;
    object.mBoxH = 40;
    // Room for 20 emitters, more than the six a bomb takes, and 1000 particles.
    system.Init(20, 1000);
    gObserved.clear();
    previousObserver = Wexo::SetExplosionObserver([](int kind, Wexo::cInstance* o,
                                                     cParticleSystem* s) {
      gObserved.push_back({kind, o, s});
    });
  }
  void TearDown() override {
    Wexo::SetExplosionObserver(previousObserver);
    // Needed before the members go: the recording manager is declared after the app and so is
    // destroyed before it.
    game.app->soundManager = savedSounds;
    Wexo::SOUND_SPLASH = savedSplash;
  }

  int ActiveEmitters() {
    int active = 0;
    for (int i = 0; i < system.GetEmitterCount(); ++i) active += system.GetEmitter(i)->mActive;
    return active;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  WatchingSounds sounds;
  Wexo::SoundManager* savedSounds = nullptr;
  int savedSplash = 0;
  Wexo::testing::TemplateTableScope templates;
  Wexo::cLevel level{nullptr};
  Wexo::cProto proto;
  Wexo::cDynamic object;
  cParticleSystem system;
  Wexo::ExplosionObserver previousObserver = nullptr;
  // The box centre C and half diagonal D.
  const float cx = 100;
  const float cy = 200;
  const float diagonal = 0.5f * std::sqrt(20.0f * 20 + 40 * 40);
};

float Distance(float x1, float y1, float x2, float y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Emitters are taken in order: 0 throws the stones, 1 the dust, 2 the sparks. The stones come as a
// single burst in the first update, after which their emitter is no longer active.
TEST_F(ExplosionsTest, StoneDebris) {
  Wexo::SpawnExplosion(2, &object, &system);
  ASSERT_EQ(ActiveEmitters(), 3);
  system.Update();
  int stones = 0;
  for (const Wexo::Particle* p : LiveParticles(system)) {
    bool stone = false;
    // Dust and sparks may be alive after the same update, so the stones are picked out by their
    // templates, slots 14 to 18.
    for (int slot = 14; slot <= 18; ++slot) stone = stone || p->mTemplate == EmitterTemplateTable[slot];
    if (!stone) continue;
    ++stones;
    EXPECT_LE(Distance(p->mX, p->mY, cx, cy), diagonal + 1e-3f);
    // The velocity ring around (0, -2) between radii 1 and 2.
    const float speed = Distance(p->mVX, p->mVY, 0, -2);
    EXPECT_GE(speed, 1 - 1e-4f);
    EXPECT_LE(speed, 2 + 1e-4f);
  }
  EXPECT_EQ(stones, 20);
  EXPECT_FALSE(system.GetEmitter(0)->mActive);

  // Dust (100 per second) and sparks (50 per second) for 200 ms, within D / 2 of C.
  const ParticleEmitter& dust = *system.GetEmitter(1);
  const ParticleEmitter& sparks = *system.GetEmitter(2);
  EXPECT_EQ(dust.mTemplates[0], EmitterTemplateTable[19]);
  EXPECT_EQ(sparks.mTemplates[0], EmitterTemplateTable[20]);
  // Entry 8 of a ring area is its outer radius, here about 11.18.
  EXPECT_EQ(dust.mPositionArea.mP[8], diagonal / 2);
  for (int tick = 2; tick <= 20; ++tick) {
    system.Update();
    for (const Wexo::Particle* p : LiveParticles(system)) {
      // Just the newly spawned particles are measured; older ones have moved away from where they
      // appeared.
      if (p->mAge == 0) {
        EXPECT_LE(Distance(p->mX, p->mY, cx, cy), diagonal / 2 + 1e-3f);
      }
    }
  }
  // The rates over 200 ms give 100 * 0.2 = 20 and 50 * 0.2 = 10. By the twentieth update both
  // emitters have run out.
  EXPECT_EQ(dust.mSpawned, 20);
  EXPECT_EQ(sparks.mSpawned, 10);
  EXPECT_FALSE(dust.mActive);
  EXPECT_FALSE(sparks.mActive);
}

TEST_F(ExplosionsTest, BombTakesSixEmittersAfterItsSound) {
  Wexo::SpawnExplosion(4, &object, &system);
  EXPECT_EQ(sounds.playbackLog.front(), "New 12");
  // One entry of 0 says two things: a single sound was played, and no emitter had been started
  // yet.
  EXPECT_EQ(sounds.activeAtSound, std::vector<int>{0});
  ASSERT_EQ(ActiveEmitters(), 6);
  // The expected settings of one emitter, in the order the bomb starts them. The life is in the
  // same unit as the duration, and the spread is its random part.
  struct Row {
    std::int32_t duration;
    float rate;
    int firstTemplate;
    int templateCount;
    std::int32_t life, spread;
    std::int32_t kind;
    float x, y, radius;
  };
  // Row index equals emitter index, since the system starts empty. The fifth row draws from three
  // templates, 21 to 23, and the last of them is checked after the loop.
  const Row rows[] = {
      {120, 30, 34, 1, 800, 200, Wexo::kAreaRing, 100, 200, 8},
      {200, 30, 32, 1, 800, 200, Wexo::kAreaRing, 100, 200, 8},
      {120, 200, 33, 1, 800, 200, Wexo::kAreaRing, 100, 200, 32},
      {0, 1, 31, 1, 200, 0, Wexo::kAreaPoint, 100, 200, 0},
      {0, 30, 21, 3, 700, 500, Wexo::kAreaRing, cx, cy, diagonal},
      {200, 200, 24, 1, 500, 250, Wexo::kAreaRing, cx, cy, diagonal / 2},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const ParticleEmitter& e = *system.GetEmitter(i);
    EXPECT_EQ(e.mDuration, rows[i].duration);
    EXPECT_EQ(e.mRate, rows[i].rate);
    EXPECT_EQ(e.mTemplates[0], EmitterTemplateTable[rows[i].firstTemplate]);
    EXPECT_EQ(e.mTemplateCount, rows[i].templateCount);
    EXPECT_EQ(e.mLife, rows[i].life);
    EXPECT_EQ(e.mLifeSpread, rows[i].spread);
    EXPECT_EQ(e.mStartDelay, 0);
    EXPECT_EQ(e.mPositionArea.mKind, rows[i].kind);
    EXPECT_EQ(e.mPositionArea.mP[0], rows[i].x);
    EXPECT_EQ(e.mPositionArea.mP[1], rows[i].y);
    // The point area of the fourth row has no radius to compare.
    if (rows[i].kind == Wexo::kAreaRing) {
      EXPECT_EQ(e.mPositionArea.mP[8], rows[i].radius);
    }
  }
  EXPECT_EQ(system.GetEmitter(4)->mTemplates[2], EmitterTemplateTable[23]);
}

// Checks where particles appear rather than how emitters are set up. An area may cover several
// emitters: the bomb's small rings and its point lie within the circle of radius 32. Kind 6 is
// centred 64 below the object's position, and kinds 7, 9 and 10 are centred 32 below it.
TEST_F(ExplosionsTest, EveryKindSpawnsInsideItsPositionAreas) {
  struct Area {
    float x, y, radius;
  };
  struct KindCase {
    int kind;
    std::vector<Area> areas;
  };
  const KindCase cases[] = {
      {1, {{cx, cy, diagonal}}},
      {2, {{cx, cy, diagonal}}},
      {4, {{100, 200, 32}, {cx, cy, diagonal}}},
      {5, {{100, 200, 32}}},
      {6, {{100, 264, 32}}},
      {7, {{100, 232, 32}}},
      {8, {{100, 200, 16}}},
      {9, {{100, 232, 8}}},
      {10, {{100, 232, 8}}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // Removes what the previous kind left, which would otherwise be measured against the wrong
    // areas.
    system.Clear();
    Wexo::SpawnExplosion(c.kind, &object, &system);
    int spawned = 0;
    for (int tick = 0; tick < 30; ++tick) {
      system.Update();
      for (const Wexo::Particle* p : LiveParticles(system)) {
        if (p->mAge != 0) continue;
        ++spawned;
        bool inside = false;
        for (const Area& a : c.areas) {
          inside = inside || Distance(p->mX, p->mY, a.x, a.y) <= a.radius + 1e-3f;
        }
        EXPECT_TRUE(inside) << p->mX << "," << p->mY;
      }
    }
    // Without this a kind that spawned nothing would pass, as the loops above would have nothing
    // to check.
    EXPECT_GT(spawned, 0);
  }
}

// With no size the centre falls on the box's corner, 100 - 10 = 90 and 200 - 20 = 180. The half
// diagonal is 0 too, so new particles sit exactly there.
TEST_F(ExplosionsTest, AnEmptyBoxPutsTheDebrisAtItsCentre) {
  object.mBoxW = 0;
  object.mBoxH = 0;
  for (int kind : {1, 2}) {
    system.Clear();
    Wexo::SpawnExplosion(kind, &object, &system);
    for (int tick = 0; tick < 5; ++tick) system.Update();
    ASSERT_GT(system.GetLiveCount(), 0);
    for (const Wexo::Particle* p : LiveParticles(system)) {
      if (p->mAge != 0) continue;
      EXPECT_EQ(p->mX, 90);
      EXPECT_EQ(p->mY, 180);
    }
  }
}

// Neither an unused kind nor a missing object or system may start an emitter or a sound. The -1
// case ends up as 255 once cut to a byte.
TEST_F(ExplosionsTest, KindsWithoutABlast) {
  struct NoBlast {
    int kind;
    bool object;
    bool system;
  };
  const NoBlast cases[] = {{0, true, true}, {3, true, true}, {11, true, true}, {255, true, true},
                           {-1, true, true}, {4, false, true}, {4, true, false}};
  for (const NoBlast& c : cases) {
    SCOPED_TRACE(c.kind);
    Wexo::SpawnExplosion(c.kind, c.object ? &object : nullptr, c.system ? &system : nullptr);
  }
  EXPECT_EQ(ActiveEmitters(), 0);
  EXPECT_TRUE(sounds.playbackLog.empty());
  // The observer is told of each call, even one that does nothing. Index 6 is the bomb without a
  // system.
  ASSERT_EQ(gObserved.size(), std::size(cases));
  EXPECT_EQ(gObserved[6].kind, 4);
  EXPECT_EQ(gObserved[6].object, &object);
  EXPECT_EQ(gObserved[6].system, nullptr);

  // Taken as a byte: 260 is the bomb.
  Wexo::SpawnExplosion(260, &object, &system);
  // 260 - 256 = 4, so the six bomb emitters start, while the observer still sees 260.
  EXPECT_EQ(ActiveEmitters(), 6);
  EXPECT_EQ(sounds.activeAtSound.size(), 1u);
  EXPECT_EQ(gObserved.back().kind, 260);

  // A system without emitters takes nothing.
  cParticleSystem empty;
  empty.Init(0, 10);
  Wexo::SpawnExplosion(2, &object, &empty);
  empty.Update();
  EXPECT_EQ(empty.GetLiveCount(), 0);
}

TEST_F(ExplosionsTest, AShortSystemRestartsItsFirstEmitter) {
  // Replaces the 20 emitters from SetUp with three, half of what a bomb asks for.
  system.Init(3, 1000);
  Wexo::SpawnExplosion(4, &object, &system);
  // Rows 1-3 take the three emitters; rows 4-6 each restart emitter 0, the last one staying.
  EXPECT_EQ(system.GetEmitter(0)->mTemplates[0], EmitterTemplateTable[24]);
  EXPECT_EQ(system.GetEmitter(0)->mDuration, 200);
  // Emitters 1 and 2 keep the bomb's second and third rows; running short does not disturb them.
  EXPECT_EQ(system.GetEmitter(1)->mTemplates[0], EmitterTemplateTable[32]);
  EXPECT_EQ(system.GetEmitter(2)->mTemplates[0], EmitterTemplateTable[33]);
}

}  // namespace

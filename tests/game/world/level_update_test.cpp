// One tick of the level: the order of the phases over units, scripts, spawned objects and the
// particles; waking through folders; which dead objects leave their lists; removing what is not
// there; the context's random seed.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "game/particles/cParticleSystem.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/RecordingUnit.h"

namespace Wexo {
namespace {

using testing::LevelBuilder;
using Wexo::PropertyWriter;
using testing::RecordingUnit;
using Log = std::vector<std::string>;

// Writes its updates, with the draw offset, into the units' log.
class RecordingParticles : public cParticleSystem {
 public:
  explicit RecordingParticles(Log* log) : mLog(log) {}
  // Does not call the base class, so no particle moves; the line in the log shows when the phase
  // came and which offset the level had set by then.
  void Update() override {
    mLog->push_back("particles Update " + std::to_string(static_cast<int>(mDrawOffsetX)) + " " +
                    std::to_string(static_cast<int>(mDrawOffsetY)));
  }
  Log* mLog;
};

constexpr std::uint16_t kUnitFlags = kProtoUnit | kProtoUncelled;

// A test adds prototypes and objects first, then calls Start once, and reads the log with Take
// after each tick. The objects exist from Start on, so At must not be used before it.
class Ticks : public ::testing::Test {
 protected:
  // A prototype with the flag bits.
  int Proto(std::uint16_t flags) {
    PropertyWriter properties;
    for (int bit = 0; bit < 16; ++bit) {
      if ((flags & (1u << bit)) == 0) continue;
      // The index is the number of the flag bit, the entry the property tag that sets it: bit 0 is
      // written as tag 4. The order must follow the flag bits, or Proto would set other flags than
      // it was asked for.
      static constexpr std::int16_t kTags[16] = {4, 2, 1, 3, 5, 6, 7, 8, 9, 71, 73, 74, 76, 77, 78, 98};
      properties.FlagBit(kTags[bit], 1, 1);
    }
    return builder.Proto(kTypeScenery, properties);
  }
  int Unit(int proto, const char* name, std::int16_t parent = 0) {
    // The lambda runs when the level is built, not here. It keeps the name as a bare pointer, so
    // the text must live until then, as the string literals of the tests do.
    return builder.Object(proto, PropertyWriter(), parent, [this, name] {
      auto* unit = new RecordingUnit(name, &log);
      unit->mActive = true;
      return unit;
    });
  }
  // An unchecked cast, valid for indices that came from Unit; folders go through builder.At
  // instead.
  RecordingUnit& At(int index) { return *static_cast<RecordingUnit*>(builder.At(index)); }
  // Builds, wakes the objects, puts the camera at (100, 50) and the recording particles in.
  cLevel& Start() {
    cLevel& level = builder.Build();
    level.ActivateAll();
    level.SetScreen(800, 600, {100, 50});
    // Put in after the camera is set, in place of the system the level made. The offset it logs is
    // half the screen minus the camera: 400 - 100 = 300 and 300 - 50 = 250.
    level.mParticles = std::make_unique<RecordingParticles>(&log);
    // Drops what building and activating wrote, so a test sees the lines of its own ticks.
    log.clear();
    return level;
  }
  Log Take() {
    Log taken;
    // Swapping empties the log as well, so the next Take holds just what came after this one.
    taken.swap(log);
    return taken;
  }

  // Declared before the builder and so destroyed after it: units that write a last line while they
  // are being destroyed still find the log.
  Log log;
  LevelBuilder builder;
};

TEST_F(Ticks, PhasesRunInOrderAndASpawnJoinsAtTheEndOfItsTick) {
  const int units = Proto(kUnitFlags);
  const int scripts = Proto(kUnitFlags | kProtoScript);
  const int a = Unit(units, "a");
  Unit(units, "b");
  Unit(scripts, "s");
  cLevel& level = Start();
  EXPECT_EQ(level.mParticles->GetEmitterCount(), 0);  // the recording stand-in
  RecordingUnit* spawned = nullptr;
  // Runs within a's own update, in the middle of the walk over the units. The new unit is queued
  // and not added on the spot, so it takes no part in the phases of this tick. The check for
  // nullptr keeps the second tick from queuing another.
  At(a).mOnUpdate = [&](RecordingUnit& self) {
    if (spawned != nullptr) return;
    spawned = new RecordingUnit("new", &log);
    spawned->mActive = true;
    ASSERT_TRUE(self.mLevel->QueueSpawn(spawned, 1200));
    // Set while the unit still waits in the queue. At the end of the tick these flags decide which
    // lists it joins.
    spawned->mOwnProto.mFlags = kUnitFlags;
  };
  level.Update();
  // Activate, Update and PreCollide run together for one unit before the next one's turn;
  // CollideWorld and Move each go over all units first. Scripts follow the units, then the queued
  // spawn gets its Init, and the particles come last.
  EXPECT_EQ(Take(), (Log{"a Activate", "a Update", "a PreCollide", "b Activate", "b Update", "b PreCollide",
                         "a CollideWorld", "b CollideWorld", "a Move", "b Move", "s Update", "new Init",
                         "particles Update 300 250"}));
  EXPECT_EQ(level.mObjects[level.mObjects.Count() - 1], spawned);
  EXPECT_EQ(spawned->mState & kStateSpawned, kStateSpawned);
  EXPECT_EQ(spawned->TypeId(), 1200);
  level.Update();
  // The new unit now comes after b in every phase, and gets its Activate right before its first
  // update. The others are awake and are not activated again.
  EXPECT_EQ(Take(), (Log{"a Update", "a PreCollide", "b Update", "b PreCollide", "new Activate", "new Update",
                         "new PreCollide", "a CollideWorld", "b CollideWorld", "new CollideWorld", "a Move",
                         "b Move", "new Move", "s Update", "particles Update 300 250"}));
}

TEST_F(Ticks, TheLevelMakesItsOwnParticleSystem) {
  cLevel& level = builder.Build();
  ASSERT_NE(level.mParticles, nullptr);
  EXPECT_EQ(level.mParticles->GetEmitterCount(), 250);
  EXPECT_EQ(level.mParticles->GetParticleCount(), 5000);
  level.SetScreen(800, 600, {100, 50});
  level.Update();
  EXPECT_EQ(level.mParticles->mDrawOffsetX, 300);
  EXPECT_EQ(level.mParticles->mDrawOffsetY, 250);
}

// A level made after another one was destroyed takes over that level's particle system rather
// than allocating one, and finds it as a new one: nothing live, every emitter idle, the offsets
// 0, the first particle handed out the first of the array. A stand-in kind is never taken over.
TEST(LevelParticles, ANewLevelTakesOverTheLastSystemInTheStateOfANewOne) {
  // Kept to compare addresses after the first level is gone; it is not read through.
  const cParticleSystem* used = nullptr;
  {
    cLevel first(nullptr);
    first.Reset();
    cParticleSystem& particles = *first.mParticles;
    used = &particles;
    // Leaves 40 particles in use with changed fields, and below it an active emitter and offsets,
    // so that anything not put back would show in the second level.
    for (int i = 0; i < 40; ++i) {
      Particle* particle = particles.TakeFreeParticle();
      ASSERT_NE(particle, nullptr);
      particle->mFlags = 1;
      particle->mX = 77;
      particle->mAge = 5;
    }
    particles.GetEmitter(3)->mActive = true;
    particles.GetEmitter(3)->mX = 12;
    particles.mDrawOffsetX = 300;
    particles.mDrawOffsetY = 250;
  }
  cLevel second(nullptr);
  second.Reset();
  ASSERT_NE(second.mParticles, nullptr);
  const cParticleSystem& particles = *second.mParticles;
  EXPECT_EQ(&particles, used);
  EXPECT_EQ(particles.GetLiveCount(), 0);
  EXPECT_EQ(particles.GetLiveHead(), nullptr);
  EXPECT_EQ(particles.GetParticleCount(), 5000);
  EXPECT_EQ(particles.GetEmitterCount(), 250);
  EXPECT_EQ(particles.mDrawOffsetX, 0);
  EXPECT_EQ(particles.mDrawOffsetY, 0);
  // The same 40 places the first level wrote to.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(particles.GetParticle(i)->mFlags, 0);
    EXPECT_EQ(particles.GetParticle(i)->mX, 0);
    EXPECT_EQ(particles.GetParticle(i)->mAge, 0);
  }
  Particle* taken = second.mParticles->TakeFreeParticle();
  EXPECT_EQ(taken, particles.GetParticle(0));
  ParticleEmitter* emitter = second.mParticles->GetEmitter(3);
  EXPECT_FALSE(emitter->mActive);
  EXPECT_EQ(emitter->mX, 0);
  // The emitter has to point back to the system it belongs to, even after its fields were put
  // back.
  EXPECT_EQ(emitter->mOwnerSystem, second.mParticles.get());

  Log log;
  // The assignment destroys the system taken over from the first level, so what the second level
  // holds at Clear is a subclass.
  second.mParticles = std::make_unique<RecordingParticles>(&log);
  second.Clear();
  cLevel third(nullptr);
  third.Reset();
  ASSERT_NE(third.mParticles, nullptr);
  const cParticleSystem* made = third.mParticles.get();
  // For a class with virtual functions typeid gives the real type of the object, so a handed-on
  // RecordingParticles would fail here although it is a cParticleSystem too.
  EXPECT_EQ(typeid(*made), typeid(cParticleSystem));
  EXPECT_EQ(third.mParticles->GetEmitterCount(), 250);
}

TEST_F(Ticks, ASpawnDeadAfterInitIsDeletedUnseen) {
  cLevel& level = Start();
  const int before = level.mObjects.Count();
  auto* doomed = new RecordingUnit("doomed", &log);
  // The unit goes into this state after its Init, so it is alive when queued and dead by the time
  // it would join the level.
  doomed->mStateAfterInit = 0;
  ASSERT_TRUE(level.QueueSpawn(doomed, 1200));
  // The level deletes the unit in this tick, so the pointer must not be used afterwards. Init and
  // Destroy are the only calls it gets, and the object count stays the same.
  level.Update();
  EXPECT_EQ(Take(), (Log{"doomed Init", "doomed Destroy", "particles Update 300 250"}));
  EXPECT_EQ(level.mObjects.Count(), before);
  EXPECT_EQ(level.mSpawnQueue.Count(), 0);
}

// The outer folder holds the inner one, the sibling and the dead unit; the inner folder holds the
// first unit. A single unit whose turn comes therefore wakes the whole tree.
TEST_F(Ticks, AUnitWakesThroughItsOutermostFolder) {
  const int folders = builder.Proto(kTypeFolder);
  const int units = Proto(kUnitFlags);
  const int outer = builder.Object(folders);
  const int inner = builder.Object(folders, PropertyWriter(), static_cast<std::int16_t>(outer));
  Unit(units, "first", static_cast<std::int16_t>(inner));
  const int asleep = Unit(units, "sibling", static_cast<std::int16_t>(outer));
  const int dead = Unit(units, "dead", static_cast<std::int16_t>(outer));
  cLevel& level = Start();
  At(dead).mState = 0;
  // Asked on its own, the sibling would now answer that it is not active.
  At(asleep).mActive = false;
  level.Update();
  // The outer folder wakes its alive children at once, the inner folder passing it on; the
  // sibling's own answer does not count, its folder's does.
  EXPECT_EQ(Take(), (Log{"first Activate", "sibling Activate", "first Update", "first PreCollide", "sibling Update",
                         "sibling PreCollide", "first CollideWorld", "sibling CollideWorld", "first Move",
                         "sibling Move", "particles Update 300 250"}));
  EXPECT_TRUE(builder.At(outer)->IsAwake());
  EXPECT_TRUE(builder.At(inner)->IsAwake());
  EXPECT_FALSE(At(dead).IsAwake());
}

TEST_F(Ticks, DeadObjectsLeaveTheirListsUnlessTheyAreUncelledMapObjects) {
  const int uncelled = Proto(kUnitFlags);
  const int celled = Proto(kProtoUnit);
  const int scriptCelled = Proto(kProtoUnit | kProtoScript);
  const int kept = Unit(uncelled, "kept");
  const int gone = Unit(celled, "gone");
  const int script = Unit(scriptCelled, "script");
  // The two celled units need a layer to be filed into a grid, from which they come into view; the
  // uncelled one is listed without it.
  builder.Layer("front", 1, 1, {static_cast<std::uint16_t>(gone), static_cast<std::uint16_t>(script)});
  cLevel& level = Start();
  ASSERT_EQ(level.mUpdateList.Count(), 2);
  ASSERT_EQ(level.mScripts.Count(), 1);
  // An uncelled map object has no cell to bring it back, so it keeps its list entry while dead and
  // is merely passed over in the tick.
  At(kept).mState = 0;
  At(gone).mState &= static_cast<std::uint16_t>(~kStateAlive);
  At(script).mState &= static_cast<std::uint16_t>(~kStateAlive);
  level.Update();
  // The script leaves before the unit. The kept object writes no line at all: it is neither
  // updated nor removed.
  EXPECT_EQ(Take(), (Log{"script OnRemove", "gone OnRemove", "particles Update 300 250"}));
  EXPECT_EQ(level.mUpdateList.Count(), 1);
  EXPECT_EQ(level.mUpdateList[0], builder.At(kept));
  EXPECT_EQ(level.mScripts.Count(), 0);
  // Map objects stay in the object list.
  EXPECT_EQ(level.mObjects.Count(), 3);
  // A second tick shows that OnRemove comes once for each removal.
  level.Update();
  EXPECT_EQ(Take(), (Log{"particles Update 300 250"}));
}

TEST_F(Ticks, RemovingAnAbsentObjectChangesNothing) {
  const int units = Proto(kUnitFlags);
  Unit(units, "a");
  cLevel& level = Start();
  RecordingUnit stranger("stranger", &log);
  cProto proto;
  proto.mFlags = kUnitFlags;
  // Gives the stranger the same flags as a listed unit, so the removal has a reason to look for it
  // in the update list and finds nothing.
  stranger.Setup(&level, &proto);
  level.RemoveObject(&stranger, false);
  EXPECT_EQ(level.mUpdateList.Count(), 1);
  EXPECT_EQ(level.mObjects.Count(), 1);
}

TEST(LevelWalls, TheWallsComeFromTheCacheBesideTheMapAndGoWithAReset) {
  testing::ScratchFolder folder("wexo-level");
  LevelBuilder builder;
  builder.Size(1000, 600);
  WallSegment wall;
  // Lies left of the level, which is 1000 wide and so starts at -500; the coordinate must come
  // back from the cache uncut.
  wall.mX1 = -600;
  wall.mX2 = -100;
  wall.mFlags = kSegmentSolid;
  builder.Segment(wall);
  cLevel& level = builder.Build("level.map");
  ASSERT_EQ(level.mSegmentGrid.Segments().size(), 1u);
  EXPECT_EQ(level.mSegmentGrid.Segments()[0].mX1, -600);
  EXPECT_EQ(level.mSegmentGrid.Columns(), 4);
  level.Reset();
  EXPECT_TRUE(level.mSegmentGrid.Segments().empty());
  EXPECT_EQ(level.mObjects.Count(), 0);
}

TEST(LevelRandom, RandomFloatStepsTheContextSeed) {
  cContext context;
  EXPECT_EQ(context.mRandomSeed, 125423);
  cLevel level(&context);
  // 125423 x 214013 + 2531011 = 0x... whose high half read signed is the draw.
  const std::int32_t next = static_cast<std::int32_t>(125423u * 214013u + 2531011u);
  // The product plus the increment is 26844683510, which leaves 1074879734 in 32 bits. Its high
  // half is 16401, so the draw is 16401 x 2 / 32768, about 1.001.
  EXPECT_EQ(level.RandomFloat(2), static_cast<float>(next >> 16) * 2 / 32768.0f);
  EXPECT_EQ(context.mRandomSeed, next);
  bool negative = false;
  // The high half runs from -32768 to 32767, so the result can reach -10 but stays below 10. The
  // flag checks that the sign is kept: a half read as unsigned would give no negative value.
  for (int i = 0; i < 20; ++i) {
    const float value = level.RandomFloat(10);
    EXPECT_GE(value, -10);
    EXPECT_LT(value, 10);
    negative = negative || value < 0;
  }
  EXPECT_TRUE(negative);
}

}  // namespace
}  // namespace Wexo

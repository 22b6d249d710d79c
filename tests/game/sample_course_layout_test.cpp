// The designed levels as a person meets them, checked on the generated data in the level runner:
// a hero swimming up at a bank leaves the water where it is drawn; what stands, stands on the
// ground, and every rope hangs from something drawn; a drop the view does not show from its edge
// is signed, and a drop taken at a run lands on safe ground; nothing waits right at a tunnel's
// exit; checkpoints come often enough, after the places where players fall, and restart the hero
// with a run-up before any danger.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/ImageLib.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cStair.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cActionUnit.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/sAnimDesc.h"
#include "graphics/Image.h"
#include "platform/testing/faults.h"
#include "tests/game/SampleGround.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/PersonTiming.h"
#include "tools/levelrun/Solution.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/SectionKit.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::LevelPath;
using wexo_sample_levels::MapName;

constexpr int kRightKey = 1;
constexpr int kUpKey = 2;
constexpr int kJumpKey = 4;
// Below the water's line (y 0) a rising swimmer is braked from here up.
constexpr float kBrakeLine = 120;

struct Box {
  float left, top, right, bottom;
};

Box WorldBox(Wexo::cInstance* object) {
  Wexo::FPoint min;
  Wexo::FPoint max;
  object->PlainWorldBox(min, max);
  return {min.mX, min.mY, max.mX, max.mY};
}

bool Shows(const Wexo::cInstance* object, const char* picture) {
  return object->TypeId() == Wexo::kTypeScenery && object->mProto != nullptr &&
         std::string(object->mProto->mImageName).ends_with(std::string("\\") + picture);
}

// The height of the solid ground a hero stands on at x within `reach` of y (surfaces the level
// walks on run left to right; undersides run back).
std::optional<float> FloorNear(Wexo::cLevel& level, float x, float y, float reach) {
  std::optional<float> found;
  level.mSegmentGrid.QueryBox(x - 1, y - reach, x + 1, y + reach, [&](Wexo::WallSegment& s) {
    if ((s.mFlags & Wexo::kSegmentSolid) == 0 || !(s.mX1 < s.mX2) || x < s.mX1 || x > s.mX2) return;
    const float at = s.mY1 + (s.mY2 - s.mY1) * (x - s.mX1) / (s.mX2 - s.mX1);
    if (std::fabs(at - y) <= reach && (!found || std::fabs(at - y) < std::fabs(*found - y))) found = at;
  });
  return found;
}

// What the hero must jump or keep away from on the ground.
bool IsHazard(const Wexo::cInstance* object) {
  const std::int16_t hazards[] = {Wexo::kTypeSpike,   Wexo::kTypeTrap,   Wexo::kTypeWarrior,
                                  Wexo::kTypeBoulder, Wexo::kTypeBarrel, Wexo::kTypePress};
  return std::find(std::begin(hazards), std::end(hazards), object->TypeId()) != std::end(hazards);
}

class SampleCourses : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    Wexo::RegisterLevelObjectClasses();
  }

  using CourseBody = std::function<void(int track, int level, Wexo::LevelRunner& runner)>;

  // Every designed level loaded in a runner, before its first tick.
  void ForEachCourse(const CourseBody& body) {
    for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) ForEachCourseOf(track, body);
  }

  // The same for the levels of one track.
  void ForEachCourseOf(int track, const CourseBody& body) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      if (wexo_sample_levels::SolutionOf(track, level) == nullptr) continue;
      Wexo::LevelRunner runner;
      runner.Load(LevelPath(track, level));
      ASSERT_NE(runner.context().mLevel, nullptr) << MapName(track, level);
      ASSERT_NE(runner.context().mHero, nullptr) << MapName(track, level);
      body(track, level, runner);
    }
  }

  Wexo::testing::ScratchFolder folder{"wexo-sample-courses"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

// A pool of a water level: the water's body over [left, right] down to its floor, its surface
// drawn at `line`.
struct Pool {
  float left, right, floor, line;
};

std::vector<Pool> PoolsOf(Wexo::cLevel& level, float levelBottom) {
  std::vector<Box> bodies;
  std::vector<Box> surfaces;
  for (Wexo::cInstance* object : level.mObjects) {
    if (Shows(object, "water.tga")) bodies.push_back(WorldBox(object));
    if (Shows(object, "water_top.tga")) surfaces.push_back(WorldBox(object));
  }
  // Water down to the level's bottom fills a pit, not a pool.
  std::erase_if(bodies, [&](const Box& b) { return b.bottom >= levelBottom - 1; });
  std::sort(bodies.begin(), bodies.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  std::vector<Pool> pools;
  for (const Box& b : bodies) {
    if (!pools.empty() && b.left <= pools.back().right + 1) {
      pools.back().right = std::max(pools.back().right, b.right);
      pools.back().floor = std::max(pools.back().floor, b.bottom);
    } else {
      pools.push_back({b.left, b.right, b.bottom, 0});
    }
  }
  for (Pool& pool : pools) {
    pool.line = 1e9f;
    for (const Box& s : surfaces) {
      if (s.left >= pool.left && s.right <= pool.right + 1) pool.line = std::min(pool.line, s.top);
    }
  }
  return pools;
}

// Every pool of the water levels, two ways a player meets its surface. Floating up against it
// with Up held, the swimming hero's head (the top of its box, which its figure fills) shows at
// the line drawn there and it breathes. Swimming up from the floor at the far bank with Jump and
// Right held, it leaves the water within half a second of coming into the braking band under
// the surface, and stands on the bank.
TEST_F(SampleCourses, EveryPoolIsLeftWhereItsSurfaceIsDrawn) {
  constexpr int kSettleTicks = 150;
  constexpr int kBandTicks = 50;
  constexpr float kHeadHeight = 24;
  int pools = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cContext& context = runner.context();
    if ((context.mLevel->mSettings.Flags() & Wexo::LevelSettings::kWater) == 0) return;
    for (int i = 0; i < kSettleTicks; ++i) runner.Tick();
    Wexo::cHero& hero = *context.mHero;
    for (const Pool& pool : PoolsOf(*context.mLevel, static_cast<float>(context.mLevel->mHeight) / 2)) {
      ++pools;
      const std::string where = MapName(track, level) + " pool at x " + std::to_string(static_cast<int>(pool.left));
      ASSERT_LT(pool.line, pool.floor) << where << ": no surface drawn";

      // Floating: Up held in the open water near the near bank.
      hero.mX = pool.left + 100;
      hero.mY = pool.floor - 60;
      hero.mVelocity = {0, 0};
      context.SetHeroKey(kUpKey, true, context.mGameTime + 1);
      for (int i = 0; i < 600; ++i) runner.Tick();
      context.SetHeroKey(kUpKey, false, context.mGameTime + 1);
      for (int i = 0; i < 10; ++i) runner.Tick();
      ASSERT_NE(hero.mSwimming, 0) << where;
      const float head = hero.mY + hero.mBoundY;
      EXPECT_LE(head, pool.line) << where << ": the floating hero's head is under the drawn surface";
      EXPECT_GT(head + kHeadHeight, pool.line) << where << ": the floating hero's head is above the water";
      EXPECT_EQ(context.mOxygen, context.mOxygenMax) << where << ": the floating hero does not breathe";

      // Out at the far bank: from the floor, Jump and Right held.
      hero.mX = pool.right - 60;
      hero.mY = pool.floor - 2;
      hero.mVelocity = {0, 0};
      for (int i = 0; i < 20; ++i) runner.Tick();
      ASSERT_NE(hero.mSwimming, 0) << where;
      context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
      int inBand = -1;
      int left = -1;
      for (int i = 0; i < 1000 && left < 0; ++i) {
        runner.Tick();
        if (inBand < 0 && hero.mSwimming != 0 && hero.mY <= kBrakeLine) inBand = i;
        if (hero.mSwimming == 0) left = i;
      }
      ASSERT_GE(left, 0) << where << ": the hero never leaves the water";
      if (inBand >= 0) {
        EXPECT_LE(left - inBand, kBandTicks) << where << ": " << (left - inBand) * 10 << " ms in the band";
      }
      for (int i = 0; i < 300 && (hero.mAirTicks != 0 || hero.mSwimming != 0); ++i) runner.Tick();
      EXPECT_GT(hero.mX, pool.right) << where << ": the hero does not come out on the far bank";
      EXPECT_EQ(hero.mSwimming, 0) << where << ": the hero falls back into the water";
      context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
      context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
      for (int i = 0; i < 30; ++i) runner.Tick();
    }
  });
  EXPECT_GT(pools, 20);
}

// What stands in a level stands on the ground: its drawn foot within 2 px of the ground under
// its middle. For a figure that is its picture's bottom row; for a picture placed in the level,
// its box's bottom.
TEST_F(SampleCourses, EveryStandingThingsFootIsOnTheGround) {
  struct Kind {
    const char* name;
    std::function<bool(Wexo::cInstance*)> is;
  };
  const auto type = [](std::int16_t id) { return [id](Wexo::cInstance* o) { return o->TypeId() == id; }; };
  const auto picture = [](const char* name) { return [name](Wexo::cInstance* o) { return Shows(o, name); }; };
  const Kind kinds[] = {
      {"checkpoint", type(Wexo::kTypeCheckpoint)},  {"tutorial sign", type(Wexo::kTypeTutorialSign)},
      {"gate", type(Wexo::kTypeExitGate)},          {"gate flag", type(Wexo::kTypeGateFlag)},
      {"post", picture("post.tga")},                {"drop sign", picture("drop_sign.tga")},
  };
  std::map<std::string, int> seen;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    for (Wexo::cInstance* object : world.mObjects) {
      for (const Kind& kind : kinds) {
        if (!kind.is(object)) continue;
        ++seen[kind.name];
        const Box box = WorldBox(object);
        float foot = box.bottom;
        const auto* figure = dynamic_cast<Wexo::cActionUnit*>(object);
        const Wexo::sAnimDesc* desc = figure != nullptr ? figure->mPlayer.mDesc : nullptr;
        if (desc != nullptr && desc->mImage != nullptr && desc->mFrames > 0) {
          foot = object->mY + static_cast<float>(desc->mSprY) +
                 static_cast<float>(desc->mImage->GetHeight()) / static_cast<float>(desc->mFrames);
        }
        const float x = (box.left + box.right) / 2;
        const std::optional<float> ground = FloorNear(world, x, foot, 2);
        EXPECT_TRUE(ground.has_value()) << MapName(track, level) << ": the " << kind.name << " at x " << x
                                        << " has its foot at y " << foot << ", off the ground";
      }
    }
  });
  for (const Kind& kind : kinds) EXPECT_GT(seen[kind.name], 0) << kind.name;
}

// A rope hangs from a hook under a beam, and the beam rests on a post (which stands on the
// ground, above). Players fall at ropes most: between two ropes a checkpoint stands.
TEST_F(SampleCourses, EveryRopeHangsFromABeamOnAPostAndACheckpointLiesBetweenTwo) {
  int ropes = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    std::map<Wexo::cInstance*, Wexo::cInstance*> tops;
    for (Wexo::cInstance* object : world.mObjects) {
      auto* point = dynamic_cast<Wexo::cStair*>(object);
      if (point == nullptr || point->mParent == nullptr || (point->mFlags & Wexo::kRopeSwinging) == 0 ||
          (point->mFlags & Wexo::kRopeRigid) != 0) {
        continue;
      }
      Wexo::cInstance*& top = tops[point->mParent];
      if (top == nullptr || object->mY < top->mY) top = object;
    }
    std::vector<Box> beams;
    std::vector<Box> hooks;
    std::vector<Box> posts;
    std::vector<float> checkpoints;
    for (Wexo::cInstance* object : world.mObjects) {
      if (object->TypeId() == Wexo::kTypeCheckpoint) checkpoints.push_back(object->mX);
      if (Shows(object, "beam.tga")) beams.push_back(WorldBox(object));
      if (Shows(object, "hook.tga")) hooks.push_back(WorldBox(object));
      if (Shows(object, "post.tga")) posts.push_back(WorldBox(object));
    }
    for (const auto& [chain, top] : tops) {
      ++ropes;
      const float x = top->mX;
      const float y = top->mY;
      const std::string where = MapName(track, level) + ": the rope at x " + std::to_string(static_cast<int>(x));
      const auto hook = std::find_if(hooks.begin(), hooks.end(), [&](const Box& b) {
        return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom + 2;
      });
      EXPECT_NE(hook, hooks.end()) << where << " hangs from no hook";
      const auto beam = std::find_if(beams.begin(), beams.end(), [&](const Box& b) {
        return b.left <= x && x <= b.right && b.bottom <= y && y - b.bottom <= 12;
      });
      if (beam == beams.end()) {
        ADD_FAILURE() << where << " has no beam above it";
        continue;
      }
      const bool held = std::any_of(posts.begin(), posts.end(), [&](const Box& p) {
        return p.left < beam->right && beam->left < p.right && p.top <= beam->bottom && beam->top <= p.top + 2;
      });
      EXPECT_TRUE(held) << where << ": its beam rests on no post";
    }
    std::vector<float> ropeXs;
    for (const auto& [chain, top] : tops) ropeXs.push_back(top->mX);
    std::sort(ropeXs.begin(), ropeXs.end());
    for (std::size_t i = 1; i < ropeXs.size(); ++i) {
      const bool between = std::any_of(checkpoints.begin(), checkpoints.end(),
                                       [&](float x) { return x > ropeXs[i - 1] && x < ropeXs[i]; });
      EXPECT_TRUE(between) << MapName(track, level) << ": no checkpoint between the ropes at x " << ropeXs[i - 1]
                           << " and " << ropeXs[i];
    }
  });
  EXPECT_GT(ropes, 10);
}

// Where the ground steps down deeper than the view shows below a hero standing at the edge, a
// drop sign stands on the upper ground just before the edge, so that the drop does not look like
// a pit.
TEST_F(SampleCourses, EveryDropDeeperThanTheViewShowsIsSigned) {
  int drops = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    // On a water level ground below the line is a pool's floor: what shows from the edge is the
    // water.
    const bool water = (world.mSettings.Flags() & Wexo::LevelSettings::kWater) != 0;
    std::vector<Box> signs;
    for (Wexo::cInstance* object : world.mObjects) {
      if (Shows(object, "drop_sign.tga")) signs.push_back(WorldBox(object));
    }
    const auto& segments = world.mSegmentGrid.Segments();
    for (const Wexo::WallSegment& upper : segments) {
      if ((upper.mFlags & Wexo::kSegmentSolid) == 0 || !(upper.mX1 < upper.mX2)) continue;
      for (const Wexo::WallSegment& lower : segments) {
        if ((lower.mFlags & Wexo::kSegmentSolid) == 0 || !(lower.mX1 < lower.mX2)) continue;
        if (std::fabs(lower.mX1 - upper.mX2) > 1 || lower.mY1 - upper.mY2 <= samplegen::sections::kDropSeen) continue;
        if (water && lower.mY1 > 0) continue;
        ++drops;
        const float edge = upper.mX2;
        const bool signed_ = std::any_of(signs.begin(), signs.end(), [&](const Box& s) {
          return s.right <= edge && edge - s.right <= 150 && std::fabs(s.bottom - upper.mY2) <= 2;
        });
        EXPECT_TRUE(signed_) << MapName(track, level) << ": the drop of " << lower.mY1 - upper.mY2 << " px at x "
                             << edge << " is not signed";
      }
    }
  });
  EXPECT_GT(drops, 10);
}

// A hero leaves a tunnel creeping and slow, and its player lets go of the slink key only once
// it is out: nothing to jump or meet waits on the strip after the exit.
TEST_F(SampleCourses, NothingWaitsRightAfterATunnelsExit) {
  int checked = 0;
  int tunnels = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    for (Wexo::cInstance* object : world.mObjects) {
      if (!IsHazard(object)) continue;
      const Box box = WorldBox(object);
      // Hazards stand or come down on the ground below them.
      std::optional<float> floor;
      for (float y = box.bottom; y < box.bottom + 400 && !floor; y += 50) floor = FloorNear(world, box.left, y, 25);
      if (!floor) continue;
      ++checked;
      for (float x = box.left - samplegen::sections::kTunnelExitStrip; x < box.left; x += 8) {
        const std::optional<float> ground = FloorNear(world, x, *floor, 4);
        if (ground && wexo_sample_levels::LowRoofOver(world, x, *ground)) {
          ++tunnels;
          ADD_FAILURE() << MapName(track, level) << ": a hazard of type " << object->TypeId() << " at x " << box.left
                        << " waits " << box.left - x << " px after a tunnel's exit";
          break;
        }
      }
    }
  });
  EXPECT_GT(checked, 50);
  EXPECT_EQ(tunnels, 0);
}

// The way through a level played as written in the runner: the game times at which the hero
// touched a checkpoint (its restart place moved), and at the end the time the gate was reached;
// empty when the way does not win.
std::vector<std::uint32_t> CheckpointTimes(int track, int level, Wexo::LevelRunner& runner) {
  std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
  if (player == nullptr) return {};
  Wexo::cContext& context = runner.context();
  Wexo::cHero& hero = *context.mHero;
  std::vector<std::uint32_t> times;
  Wexo::FPoint start = hero.mStart;
  const int ticks = static_cast<int>(player->solution().budgetMs / 10) * 2;
  for (int i = 0; i < ticks && !context.IsExitReached(); ++i) {
    player->Steer(context);
    runner.Tick();
    if (hero.mStart.mX != start.mX || hero.mStart.mY != start.mY) {
      start = hero.mStart;
      times.push_back(context.mGameTime);
    }
  }
  if (!context.IsExitReached()) return {};
  times.push_back(context.mGameTime);
  return times;
}

// The places a person playing by hand, or a sloppy player, lost most at: a checkpoint follows
// each, so that a fall after it costs only the way since. A row: the level, and the part of the
// way (from, to, as fractions of the way's time) in which a checkpoint is reached.
struct FallPlace {
  int track, level;
  double from, to;
  const char* why;
};
constexpr FallPlace kFallPlaces[] = {
    {0, 6, 0.0, 0.5, "1-7: a fall in the first half costs minutes"},
    {1, 2, 0.0, 0.6, "2-3: a fall at the second rope went back to the start"},
    {1, 4, 0.45, 0.75, "2-5: a fall after the double-jump pit went back before the pad and the pit"},
};

// Each track's ways on their own, so that the tracks run side by side.
class SampleCourseWays : public SampleCourses, public ::testing::WithParamInterface<int> {};

// The way through each level played as written: every checkpoint is reached along it, no more
// than 40 s of it lie between the start, the checkpoints one after the other, and the gate, and
// a checkpoint follows each place players fall at (above).
TEST_P(SampleCourseWays, CheckpointsComeAtMostFortySecondsApartAndAfterEachPlacePlayersFallAt) {
  constexpr std::uint32_t kMostMs = 40000;
  const int ofTrack = GetParam();
  int rows = 0;
  ForEachCourseOf(ofTrack, [&](int track, int level, Wexo::LevelRunner& runner) {
    int checkpoints = 0;
    for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
      checkpoints += object->TypeId() == Wexo::kTypeCheckpoint;
    }
    std::vector<std::uint32_t> times = CheckpointTimes(track, level, runner);
    ASSERT_FALSE(times.empty()) << MapName(track, level) << ": the way does not win";
    const double total = times.back();
    for (const FallPlace& row : kFallPlaces) {
      if (row.track != track || row.level != level) continue;
      ++rows;
      EXPECT_TRUE(std::any_of(times.begin(), times.end() - 1,
                              [&](std::uint32_t t) { return t >= row.from * total && t <= row.to * total; }))
          << row.why;
    }
    times.insert(times.begin(), 0);
    EXPECT_EQ(static_cast<int>(times.size()) - 2, checkpoints) << MapName(track, level) << ": checkpoints passed by";
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_LE(times[i] - times[i - 1], kMostMs)
          << MapName(track, level) << ": " << (times[i] - times[i - 1]) / 1000 << " s from " << times[i - 1] / 1000
          << " s into the way";
    }
  });
  // Every row's level is a course of its track.
  EXPECT_EQ(rows, std::count_if(std::begin(kFallPlaces), std::end(kFallPlaces),
                                [&](const FallPlace& row) { return row.track == ofTrack; }));
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleCourseWays, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// A hero that touched a checkpoint and then lost a life comes back there: standing on the
// ground at the flag, never inside it.
TEST_F(SampleCourses, AHeroRestartsStandingAtEachCheckpoint) {
  int restarts = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cContext& context = runner.context();
    Wexo::cHero& hero = *context.mHero;
    std::vector<Wexo::FPoint> flags;
    for (Wexo::cInstance* object : context.mLevel->mObjects) {
      if (object->TypeId() == Wexo::kTypeCheckpoint) flags.push_back({object->mX, object->mY});
    }
    for (int i = 0; i < 200; ++i) runner.Tick();
    for (const Wexo::FPoint& flag : flags) {
      const std::string where = MapName(track, level) + ": the checkpoint at x " + std::to_string(static_cast<int>(flag.mX));
      hero.mX = flag.mX - 30;
      hero.mY = flag.mY - 1;
      hero.mVelocity = {0, 0};
      context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      for (int i = 0; i < 40 && hero.mStart.mX != flag.mX; ++i) runner.Tick();
      context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
      ASSERT_EQ(hero.mStart.mX, flag.mX) << where << " is not touched by the hero running through it";
      hero.mInvulnTicks = 0;
      hero.Hit(-100, &hero, {0, 0}, 1);
      ASSERT_NE(hero.mDeathState, 0) << where << ": the hero did not die";
      // The level screen starts the level again once the hero has died; the runner is told to.
      for (int i = 0; i < 200; ++i) runner.Tick();
      context.Restart();
      bool standing = false;
      for (int i = 0; i < 600 && !standing && !runner.groundBreach(); ++i) {
        runner.Tick();
        standing = hero.mDeathState == 0 && hero.mAppearing == 0 && hero.mAirTicks == 0;
      }
      ASSERT_FALSE(runner.groundBreach()) << where << ": " << runner.groundBreach()->Text();
      ++restarts;
      EXPECT_TRUE(standing) << where << ": the hero does not stand after its restart";
      EXPECT_NEAR(hero.mX, flag.mX, 1) << where;
      const std::optional<float> ground = FloorNear(*context.mLevel, hero.mX, hero.mY, 2);
      EXPECT_TRUE(ground.has_value()) << where << ": the hero restarts at y " << hero.mY << ", off the ground";
    }
  });
  EXPECT_GT(restarts, 40);
}

// The board under a pad shows the side it throws to: turned upside down (as a turning pad turns
// it) it looks different, so that a player reads where the pad points.
TEST_F(SampleCourses, ThePadsBoardShowsWhichWayItThrows) {
  std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeTga("data/objects/jumpad/back.tga"));
  ASSERT_NE(image, nullptr);
  const int w = image->mWidth;
  const int h = image->mHeight;
  int differing = 0;
  for (int y = 0; y < h / 2; ++y) {
    for (int x = 0; x < w; ++x) {
      differing += image->mBits[static_cast<std::size_t>(y) * w + x] != image->mBits[static_cast<std::size_t>(h - 1 - y) * w + x];
    }
  }
  EXPECT_GT(differing, w * h / 8);
}

// How far a hero on the ground at (x, y) may run in `direction` (+1 right, -1 left) before the
// ground ends at a pit or a hazard stands in its way. A step down onto ground (a drop) or a
// face the hero stops at ends no run: those are a way on, not a danger.
constexpr float kNoDanger = 1e9f;
float RunBeforeDanger(Wexo::cLevel& level, float x0, float y0, float direction) {
  std::vector<Box> hazards;
  for (Wexo::cInstance* object : level.mObjects) {
    if (IsHazard(object)) hazards.push_back(WorldBox(object));
  }
  const float bottom = static_cast<float>(level.mHeight) / 2;
  float y = y0;
  for (float run = 0; run < 2000; run += 4) {
    const float x = x0 + direction * run;
    for (const Box& h : hazards) {
      if (h.left <= x && x <= h.right && h.top < y && h.bottom > y - 80) return run;
    }
    if (const std::optional<float> floor = FloorNear(level, x, y, 12)) {
      y = *floor;
      continue;
    }
    if (FloorNear(level, x, y - 500, 500)) return kNoDanger;
    for (float below = y + 16; below < bottom; below += 16) {
      if (FloorNear(level, x, below, 8)) return kNoDanger;
    }
    return run;
  }
  return kNoDanger;
}

// The hero's restart sparkles, still falling.
int SparklesLeft(Wexo::cLevel& level) {
  int live = 0;
  for (const Wexo::Particle* p = level.mParticles->GetLiveHead(); p != nullptr; p = p->mNext) {
    for (int slot : Wexo::HeroSparkleTemplates) live += p->mTemplate == Wexo::EmitterTemplateTable[slot];
  }
  return live;
}

// A player who restarts holding Right sees the ground ahead only once the restart's sparkles
// have gone, and lets go a person's slowest reaction later: measured on the first level's open
// start, the ground the hero covers until it stands again, which every checkpoint leaves ahead
// of its restart before a pit or a hazard. Behind it, the flag never stands on a strip between
// two pits: a player who turns round stops there too.
TEST_F(SampleCourses, CheckpointsRestartTheHeroWithARunUpBeforeAnyDanger) {
  {
    // The sparkles are particles: the runner plays without the program's templates.
    struct Templates {
      Templates() { Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; }); }
      ~Templates() { Wexo::DeleteEmitterTemplates(); }
    } templates;
    Wexo::LevelRunner runner;
    runner.Load(LevelPath(0, 0));
    Wexo::cContext& context = runner.context();
    Wexo::cHero& hero = *context.mHero;
    for (int i = 0; i < 200; ++i) runner.Tick();
    context.Restart();
    ASSERT_NE(hero.mAppearing, 0u);
    const float start = hero.mX;
    context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
    int ticks = 0;
    for (; ticks < 1000 && (hero.mAppearing != 0 || SparklesLeft(*context.mLevel) > 0); ++ticks) runner.Tick();
    const float seen = hero.mX;
    for (std::uint32_t i = 0; i < Wexo::person::kReactionToMs / 10; ++i) runner.Tick();
    context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
    const float reacted = hero.mX;
    for (int i = 0; i < 200 && hero.mVelocity.mX != 0; ++i) runner.Tick();
    const float runUp = hero.mX - start + samplegen::sections::kHeroHalfWidth;
    EXPECT_LE(runUp, samplegen::sections::kRestartRunUp)
        << "the sparkles are gone " << ticks * 10 << " ms after the restart, the hero " << seen - start
        << " px on; it is " << reacted - start << " px on at the reaction and stands " << hero.mX - start << " px on";
  }
  int checkpoints = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    for (Wexo::cInstance* object : world.mObjects) {
      if (object->TypeId() != Wexo::kTypeCheckpoint) continue;
      ++checkpoints;
      const std::string where = MapName(track, level) + ": the checkpoint at x " + std::to_string(static_cast<int>(object->mX));
      const float ahead = RunBeforeDanger(world, object->mX, object->mY, 1);
      const float behind = RunBeforeDanger(world, object->mX, object->mY, -1);
      EXPECT_GE(ahead, samplegen::sections::kRestartRunUp) << where << ": " << ahead << " px to a danger ahead";
      EXPECT_GE(behind, samplegen::HeroReach::kReactionPx) << where << ": " << behind << " px to a danger behind";
    }
  });
  EXPECT_GT(checkpoints, 40);
}

// Each track's drops on their own, so that the tracks run side by side.
class SampleCourseDrops : public SampleCourses, public ::testing::WithParamInterface<int> {};

// Every drop (the ground steps down onto lower ground) as a person meets it at full run: a
// walk off the edge, and a jump pressed anywhere in the last 100 px before it and held briefly
// or long, each lands on ground with room to react before the next danger, unhurt. (Where the
// view does not show the landing from the edge, the drop is signed: above.)
TEST_P(SampleCourseDrops, EveryDropLandsAJumpAtFullRunOrAWalkOffOnSafeGround) {
  struct Way {
    float pressBefore;  // px before the edge; < 0: no jump
    std::uint32_t holdMs;
  };
  std::vector<Way> ways = {{-1, 0}};
  for (float before : {0.f, 25.f, 50.f, 75.f, 100.f}) {
    for (std::uint32_t hold : {80u, 200u, 1000u}) ways.push_back({before, hold});
  }
  int drops = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& loaded) {
    Wexo::cLevel& world = *loaded.context().mLevel;
    const bool water = (world.mSettings.Flags() & Wexo::LevelSettings::kWater) != 0;
    const auto& segments = world.mSegmentGrid.Segments();
    // The edge, the upper ground's height, and where a run at it starts: on that ground, past
    // any hazard on it.
    struct Edge {
      float x, top, start;
    };
    std::vector<Edge> edges;
    std::vector<Box> hazards;
    for (Wexo::cInstance* object : world.mObjects) {
      if (IsHazard(object)) hazards.push_back(WorldBox(object));
    }
    for (const Wexo::WallSegment& upper : segments) {
      if ((upper.mFlags & Wexo::kSegmentSolid) == 0 || !(upper.mX1 < upper.mX2)) continue;
      for (const Wexo::WallSegment& lower : segments) {
        if ((lower.mFlags & Wexo::kSegmentSolid) == 0 || !(lower.mX1 < lower.mX2)) continue;
        if (std::fabs(lower.mX1 - upper.mX2) > 1 || lower.mY1 - upper.mY2 < wexo_sample_levels::kStandingHeight) continue;
        // On a water level ground below the line is a pool's floor: the hero lands in the water.
        if (water && lower.mY1 > 0) continue;
        float start = std::max(upper.mX2 - 400, upper.mX1 + 12);
        for (const Box& h : hazards) {
          if (h.right < upper.mX2 && h.right + 100 > start && h.top < upper.mY2 && h.bottom > upper.mY2 - 80) {
            start = h.right + 100;
          }
        }
        edges.push_back({upper.mX2, upper.mY2, start});
      }
    }
    for (const auto& [edge, top, start] : edges) {
      ++drops;
      for (const Way& way : ways) {
        Wexo::LevelRunner runner;
        runner.Load(LevelPath(track, level));
        Wexo::cContext& context = runner.context();
        Wexo::cHero& hero = *context.mHero;
        for (int i = 0; i < 200; ++i) runner.Tick();
        std::ostringstream where;
        where << MapName(track, level) << ": the drop at x " << edge << ", ";
        if (way.pressBefore < 0) {
          where << "walked off";
        } else {
          where << "jump pressed " << way.pressBefore << " px before it, held " << way.holdMs << " ms";
        }
        hero.mX = start;
        hero.mY = top - 1;
        hero.mVelocity = {0, 0};
        hero.mInvulnTicks = 0;
        context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
        bool pressed = way.pressBefore < 0;
        std::uint32_t release = 0;
        bool left = false;
        int tick = 0;
        for (; tick < 800 && hero.mDeathState == 0; ++tick) {
          if (!pressed && hero.mX >= edge - way.pressBefore) {
            pressed = true;
            context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
            release = context.mGameTime + way.holdMs;
          }
          if (release != 0 && context.mGameTime >= release) {
            context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
            release = 0;
          }
          runner.Tick();
          if (hero.mX > edge) left = true;
          if (left && hero.mAirTicks == 0 && hero.mY > top + 1) break;
        }
        context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
        context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
        ASSERT_FALSE(runner.groundBreach()) << where.str() << ": " << runner.groundBreach()->Text();
        ASSERT_TRUE(left) << where.str() << ": the hero never passed the edge (it is at x " << hero.mX << ", y " << hero.mY << ", from x " << start << (hero.mDeathState != 0 ? ", dead)" : ")");
        EXPECT_EQ(hero.mDeathState, 0) << where.str() << ": a life lost";
        if (hero.mDeathState != 0) continue;
        EXPECT_EQ(hero.mAirTicks, 0) << where.str() << ": no landing";
        EXPECT_EQ(hero.mInvulnTicks, 0) << where.str() << ": hurt on the way down";
        const float room = RunBeforeDanger(world, hero.mX, hero.mY, 1);
        EXPECT_GE(room, samplegen::HeroReach::kReactionPx)
            << where.str() << ": it lands at x " << hero.mX << ", " << room << " px before a danger";
      }
    }
  });
  // The drops each track's courses hold today.
  constexpr int kLeastDrops[] = {11, 17, 12, 4, 13};
  static_assert(std::size(kLeastDrops) == std::size(kTrackLengths));
  EXPECT_GE(drops, kLeastDrops[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleCourseDrops, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// Every warrior stands out from the landscape behind it: at least half its walking figure
// differs clearly in colour (by 80 in RGB) from the near scenery at its height. That scenery's
// ground line lies 30 px below the feet of what stands on the floor (the camera stands 20 px
// above the floor, the near panel's ground 50 px below the view's middle), so the rows 30 to 70
// px above the panel's bottom stand behind a warrior.
TEST_F(SampleCourses, EveryWarriorStandsOutFromTheLandscapeBehindIt) {
  constexpr double kClearDifference = 80;
  constexpr double kLeastShare = 0.5;
  const char* const stems[] = {"dog", "panda", "hiena", "archer", "hippo", "beaver", "hedgehog", "turtle", "bars"};
  static_assert(std::size(stems) == Wexo::kWarriorKindCount);
  const auto channels = [](std::uint32_t argb) {
    return std::array<double, 3>{static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
                                 static_cast<double>(argb & 0xFF)};
  };
  const auto opaque = [](std::uint32_t argb) { return (argb >> 24) >= 128; };
  std::map<std::string, double> shares;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    const std::string near = "data/maps/pictures/near" + std::to_string(track + 1) + ".tga";
    std::unique_ptr<ImageLib::Image> scenery(ImageLib::DecodeTga(near));
    ASSERT_NE(scenery, nullptr) << near;
    std::array<double, 3> behind{};
    int count = 0;
    for (int y = scenery->mHeight - 70; y < scenery->mHeight - 30; ++y) {
      for (int x = 0; x < scenery->mWidth; ++x) {
        const std::uint32_t pixel = scenery->mBits[static_cast<std::size_t>(y) * scenery->mWidth + x];
        if (!opaque(pixel)) continue;
        const auto c = channels(pixel);
        for (int i = 0; i < 3; ++i) behind[i] += c[i];
        ++count;
      }
    }
    ASSERT_GT(count, 0) << near;
    for (double& c : behind) c /= count;
    for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
      const auto* warrior = dynamic_cast<Wexo::cWarrior*>(object);
      if (warrior == nullptr || warrior->mKind >= std::size(stems)) continue;
      const std::string stem = stems[warrior->mKind];
      const std::string key = MapName(track, level) + " " + stem;
      if (shares.count(key + " move") != 0) continue;
      // Walking, and lying asleep (the kinds that sleep, and any the sleep power-up sends off).
      for (const char* pose : {"move", "sleep"}) {
        const std::string file = "data/objects/" + stem + "/" + stem + "_" + pose + ".tga";
        if (!std::filesystem::exists(file)) continue;
        std::unique_ptr<ImageLib::Image> figure(ImageLib::DecodeTga(file));
        ASSERT_NE(figure, nullptr) << file;
        int standing = 0;
        int out = 0;
        for (int y = 0; y < std::min(figure->mHeight, samplegen::kBeastH); ++y) {
          for (int x = 0; x < figure->mWidth; ++x) {
            const std::uint32_t pixel = figure->mBits[static_cast<std::size_t>(y) * figure->mWidth + x];
            if (!opaque(pixel)) continue;
            const auto c = channels(pixel);
            ++standing;
            out += std::hypot(c[0] - behind[0], c[1] - behind[1], c[2] - behind[2]) >= kClearDifference;
          }
        }
        ASSERT_GT(standing, 0) << file;
        shares[key + " " + pose] = static_cast<double>(out) / standing;
        EXPECT_GE(shares[key + " " + pose], kLeastShare)
            << key << " (" << pose << "): " << out << " of " << standing
            << " pixels of its figure stand out from the landscape";
      }
    }
  });
  EXPECT_GT(shares.size(), 30u);
}

}  // namespace

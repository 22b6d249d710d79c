// The designed levels as a person meets them, checked on the generated data in the level runner:
// a hero swimming up at a bank leaves the water where it is drawn; what stands, stands on the
// ground, and every rope hangs from something drawn; a drop the view does not show from its edge
// is signed, and a drop taken at a run lands on safe ground; nothing waits right at a tunnel's
// exit; checkpoints come often enough, after the places where players fall, are taken by a hero
// passing them at any height, and restart the hero with a run-up before any danger; a person's
// jump into a turning pad takes it, the second press of a double jump throws no hero off one, a
// player's first pad throws onto safe ground and its tip leaves it in view; a hero sinking into
// any water stands on a floor in view, its life kept, and one dropped anywhere over the water
// swims or stands on firm ground; a hero pressing into any bank at the surface breathes, and one
// press of Jump puts it on the bank; a hero riding a lift stands on it and looks it whichever way
// the lift goes; and every long move through the air on a way comes down where the view showed
// when the player acted.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/ImageLib.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cElevator.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadPreset.h"
#include "game/objects/cTutorial.h"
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
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/PersonTiming.h"
#include "tools/levelrun/Solution.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/SectionKit.h"

namespace {

using wexo_sample_levels::kJumpKey;
using wexo_sample_levels::kRightKey;
using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::kUpKey;
using wexo_sample_levels::LevelPath;
using wexo_sample_levels::MapName;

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

// How far ahead of a hero running at full speed the view shows: the camera keeps the runner a
// little ahead of its middle, some 367 px from the view's leading edge.
constexpr float kViewAhead = 360;

// Where the ground runs down a slope, what the hero must jump or keep away from on the ground at
// its foot (within what the view shows ahead of a runner there) is in view from the slope's top:
// a player running down does not meet it unseen.
TEST_F(SampleCourses, AHazardAtASlopesFootIsInViewFromItsTop) {
  int slopes = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    for (const Wexo::WallSegment& s : world.mSegmentGrid.Segments()) {
      // A walked surface going down to the right, not a face.
      if ((s.mFlags & Wexo::kSegmentSolid) == 0 || !(s.mX1 < s.mX2) || s.mY2 - s.mY1 < 40) continue;
      if (s.mY2 - s.mY1 > 2 * (s.mX2 - s.mX1)) continue;
      ++slopes;
      for (Wexo::cInstance* object : world.mObjects) {
        if (!IsHazard(object)) continue;
        const Box box = WorldBox(object);
        const float middle = (box.left + box.right) / 2;
        if (middle < s.mX2 || middle > s.mX2 + kViewAhead || std::fabs(box.bottom - s.mY2) > 4) continue;
        EXPECT_LE(box.right - s.mX1, kViewAhead)
            << MapName(track, level) << ": type " << object->TypeId() << " at x " << middle << ", "
            << middle - s.mX2 << " px past the foot of the slope from x " << s.mX1 << " to " << s.mX2
            << ", is out of view from its top";
      }
    }
  });
  EXPECT_GT(slopes, 5);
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

// The hazards of a level, and the one in the way of a hero on the ground at (x, y), if any.
std::vector<Box> HazardsOf(Wexo::cLevel& level) {
  std::vector<Box> hazards;
  for (Wexo::cInstance* object : level.mObjects) {
    if (IsHazard(object)) hazards.push_back(WorldBox(object));
  }
  return hazards;
}

const Box* HazardAt(const std::vector<Box>& hazards, float x, float y) {
  for (const Box& h : hazards) {
    if (h.left <= x && x <= h.right && h.top < y && h.bottom > y - 80) return &h;
  }
  return nullptr;
}

// How far a hero on the ground at (x, y) may run in `direction` (+1 right, -1 left) before the
// ground ends at a pit or a hazard stands in its way. A step down onto ground (a drop) or a
// face the hero stops at ends no run: those are a way on, not a danger.
constexpr float kNoDanger = 1e9f;
float RunBeforeDanger(Wexo::cLevel& level, float x0, float y0, float direction) {
  const std::vector<Box> hazards = HazardsOf(level);
  const float bottom = static_cast<float>(level.mHeight) / 2;
  float y = y0;
  for (float run = 0; run < 2000; run += 4) {
    const float x = x0 + direction * run;
    if (HazardAt(hazards, x, y) != nullptr) return run;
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

// The level loaded into the runner and played for two seconds, the hero standing at its start.
// A level the reader refuses, or one without the hero (a map that is not there loads empty), is
// a failure that names what is wrong: it would hold nothing to test.
[[nodiscard]] ::testing::AssertionResult LoadSettled(Wexo::LevelRunner& runner, int track, int level) {
  std::string refused;
  if (!runner.Load(LevelPath(track, level), &refused)) {
    const char* why = runner.context().mLevel->Refusal();
    return ::testing::AssertionFailure() << MapName(track, level) << " cannot be loaded: " << refused << " "
                                         << (why != nullptr ? why : "is refused");
  }
  if (runner.context().mHero == nullptr) return ::testing::AssertionFailure() << MapName(track, level) << " holds no hero";
  for (int i = 0; i < 200; ++i) runner.Tick();
  return ::testing::AssertionSuccess();
}

// Loads and settles the level for a test of its water; `nothing` then says what the level lacks
// for one (a designed course, water), or stays null. A level that cannot be loaded fails, so
// that a damaged level is never taken for one without water.
[[nodiscard]] ::testing::AssertionResult LoadSettledWaterLevel(Wexo::LevelRunner& runner, int track, int level,
                                                               const char*& nothing) {
  nothing = nullptr;
  if (wexo_sample_levels::SolutionOf(track, level) == nullptr) {
    nothing = "no designed course";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult loaded = LoadSettled(runner, track, level);
  if (loaded && (runner.context().mLevel->mSettings.Flags() & Wexo::LevelSettings::kWater) == 0) nothing = "no water";
  return loaded;
}

// How a person at full run meets an edge or a hazard: a walk on (no jump), or a jump pressed
// `pressBefore` px before the mark and held `holdMs`, pressed again `againMs` after the first
// press for a double jump (0: a single jump).
struct Way {
  float pressBefore;  // < 0: no jump
  std::uint32_t holdMs;
  std::uint32_t againMs;
};

std::string Describe(const Way& way) {
  std::ostringstream text;
  if (way.pressBefore < 0) {
    text << "walked off";
  } else {
    text << (way.againMs == 0 ? "jump" : "double jump") << " pressed " << way.pressBefore << " px before, held "
         << way.holdMs << " ms";
    if (way.againMs != 0) text << ", pressed again " << way.againMs << " ms after";
  }
  return text.str();
}

// A single jump pressed anywhere in the given distances before the mark and held briefly or
// long, and a double jump pressed there and again anywhere in a person's span (each press let
// go before the earliest second one comes).
std::vector<Way> JumpsAtFullRun(std::initializer_list<float> befores, std::initializer_list<std::uint32_t> holds) {
  constexpr std::uint32_t kTapMs = Wexo::person::kSecondPressFromMs - 50;
  std::vector<Way> ways;
  for (float before : befores) {
    for (std::uint32_t hold : holds) ways.push_back({before, hold, 0});
    for (std::uint32_t again : {Wexo::person::kSecondPressFromMs, Wexo::person::kSecondPressMs,
                                Wexo::person::kSecondPressToMs}) {
      ways.push_back({before, kTapMs, again});
    }
  }
  return ways;
}

// Where a way played at full run came down.
struct Landing {
  bool passed = false;  // the hero got past the mark
  bool dead = false;
  bool hurt = false;
  bool landed = false;  // standing again, or swimming
  bool swimming = false;
  float x = 0, y = 0;
  Wexo::FPoint restart;  // where the hero would come back after a lost life
  std::string breach;
};

// Loads the level afresh, sets the hero running from `start` on ground at `top`, plays the way
// keyed to `mark`, and follows the hero until it stands again past the mark, and past `beyond`
// when that lies further (below `top` when `down`), or swims. A hurt counts from `hurtFrom` on.
Landing PlayAtFullRun(int track, int level, float start, float top, float mark, float hurtFrom, bool down,
                      const Way& way, float beyond = -1e9f) {
  Wexo::LevelRunner runner;
  Landing landing;
  if (const ::testing::AssertionResult loaded = LoadSettled(runner, track, level); !loaded) {
    ADD_FAILURE() << loaded.message();
    return landing;
  }
  Wexo::cContext& context = runner.context();
  Wexo::cHero& hero = *context.mHero;
  // The warriors behind the run-up were dealt with on the way there.
  for (Wexo::cInstance* object : context.mLevel->mObjects) {
    if (object->TypeId() == Wexo::kTypeWarrior && WorldBox(object).right < start) object->Hit(-1, &hero, {0, 0}, 1);
  }
  hero.mX = start;
  hero.mY = top - 1;
  hero.mVelocity = {0, 0};
  hero.mInvulnTicks = 0;
  context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
  bool pressed = way.pressBefore < 0;
  std::uint32_t firstAt = 0;
  std::uint32_t release = 0;
  bool again = way.againMs == 0;
  for (int tick = 0; tick < 800 && hero.mDeathState == 0; ++tick) {
    if (!pressed && hero.mX >= mark - way.pressBefore) {
      pressed = true;
      firstAt = context.mGameTime;
      context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
      release = context.mGameTime + way.holdMs;
    }
    if (release != 0 && context.mGameTime >= release) {
      context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
      release = 0;
    }
    if (pressed && !again && context.mGameTime >= firstAt + way.againMs) {
      again = true;
      context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
      release = context.mGameTime + way.holdMs;
    }
    runner.Tick();
    landing.hurt = landing.hurt || (hero.mInvulnTicks != 0 && hero.mX >= hurtFrom);
    if (hero.mX > std::max(mark, beyond)) landing.passed = true;
    landing.swimming = hero.mSwimming != 0;
    if (landing.passed && (landing.swimming || (hero.mAirTicks == 0 && (!down || hero.mY > top + 1)))) break;
  }
  landing.dead = hero.mDeathState != 0;
  landing.landed = !landing.dead && (landing.swimming || hero.mAirTicks == 0);
  landing.x = hero.mX;
  landing.y = hero.mY;
  landing.restart = hero.mStart;
  if (runner.groundBreach()) landing.breach = runner.groundBreach()->Text();
  return landing;
}

// Every boulder of the designed levels, met by a hero running at it at full speed along the ground
// it rests on from before its sign: the boulder is signed and heard a second before it reaches
// the hero. Its sign stands wholly in view before the boulder starts rolling (and its rumble
// starts), and it starts a second or more before the two meet.
TEST_F(SampleCourses, ABoulderIsSignedAndHeardASecondBeforeItReachesAHeroRunningAtIt) {
  int boulders = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& loaded) {
    std::vector<Box> places;
    std::vector<Box> signs;
    for (Wexo::cInstance* object : loaded.context().mLevel->mObjects) {
      if (object->TypeId() == Wexo::kTypeBoulder) places.push_back(WorldBox(object));
      if (Shows(object, "boulder_sign.tga")) signs.push_back(WorldBox(object));
    }
    for (const Box& place : places) {
      ++boulders;
      // The sign nearest before it on its ground.
      std::optional<Box> sign;
      for (const Box& s : signs) {
        if (s.right < place.left && std::fabs(s.bottom - place.bottom) < 2 && (!sign || s.left > sign->left)) sign = s;
      }
      ASSERT_TRUE(sign.has_value()) << MapName(track, level) << ": no sign before the boulder at x " << place.left;
      Wexo::LevelRunner runner;
      ASSERT_TRUE(LoadSettled(runner, track, level));
      Wexo::cContext& context = runner.context();
      Wexo::cHero& hero = *context.mHero;
      const Wexo::BarrelView* boulder = nullptr;
      for (Wexo::cInstance* object : context.mLevel->mObjects) {
        if (object->TypeId() == Wexo::kTypeBoulder && std::fabs(WorldBox(object).left - place.left) < 1) {
          boulder = dynamic_cast<const Wexo::BarrelView*>(object);
        }
      }
      ASSERT_NE(boulder, nullptr);
      const auto* body = dynamic_cast<const Wexo::cInstance*>(boulder);
      // Running at full speed where the sign is still out of view.
      hero.mX = sign->left - kViewAhead - 40;
      hero.mY = place.bottom - 1;
      hero.mVelocity = {Wexo::cHero::kRunLimit, 0};
      hero.mInvulnTicks = 0;
      context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      int signSeen = -1;
      int rolls = -1;
      int reached = -1;
      for (int tick = 0; tick < 1000 && reached < 0; ++tick) {
        runner.Tick();
        if (signSeen < 0 && context.mLevel->IsBoxWithinView({sign->left, sign->top}, {sign->right, sign->bottom})) {
          signSeen = tick;
        }
        if (rolls < 0 && boulder->IsRolling()) rolls = tick;
        // Their bodies touch (the boulder 40 px across, the hero its own bound).
        const bool touch = body->mX - 20 <= hero.mX + hero.mBoundX + hero.mBoundW + 1;
        if (hero.mInvulnTicks != 0 || !body->IsAlive() || touch) reached = tick;
      }
      const std::string where = MapName(track, level) + ": the boulder at x " + std::to_string(place.left);
      ASSERT_GE(reached, 0) << where << " never reached the hero";
      EXPECT_TRUE(signSeen >= 0 && (rolls < 0 || signSeen <= rolls))
          << where << " started rolling at tick " << rolls << ", its sign in view at tick " << signSeen;
      EXPECT_TRUE(rolls >= 0 && reached - rolls >= 100)
          << where << " reached the running hero " << (reached - rolls) * 10 << " ms after it started rolling";
    }
  });
  EXPECT_GT(boulders, 3);
}

// What harms a hero in a pool: the fish and mines over the whole of their patrol, and what
// harms on the ground.
bool HarmsInWater(const Wexo::cInstance* object) {
  return IsHazard(object) || object->TypeId() == Wexo::kTypeFish || object->TypeId() == Wexo::kTypeMine;
}

// How far on from x0 a hero in the pool below the bank may swim before it meets what harms,
// above the water too (a flying fish), down to the pool's floor.
float WaterBeforeDanger(Wexo::cLevel& level, float x0, float floor) {
  float run = kNoDanger;
  for (Wexo::cInstance* object : level.mObjects) {
    if (!HarmsInWater(object)) continue;
    Wexo::FPoint min;
    Wexo::FPoint max;
    object->GetWorldBox(min, max);
    // A patrol swings up and down about its start by more than its box shows.
    if (max.mX < x0 || min.mY - 40 > floor || max.mY + 40 < -samplegen::HeroReach::kJumpHeight) continue;
    run = std::min(run, std::max(0.f, min.mX - x0));
  }
  return run;
}

// Every drop (the ground steps down onto lower ground) and every water entry (a bank's edge
// over a pool) as a person meets it at full run: a walk off the edge, a jump pressed anywhere
// in the last 100 px before it and held briefly or long, and a double jump pressed again
// anywhere in a person's span, each come down unhurt with half a second of full run of open
// ground or water before any pit or hazard, and nothing that harms between the edge and
// there: the ground below a drop is out of view while the hero falls, and a player who still
// holds Right after landing runs on. (Where the view does not show the landing from the edge,
// the drop is signed: above.)
class SampleDrops : public SampleCourses, public ::testing::WithParamInterface<int> {};

TEST_P(SampleDrops, EveryDropAndWaterEntryLandsAWalkOffAndAJumpAtFullRunClearOfDanger) {
  std::vector<Way> ways = {{-1, 0, 0}};
  for (const Way& way : JumpsAtFullRun({0.f, 50.f, 100.f}, {80u, 200u, 1000u})) ways.push_back(way);
  int drops = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& loaded) {
    Wexo::cLevel& world = *loaded.context().mLevel;
    const bool water = (world.mSettings.Flags() & Wexo::LevelSettings::kWater) != 0;
    const auto& segments = world.mSegmentGrid.Segments();
    // The edge, the upper ground's height, where a run at it starts (on that ground, past any
    // hazard on it), and the lower ground's height: on a water level ground below the line is
    // a pool's floor, and the hero lands in the water.
    struct Edge {
      float x, top, start, below;
    };
    std::vector<Edge> edges;
    const std::vector<Box> hazards = HazardsOf(world);
    // A pit (its dark drawn) is jumped, not gone down into: on a water level the water in it
    // has a floor (tested with the pools, below) that is no lower ground to land on.
    std::vector<Box> pits;
    for (Wexo::cInstance* object : world.mObjects) {
      if (Shows(object, "pit.tga")) pits.push_back(WorldBox(object));
    }
    for (const Wexo::WallSegment& upper : segments) {
      if ((upper.mFlags & Wexo::kSegmentSolid) == 0 || !(upper.mX1 < upper.mX2)) continue;
      for (const Wexo::WallSegment& lower : segments) {
        if ((lower.mFlags & Wexo::kSegmentSolid) == 0 || !(lower.mX1 < lower.mX2)) continue;
        if (std::fabs(lower.mX1 - upper.mX2) > 1 || lower.mY1 - upper.mY2 < wexo_sample_levels::kStandingHeight) continue;
        if (std::any_of(pits.begin(), pits.end(), [&](const Box& pit) { return std::fabs(pit.left - upper.mX2) <= 1; })) {
          continue;
        }
        float start = std::max(upper.mX2 - 400, upper.mX1 + 12);
        for (const Box& h : hazards) {
          if (h.right < upper.mX2 && h.right + 100 > start && h.top < upper.mY2 && h.bottom > upper.mY2 - 80) {
            start = h.right + 100;
          }
        }
        edges.push_back({upper.mX2, upper.mY2, start, lower.mY1});
      }
    }
    for (const Edge& edge : edges) {
      ++drops;
      const bool pool = water && edge.below > 0;
      for (const Way& way : ways) {
        std::ostringstream where;
        where << MapName(track, level) << ": the " << (pool ? "water entry" : "drop") << " at x " << edge.x << ", "
              << Describe(way);
        const Landing landing = PlayAtFullRun(track, level, edge.start, edge.top, edge.x, edge.x, true, way);
        ASSERT_TRUE(landing.breach.empty()) << where.str() << ": " << landing.breach;
        ASSERT_TRUE(landing.passed) << where.str() << ": the hero never passed the edge (it is at x " << landing.x
                                    << ", y " << landing.y << ", from x " << edge.start
                                    << (landing.dead ? ", dead)" : ")");
        EXPECT_FALSE(landing.dead) << where.str() << ": a life lost";
        if (landing.dead) continue;
        EXPECT_TRUE(landing.landed) << where.str() << ": no landing";
        EXPECT_FALSE(landing.hurt) << where.str() << ": hurt on the way down";
        EXPECT_EQ(landing.swimming, pool) << where.str() << ": it lands at x " << landing.x << ", y " << landing.y;
        // Measured from the edge on the ground or in the water below it, so that nothing the
        // hero flew over harms either.
        const float open = pool ? WaterBeforeDanger(world, edge.x, edge.below)
                                : RunBeforeDanger(world, edge.x, edge.below, 1);
        EXPECT_GE(open, landing.x - edge.x + samplegen::HeroReach::kOpenRunPx)
            << where.str() << ": it comes down " << landing.x - edge.x << " px on, "
            << open - (landing.x - edge.x) << " px before a danger";
      }
    }
  });
  EXPECT_GT(drops, 5);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleDrops, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// How a hero running right comes to a checkpoint's post, found back along the way from it: the
// ground the post stands on begins at `strip` (after a pit, a drop, a step or a hazard); what
// comes before that is jumped from `mark` on ground at `top` (a pit's, a drop's or a step's near
// edge, a hazard's near side), with a run at it from `start`. Where the post's ground runs on
// for longer than any run-up, the mark is the post itself; where no jump reaches the post's
// ground from the ground before (a rope's or a lift's pit), there is no mark.
struct Approach {
  float strip;
  std::optional<float> mark;
  float top, start;
};

Approach ApproachTo(Wexo::cLevel& level, float postX, float postY) {
  constexpr float kStep = 4;
  constexpr float kRunUp = 400;
  const std::vector<Box> hazards = HazardsOf(level);
  // Back along ground at `y` from x as far as `most`: where it ends (a hazard's right side, or the
  // last point with ground), and the height there.
  const auto groundBack = [&](float x, float y, float most) {
    for (float run = 0; run < most; run += kStep) {
      if (const Box* h = HazardAt(hazards, x - run - kStep, y)) return std::pair{std::max(x - run, h->right + 1), y};
      const std::optional<float> floor = FloorNear(level, x - run - kStep, y, 12);
      if (!floor) return std::pair{x - run, y};
      y = *floor;
    }
    return std::pair{x - most, y};
  };
  const auto runUpTo = [&](float mark, float top) { return groundBack(mark, top, kRunUp).first + 12; };
  const auto [begins, y] = groundBack(postX, postY, 2 * kRunUp);
  Approach approach{begins + 12, std::nullopt, postY, 0};
  if (begins <= postX - 2 * kRunUp + kStep) {
    approach.mark = postX;
    approach.start = runUpTo(postX, postY);
    return approach;
  }
  if (const Box* h = HazardAt(hazards, begins - kStep, y)) {
    approach.mark = h->left;
    approach.top = y;
    approach.start = runUpTo(h->left, y);
    return approach;
  }
  // The near side of a pit, a drop or a step: the nearest ground a jump takes off from, higher
  // than the post's or lower by no more than a double jump climbs (not a pool's floor).
  constexpr float kHigher = 600;
  constexpr float kLower = samplegen::HeroReach::kDoubleJumpHeight;
  for (float x = begins - kStep; x > begins - samplegen::HeroReach::kDoubleJumpFarthest; x -= kStep) {
    const std::optional<float> floor = FloorNear(level, x, y + (kLower - kHigher) / 2, (kLower + kHigher) / 2);
    if (!floor) continue;
    approach.mark = x;
    approach.top = *floor;
    approach.start = runUpTo(x, *floor);
    break;
  }
  return approach;
}

// Every checkpoint is taken by a hero passing its post at any height a jump carries it: the
// hero walking the post's ground through it, and every single and double jump at full run over
// what comes before the post (above), pressed at its mark or 100 px before, that gets past the
// post. A post jumped over leaves the flag down and the hero's restart behind, with nothing to
// tell the player.
class SampleCheckpoints : public SampleCourses, public ::testing::WithParamInterface<int> {};

TEST_P(SampleCheckpoints, AWalkAndAJumpAtFullRunOverWhatComesBeforeEveryPostTakeIt) {
  const std::vector<Way> jumps = JumpsAtFullRun({0.f, 100.f}, {200u});
  int posts = 0;
  int jumpsOver = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& loaded) {
    Wexo::cLevel& world = *loaded.context().mLevel;
    std::vector<Wexo::FPoint> flags;
    for (Wexo::cInstance* object : world.mObjects) {
      if (object->TypeId() == Wexo::kTypeCheckpoint) flags.push_back({object->mX, object->mY});
    }
    for (const Wexo::FPoint& flag : flags) {
      ++posts;
      const Approach approach = ApproachTo(world, flag.mX, flag.mY);
      const std::string where = MapName(track, level) + ": the checkpoint at x " + std::to_string(static_cast<int>(flag.mX));
      const Landing walk = PlayAtFullRun(track, level, approach.strip, flag.mY, flag.mX, flag.mX, false, {-1, 0, 0});
      ASSERT_TRUE(walk.breach.empty()) << where << ": " << walk.breach;
      EXPECT_TRUE(walk.passed && !walk.dead) << where << ": a walk from x " << approach.strip << " does not pass it";
      EXPECT_EQ(walk.restart.mX, flag.mX) << where << ": a walk from x " << approach.strip << " passes it untaken";
      if (!approach.mark) continue;
      for (const Way& way : jumps) {
        const Landing landing = PlayAtFullRun(track, level, approach.start, approach.top, *approach.mark, flag.mX,
                                              false, way, flag.mX);
        ASSERT_TRUE(landing.breach.empty()) << where << ", " << Describe(way) << ": " << landing.breach;
        if (!landing.passed || landing.dead) continue;
        ++jumpsOver;
        EXPECT_EQ(landing.restart.mX, flag.mX) << where << ": a run at x " << *approach.mark << " (" << Describe(way)
                                               << ") passes it untaken and lands at x " << landing.x;
      }
    }
  });
  EXPECT_GT(posts, 0);
  EXPECT_GT(jumpsOver, posts);
}

INSTANTIATE_TEST_SUITE_P(Posts, SampleCheckpoints, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// The stretches of a level's water (pools, basins, pits with water in them) and where each
// shows its surface: the water's body pieces side by side, and of their surface strips the one
// nearest the middle (a basin's water under a cliff shows none).
struct WaterStretch {
  float left, right, openX;
};

// What the pieces showing `picture` cover across, the pieces side by side joined, left to right.
std::vector<std::pair<float, float>> SpansShowing(Wexo::cLevel& level, const char* picture) {
  std::vector<Box> pieces;
  for (Wexo::cInstance* object : level.mObjects) {
    if (Shows(object, picture)) pieces.push_back(WorldBox(object));
  }
  std::sort(pieces.begin(), pieces.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  std::vector<std::pair<float, float>> spans;
  for (const Box& b : pieces) {
    if (!spans.empty() && b.left <= spans.back().second + 1) {
      spans.back().second = std::max(spans.back().second, b.right);
    } else {
      spans.emplace_back(b.left, b.right);
    }
  }
  return spans;
}

std::vector<WaterStretch> WaterStretchesOf(Wexo::cLevel& level) {
  std::vector<Box> surfaces;
  for (Wexo::cInstance* object : level.mObjects) {
    if (Shows(object, "water_top.tga")) surfaces.push_back(WorldBox(object));
  }
  std::vector<WaterStretch> stretches;
  for (const auto& [left, right] : SpansShowing(level, "water.tga")) stretches.push_back({left, right, 0});
  for (WaterStretch& stretch : stretches) {
    const float middle = (stretch.left + stretch.right) / 2;
    float best = 1e9f;
    for (const Box& s : surfaces) {
      const float x = (s.left + s.right) / 2;
      if (x < stretch.left || x > stretch.right || std::fabs(x - middle) >= std::fabs(best - middle)) continue;
      best = x;
    }
    stretch.openX = best;
  }
  return stretches;
}

// Every pool, basin and pit with water of every level: a hero let go just above the middle of
// its open water (under a bridge over it too) with no key held keeps its life for as long as its
// air lasts, in view all the while, and sinking on (its air running out costs nothing here) it
// comes to stand on a floor inside the level, in view. What swims or floats there is left out:
// its hits cost nothing here either. None sinks out of the level, as a hero thrown down from
// 3-8's turning pad once did with its air nearly full.
// Each level of a track, with hits costing the hero nothing while the test runs.
class InvulnerableSampleCourses : public SampleCourses,
                                  public ::testing::WithParamInterface<wexo_sample_levels::LevelOfTrack> {
 protected:
  void SetUp() override {
    SampleCourses::SetUp();
    cheat_ = Wexo::CheatInvulnerable;
    Wexo::CheatInvulnerable = 1;
  }
  void TearDown() override { Wexo::CheatInvulnerable = cheat_; }

 private:
  std::uint8_t cheat_ = 0;
};

class SampleWaterFloors : public InvulnerableSampleCourses {};

TEST_P(SampleWaterFloors, AHeroSinkingWithNoKeyKeepsItsLifeAndStandsOnAFloorInView) {
  const auto [track, level] = GetParam();
  if (wexo_sample_levels::SolutionOf(track, level) == nullptr) GTEST_SKIP() << "no designed course";
  Wexo::LevelRunner runner;
  runner.Load(LevelPath(track, level));
  Wexo::cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  Wexo::cLevel& world = *context.mLevel;
  if ((world.mSettings.Flags() & Wexo::LevelSettings::kWater) == 0) GTEST_SKIP() << "no water";
  Wexo::cHero& hero = *context.mHero;
  // The box the hero swims with, which it rests on a floor with.
  const auto swimBox = [&] {
    return Box{hero.mX + hero.mBoundX, hero.mY + hero.mBoundY, hero.mX + hero.mBoundX + hero.mBoundW,
               hero.mY + hero.mBoundY + hero.mBoundH};
  };
  const auto inView = [&] {
    const Box box = swimBox();
    const Wexo::FPoint view = world.mViewMin;
    return box.top >= view.mY && box.bottom <= view.mY + static_cast<float>(world.mScreenHeight) &&
           box.left >= view.mX && box.right <= view.mX + static_cast<float>(world.mScreenWidth);
  };
  const std::vector<WaterStretch> stretches = WaterStretchesOf(world);
  ASSERT_FALSE(stretches.empty());
  for (const WaterStretch& water : stretches) {
    const std::string where = MapName(track, level) + ": the water from x " + std::to_string(static_cast<int>(water.left)) +
                              " to " + std::to_string(static_cast<int>(water.right));
    ASSERT_LT(water.openX, 1e8f) << where << " shows no surface";
    const int lives = context.mLives;
    hero.Reset();
    hero.mX = water.openX;
    hero.mY = -1;
    for (int i = 0; i < 400 && hero.mAppearing != 0; ++i) runner.Tick();
    for (int i = 0; i < 500 && hero.mSwimming == 0 && hero.mDeathState == 0; ++i) runner.Tick();
    ASSERT_NE(hero.mSwimming, 0) << where << ": the hero dropped at x " << water.openX << " does not swim (at x "
                                 << hero.mX << ", y " << hero.mY << ")";
    const auto lost = [&] { return context.mLives < lives || hero.mDeathState != 0; };
    // As long as its air lasts: until the meter is nearly empty (a bubble source may fill it up
    // again: at most a minute).
    int ms = 0;
    bool outOfView = false;
    for (int i = 0; i < 6000 && context.mOxygen > context.mOxygenMax / 50 && !lost(); ++i, ms += 10) {
      runner.Tick();
      if (!inView() && !outOfView) {
        outOfView = true;
        ADD_FAILURE() << where << ": " << ms << " ms in, the hero at y " << hero.mY << " is out of the view";
      }
    }
    EXPECT_FALSE(lost()) << where << ": a life lost " << ms << " ms in the water, the hero at y " << hero.mY
                         << " with air " << context.mOxygen << " of " << context.mOxygenMax;
    if (lost()) break;
    // On until it stands: at most three minutes more.
    bool standing = false;
    for (int i = 0; i < 18000 && !standing && !lost(); ++i, ms += 10) {
      runner.Tick();
      standing = hero.mVelocity.mY == 0 && FloorNear(world, hero.mX, swimBox().bottom, 2).has_value();
    }
    ASSERT_TRUE(runner.groundBreach() == std::nullopt) << where << ": " << runner.groundBreach()->Text();
    EXPECT_FALSE(lost()) << where << ": a life lost " << ms << " ms in the water, the hero at y " << hero.mY;
    EXPECT_TRUE(standing) << where << ": after " << ms << " ms the hero stands on no floor, its feet at y "
                          << swimBox().bottom;
    EXPECT_TRUE(inView()) << where << ": the hero standing at y " << hero.mY << " is out of the view";
    if (lost()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Pools, SampleWaterFloors, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);

// The open water of a level (where its surface strip shows) in stretches, and the height of the
// banks either side of each: the ground a hero walks off into it.
struct Opening {
  float left, right, bank;
};

std::vector<Opening> OpeningsOf(Wexo::cLevel& level) {
  std::vector<Opening> openings;
  for (const auto& [left, right] : SpansShowing(level, "water_top.tga")) {
    // The lower of the two banks (the other may be a cliff's face), searched above the water.
    float bank = -1e9f;
    for (float x : {left - 10, right + 10}) {
      if (const std::optional<float> ground = FloorNear(level, x, -400, 400)) bank = std::max(bank, *ground);
    }
    openings.push_back({left, right, bank});
  }
  return openings;
}

// Solid ground under some part of [x1, x2] at the height y (within 2 px).
bool FloorUnder(Wexo::cLevel& level, float x1, float x2, float y) {
  bool found = false;
  level.mSegmentGrid.QueryBox(x1, y - 2, x2, y + 2, [&](Wexo::WallSegment& s) {
    if ((s.mFlags & Wexo::kSegmentSolid) == 0 || !(s.mX1 < s.mX2) || s.mX2 < x1 || s.mX1 > x2) return;
    const float from = std::max(x1, s.mX1);
    const float to = std::min(x2, s.mX2);
    for (float x : {from, to}) {
      if (std::fabs(s.mY1 + (s.mY2 - s.mY1) * (x - s.mX1) / (s.mX2 - s.mX1) - y) <= 2) found = true;
    }
  });
  return found;
}

// Whether [x1, x2] at the height y lies inside a block of ground: under a surface and over its
// underside (a cliff standing in the water).
bool InsideGround(Wexo::cLevel& level, float x1, float x2, float y) {
  bool over = false;
  bool under = false;
  level.mSegmentGrid.QueryBox(x1, y - 1000, x2, y + 1000, [&](Wexo::WallSegment& s) {
    if ((s.mFlags & Wexo::kSegmentSolid) == 0 || s.mY1 != s.mY2 || std::min(s.mX1, s.mX2) > x2 ||
        std::max(s.mX1, s.mX2) < x1) {
      return;
    }
    if (s.mX1 < s.mX2 && s.mY1 < y) over = true;
    if (s.mX1 > s.mX2 && s.mY1 > y) under = true;
  });
  return over && under;
}

// Every pool and pit with water of every level: a hero walking off the lower bank's height at
// every 10 px across its open water (a quarter pixel further at each step), standing still,
// holding Left or Right, or coming at a run, swims or stands on firm ground (a bank, a lift)
// within a second: it never stands on the water's line, where nothing holds it up.
class SampleWaterDrops : public InvulnerableSampleCourses {};

TEST_P(SampleWaterDrops, AHeroDroppedAnywhereOverTheWaterSwimsOrStandsOnABankWithinASecond) {
  const auto [track, level] = GetParam();
  Wexo::LevelRunner runner;
  const char* nothing = nullptr;
  ASSERT_TRUE(LoadSettledWaterLevel(runner, track, level, nothing));
  if (nothing != nullptr) GTEST_SKIP() << nothing;
  Wexo::cContext& context = runner.context();
  Wexo::cLevel& world = *context.mLevel;
  Wexo::cHero& hero = *context.mHero;
  const std::vector<Opening> openings = OpeningsOf(world);
  ASSERT_FALSE(openings.empty());
  // The keys held (a slot, or none) and the speed across the hero falls with.
  const struct {
    int key;
    float speed;
    const char* what;
  } ways[] = {{-1, 0, "no key"}, {kRightKey, 0, "Right held"}, {wexo_sample_levels::kLeftKey, 0, "Left held"},
              {kRightKey, 3, "Right held at a run"}, {wexo_sample_levels::kLeftKey, -3, "Left held at a run"}};
  int drops = 0;
  for (const Opening& water : openings) {
    int step = 0;
    for (float x = water.left; x <= water.right; x += 10, ++step) {
      const float at = x + 0.25f * static_cast<float>(step % 4);
      if (InsideGround(world, at - 20, at + 20, water.bank - 1)) continue;
      for (const auto& way : ways) {
        ++drops;
        hero.Reset();
        hero.mAppearing = 0;
        hero.mX = at;
        hero.mY = water.bank - 1;
        hero.mVelocity = {way.speed, 0};
        if (way.key >= 0) context.SetHeroKey(way.key, true, context.mGameTime + 1);
        const auto standing = [&] {
          return hero.mSwimming == 0 && hero.mAirTicks == 0 &&
                 (hero.mOnElevator != 0 ||
                  FloorUnder(world, hero.mX + hero.mBoundX, hero.mX + hero.mBoundX + hero.mBoundW, hero.mY + hero.mBoundY + hero.mBoundH));
        };
        // Nothing lifts a falling hero but what throws it (a fish it lands on, a mine): such a
        // drop shows nothing of the water.
        bool thrown = false;
        for (int i = 0; i < 100 && hero.mSwimming == 0 && !standing() && !thrown; ++i) {
          runner.Tick();
          thrown = hero.mSwimming == 0 && hero.mVelocity.mY < 0;
        }
        if (way.key >= 0) context.SetHeroKey(way.key, false, context.mGameTime + 1);
        ASSERT_TRUE(runner.groundBreach() == std::nullopt) << MapName(track, level) << ": " << runner.groundBreach()->Text();
        if (thrown) continue;
        EXPECT_TRUE(hero.mSwimming != 0 || standing())
            << MapName(track, level) << ": a hero dropped at x " << at << " from y " << water.bank - 1 << " ("
            << way.what << ") is neither swimming nor standing on firm ground a second later: at x " << hero.mX << ", y "
            << hero.mY << ", speed " << hero.mVelocity.mX << ", " << hero.mVelocity.mY << ", air ticks "
            << hero.mAirTicks << ", jump state " << int(hero.mJumpState) << ", tunnel " << int(hero.mInTunnel);
      }
    }
  }
  EXPECT_GT(drops, 0);
}

INSTANTIATE_TEST_SUITE_P(Drops, SampleWaterDrops, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);

// Every bank of every pool and pit with water, the hero come up beside it: pressing into the
// bank at the surface (its direction and Up held) for a minute, it keeps its air, armour and
// lives, as a hero floating still there does; and one press of Jump of 200 ms, the direction
// still held, puts it on the bank: with Up let go after the minute, and with Up still held after
// coming up beside it again.
class SampleBanks : public SampleCourses, public ::testing::WithParamInterface<wexo_sample_levels::LevelOfTrack> {};

TEST_P(SampleBanks, AHeroPressingIntoABankAtTheSurfaceBreathesAndOnePressOfJumpPutsItOnTheBank) {
  const auto [track, level] = GetParam();
  Wexo::LevelRunner runner;
  const char* nothing = nullptr;
  ASSERT_TRUE(LoadSettledWaterLevel(runner, track, level, nothing));
  if (nothing != nullptr) GTEST_SKIP() << nothing;
  Wexo::cContext& context = runner.context();
  Wexo::cLevel& world = *context.mLevel;
  Wexo::cHero& hero = *context.mHero;
  // A bank is ground a jump reaches beside the open water; a cliff's face is none.
  struct Bank {
    float edge, top;
    int key;  // the direction that presses into it
  };
  std::vector<Bank> banks;
  for (const Opening& water : OpeningsOf(world)) {
    const struct {
      float edge, probe;
      int key;
    } sides[] = {{water.left, water.left - 10, wexo_sample_levels::kLeftKey}, {water.right, water.right + 10, kRightKey}};
    for (const auto& side : sides) {
      const std::optional<float> top = FloorNear(world, side.probe, -100, 100);
      if (!top || !(*top < 0)) continue;
      // A lift resting over the water by the bank, or a bridge from it, holds a jump down.
      const float near = side.edge + (side.edge - side.probe) / 10;
      const float out = side.edge + (side.edge - side.probe) * 6;
      const float x1 = std::min(near, out);
      const float x2 = std::max(near, out);
      bool covered = FloorUnder(world, x1, x2, *top);
      for (Wexo::cInstance* object : world.mObjects) {
        const Box box = WorldBox(object);
        if (object->TypeId() == Wexo::kTypeElevator && box.right > x1 && box.left < x2 && box.bottom > *top && box.top < 0) {
          covered = true;
        }
      }
      if (!covered) banks.push_back({side.edge, *top, side.key});
    }
  }
  ASSERT_FALSE(banks.empty());
  for (const Bank& bank : banks) {
    const float toward = bank.key == kRightKey ? 1.f : -1.f;
    for (const bool upHeld : {false, true}) {
      const std::string where = MapName(track, level) + ": the bank at x " + std::to_string(static_cast<int>(bank.edge)) +
                                (upHeld ? ", Up held while Jump is pressed" : ", Up let go before Jump");
      // In the water 60 px out from the bank, come up to the surface pressing into it.
      hero.Reset();
      hero.mAppearing = 0;
      hero.mX = bank.edge - toward * 60;
      hero.mY = 150;
      for (int i = 0; i < 100 && hero.mSwimming == 0; ++i) runner.Tick();
      ASSERT_NE(hero.mSwimming, 0) << where << ": the hero put in the water does not swim";
      context.SetHeroKey(bank.key, true, context.mGameTime + 1);
      context.SetHeroKey(kUpKey, true, context.mGameTime + 1);
      // A minute against the bank, the first time; the second only comes up to the surface.
      for (int i = 0; i < 300; ++i) runner.Tick();
      const float armor = context.mArmor;
      const int lives = context.mLives;
      float leastAir = context.mOxygen;
      for (int i = 0; i < (upHeld ? 0 : 6000); ++i) {
        runner.Tick();
        leastAir = std::min(leastAir, context.mOxygen);
      }
      EXPECT_EQ(hero.mSwimming, 1) << where;
      EXPECT_EQ(context.mArmor, armor) << where << ": armour lost pressing into the bank at y " << hero.mY;
      EXPECT_EQ(context.mLives, lives) << where << ": a life lost pressing into the bank at y " << hero.mY;
      EXPECT_GE(leastAir, context.mOxygenMax * 0.99f) << where << ": the air ran down to " << leastAir
                                                      << " pressing into the bank at y " << hero.mY;
      // A hero that died has no body left to press with.
      if (hero.mDeathState != 0) return;
      // One press of Jump.
      if (!upHeld) context.SetHeroKey(kUpKey, false, context.mGameTime + 1);
      for (int i = 0; i < 5; ++i) runner.Tick();
      context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
      for (int i = 0; i < 20; ++i) runner.Tick();
      context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
      bool onBank = false;
      for (int i = 0; i < 200 && !onBank; ++i) {
        runner.Tick();
        onBank = hero.mSwimming == 0 && hero.mAirTicks == 0 && std::fabs(hero.mY - bank.top) <= 2 &&
                 (hero.mX - bank.edge) * toward > 0;
      }
      EXPECT_TRUE(onBank) << where << ": one press of Jump leaves the hero at x " << hero.mX << ", y " << hero.mY
                          << (hero.mSwimming != 0 ? ", swimming" : "") << ", the bank's top at y " << bank.top;
      context.SetHeroKey(bank.key, false, context.mGameTime + 1);
      context.SetHeroKey(kUpKey, false, context.mGameTime + 1);
      ASSERT_TRUE(runner.groundBreach() == std::nullopt) << where << ": " << runner.groundBreach()->Text();
      if (hero.mDeathState != 0 || context.mLives < lives) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, SampleBanks, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);

// A hazard jumped on the ground (spikes, a trap), at full run with a single or a double jump
// taken anywhere in a player's slack around its mark: the hero comes down past it unhurt, with
// half a second of full run before the next pit or hazard.
TEST_F(SampleCourses, AJumpOverAHazardLandsClearOfTheNext) {
  int hazards = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& loaded) {
    Wexo::cLevel& world = *loaded.context().mLevel;
    // The ways take off half a jump before the hazard's middle, the track's slack early or late.
    const float mid = samplegen::HeroReach::kJumpLength / 2;
    const float slack =
        static_cast<float>(samplegen::sections::kTrackSlackMs[track]) * samplegen::HeroReach::kRunSpeed / 1000;
    const std::vector<Way> ways = JumpsAtFullRun({mid - slack, mid, mid + slack}, {200u});
    std::vector<std::pair<Box, float>> jumped;
    for (Wexo::cInstance* object : world.mObjects) {
      if (object->TypeId() != Wexo::kTypeSpike && object->TypeId() != Wexo::kTypeTrap) continue;
      const Box box = WorldBox(object);
      const float x = (box.left + box.right) / 2;
      // Standing on the ground, with a run-up on it.
      const std::optional<float> ground = FloorNear(world, x, box.bottom, 2);
      if (!ground || !FloorNear(world, x - 300, *ground, 2)) continue;
      jumped.push_back({box, *ground});
    }
    for (const auto& [box, ground] : jumped) {
      ++hazards;
      const float x = (box.left + box.right) / 2;
      // The run starts 300 px before it, past the hazard before it if one stands there.
      float start = x - 300;
      for (const auto& [other, otherGround] : jumped) {
        if (other.right < box.left && other.right + 12 > start) start = other.right + 12;
      }
      for (const Way& way : ways) {
        std::ostringstream where;
        where << MapName(track, level) << ": the hazard at x " << x << ", " << Describe(way);
        const Landing landing = PlayAtFullRun(track, level, start, ground, x, start, false, way);
        ASSERT_TRUE(landing.breach.empty()) << where.str() << ": " << landing.breach;
        EXPECT_FALSE(landing.dead) << where.str() << ": a life lost";
        if (landing.dead) continue;
        EXPECT_FALSE(landing.hurt) << where.str() << ": hurt";
        EXPECT_TRUE(landing.landed) << where.str() << ": no landing";
        const float room = RunBeforeDanger(world, std::max(landing.x, box.right + 1), landing.y, 1);
        EXPECT_GE(room, samplegen::HeroReach::kOpenRunPx)
            << where.str() << ": it lands at x " << landing.x << ", " << room << " px before a danger";
      }
    }
  });
  EXPECT_GT(hazards, 20);
}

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

// A picture of the data, decoded; null when it cannot be read.
std::unique_ptr<ImageLib::Image> Picture(const std::string& file) {
  return std::unique_ptr<ImageLib::Image>(ImageLib::DecodeTga(file));
}

std::uint32_t PixelAt(const ImageLib::Image& image, int x, int y) {
  return image.mBits[static_cast<std::size_t>(y) * image.mWidth + x];
}

// The outline a player reads a creature by: the opaque pixels of the first of `frames` frames
// of the picture, within their bounding box, sampled on a grid of kShapeW x kShapeH (so that
// the same figure drawn at another size has the same shape).
constexpr int kShapeW = 32;
constexpr int kShapeH = 24;
std::vector<bool> Shape(const ImageLib::Image& image, int frames) {
  const int rows = image.mHeight / std::max(1, frames);
  int left = image.mWidth, right = -1, top = rows, bottom = -1;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < image.mWidth; ++x) {
      if ((PixelAt(image, x, y) >> 24) < 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  std::vector<bool> shape(kShapeW * kShapeH, false);
  if (right < 0) return shape;
  for (int j = 0; j < kShapeH; ++j) {
    for (int i = 0; i < kShapeW; ++i) {
      const int x = left + (2 * i + 1) * (right - left + 1) / (2 * kShapeW);
      const int y = top + (2 * j + 1) * (bottom - top + 1) / (2 * kShapeH);
      shape[static_cast<std::size_t>(j) * kShapeW + i] = (PixelAt(image, x, y) >> 24) >= 128;
    }
  }
  return shape;
}

// How much two shapes cover of each other: the cells both fill over the cells either fills.
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
  int both = 0;
  int either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

// A file the data names with '\\' as it lies on the disk.
std::string DataFile(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string IniText(const char* file, const char* section, const char* key) {
  char text[512] = {};
  if (!Wexo::IniGetString(file, section, key, text, sizeof text)) return {};
  return text;
}

// A creature that flies over the land is never drawn in the outline of one that swims in the
// pools: the flying shark and the flying fish of the bomb birds' kinds were drawn as the
// pools' shark and fish, and a player took the sky's shark for something out of place. Each
// kind's figure is its travelling animation's first frame.
TEST_F(SampleCourses, NoFlyingKindIsDrawnInTheOutlineOfASwimmingOne) {
  constexpr double kMostOverlap = 0.75;
  struct Kind {
    std::string preset;
    const char* section;
    bool flies;
  };
  std::vector<Kind> kinds;
  for (int kind = 0; kind < 4; ++kind) kinds.push_back({Wexo::BirdIniPath(kind), "fly_empty", true});
  // Of the pools' kinds the bird that patrols over the water (2) and the diving one (4) fly.
  for (int kind = 0; kind < 5; ++kind) kinds.push_back({Wexo::FishIniPath(kind), "swim", kind == 2 || kind == 4});
  std::vector<std::pair<std::string, std::vector<bool>>> flyers;
  std::vector<std::pair<std::string, std::vector<bool>>> swimmers;
  for (const Kind& kind : kinds) {
    const std::string file = DataFile(IniText(kind.preset.c_str(), kind.section, "name"));
    ASSERT_FALSE(file.empty()) << kind.preset;
    const std::unique_ptr<ImageLib::Image> picture = Picture(file);
    ASSERT_NE(picture, nullptr) << file;
    const int frames = std::atoi(IniText(kind.preset.c_str(), kind.section, "frames").c_str());
    (kind.flies ? flyers : swimmers).emplace_back(kind.preset, Shape(*picture, frames));
  }
  for (const auto& [flyer, flying] : flyers) {
    for (const auto& [swimmer, swimming] : swimmers) {
      EXPECT_LT(Overlap(flying, swimming), kMostOverlap) << flyer << " is drawn in the outline of " << swimmer;
    }
  }
}

// The gate reads as the level's goal from afar: closed, it is the open gate's brick arch with a
// door filling the opening (not a box with lights that reads as a machine), and nothing of it
// is drawn outside its face; its flag is raised on a pole that stands on the ground beside it
// and carries the flag above the arch.
TEST_F(SampleCourses, TheGateIsADoorInItsArchWithItsFlagOnAPole) {
  const std::unique_ptr<ImageLib::Image> arch = Picture("data/objects/entrance/gate.tga");
  const std::unique_ptr<ImageLib::Image> face = Picture("data/maps/pictures/gate_face.tga");
  ASSERT_NE(arch, nullptr);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(face->mWidth, arch->mWidth);
  ASSERT_EQ(face->mHeight, arch->mHeight);
  int bricks = 0;
  int door = 0;
  int doorLikeBricks = 0;
  for (int y = 0; y < arch->mHeight; ++y) {
    for (int x = 0; x < arch->mWidth; ++x) {
      const std::uint32_t stone = PixelAt(*arch, x, y);
      const std::uint32_t closed = PixelAt(*face, x, y);
      if ((stone >> 24) != 0) {
        bricks += closed == stone;
      } else {
        ++door;
        EXPECT_EQ(closed >> 24, 0xFFu) << "the door has a hole at " << x << ", " << y;
        doorLikeBricks += closed == 0xFFA08C64u || closed == 0xFF6E6046u;
      }
    }
  }
  EXPECT_GT(door, arch->mWidth * arch->mHeight / 4) << "the arch has no opening for a door";
  EXPECT_EQ(bricks, arch->mWidth * arch->mHeight - door) << "the closed gate is not the arch";
  EXPECT_LT(doorLikeBricks, door / 10) << "the door is drawn as more bricks";
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    const Wexo::cEntrance* gate = nullptr;
    const Wexo::cInstance* flag = nullptr;
    for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
      if (object->TypeId() == Wexo::kTypeExitGate) gate = dynamic_cast<const Wexo::cEntrance*>(object);
      if (object->TypeId() == Wexo::kTypeGateFlag) flag = object;
    }
    ASSERT_NE(gate, nullptr) << MapName(track, level);
    ASSERT_NE(flag, nullptr) << MapName(track, level);
    for (const auto& [image, x, y] : {std::tuple{gate->mEyePlateImage, gate->mEyePlateX, gate->mEyePlateY},
                                      std::tuple{gate->mEyeImage, 0, 0}}) {
      if (image == nullptr) continue;
      EXPECT_TRUE(x >= 0 && y >= 0 && static_cast<float>(x + image->GetWidth()) <= gate->mBoxW &&
                  static_cast<float>(y + image->GetHeight()) <= gate->mBoxH)
          << MapName(track, level) << ": the closed gate draws past its face";
    }
    // The flag's edge is fixed at the middle of its box, its top at the box's top.
    ASSERT_NE(flag->mProto, nullptr);
    const std::string file = DataFile(flag->mProto->mImageName);
    ASSERT_FALSE(file.empty()) << MapName(track, level) << ": the flag has no pole";
    const std::unique_ptr<ImageLib::Image> pole = Picture(file);
    ASSERT_NE(pole, nullptr) << file;
    const Box box = WorldBox(const_cast<Wexo::cInstance*>(flag));
    const Box gateBox = WorldBox(const_cast<Wexo::cEntrance*>(gate));
    const int middle = pole->mWidth / 2;
    int bare = 0;
    for (int y = pole->mHeight / 10; y < pole->mHeight; ++y) {
      bare += (PixelAt(*pole, middle - 1, y) >> 24) == 0 && (PixelAt(*pole, middle, y) >> 24) == 0;
    }
    EXPECT_EQ(bare, 0) << MapName(track, level) << ": the flag's pole does not reach the ground";
    EXPECT_NEAR(box.bottom, gateBox.bottom, 1) << MapName(track, level) << ": the pole does not stand on the ground";
    EXPECT_LE(box.top + 24, gateBox.top) << MapName(track, level) << ": the flag is not raised above the arch";
  });
}

// The gate cannot be passed by: a hero coming at it at a full run and jumping over it, with a
// single jump or a double jump, reaches it at once and never gets past it (a
// hero hopping through a level was carried over the gate to the level's end, where nothing
// told it to go back).
TEST_F(SampleCourses, AHeroJumpingOverTheGateReachesIt) {
  struct Way {
    float takeOffBefore;  // px before the gate's face
    bool twice;
  };
  const Way ways[] = {{120, false}, {220, true}};
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& loaded) {
    float gateLeft = 0, gateRight = 0, ground = 0;
    for (Wexo::cInstance* object : loaded.context().mLevel->mObjects) {
      if (object->TypeId() != Wexo::kTypeExitGate) continue;
      const Box box = WorldBox(object);
      gateLeft = box.left;
      gateRight = box.right;
      ground = box.bottom;
    }
    ASSERT_LT(gateLeft, gateRight) << MapName(track, level);
    for (const Way& way : ways) {
      Wexo::LevelRunner runner;
      ASSERT_TRUE(LoadSettled(runner, track, level));
      Wexo::cContext& context = runner.context();
      Wexo::cHero& hero = *context.mHero;
      const std::string where = MapName(track, level) + (way.twice ? ": a double jump" : ": a jump") + " from " +
                                std::to_string(static_cast<int>(way.takeOffBefore)) + " px before the gate";
      hero.mX = gateLeft - way.takeOffBefore - 60;
      hero.mY = ground - 1;
      hero.mVelocity = {Wexo::cHero::kRunLimit, 0};
      context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      std::uint32_t pressedAt = 0;
      float farthest = hero.mX;
      for (int tick = 0; tick < 500 && !context.IsExitReached(); ++tick) {
        if (pressedAt == 0 && hero.mX >= gateLeft - way.takeOffBefore) {
          pressedAt = context.mGameTime;
          context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
        }
        const std::uint32_t since = pressedAt == 0 ? 0 : context.mGameTime - pressedAt;
        if (since == static_cast<std::uint32_t>(samplegen::sections::kFullJumpMs)) context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
        if (way.twice && since == samplegen::HeroReach::kDoublePressMs) {
          context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
        }
        if (way.twice && since == samplegen::HeroReach::kDoublePressMs + samplegen::sections::kFullJumpMs) {
          context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
        }
        runner.Tick();
        farthest = std::max(farthest, hero.mX);
      }
      EXPECT_NE(pressedAt, 0u) << where << ": never taken off";
      EXPECT_TRUE(context.IsExitReached()) << where << ": the gate is not reached (the hero is at x " << hero.mX
                                           << ", the gate's back at " << gateRight << ")";
      EXPECT_LE(farthest, gateRight + 20) << where << ": the hero got past the gate";
    }
  });
}

// The colour most of a picture's opaque pixels have.
std::uint32_t MostCommonColour(const ImageLib::Image& image) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < image.mHeight; ++y) {
    for (int x = 0; x < image.mWidth; ++x) {
      if ((PixelAt(image, x, y) >> 24) == 0xFF) ++counts[PixelAt(image, x, y)];
    }
  }
  std::uint32_t most = 0;
  int count = 0;
  for (const auto& [colour, n] : counts) {
    if (n > count) std::tie(most, count) = std::tie(colour, n);
  }
  return most;
}

double ColourDistance(std::uint32_t a, std::uint32_t b) {
  const auto channel = [](std::uint32_t argb, int shift) { return static_cast<double>((argb >> shift) & 0xFF); };
  return std::hypot(channel(a, 16) - channel(b, 16), channel(a, 8) - channel(b, 8), channel(a, 0) - channel(b, 0));
}

// A falling plate warns before it falls. It is of a colour of its own, far from that of the
// ground, the earth and the lifts a hero stands on elsewhere, with dark cracks across it; and a
// plate landed on shakes where a player sees it (its drawn place moves by 4 px or more across
// and 2 px or more up and down) by the time a person reacts to the landing, long before it
// falls. The plates of 1-7 and 2-6 looked like the planks that hold and shook by at most 2 px,
// only at the end; shaking by 2 px at the reaction, players did not see it.
TEST_F(SampleCourses, AFallingPlateLooksCrackedAndShakesOnceLandedOn) {
  const std::unique_ptr<ImageLib::Image> plate = Picture("data/objects/other/fall_plate.tga");
  ASSERT_NE(plate, nullptr);
  const std::uint32_t colour = MostCommonColour(*plate);
  for (const char* solid : {"data/maps/pictures/ground.tga", "data/maps/pictures/earth.tga",
                            "data/objects/other/elevator.tga"}) {
    const std::unique_ptr<ImageLib::Image> other = Picture(solid);
    ASSERT_NE(other, nullptr) << solid;
    EXPECT_GE(ColourDistance(colour, MostCommonColour(*other)), 100) << "a falling plate looks like " << solid;
  }
  // Cracks: dark runs along a row inside the plate's rim.
  int cracks = 0;
  bool inCrack = false;
  for (int x = 3; x < plate->mWidth - 3; ++x) {
    const std::uint32_t pixel = PixelAt(*plate, x, plate->mHeight / 4);
    const bool dark = ColourDistance(pixel, 0xFF000000u) < ColourDistance(colour, 0xFF000000u) / 2;
    cracks += dark && !inCrack;
    inCrack = dark;
  }
  EXPECT_GE(cracks, 4) << "a falling plate shows no cracks";

  constexpr int kReactionTicks = 30;
  for (const auto& [track, level] : {std::pair{0, 6}, std::pair{1, 5}}) {
    Wexo::LevelRunner runner;
    runner.Load(LevelPath(track, level));
    Wexo::cFallSurface* fall = nullptr;
    for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
      if (fall == nullptr) fall = dynamic_cast<Wexo::cFallSurface*>(object);
    }
    ASSERT_NE(fall, nullptr) << MapName(track, level);
    // The hero waits on the ground before the plate, the view settled on it.
    Wexo::cHero& hero = *runner.context().mHero;
    const Box box = WorldBox(fall);
    hero.mX = box.left - 150;
    hero.mY = box.top - 1;
    hero.mVelocity = {0, 0};
    for (int i = 0; i < 200; ++i) runner.Tick();
    wexo_world_test::RecordingScreen screen;
    const auto drawnAt = [&] {
      screen.image.quads.clear();
      fall->Draw();
      EXPECT_FALSE(screen.image.quads.empty()) << MapName(track, level) << ": the plate is not drawn";
      return screen.image.quads.empty() ? Wexo::FPoint{} : Wexo::FPoint{screen.image.quads[0][0].mX, screen.image.quads[0][0].mY};
    };
    const Wexo::FPoint rest = drawnAt();
    fall->Hit(0, nullptr, {0, 0}, 1);
    for (int i = 0; i < kReactionTicks; ++i) runner.Tick();
    ASSERT_EQ(fall->mFalling, 0) << MapName(track, level) << ": the plate fell within a reaction";
    float across = 0;
    float upDown = 0;
    for (int i = 0; i < 40; ++i) {
      const Wexo::FPoint at = drawnAt();
      across = std::max(across, std::fabs(at.mX - rest.mX));
      upDown = std::max(upDown, std::fabs(at.mY - rest.mY));
    }
    EXPECT_GE(across, 4.0f) << MapName(track, level) << ": the plate does not shake across";
    EXPECT_GE(upDown, 2.0f) << MapName(track, level) << ": the plate does not shake up and down";
  }
}

// How a frame of the cat's figure stands: the highest row it reaches, and the columns its lowest
// rows (its paws, or its body lying down) cover, from the hero's position.
struct CatStance {
  int top = 0;
  int feetLeft = 0;
  int feetRight = 0;
};

// The frames of one of the cat's animations, as its section of the hero's INI places them.
std::vector<CatStance> CatStances(const char* section) {
  constexpr const char* kFile = "data\\objects\\hero\\cat.ini";
  constexpr int kFeetRows = 6;
  const auto number = [&](const char* key) {
    const std::string own = IniText(kFile, section, key);
    return std::atoi((own.empty() ? IniText(kFile, "default", key) : own).c_str());
  };
  std::vector<CatStance> stances;
  const std::unique_ptr<ImageLib::Image> strip = Picture(DataFile(IniText(kFile, section, "name")));
  const int frames = number("frames");
  if (strip == nullptr || frames <= 0) return stances;
  const int rows = strip->mHeight / frames;
  const int sprx = number("sprx");
  for (int f = 0; f < frames; ++f) {
    CatStance stance{rows, strip->mWidth, -strip->mWidth};
    int lowest = -1;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < strip->mWidth; ++x) {
        if ((PixelAt(*strip, x, f * rows + y) >> 24) < 128) continue;
        stance.top = std::min(stance.top, y);
        lowest = y;
      }
    }
    for (int y = std::max(0, lowest - kFeetRows + 1); y <= lowest; ++y) {
      for (int x = 0; x < strip->mWidth; ++x) {
        if ((PixelAt(*strip, x, f * rows + y) >> 24) < 128) continue;
        stance.feetLeft = std::min(stance.feetLeft, x + sprx);
        stance.feetRight = std::max(stance.feetRight, x + sprx);
      }
    }
    stances.push_back(stance);
  }
  return stances;
}

// A hero standing still on a lift stays on its feet, and looks it, all the way: riding a
// straight lift across a pit, and one on way points down into a pit and up out of it, the hero
// never counts as in the air and never plays a jump, and every frame it shows keeps the cat's
// paws under it (its lowest rows within the standing cat's, give or take 4 px) and rises no
// higher than the standing cat. The cat dozing at rest on a lift going down leaned back on
// spread legs, as it leaps, and players took it for a cat falling off.
TEST_F(SampleCourses, AHeroStandingOnALiftLooksStandingWhicheverWayItGoes) {
  constexpr int kMargin = 4;
  constexpr float kMoving = 0.2f;
  // Two trips each way, with the waits at both ends: the cat goes idle on the way.
  constexpr int kRideTicks = 2 * (2 * 300 + 2 * 150) + 150;
  const std::vector<CatStance> standing = CatStances("stand");
  ASSERT_FALSE(standing.empty());
  CatStance stand = standing[0];
  for (const CatStance& s : standing) {
    stand.top = std::min(stand.top, s.top);
    stand.feetLeft = std::min(stand.feetLeft, s.feetLeft);
    stand.feetRight = std::max(stand.feetRight, s.feetRight);
  }
  const auto looksStanding = [&](const CatStance& s) {
    return s.top >= stand.top && s.feetLeft >= stand.feetLeft - kMargin && s.feetRight <= stand.feetRight + kMargin;
  };
  // The check sees a leap: no frame of the jumps passes it.
  for (const char* jump : {"jump_up", "jump_down"}) {
    const std::vector<CatStance> frames = CatStances(jump);
    ASSERT_FALSE(frames.empty()) << jump;
    for (std::size_t f = 0; f < frames.size(); ++f) EXPECT_FALSE(looksStanding(frames[f])) << jump << " frame " << f;
  }
  // What a hero standing still may show, by its animation.
  const struct {
    int animation;
    const char* section;
  } still[] = {{Wexo::cHero::kAnimStand, "stand"},
               {Wexo::cHero::kAnimIdle2, "idle2"},
               {Wexo::cHero::kAnimIdle3In, "idle3_in"},
               {Wexo::cHero::kAnimIdle3, "idle3"}};
  std::map<int, std::vector<CatStance>> stances;
  for (const auto& [animation, section] : still) stances[animation] = CatStances(section);

  struct Way {
    const char* name;
    bool onPath;  // the lift that goes this way
    int ticks = 0;
    std::string fault;
  };
  Way ways[] = {{"sideways", false, 0, {}}, {"down", true, 0, {}}, {"up", true, 0, {}}};
  const auto wayOf = [&](const Wexo::FPoint& v) -> Way* {
    if (v.mY > kMoving) return &ways[1];
    if (v.mY < -kMoving) return &ways[2];
    return std::fabs(v.mX) > kMoving ? &ways[0] : nullptr;
  };
  const int track = 1;
  const int level = 0;
  for (const bool onPath : {false, true}) {
    Wexo::LevelRunner runner;
    runner.Load(LevelPath(track, level));
    ASSERT_NE(runner.context().mLevel, nullptr);
    Wexo::cElevator* lift = nullptr;
    for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
      auto* found = dynamic_cast<Wexo::cElevator*>(object);
      if (lift == nullptr && found != nullptr && found->HasPath() == onPath) lift = found;
    }
    ASSERT_NE(lift, nullptr) << MapName(track, level) << ": no lift " << (onPath ? "on way points" : "straight");
    // The hero set down on the lift where it waits for him.
    Wexo::cHero& hero = *runner.context().mHero;
    hero.mAppearing = 0;
    hero.mX = lift->mX;
    hero.mY = WorldBox(lift).top - 1;
    hero.mVelocity = {0, 0};
    for (int i = 0; i < 10; ++i) runner.Tick();
    for (int i = 0; i < kRideTicks; ++i) {
      runner.Tick();
      Way* way = wayOf(lift->mVelocity);
      if (way == nullptr || way->onPath != onPath) continue;
      ++way->ticks;
      if (!way->fault.empty()) continue;
      const int shown = hero.mAnimIndex;
      const auto found = stances.find(shown);
      const int frame = hero.mPlayer.Frame();
      std::ostringstream at;
      at << "at tick " << i << ", the lift at (" << lift->mX << ", " << lift->mY << ")";
      if (hero.mAirborne != 0) {
        way->fault = at.str() + " the hero is in the air";
      } else if (found == stances.end()) {
        way->fault = at.str() + " the hero plays animation " + std::to_string(shown);
      } else if (frame < 0 || frame >= static_cast<int>(found->second.size())) {
        way->fault = at.str() + " the hero shows frame " + std::to_string(frame) + " of animation " + std::to_string(shown);
      } else if (const CatStance& s = found->second[static_cast<std::size_t>(frame)]; !looksStanding(s)) {
        way->fault = at.str() + " the hero shows frame " + std::to_string(frame) + " of animation " +
                     std::to_string(shown) + ": its top at row " + std::to_string(s.top) + ", its feet from " +
                     std::to_string(s.feetLeft) + " to " + std::to_string(s.feetRight) + " (standing: " +
                     std::to_string(stand.top) + ", " + std::to_string(stand.feetLeft) + " to " +
                     std::to_string(stand.feetRight) + ")";
      }
    }
  }
  for (const Way& way : ways) {
    EXPECT_GT(way.ticks, 0) << "no lift went " << way.name;
    EXPECT_EQ(way.fault, "") << "riding " << way.name << ": " << way.fault;
  }
}

// A player who does as the lift's tip says gets across on every lift of the sample levels: set
// down standing on the lift's near end, where a hero running off the edge comes down on it, the
// hero stands still until the lift has stopped at the far side, then, a person's reaction later,
// holds Right and walks off onto the far bank (a hero on a lift walks) before the lift goes back,
// standing there level with where the lift stopped. A lift that stops below the bank or short
// of it carries a hero who stood still back over the pit.
class SampleLifts : public SampleCourses, public ::testing::WithParamInterface<int> {};

TEST_P(SampleLifts, AHeroStandingStillWalksOffEveryLiftOntoTheFarBank) {
  constexpr int kTripTicks = 1000;
  constexpr int kReactionTicks = static_cast<int>(samplegen::HeroReach::kReactionMs / 10);
  constexpr float kComesDown = 30;
  int lifts = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    std::vector<Wexo::cElevator*> found;
    for (Wexo::cInstance* object : world.mObjects) {
      if (auto* lift = dynamic_cast<Wexo::cElevator*>(object); lift != nullptr && lift->mState == Wexo::cElevator::kWaitHero) {
        found.push_back(lift);
      }
    }
    Wexo::cHero& hero = *runner.context().mHero;
    auto& context = runner.context();
    for (Wexo::cElevator* lift : found) {
      ++lifts;
      std::ostringstream where;
      where << MapName(track, level) << ": the lift from x " << lift->mStart.mX;
      hero.mAppearing = 0;
      hero.mX = WorldBox(lift).left + kComesDown;
      hero.mY = WorldBox(lift).top - 1;
      hero.mVelocity = {0, 0};
      int ticks = 0;
      while (lift->mState != Wexo::cElevator::kWaitEnd && ticks++ < kTripTicks) runner.Tick();
      ASSERT_EQ(lift->mState, Wexo::cElevator::kWaitEnd) << where.str() << ": it never came to the far side";
      const Box stopped = WorldBox(lift);
      for (int i = 0; i < kReactionTicks; ++i) runner.Tick();
      context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      bool off = false;
      while (!off && lift->mState == Wexo::cElevator::kWaitEnd) {
        runner.Tick();
        off = hero.mAirborne == 0 && hero.mX - 11 > stopped.right;
      }
      context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
      for (int i = 0; i < 20; ++i) runner.Tick();
      EXPECT_TRUE(off) << where.str() << " stopped at x " << stopped.left << " to " << stopped.right << ", its top at y "
                       << stopped.top << ": the hero was not on the far bank before it went back (it is at x "
                       << hero.mX << ", y " << hero.mY << ")";
      EXPECT_NEAR(hero.mY, stopped.top, 2) << where.str() << ": the far bank is not level with where the lift stopped";
    }
  });
  // The lifts come in with the second track.
  EXPECT_EQ(lifts > 0, GetParam() > 0) << lifts << " lifts";
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleLifts, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// Where a level has a cannon, its tip is up while the hero stands at the first one, from a sign
// standing before it: how to get in, aim, fire its stone and jump out is read with the cannon in
// front of the player. Read well before the cannon and gone by the time the hero got there, the
// tip taught players neither that it fires stones nor that it is left with a jump.
TEST_F(SampleCourses, AtEachLevelsFirstCannonItsTipIsUp) {
  constexpr int kTicks = 50;
  int cannons = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    Wexo::cInstance* first = nullptr;
    for (Wexo::cInstance* object : world.mObjects) {
      if (object->TypeId() == Wexo::kTypeCannon && (first == nullptr || object->mX < first->mX)) first = object;
    }
    if (first == nullptr) return;
    ++cannons;
    const bool signBefore = std::any_of(world.mObjects.begin(), world.mObjects.end(), [&](Wexo::cInstance* object) {
      const auto* tip = dynamic_cast<const Wexo::cTutorial*>(object);
      return tip != nullptr && std::string(tip->mMessage) == "tu_cannon" && tip->mX < first->mX;
    });
    EXPECT_TRUE(signBefore) << MapName(track, level) << ": no cannon sign stands before the cannon at x " << first->mX;
    // The hero standing on the ground under the cannon's barrel.
    Wexo::cHero& hero = *runner.context().mHero;
    hero.mAppearing = 0;
    hero.mX = first->mX;
    hero.mY = WorldBox(first).bottom - 1;
    hero.mVelocity = {0, 0};
    for (int i = 0; i < kTicks; ++i) runner.Tick();
    EXPECT_EQ(runner.context().mShowing, "tu_cannon") << MapName(track, level) << ": no tip is up at the cannon at x "
                                                     << first->mX;
  });
  EXPECT_GT(cannons, 0);
}

// The average colour of the first of `frames` frames of a picture, over its opaque pixels.
std::array<double, 3> AverageColour(const ImageLib::Image& image, int frames) {
  std::array<double, 3> sum{};
  int count = 0;
  for (int y = 0; y < image.mHeight / std::max(1, frames); ++y) {
    for (int x = 0; x < image.mWidth; ++x) {
      const std::uint32_t pixel = PixelAt(image, x, y);
      if ((pixel >> 24) < 128) continue;
      for (int c = 0; c < 3; ++c) sum[c] += (pixel >> (16 - 8 * c)) & 0xFF;
      ++count;
    }
  }
  for (double& c : sum) c /= std::max(1, count);
  return sum;
}

// The level's turning pads (the jump pads that turn).
std::vector<Wexo::cJumpad*> TurningPads(const Wexo::cLevel& world) {
  std::vector<Wexo::cJumpad*> pads;
  for (Wexo::cInstance* object : world.mObjects) {
    if (auto* pad = dynamic_cast<Wexo::cJumpad*>(object); pad != nullptr && pad->TurnRate() != 0) pads.push_back(pad);
  }
  return pads;
}

// A turning pad shows which way it throws and when. Its back, turned with it, draws the way out
// of its face past the hero riding there (opaque along its middle 100 px and more out from the
// face); what the pad shows as it throws differs clearly from what it shows at rest; and a tip
// stands before the first turning pad of the track and before the one of the level against the
// clock, where players lost three lives to a pad whose stripe and arrow went unseen.
TEST_F(SampleCourses, ATurningPadShowsWhichWayAndWhenItThrows) {
  int pads = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cLevel& world = *runner.context().mLevel;
    float firstPad = 1e9f;
    float sign = 1e9f;
    for (Wexo::cInstance* object : world.mObjects) {
      if (auto* tutorial = dynamic_cast<Wexo::cTutorial*>(object);
          tutorial != nullptr && std::string(tutorial->TutorialMessageName()) == "tu_turn") {
        sign = std::min(sign, object->mX);
      }
      auto* pad = dynamic_cast<Wexo::cJumpad*>(object);
      if (pad == nullptr || pad->TurnRate() == 0) continue;
      ++pads;
      firstPad = std::min(firstPad, pad->mX);
      const std::string where = MapName(track, level) + ": the turning pad at x " + std::to_string(static_cast<int>(pad->mX));
      ASSERT_LT(pad->mKind, Wexo::kJumpadKinds) << where;
      const char* preset = Wexo::kJumpadKindTable[pad->mKind].mIniPath;
      const std::unique_ptr<ImageLib::Image> rest = Picture(DataFile(IniText(preset, "idle", "name")));
      const std::unique_ptr<ImageLib::Image> throwing = Picture(DataFile(IniText(preset, "active", "name")));
      ASSERT_NE(rest, nullptr) << where;
      ASSERT_NE(throwing, nullptr) << where;
      const auto a = AverageColour(*rest, std::atoi(IniText(preset, "idle", "frames").c_str()));
      const auto b = AverageColour(*throwing, std::atoi(IniText(preset, "active", "frames").c_str()));
      EXPECT_GE(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 60) << where << ": its throw does not show";
      float reach = 0;
      for (Wexo::cInstance* member : world.mObjects) {
        if (member->TypeId() != Wexo::kTypeJumpadBack || member->mParent != pad->mParent) continue;
        ASSERT_NE(member->mProto, nullptr);
        const std::unique_ptr<ImageLib::Image> back = Picture(DataFile(member->mProto->mImageName));
        ASSERT_NE(back, nullptr) << where;
        for (int y = 0; y < back->mHeight; ++y) {
          if ((PixelAt(*back, back->mWidth / 2, y) >> 24) < 128) continue;
          const float at = member->mY + member->mBoxY + member->mBoxH * static_cast<float>(y) / static_cast<float>(back->mHeight);
          reach = std::max(reach, pad->mY - at);
        }
      }
      EXPECT_GE(reach, 100) << where << ": the way it throws is not drawn out from its face";
    }
    const bool tipped = track == 2 && (level == 3 || level == 5 || level == 6);
    if (tipped) {
      EXPECT_LT(sign, firstPad) << MapName(track, level) << ": no tip before the first turning pad";
    }
  });
  EXPECT_GE(pads, 5);
}

// A turning pad and the hero it throws stay below the display's top band (the score, the level
// and the condition plates of "data/game_menu.ini" end above y 100): played along each level's
// way, from the jump at the pad until the landing after the throw, the tops of the pad and of
// the hero keep below it on the screen, and no tip's plate is shown over them.
TEST_F(SampleCourses, ATurningPadAndItsThrowStayBelowTheDisplay) {
  constexpr float kDisplayBand = 100;
  int rides = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cContext& context = runner.context();
    Wexo::cLevel& world = *context.mLevel;
    const std::vector<Wexo::cJumpad*> pads = TurningPads(world);
    if (pads.empty()) return;
    std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
    ASSERT_NE(player, nullptr);
    Wexo::cHero& hero = *context.mHero;
    const int ticks = static_cast<int>(player->solution().budgetMs / 10) * 2;
    bool thrown = false;
    float highest = 1e9f;
    for (int i = 0; i < ticks && !context.IsExitReached(); ++i) {
      player->Steer(context);
      runner.Tick();
      if (hero.IsOnTurningJumpad()) {
        if (!thrown) ++rides;
        thrown = true;
      } else if (thrown && hero.mAirTicks == 0) {
        thrown = false;
      }
      if (!thrown) continue;
      EXPECT_FALSE(context.IsTutorialShown()) << MapName(track, level) << ": a tip covers the pad's ride at tick " << i;
      highest = std::min(highest, WorldBox(&hero).top - world.mViewMin.mY);
      for (Wexo::cJumpad* pad : pads) {
        const Box box = WorldBox(pad);
        if (box.right > world.mViewMin.mX && box.left < world.mViewMin.mX + 800) {
          highest = std::min(highest, box.top - world.mViewMin.mY);
        }
      }
    }
    EXPECT_TRUE(context.IsExitReached()) << MapName(track, level) << ": the way does not win";
    EXPECT_GE(highest, kDisplayBand) << MapName(track, level) << ": the pad or its throw rises under the display, to y "
                                     << highest;
  });
  EXPECT_GE(rides, 5);
}

// The way's jumps into the turning pads: the x each is pressed at (a press keyed to a place,
// then a wait until the hero rides a pad, then, after any timed wait, one until the pad's angle).
std::vector<float> TurningPadTakeOffs(const Wexo::Solution& way) {
  using Wexo::SolutionCondition;
  using Wexo::SolutionStep;
  std::vector<float> takeOffs;
  for (std::size_t i = 0; i + 2 < way.steps.size(); ++i) {
    const SolutionStep& press = way.steps[i];
    if (press.action != SolutionStep::kPress || press.key != kJumpKey || press.at.kind != SolutionCondition::kXAtLeast) {
      continue;
    }
    if (way.steps[i + 1].action != SolutionStep::kWait || way.steps[i + 1].until.kind != SolutionCondition::kPad) continue;
    // A timed wait may come between (the pad takes no press right after the catch).
    std::size_t angle = i + 2;
    while (angle + 1 < way.steps.size() && way.steps[angle].action == SolutionStep::kWait &&
           way.steps[angle].until.kind == SolutionCondition::kNone) {
      ++angle;
    }
    if (way.steps[angle].action == SolutionStep::kWait && way.steps[angle].until.kind == SolutionCondition::kPadAngle) {
      takeOffs.push_back(press.at.value);
    }
  }
  return takeOffs;
}

// A level kept loaded for jumps at its turning pads, loaded again once its hero fell or its
// clock comes near the level's limit (the hero goes back to a take-off for each jump; the
// level's clock runs on).
class PadLevel {
 public:
  PadLevel(int track, int level) : track_(track), level_(level) {}
  Wexo::LevelRunner& Ready() {
    if (runner_ != nullptr) {
      const Wexo::cContext& context = runner_->context();
      const std::uint32_t limitMs = context.mLevel->mSettings.TimeLimit() * 1000u;
      if (context.mHero->mDeathState == 0 && (limitMs == 0 || context.mGameTime + 10000 < limitMs)) return *runner_;
    }
    runner_.reset();
    runner_ = std::make_unique<Wexo::LevelRunner>();
    runner_->Load(LevelPath(track_, level_));
    return *runner_;
  }

 private:
  int track_;
  int level_;
  std::unique_ptr<Wexo::LevelRunner> runner_;
};

// The turning pad a jump at `takeOff` goes for (the first ahead of it) and the ground under the
// take-off, with the hero put back standing `before` px before the take-off, appeared; no pad
// when there is none ahead or no ground.
struct PadJump {
  Wexo::cJumpad* pad = nullptr;
  float ground = 0;
};

PadJump StandBeforePad(Wexo::LevelRunner& runner, float takeOff, float before) {
  Wexo::cLevel& world = *runner.context().mLevel;
  Wexo::cHero& hero = *runner.context().mHero;
  PadJump jump;
  for (Wexo::cJumpad* turning : TurningPads(world)) {
    if (turning->mX >= takeOff && (jump.pad == nullptr || turning->mX < jump.pad->mX)) jump.pad = turning;
  }
  if (jump.pad == nullptr) return {};
  const std::optional<float> ground = FloorNear(world, takeOff, jump.pad->mY + samplegen::HeroReach::kJumpHeight, 60);
  if (!ground) return {};
  jump.ground = *ground;
  hero.Reset();
  hero.mX = takeOff - before;
  hero.mY = jump.ground;
  for (int i = 0; i < 400 && hero.mAppearing != 0; ++i) runner.Tick();
  return jump;
}

// Every turning pad the ways of every track jump at: `visit(padLevel, takeOff, slackMs, reach,
// where)` with the way's take-off, the track's slack (a player half as slow again) and the reach
// of a press that early or late about it (a tick more). Returns how many pads it visited.
template <typename Visit>
int ForEachWaysTurningPad(Visit visit) {
  namespace sections = samplegen::sections;
  constexpr float kTickPx = samplegen::HeroReach::kRunSpeed / 100;
  int pads = 0;
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    const float slackMs = static_cast<float>(sections::kTrackSlackMs[track]) * sections::kSlowerPlayer;
    const float reach = slackMs * samplegen::HeroReach::kRunSpeed / 1000 + kTickPx;
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
      if (way == nullptr) continue;
      PadLevel padLevel(track, level);
      for (const float takeOff : TurningPadTakeOffs(way->solution())) {
        ++pads;
        visit(padLevel, takeOff, slackMs, reach,
              MapName(track, level) + ": the jump at x " + std::to_string(static_cast<int>(takeOff)));
      }
    }
  }
  return pads;
}

// A person jumps into a turning pad a little early or late, and holds jump for a short tap or
// for long: the press anywhere from the track's slack before the way's take-off to as much after
// it (a player half as slow again, and a tick more), and jump held from the shortest press to the
// way's press with that slack added (350 ms on the third track, with a late press nearly all the
// way up). Each such jump at each turning pad,
// the pad turned to any angle, takes hold of it.
TEST_F(SampleCourses, EveryTurningPadIsTakenByAJumpAnywhereInAPersonsWindow) {
  namespace sections = samplegen::sections;
  constexpr std::uint32_t kShortestPressMs = 80;
  constexpr float kTickPx = samplegen::HeroReach::kRunSpeed / 100;
  const int pads = ForEachWaysTurningPad([&](PadLevel& padLevel, float takeOff, float slackMs, float reach,
                                             const std::string& where) {
        const std::uint32_t holds[] = {kShortestPressMs, sections::kFullJumpMs,
                                       sections::kFullJumpMs + static_cast<std::uint32_t>(slackMs)};
        int jump = 0;
        for (float offset = -reach; offset <= reach; offset += kTickPx) {
          for (const std::uint32_t hold : holds) {
            Wexo::LevelRunner* runner = &padLevel.Ready();
            Wexo::cContext& context = runner->context();
            ASSERT_NE(context.mHero, nullptr) << where;
            Wexo::cHero& hero = *context.mHero;
            const PadJump at = StandBeforePad(*runner, takeOff, reach + 100);
            Wexo::cJumpad* pad = at.pad;
            ASSERT_NE(pad, nullptr) << where << ": no turning pad ahead, or no ground under the take-off";
            const float ground = at.ground;
            // The pad's angle as the hero takes off, another for every jump.
            const float angle = static_cast<float>((jump++ * 47) % 360);
            context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
            bool pressed = false;
            bool taken = false;
            std::uint32_t upAt = 0;
            for (int i = 0; i < 300 && !taken && hero.mY <= ground + 1; ++i) {
              if (!pressed && hero.mX >= takeOff + offset) {
                pad->mAngle = angle;
                context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
                pressed = true;
                upAt = context.mGameTime + hold;
              }
              if (upAt != 0 && context.mGameTime >= upAt) {
                context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
                upAt = 0;
              }
              runner->Tick();
              taken = hero.IsOnTurningJumpad();
            }
            context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
            context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
            EXPECT_TRUE(taken) << where << ", pressed " << offset << " px after it and held " << hold
                               << " ms with the pad at " << angle << " degrees, does not take the pad at x "
                               << static_cast<int>(pad->mX);
          }
        }
      });
  EXPECT_GE(pads, 5);
}

// A person who double-jumps at a turning pad: the first press anywhere in the track's slack
// (a player half as slow again) about the way's take-off, held for a tap or a full jump, and the
// second anywhere in a person's span after it. Such a second press may arrive just as the hero
// is caught, or after, whatever way the pad points then: it is no aim, and it does not throw the
// hero (`cHero::JumpadWantsRelease` takes no new press for a moment after the catch). Caught, the hero rides on until a press of its own; not
// caught, it was never thrown.
TEST_F(SampleCourses, ATurningPadTakesNoDoubleJumpsSecondPressAsAThrow) {
  namespace sections = samplegen::sections;
  const std::uint32_t holds[] = {80, sections::kFullJumpMs};
  // A second press before the pad catches the hero is a double jump in the air.
  const std::uint32_t agains[] = {250, 350, Wexo::person::kSecondPressToMs};
  // The pad's angles as the hero takes off: straight down into the pit (the throw that lost
  // lives).
  const float angles[] = {180};
  int caught = 0;
  const int pads = ForEachWaysTurningPad([&](PadLevel& padLevel, float takeOff, float /*slackMs*/, float reach,
                                             const std::string& where) {
        for (const float offset : {-reach, reach}) {
          for (const std::uint32_t hold : holds) {
            for (const std::uint32_t again : agains) {
              for (const float angle : angles) {
                Wexo::LevelRunner* runner = &padLevel.Ready();
                Wexo::cContext& context = runner->context();
                Wexo::cHero& hero = *context.mHero;
                Wexo::cJumpad* pad = StandBeforePad(*runner, takeOff, reach + 100).pad;
                ASSERT_NE(pad, nullptr) << where << ": no turning pad ahead, or no ground under the take-off";
                context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
                std::uint32_t firstAt = 0;
                std::uint32_t upAt = 0;
                bool second = false;
                bool onPad = false;
                bool thrown = false;
                const int lives = context.mLives;
                for (int i = 0; i < 700 && hero.mDeathState == 0; ++i) {
                  if (firstAt == 0 && hero.mX >= takeOff + offset) {
                    pad->mAngle = angle;
                    firstAt = context.mGameTime;
                    context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
                    upAt = context.mGameTime + hold;
                  }
                  if (firstAt != 0 && !second && context.mGameTime >= firstAt + again) {
                    second = true;
                    context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
                    upAt = context.mGameTime + hold;
                  }
                  if (upAt != 0 && context.mGameTime >= upAt) {
                    context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
                    upAt = 0;
                  }
                  runner->Tick();
                  if (hero.IsOnTurningJumpad()) {
                    if (!onPad) ++caught;
                    onPad = true;
                    // Right is let go once caught: it would not steer the throw.
                    context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
                  } else if (onPad) {
                    thrown = true;
                  }
                  // Thrown: on until it comes down, or out of the level.
                  if (thrown && (hero.mAirTicks == 0 || hero.mSwimming != 0)) break;
                  if (!onPad && second && context.mGameTime > firstAt + again + 200 && hero.mAirTicks == 0) break;
                }
                context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
                context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
                EXPECT_FALSE(thrown) << where << ", pressed " << offset << " px after it, held " << hold
                                     << " ms and pressed again " << again << " ms after, with the pad at " << angle
                                     << " degrees: the hero is thrown off the pad at x " << static_cast<int>(pad->mX)
                                     << (context.mLives < lives || hero.mDeathState != 0 ? " and loses a life" : "");
              }
            }
          }
        }
      });
  EXPECT_GE(pads, 5);
  // Most of these jumps are caught: the pads stand where a jump takes them.
  EXPECT_GT(caught, 0);
}

// Every turning pad met by a person's jumps at full run, taken off every 20 px of the run-up
// before it: single jumps held briefly or long, and double jumps tapped and pressed again
// anywhere from 100 to 450 ms after, the second press held long. Whichever of them brings the
// hero's box onto the pad's board is caught by it, whatever the jump key does: none brushes the
// board and falls on past it into the pit below. Caught, it is not thrown by the presses of the
// jump that brought it there.
class SamplePadCatches : public SampleCourses, public ::testing::WithParamInterface<int> {};

TEST_P(SamplePadCatches, EveryJumpWhoseBoxMeetsATurningPadsBoardIsCaught) {
  namespace sections = samplegen::sections;
  constexpr float kStep = 20;
  constexpr float kRunUp = 120;
  struct Jump {
    std::uint32_t holdMs;
    std::uint32_t againMs;  // 0: a single jump
  };
  constexpr std::uint32_t kTapMs = 80;
  const Jump jumps[] = {{kTapMs, 0}, {sections::kFullJumpMs, 0}, {kTapMs, 100}, {kTapMs, 200},
                        {kTapMs, 300}, {kTapMs, 400}, {kTapMs, 450}};
  // The object's box in the world, as the touches between units take it.
  const auto boxOf = [](const Wexo::cInstance& object) {
    Wexo::FPoint offset;
    Wexo::FPoint size;
    object.GetBox(offset, size);
    const Wexo::FPoint at = object.GetPosition();
    return Box{at.mX + offset.mX, at.mY + offset.mY, at.mX + offset.mX + size.mX, at.mY + offset.mY + size.mY};
  };
  int pads = 0;
  int met = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& loaded) {
    std::vector<float> padsAt;
    for (const Wexo::cJumpad* pad : TurningPads(*loaded.context().mLevel)) padsAt.push_back(pad->mX);
    PadLevel padLevel(track, level);
    for (const float padX : padsAt) {
      ++pads;
      for (float takeOff = padX - samplegen::HeroReach::kJumpLength - 100; takeOff <= padX; takeOff += kStep) {
        for (const Jump& jump : jumps) {
          Wexo::LevelRunner& runner = padLevel.Ready();
          Wexo::cContext& context = runner.context();
          Wexo::cHero& hero = *context.mHero;
          const PadJump at = StandBeforePad(runner, takeOff, kRunUp);
          // A take-off off the ground (over the pit) or before another pad has no run-up to it.
          if (at.pad == nullptr || at.pad->mX != padX) continue;
          if (!FloorNear(*context.mLevel, takeOff - kRunUp, at.ground, 2)) continue;
          std::ostringstream where;
          where << MapName(track, level) << ": the pad at x " << padX << ", taken off at x " << takeOff << ", "
                << (jump.againMs == 0 ? "a jump held " : "a double jump tapped, pressed again ")
                << (jump.againMs == 0 ? jump.holdMs : jump.againMs) << " ms";
          context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
          std::uint32_t firstAt = 0;
          std::uint32_t upAt = 0;
          bool again = jump.againMs == 0;
          int meetsAt = -1;
          bool caught = false;
          bool thrown = false;
          for (int i = 0; i < 300 && hero.mDeathState == 0; ++i) {
            if (firstAt == 0 && hero.mX >= takeOff) {
              firstAt = context.mGameTime;
              context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
              upAt = context.mGameTime + jump.holdMs;
            }
            if (firstAt != 0 && !again && context.mGameTime >= firstAt + jump.againMs) {
              again = true;
              context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
              upAt = context.mGameTime + sections::kFullJumpMs;
            }
            if (upAt != 0 && context.mGameTime >= upAt) {
              context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
              upAt = 0;
            }
            runner.Tick();
            if (caught && !hero.IsOnTurningJumpad()) thrown = true;
            caught = caught || (hero.IsOnTurningJumpad() && hero.mAttached == at.pad);
            // Caught, it rides on through the rest of its presses.
            if (caught && (thrown || (again && upAt == 0))) break;
            const Box h = boxOf(hero);
            const Box p = boxOf(*at.pad);
            if (meetsAt < 0 && h.left < p.right && p.left < h.right && h.top < p.bottom && p.top < h.bottom) meetsAt = i;
            // Met, the board has had its touch and its pull.
            if (meetsAt >= 0 && i > meetsAt + 3 && !caught) break;
            if (!caught && firstAt != 0 && i > 20 && hero.mAirTicks == 0) break;
          }
          context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
          context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
          if (meetsAt < 0) continue;
          ++met;
          EXPECT_TRUE(caught) << where.str() << ": the hero's box meets the board and is not caught (at x "
                              << hero.mX << ", y " << hero.mY << ")";
          EXPECT_FALSE(thrown) << where.str() << ": caught, and thrown by a press of the jump that came there";
        }
      }
    }
  });
  // The run-ups' jumps reach the pads.
  EXPECT_TRUE(pads == 0 || met > 0) << pads << " pads, none met";
}

INSTANTIATE_TEST_SUITE_P(Tracks, SamplePadCatches, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// The turning pads a tip stands before (a player's first), by the level's way's take-offs.
std::vector<float> TippedPadTakeOffs(Wexo::cLevel& world, const Wexo::Solution& way) {
  float sign = 1e9f;
  for (Wexo::cInstance* object : world.mObjects) {
    if (auto* tutorial = dynamic_cast<Wexo::cTutorial*>(object);
        tutorial != nullptr && std::string(tutorial->TutorialMessageName()) == "tu_turn") {
      sign = std::min(sign, object->mX);
    }
  }
  std::vector<float> takeOffs;
  for (const float takeOff : TurningPadTakeOffs(way)) {
    if (takeOff > sign) {
      takeOffs.push_back(takeOff);
      break;
    }
  }
  return takeOffs;
}

// A player's first turning pad (the one a tip stands before) stands over open ground: caught
// by the way's jump and thrown whichever way it points, the hero comes down unhurt on the
// ground, its life kept, also for a player who presses again as the pad catches it (a pad over
// a pit would throw that one straight up and back down into it).
TEST_F(SampleCourses, APlayersFirstTurningPadThrowsOntoSafeGroundWhicheverWayItPoints) {
  int pads = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& loaded) {
    std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
    ASSERT_NE(way, nullptr);
    const std::vector<float> takeOffs = TippedPadTakeOffs(*loaded.context().mLevel, way->solution());
    std::unique_ptr<Wexo::LevelRunner> runner;
    for (const float takeOff : takeOffs) {
      ++pads;
      for (float angle = 0; angle < 360; angle += 30) {
        const std::string where = MapName(track, level) + ": the pad after the jump at x " +
                                  std::to_string(static_cast<int>(takeOff)) + ", thrown at " +
                                  std::to_string(static_cast<int>(angle)) + " degrees";
        // The runner before goes first: a runner gives the running level back to the one it
        // found when it ends, so runners end in the order opposite to their making.
        runner.reset();
        runner = std::make_unique<Wexo::LevelRunner>();
        runner->Load(LevelPath(track, level));
        Wexo::cContext& context = runner->context();
        Wexo::cHero& hero = *context.mHero;
        Wexo::cJumpad* pad = StandBeforePad(*runner, takeOff, 200).pad;
        ASSERT_NE(pad, nullptr) << where << ": no turning pad ahead, or no ground under the take-off";
        const int lives = context.mLives;
        context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
        std::uint32_t pressedAt = 0;
        for (int i = 0; i < 300 && !hero.IsOnTurningJumpad(); ++i) {
          if (pressedAt == 0 && hero.mX >= takeOff) {
            pressedAt = context.mGameTime;
            context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
          }
          if (pressedAt != 0 && context.mGameTime >= pressedAt + samplegen::sections::kFullJumpMs) {
            context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
          }
          runner->Tick();
        }
        context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
        context.SetHeroKey(kRightKey, false, context.mGameTime + 1);
        ASSERT_TRUE(hero.IsOnTurningJumpad()) << where << ": the way's jump does not take the pad";
        for (int i = 0; i < 50; ++i) runner->Tick();
        pad->mAngle = angle;
        context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
        runner->Tick();
        context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
        ASSERT_FALSE(hero.IsOnTurningJumpad()) << where << ": not thrown";
        bool hurt = false;
        int i = 0;
        // Down on the ground, or (thrown up) caught by the pad again.
        for (; i < 800 && hero.mDeathState == 0 && !(i > 5 && (hero.mAirTicks == 0 || hero.IsOnTurningJumpad())); ++i) {
          runner->Tick();
          hurt = hurt || hero.mInvulnTicks != 0;
        }
        EXPECT_EQ(context.mLives, lives) << where << ": a life lost";
        EXPECT_EQ(hero.mDeathState, 0) << where << ": the hero dies at x " << hero.mX << ", y " << hero.mY;
        EXPECT_FALSE(hurt) << where << ": the hero is hurt";
        EXPECT_TRUE(hero.mAirTicks == 0 || hero.IsOnTurningJumpad()) << where << ": still in the air after " << i * 10 << " ms";
        EXPECT_EQ(hero.mSwimming, 0) << where << ": it comes down in the water";
      }
    }
  });
  EXPECT_EQ(pads, 3);
}

// A tip about turning pads leaves the pad and its line in view: played along each level's
// way, for as long as the tip's plate shows (fading out too), no turning pad, nor its line
// turned any way (as far as its back reaches from it), lies under the plate, neither as the
// player first comes up to the pad nor while it rides it.
TEST_F(SampleCourses, ATipLeavesTheTurningPadAndItsLineInView) {
  const char* ini = "data/tutorial/tutorial.ini";
  const auto number = [&](const char* key) { return static_cast<float>(std::atoi(IniText(ini, "main", key).c_str())); };
  // The plate's panel reaches past its text area and the page's picture (160 px wide, centred
  // on image_x) by the text's margins.
  const float left = number("plate_x");
  const float top = number("plate_y");
  const float right = left + number("image_x") + 80 + number("text_y") / 2;
  const float bottom = top + 2 * number("text_y") + number("text_size_y");
  ASSERT_GT(right, left);
  ASSERT_GT(bottom, top);
  int shown = 0;
  ForEachCourse([&](int track, int level, Wexo::LevelRunner& runner) {
    Wexo::cContext& context = runner.context();
    Wexo::cLevel& world = *context.mLevel;
    const std::vector<Wexo::cJumpad*> pads = TurningPads(world);
    if (pads.empty()) return;
    // How far each pad's back, and the line drawn on it, reaches from the pad.
    std::vector<float> reaches;
    for (Wexo::cJumpad* pad : pads) {
      float reach = 0;
      for (Wexo::cInstance* member : world.mObjects) {
        if (member->TypeId() != Wexo::kTypeJumpadBack || member->mParent != pad->mParent) continue;
        reach = std::max({reach, -member->mBoxY, member->mBoxY + member->mBoxH});
      }
      reaches.push_back(reach);
    }
    std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
    ASSERT_NE(player, nullptr);
    const int ticks = static_cast<int>(player->solution().budgetMs / 10);
    bool reported = false;
    for (int i = 0; i < ticks && !context.IsExitReached() && !reported; ++i) {
      player->Steer(context);
      runner.Tick();
      if (!context.IsTutorialShown()) continue;
      ++shown;
      for (std::size_t p = 0; p < pads.size() && !reported; ++p) {
        const float x = pads[p]->mX - world.mViewMin.mX;
        const float y = pads[p]->mY - world.mViewMin.mY;
        const float r = reaches[p];
        if (x + r > left && x - r < right && y + r > top && y - r < bottom) {
          reported = true;
          ADD_FAILURE() << MapName(track, level) << ": at tick " << i << " (the hero at x " << context.mHero->mX
                        << ") the tip's plate covers the turning pad at x " << pads[p]->mX << " or its line (on the "
                        << "screen at " << x << ", " << y << ")";
        }
      }
    }
  });
  EXPECT_GT(shown, 0);
}

// Every move through the air of 250 ms or more on a level's way (a jump over a pit or onto a
// step, a double jump, a run off a drop, a throw from a pad, a knock-out's throw) comes down
// where the player saw it when they had to act: the near edge of what it lands on (the far bank
// of a pit, the foot of a drop, a step's corner, the first plate, the rope it catches, the water)
// was inside the view, by a take-off's slack on the way's side, when the hero left what held it.
// A player who cannot see the landing jumps blind and loses there.
class SampleLandings : public SampleCourses, public ::testing::WithParamInterface<int> {};

TEST_P(SampleLandings, EveryLandingsNearEdgeIsInViewWhenThePlayerMustAct) {
  constexpr int kLongMoveTicks = 25;
  // What of the landing must show inside the view's edges: a strip of the ground, not a pixel.
  constexpr float kShown = 16;
  constexpr float kStep = 4;
  int moves = 0;
  ForEachCourseOf(GetParam(), [&](int track, int level, Wexo::LevelRunner& runner) {
    std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
    ASSERT_NE(player, nullptr);
    Wexo::cContext& context = runner.context();
    Wexo::cHero& hero = *context.mHero;
    Wexo::cLevel& world = *context.mLevel;
    // A jump pressed as early as the track's players may press it leaves that much sooner, with
    // the view that much further back.
    const float slack = static_cast<float>(samplegen::sections::kTrackSlackMs[track]) *
                        samplegen::HeroReach::kRunSpeed / 1000;
    const auto holds = [&](Wexo::SolutionCondition::Kind kind) {
      Wexo::SolutionCondition condition;
      condition.kind = kind;
      return Wexo::SolutionConditionHolds(condition, context);
    };
    struct TakeOff {
      int tick;
      Wexo::FPoint hero, viewMin, viewMax;
    };
    std::optional<TakeOff> takeOff;
    TakeOff last{0, {hero.mX, hero.mY}, world.mViewMin, world.mViewMax};
    int knockouts = context.mMonstersKnockedOut;
    const auto land = [&](int tick) {
      const TakeOff from = *takeOff;
      takeOff.reset();
      if (tick - from.tick < kLongMoveTicks) return;
      ++moves;
      const float dir = hero.mX >= from.hero.mX ? 1.f : -1.f;
      // Back along the ground landed on towards the take-off, to where it begins.
      Wexo::FPoint edge{hero.mX, hero.mY};
      if (const std::optional<float> floor = FloorNear(world, edge.mX, edge.mY, 12);
          floor && holds(Wexo::SolutionCondition::kGround)) {
        edge.mY = *floor;
        while ((edge.mX - dir * kStep - from.hero.mX) * dir > 0) {
          const std::optional<float> next = FloorNear(world, edge.mX - dir * kStep, edge.mY, 12);
          if (!next) break;
          edge = {edge.mX - dir * kStep, *next};
        }
      }
      const float left = from.viewMin.mX + kShown + (dir < 0 ? slack : 0);
      const float right = from.viewMax.mX - kShown - (dir > 0 ? slack : 0);
      const bool seen = edge.mX >= left && edge.mX <= right && edge.mY >= from.viewMin.mY + kShown &&
                        edge.mY <= from.viewMax.mY - kShown;
      EXPECT_TRUE(seen) << MapName(track, level) << ": from x " << from.hero.mX << ", y " << from.hero.mY
                        << " (tick " << from.tick << ") the hero lands at x " << hero.mX << ", y " << hero.mY
                        << " after " << (tick - from.tick) * 10 << " ms; what it lands on begins at x " << edge.mX
                        << ", y " << edge.mY << ", " << std::max(edge.mX - right, left - edge.mX)
                        << " px out of the view across and " << std::max(edge.mY - (from.viewMax.mY - kShown),
                                                                           from.viewMin.mY + kShown - edge.mY)
                        << " px up or down";
    };
    const int ticks = static_cast<int>(player->solution().budgetMs / 10);
    for (int i = 0; i < ticks && !context.IsExitReached(); ++i) {
      player->Steer(context);
      runner.Tick();
      const bool air = holds(Wexo::SolutionCondition::kAir) && !holds(Wexo::SolutionCondition::kPad);
      // A warrior knocked out throws the hero on: a new move, out of the player's hands.
      if (takeOff && context.mMonstersKnockedOut != knockouts) {
        land(i);
        takeOff = TakeOff{i, {hero.mX, hero.mY}, world.mViewMin, world.mViewMax};
      }
      knockouts = context.mMonstersKnockedOut;
      if (air && !takeOff) takeOff = last;
      if (!air && takeOff) land(i);
      last = {i, {hero.mX, hero.mY}, world.mViewMin, world.mViewMax};
    }
    EXPECT_TRUE(context.IsExitReached()) << MapName(track, level) << ": the way does not win";
  });
  EXPECT_GT(moves, 20);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleLandings, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

}  // namespace

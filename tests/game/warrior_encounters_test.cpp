// Meetings with the walking warriors of the sample levels. The hero walks into a warrior and,
// after the blow, walks on, turns back, jumps at once or late, turns back jumping, or stands
// still. Whatever it does, the blow is followed by a second of safety: never two stars lost
// within a second. Every kind, placed as its level places it, is met on a floor of its own from
// either side: whatever the hero does but stand still, it gets clear of the warrior with no
// second star, past it or back the way it came, beyond where any runner follows (a runner is
// slower than the hero, so one that gives chase falls behind and gives up). Every warrior the
// designed levels' ways meet is met where the way meets it: at least one of the moving ways gets
// past it or away (a hero that only holds a direction stops at the next face, where a warrior
// that catches up strikes again, a second later), and a hero that runs back the way it came gets
// clear before a face behind it stops it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "formats/ImageLib.h"
#include "game/core/IniReader.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cWarrior.h"
#include "game/enemies/cWarriorPreset.h"
#include "game/objects/cBullet.h"
#include "game/objects/cLaunchStone.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "platform/testing/faults.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/ScopedObjectMaker.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/Solution.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using wexo_sample_levels::kJumpKey;
using wexo_sample_levels::kLeftKey;
using wexo_sample_levels::kRightKey;
using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::MapName;

// The hero's safe time after a blow.
constexpr int kSafeTicks = 100;
// How long the hero may take to reach the warrior, and how long the meeting is watched after
// the first blow.
constexpr int kApproachTicks = 1500;
constexpr int kAfterTicks = 800;
// Past: beyond the warrior by this much on its far side; away: this far from it on the near
// side (out of reach of its strike).
constexpr float kPastBy = 60;
constexpr float kAwayBy = 120;
// Clear: this far from the warrior on either side, beyond the reach in which the samples'
// runners keep up a chase (1.2 x their run_dist of 150, from box to box).
constexpr float kClearBy = 300;
// A star lost this close to the warrior is its doing.
constexpr float kNear = 90;

enum class After { kWalkOn, kTurnBack, kJump, kJumpLate, kTurnBackJumping, kStandStill };
constexpr After kAfters[] = {After::kWalkOn,           After::kTurnBack,   After::kJump, After::kJumpLate,
                             After::kTurnBackJumping, After::kStandStill};
// A late jump comes this long after the blow, when the warrior may be at the hero again.
constexpr int kLateJumpTicks = 60;

const char* Name(After after) {
  switch (after) {
    case After::kWalkOn: return "walks on";
    case After::kTurnBack: return "turns back";
    case After::kJump: return "jumps";
    case After::kJumpLate: return "jumps late";
    case After::kTurnBackJumping: return "turns back jumping";
    case After::kStandStill: return "stands still";
  }
  return "";
}

struct Outcome {
  bool hurt = false;
  // The fewest ticks between two stars lost, and the stars the warrior took after the first it
  // took itself (a stone it threw before may come first).
  int shortestGap = 1 << 30;
  int nearLossesAfterFirst = 0;
  // The hero got past the warrior or away from it (or knocked it out) alive; and clear of it.
  bool pastOrAway = false;
  bool clear = false;
  std::string text;
};

// From the runner's present tick: the hero walks into the warrior, then does `after`. A moving
// hero's meeting ends once it is clear of the warrior; one that stands still is watched for the
// whole time.
Outcome Meet(Wexo::LevelRunner& runner, Wexo::cWarrior& warrior, After after) {
  Wexo::cContext& context = runner.context();
  Wexo::cHero& hero = *context.mHero;
  auto key = [&](int slot, bool down) { context.SetHeroKey(slot, down, context.mGameTime + 1); };
  for (int slot = 0; slot < Wexo::cHeroControls::kKeySlots; ++slot) key(slot, false);
  const bool fromLeft = hero.mX < warrior.mX;
  const int toward = fromLeft ? kRightKey : kLeftKey;
  const int back = fromLeft ? kLeftKey : kRightKey;
  key(toward, true);
  Outcome outcome;
  outcome.text = std::string("kind ") + std::to_string(warrior.mKind) + " from the " + (fromLeft ? "left" : "right") +
                 ", " + Name(after) + ":";
  float armor = context.mArmor;
  int lastLoss = -1;
  int firstLoss = -1;
  bool nearLoss = false;
  for (int tick = 0; tick < (firstLoss < 0 ? kApproachTicks : firstLoss + kAfterTicks); ++tick) {
    runner.Tick();
    if (context.mArmor < armor) {
      const bool near = std::fabs(hero.mX - warrior.mX) < kNear;
      outcome.text += " star lost at tick " + std::to_string(tick) + (near ? " by the warrior" : " elsewhere") +
                      " (hero x " + std::to_string(static_cast<int>(hero.mX)) + ", warrior x " +
                      std::to_string(static_cast<int>(warrior.mX)) + ");";
      if (lastLoss >= 0) outcome.shortestGap = std::min(outcome.shortestGap, tick - lastLoss);
      if (nearLoss && near) ++outcome.nearLossesAfterFirst;
      nearLoss = nearLoss || near;
      lastLoss = tick;
      if (firstLoss < 0) {
        firstLoss = tick;
        outcome.hurt = true;
        switch (after) {
          case After::kWalkOn:
            break;
          case After::kTurnBack:
            key(toward, false);
            key(back, true);
            break;
          case After::kJump:
            key(kJumpKey, true);
            break;
          case After::kJumpLate:
            break;
          case After::kTurnBackJumping:
            key(toward, false);
            key(back, true);
            key(kJumpKey, true);
            break;
          case After::kStandStill:
            key(toward, false);
            break;
        }
      }
    }
    armor = context.mArmor;
    if (after == After::kJumpLate && firstLoss >= 0 && tick == firstLoss + kLateJumpTicks) key(kJumpKey, true);
    if (hero.mDeathState != 0 || context.IsLevelOver()) break;
    const bool out = !warrior.IsAlive() || warrior.mWarriorState == Wexo::kWarriorKnockedOut;
    const float beyond = fromLeft ? hero.mX - warrior.mX : warrior.mX - hero.mX;
    if (out || beyond > kPastBy || (firstLoss >= 0 && beyond < -kAwayBy)) outcome.pastOrAway = true;
    if (out || beyond > kClearBy || (firstLoss >= 0 && beyond < -kClearBy)) {
      outcome.clear = true;
      if (after != After::kStandStill) break;
    }
  }
  outcome.text += " the hero ends at x " + std::to_string(static_cast<int>(hero.mX)) + (hero.mDeathState != 0 ? " dead" : "") +
                  ", the warrior at x " + std::to_string(static_cast<int>(warrior.mX)) +
                  (warrior.mWarriorState == Wexo::kWarriorKnockedOut ? " knocked out" : "");
  return outcome;
}

Wexo::cWarrior* WarriorAt(Wexo::cContext& context, int index) {
  return dynamic_cast<Wexo::cWarrior*>(context.mLevel->mObjects[index]);
}

class WarriorEncounters : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    Wexo::RegisterLevelObjectClasses();
  }
  Wexo::testing::ScratchFolder folder{"wexo-warrior-encounters"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

// A warrior as a sample level places it.
struct Placed {
  int kind = 0;
  std::uint32_t kindValue = 0;
  std::uint32_t idleTime = 0;
  int patrolX = 0;
  Wexo::FPoint boxOffset;
  Wexo::FPoint boxSize;
  std::string level;
};

// The first warrior of each kind in the sample levels, an awake one where there is one.
std::map<int, Placed> SampleKinds() {
  std::map<int, Placed> kinds;
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      Wexo::LevelRunner runner;
      runner.Load(wexo_sample_levels::LevelPath(track, level));
      for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
        const auto* w = dynamic_cast<const Wexo::cWarrior*>(object);
        if (w == nullptr) continue;
        const auto known = kinds.find(w->mKind);
        if (known != kinds.end() && (known->second.kindValue != 0 || w->mKindValue == 0)) continue;
        kinds[w->mKind] = {w->mKind,        w->mKindValue,           w->mIdleTime, w->mPatrolRangeX,
                           {w->mBoxX, w->mBoxY}, {w->mBoxW, w->mBoxH}, MapName(track, level)};
      }
    }
  }
  return kinds;
}

// The warrior at x 600 on a floor 8000 px long, the hero 500 px to one side of it.
bool WriteFloor(const Placed& w, bool heroLeft) {
  constexpr float kWarriorX = 600;
  constexpr float kFloorY = 100;
  Wexo::MapBuilder map;
  map.Size(8000, 2000);
  Wexo::MapProtoBuilder& hero =
      map.Proto(Wexo::kTypeHero).Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
  map.Object(hero).Position(heroLeft ? kWarriorX - 500 : kWarriorX + 500, kFloorY).Box(-11, -40, 22, 40);
  Wexo::MapProtoBuilder& warrior =
      map.Proto(Wexo::kTypeWarrior).Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
  map.Object(warrior)
      .Position(kWarriorX, kFloorY)
      .Box(w.boxOffset.mX, w.boxOffset.mY, w.boxSize.mX, w.boxSize.mY)
      .Effect("kind", w.kind)
      .Effect("kind_value", w.kindValue)
      .Effect("idle_time", w.idleTime)
      .Effect("patrol_x", w.patrolX);
  map.Wall(-4000, kFloorY, 4000, kFloorY, 0x01);
  return map.Write("floor.map");
}

// Loads the floor WriteFloor wrote; its warrior, null when the level has no hero or no warrior.
Wexo::cWarrior* LoadFloor(Wexo::LevelRunner& runner) {
  runner.Load("floor.map");
  if (runner.context().mHero == nullptr) return nullptr;
  Wexo::cWarrior* warrior = nullptr;
  for (Wexo::cInstance* object : runner.context().mLevel->mObjects) {
    if (auto* w = dynamic_cast<Wexo::cWarrior*>(object)) warrior = w;
  }
  return warrior;
}

TEST_F(WarriorEncounters, EveryKindOnOpenGroundFromEitherSide) {
  const std::map<int, Placed> kinds = SampleKinds();
  ASSERT_FALSE(kinds.empty());
  for (const auto& [kind, placed] : kinds) {
    for (const bool heroLeft : {true, false}) {
      ASSERT_TRUE(WriteFloor(placed, heroLeft));
      for (const After after : kAfters) {
        Wexo::LevelRunner runner;
        Wexo::cWarrior* warrior = LoadFloor(runner);
        ASSERT_NE(warrior, nullptr);
        const Outcome o = Meet(runner, *warrior, after);
        SCOPED_TRACE("as in " + placed.level + ": " + o.text);
        EXPECT_TRUE(o.hurt);
        EXPECT_GE(o.shortestGap, kSafeTicks);
        if (after == After::kStandStill) continue;
        EXPECT_EQ(o.nearLossesAfterFirst, 0);
        EXPECT_TRUE(o.clear);
      }
    }
  }
}

// A thrower throws only while the player sees it, judged by where it stands: one that walked a
// long beat from where it started, standing wholly in view with the hero in reach, still throws
// (the unit's world box reaches back to its start, so a beat wider than the view must not keep
// it quiet); and never at the back of a hero that looks away from it.
TEST_F(WarriorEncounters, AThrowerInViewThrowsHoweverFarItWalkedFromItsStartButNotAtTheHerosBack) {
  const std::map<int, Placed> kinds = SampleKinds();
  int throwers = 0;
  for (const auto& [kind, placed] : kinds) {
    ASSERT_TRUE(WriteFloor(placed, true));
    Wexo::LevelRunner runner;
    Wexo::cWarrior* warrior = LoadFloor(runner);
    ASSERT_NE(warrior, nullptr);
    if (!warrior->CanThrowAtAll()) continue;
    ++throwers;
    SCOPED_TRACE("as in " + placed.level);
    Wexo::cHero& hero = *runner.context().mHero;
    // The hero kept near it while the view comes to rest on the hero.
    for (int tick = 0; tick < 100; ++tick) {
      hero.mX = warrior->mX - 150;
      runner.Tick();
    }
    hero.mX = warrior->mX - 150;
    Wexo::FPoint min;
    Wexo::FPoint max;
    Wexo::TargetRect(*warrior, min, max);
    ASSERT_TRUE(runner.context().mLevel->IsBoxWithinView(min, max));
    hero.mFacing = 0;
    ASSERT_TRUE(warrior->CanThrow(true, false)) << "a thrower near its start does not throw";
    for (const float walked : {-1500.0f, 1500.0f}) {
      const Wexo::FPoint start = warrior->mStart;
      warrior->mStart.mX = warrior->mX + walked;
      EXPECT_TRUE(warrior->CanThrow(true, false)) << "started " << walked << " px away";
      warrior->mStart = start;
    }
    // Nothing at the hero's back: turned away, as a hero that has passed it and runs on.
    hero.mFacing = 1;
    EXPECT_FALSE(warrior->CanThrow(true, false)) << "thrown at the back of a hero looking away";
  }
  EXPECT_GT(throwers, 0);
}

// A running jump that comes down on a warrior knocks it out, whichever side the hero comes from
// and whether the warrior sleeps or stands awake: one that sees the hero coming turns to it in
// the last moments of the jump, and shows its wind-up before the strike that would hurt a hero
// landing then. The take-offs span those that come down on its box from above (at full run, as
// the levels' ways measure them from the warrior). The throwers, met on ledges, shoot a hero in
// the air instead.
TEST_F(WarriorEncounters, ARunningJumpThatComesDownOnAWarriorKnocksItOut) {
  constexpr float kTakeOffs[] = {230, 240, 250, 260, 265};
  // A sleeper starts asleep with no wait; an idle wait this long keeps any kind standing awake.
  constexpr std::uint32_t kAwake = 5000;
  const std::map<int, Placed> kinds = SampleKinds();
  ASSERT_FALSE(kinds.empty());
  for (auto [kind, placed] : kinds) {
    for (const std::uint32_t kindValue : {std::uint32_t{0}, kAwake}) {
      placed.kindValue = kindValue;
      placed.patrolX = 40;
      for (const bool heroLeft : {true, false}) {
        ASSERT_TRUE(WriteFloor(placed, heroLeft));
        for (const float takeOff : kTakeOffs) {
          Wexo::LevelRunner runner;
          Wexo::cWarrior* warrior = LoadFloor(runner);
          ASSERT_NE(warrior, nullptr);
          Wexo::cContext& context = runner.context();
          Wexo::cHero& hero = *context.mHero;
          if (warrior->CanThrowAtAll() || (kindValue == 0 && !warrior->CanSleep())) break;
          context.SetHeroKey(heroLeft ? kRightKey : kLeftKey, true, context.mGameTime + 1);
          const float armor = context.mArmor;
          int pressed = -1;
          for (int tick = 0; tick < kApproachTicks && warrior->mWarriorState != Wexo::kWarriorKnockedOut &&
                             context.mArmor == armor;
               ++tick) {
            if (pressed < 0 && std::fabs(warrior->mX - hero.mX) <= takeOff) {
              context.SetHeroKey(kJumpKey, true, context.mGameTime + 1);
              pressed = tick;
            }
            if (pressed >= 0 && tick == pressed + 20) context.SetHeroKey(kJumpKey, false, context.mGameTime + 1);
            runner.Tick();
          }
          const std::string what = "kind " + std::to_string(kind) + (kindValue == 0 ? " asleep" : " awake") +
                                   ", the hero from the " + (heroLeft ? "left" : "right") + ", taking off " +
                                   std::to_string(static_cast<int>(takeOff)) + " px before it";
          EXPECT_EQ(context.mArmor, armor) << what << ": a star lost, the warrior in state " << warrior->mWarriorState;
          EXPECT_EQ(warrior->mWarriorState, Wexo::kWarriorKnockedOut) << what;
        }
      }
    }
  }
}

// The columns and rows of a picture's frames where the figure shows (alpha 128 or more), counted
// in the frame; with `feet`, only the figure's lowest `feet` rows in each frame. One extent for
// each frame.
struct Shown {
  int first = 1 << 30;
  int last = -1;
  int top = 1 << 30;
  int bottom = -1;
  void Take(int x, int y) {
    first = std::min(first, x);
    last = std::max(last, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

struct Frames {
  int width = 0;
  int height = 0;
  std::vector<Shown> shown;
};

Frames ShownFrames(const char* ini, const char* section, int feet = 0) {
  char name[256] = {};
  Wexo::IniGetString(ini, section, "name", name, sizeof name);
  Wexo::IniSection values(ini, section);
  const int count = values.GetIntOrDefault("frames");
  Frames out;
  std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(name, false));
  if (image == nullptr || count <= 0 || image->mHeight % count != 0) return out;
  out.width = image->mWidth;
  out.height = image->mHeight / count;
  for (int frame = 0; frame < count; ++frame) {
    auto opaque = [&](int x, int y) {
      return (image->mBits[static_cast<std::ptrdiff_t>(frame * out.height + y) * image->mWidth + x] >> 24) >= 128;
    };
    Shown all;
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        if (opaque(x, y)) all.Take(x, y);
      }
    }
    Shown part;
    for (int y = std::max(0, all.bottom + 1 - (feet > 0 ? feet : out.height)); y <= all.bottom; ++y) {
      for (int x = 0; x < out.width; ++x) {
        if (opaque(x, y)) part.Take(x, y);
      }
    }
    out.shown.push_back(part);
  }
  return out;
}

// A figure or part of it in the world, drawn as the unit draws its frame now (into its frame
// rectangle, mirrored when it faces the other way).
struct Span {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
};

Span InWorld(const Wexo::cInstance& unit, bool mirrored, const Frames& frames, const Shown& shown) {
  const float sx = unit.mBoxW / static_cast<float>(frames.width);
  const float sy = unit.mBoxH / static_cast<float>(frames.height);
  const float x0 = unit.mX + unit.mBoxX;
  const float y0 = unit.mY + unit.mBoxY;
  const float first = mirrored ? static_cast<float>(frames.width - 1 - shown.last) : static_cast<float>(shown.first);
  const float last = mirrored ? static_cast<float>(frames.width - 1 - shown.first) : static_cast<float>(shown.last);
  return {x0 + first * sx, x0 + (last + 1) * sx, y0 + static_cast<float>(shown.top) * sy,
          y0 + static_cast<float>(shown.bottom + 1) * sy};
}

// The union over every frame of an animation.
Shown Union(const Frames& frames) {
  Shown all;
  for (const Shown& s : frames.shown) {
    if (s.last < 0) continue;
    all.Take(s.first, s.top);
    all.Take(s.last, s.bottom);
  }
  return all;
}

const char* const kWarriorSections[Wexo::kWarriorAnimationCount] = {
    "idle0",        "idle1",    "idle2",     "idle3",     "move",      "run",
    "attack_intro", "hit_prefix", "hit_start", "hit_process", "hit_postfix", "hit_delay",
    "attack_outro", "throw_in", "throw_out", "throw_delay", "sleep",     "sleep_out"};

// Every kind's box is the body a player sees: standing and walking, its edges are the figure's
// (head to tail, the top of its back, the ground under its feet) within a few pixels, facing
// either way; in no other pose (asleep, striking, waking) does the figure reach out of it by more
// than that, but for a thrower's arm as it throws and a spin. A box narrower than the figure
// would let a hero land on a panda's drawn back and fall past it to the ground beside it, where
// it wakes and hurts.
TEST_F(WarriorEncounters, EveryKindsBoxIsItsDrawnBody) {
  constexpr float kFewPx = 3;
  const std::map<int, Placed> kinds = SampleKinds();
  ASSERT_FALSE(kinds.empty());
  for (auto [kind, placed] : kinds) {
    ASSERT_TRUE(WriteFloor(placed, true));
    Wexo::LevelRunner runner;
    Wexo::cWarrior* warrior = LoadFloor(runner);
    ASSERT_NE(warrior, nullptr);
    const char* ini = Wexo::WarriorIniPath(kind);
    for (int animation = 0; animation < Wexo::kWarriorAnimationCount; ++animation) {
      const std::string section = kWarriorSections[animation];
      if (!warrior->mWarriorPreset->Has(animation) || section.rfind("throw_", 0) == 0) continue;
      // A spin is drawn turned about the box's middle, not as its frames stand.
      const bool spin = section == "hit_start" || section == "hit_process";
      if (spin && warrior->mWarriorPreset->mAttackRotate > 0) continue;
      const Frames frames = ShownFrames(ini, section.c_str());
      ASSERT_FALSE(frames.shown.empty()) << ini << " [" << section << "]";
      const bool standing = section == "idle0" || section == "idle1" || section == "move";
      for (const int facing : {-1, 1}) {
        warrior->SetFacing(facing);
        warrior->PlayAnimation(animation, true, false, true);
        const float scale = warrior->mBoxW / static_cast<float>(frames.width);
        const float few = kFewPx * scale;
        const Span box{warrior->mX + warrior->mBoundX, warrior->mX + warrior->mBoundX + warrior->mBoundW,
                       warrior->mY + warrior->mBoundY, warrior->mY + warrior->mBoundY + warrior->mBoundH};
        for (std::size_t i = 0; i < frames.shown.size(); ++i) {
          const Span f = InWorld(*warrior, facing == 1, frames, frames.shown[i]);
          const std::string what = "kind " + std::to_string(kind) + " [" + section + "] frame " + std::to_string(i) +
                                   " facing " + std::to_string(facing) + ": figure " + std::to_string(f.left) + " to " +
                                   std::to_string(f.right) + ", top " + std::to_string(f.top) + "; box " +
                                   std::to_string(box.left) + " to " + std::to_string(box.right) + ", top " +
                                   std::to_string(box.top);
          EXPECT_GE(f.left, box.left - few) << what;
          EXPECT_LE(f.right, box.right + few) << what;
          EXPECT_GE(f.top, box.top - few) << what;
          EXPECT_LE(f.bottom, box.bottom + few) << what;
          if (!standing) continue;
          EXPECT_LE(f.left, box.left + few) << what;
          EXPECT_GE(f.right, box.right - few) << what;
          EXPECT_LE(f.top, box.top + few) << what;
          EXPECT_GE(f.bottom, box.bottom - few) << what;
        }
      }
    }
  }
}

// A hero that comes down with its drawn paws on a warrior's drawn back knocks it out, however
// little of the back they come down on: dropped from above so that its paws (the cat's lowest
// rows as it falls) meet only the outer few pixels of the figure, at its head or its tail, the
// hero facing either way, every kind asleep and awake, turned either way.
TEST_F(WarriorEncounters, PawsOnTheOuterPartOfAWarriorsBackKnockItOut) {
  constexpr float kOnTheBack = 4;
  constexpr std::uint32_t kAwake = 5000;
  const char* const cat = "data\\objects\\hero\\cat.ini";
  const std::map<int, Placed> kinds = SampleKinds();
  ASSERT_FALSE(kinds.empty());
  const Frames paws = ShownFrames(cat, "jump_down", 3);
  ASSERT_FALSE(paws.shown.empty());
  for (auto [kind, placed] : kinds) {
    for (const std::uint32_t kindValue : {std::uint32_t{0}, kAwake}) {
      for (const int patrol : {40, -40}) {
        placed.kindValue = kindValue;
        placed.patrolX = patrol;
        ASSERT_TRUE(WriteFloor(placed, true));
        for (const int heroFacing : {-1, 1}) {
          for (const int end : {-1, 1}) {
            Wexo::LevelRunner runner;
            Wexo::cWarrior* warrior = LoadFloor(runner);
            ASSERT_NE(warrior, nullptr);
            Wexo::cContext& context = runner.context();
            Wexo::cHero& hero = *context.mHero;
            // Far from the warrior, the hero appears, then turns the way it will fall and stops.
            const int key = heroFacing == 1 ? kRightKey : kLeftKey;
            for (int tick = 0; tick < 200; ++tick) runner.Tick();
            context.SetHeroKey(key, true, context.mGameTime + 1);
            for (int tick = 0; tick < 3; ++tick) runner.Tick();
            context.SetHeroKey(key, false, context.mGameTime + 1);
            for (int tick = 0; tick < 100; ++tick) runner.Tick();
            if (kindValue == 0 && warrior->mWarriorState != Wexo::kWarriorSleeping) break;
            const Frames figure = ShownFrames(Wexo::WarriorIniPath(kind), kWarriorSections[warrior->mAnimIndex]);
            ASSERT_FALSE(figure.shown.empty());
            const Span body = InWorld(*warrior, warrior->mFacing == 1, figure, Union(figure));
            // Each frame's paws relative to the hero's position, as drawn facing that way.
            float innermost = end == 1 ? -1e9f : 1e9f;
            hero.PlayAnimation(Wexo::cHero::kAnimJumpDown, false, false, true);
            for (const Shown& frame : paws.shown) {
              const Span p = InWorld(hero, heroFacing == -1, paws, frame);
              innermost = end == 1 ? std::max(innermost, p.left - hero.mX) : std::min(innermost, p.right - hero.mX);
            }
            const float x = end == 1 ? body.right - kOnTheBack - innermost : body.left + kOnTheBack - innermost;
            hero.SetPosition({x, body.top - 80});
            hero.mVelocity = {0, 0};
            const float armor = context.mArmor;
            for (int tick = 0; tick < 200 && warrior->mWarriorState != Wexo::kWarriorKnockedOut && context.mArmor == armor;
                 ++tick) {
              runner.Tick();
            }
            const std::string what = "kind " + std::to_string(kind) + (kindValue == 0 ? " asleep" : " awake") +
                                     " facing " + std::to_string(warrior->mFacing) + ", the hero facing " +
                                     std::to_string(heroFacing) + " on its " + (end == 1 ? "right" : "left") +
                                     " end, dropped at x " + std::to_string(x) + " on a figure from " +
                                     std::to_string(body.left) + " to " + std::to_string(body.right);
            EXPECT_EQ(hero.mFacing, heroFacing == 1 ? 0 : 1) << what;
            EXPECT_EQ(context.mArmor, armor) << what << ": a star lost";
            EXPECT_EQ(warrior->mWarriorState, Wexo::kWarriorKnockedOut) << what << ": state " << warrior->mWarriorState;
          }
        }
      }
    }
  }
}

// Where the way first stands on the ground within 250 px of an awake warrior, level with it.
struct Meeting {
  int track;
  int level;
  int tick;
  int object;
};

// `placed` gets the number of warriors the level places.
std::vector<Meeting> MeetingsOf(int track, int level, int& placed) {
  std::vector<Meeting> meetings;
  placed = 0;
  std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
  if (player == nullptr) return meetings;
  Wexo::LevelRunner runner;
  runner.Load(wexo_sample_levels::LevelPath(track, level));
  Wexo::cContext& context = runner.context();
  const Wexo::cHero* hero = context.mHero;
  if (hero == nullptr) return meetings;
  std::vector<bool> met(static_cast<std::size_t>(context.mLevel->mObjects.Count()), false);
  for (int i = 0; i < context.mLevel->mObjects.Count(); ++i) {
    if (WarriorAt(context, i) != nullptr) ++placed;
  }
  const int ticks = static_cast<int>(player->solution().budgetMs / 10);
  for (int tick = 0; tick < ticks && !context.IsLevelOver(); ++tick) {
    for (int i = 0; i < context.mLevel->mObjects.Count() && hero->mAirborne == 0 && hero->mSwimming == 0; ++i) {
      const Wexo::cWarrior* w = WarriorAt(context, i);
      if (w == nullptr || met[static_cast<std::size_t>(i)] || !w->IsAwake() ||
          w->mWarriorState == Wexo::kWarriorKnockedOut || std::fabs(w->mX - hero->mX) >= 250 ||
          std::fabs(w->mY - hero->mY) >= 40) {
        continue;
      }
      met[static_cast<std::size_t>(i)] = true;
      meetings.push_back({track, level, tick, i});
    }
    player->Steer(context);
    runner.Tick();
  }
  return meetings;
}

// Each level's ways on their own, so that the levels run side by side.
class WaysMeetingWarriors : public WarriorEncounters,
                            public ::testing::WithParamInterface<wexo_sample_levels::LevelOfTrack> {};

TEST_P(WaysMeetingWarriors, EveryWarriorTheWaysMeet) {
  const auto [track, level] = GetParam();
  int placed = 0;
  const std::vector<Meeting> meetings = MeetingsOf(track, level, placed);
  // A way that passes its level's warriors by on other floors or in the air, or a search that
  // finds nothing, would leave the level untried.
  EXPECT_TRUE(placed == 0 || !meetings.empty())
      << "the way through " << MapName(track, level) << " meets none of its " << placed << " warriors";
  for (const Meeting& m : meetings) {
    std::string escapes;
    std::string pinned;
    for (const After after : kAfters) {
      // The way played up to the meeting again, then the meeting.
      std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
      ASSERT_NE(player, nullptr);
      Wexo::LevelRunner runner;
      runner.Load(wexo_sample_levels::LevelPath(track, level));
      Wexo::cContext& context = runner.context();
      for (int tick = 0; tick < m.tick; ++tick) {
        player->Steer(context);
        runner.Tick();
      }
      Wexo::cWarrior* warrior = WarriorAt(context, m.object);
      ASSERT_NE(warrior, nullptr);
      const Outcome o = Meet(runner, *warrior, after);
      const std::string text = MapName(track, level) + " at " + std::to_string(m.tick) + " ticks: " + o.text;
      EXPECT_GE(o.shortestGap, kSafeTicks) << text;
      if (after != After::kStandStill && o.pastOrAway && o.nearLossesAfterFirst == 0) escapes += "\n  " + text;
      if (after != After::kStandStill && !(o.pastOrAway && o.nearLossesAfterFirst == 0)) pinned += "\n  " + text;
      if (after == After::kTurnBack || after == After::kTurnBackJumping) {
        EXPECT_TRUE(o.clear && o.nearLossesAfterFirst == 0) << "pinned running back: " << text;
      }
    }
    EXPECT_FALSE(escapes.empty()) << "no way past or away:" << pinned;
  }
}

// The warrior or bird that threw `object`, an arrow, a stone or a bomb; null for anything else.
const Wexo::cInstance* ThrowerOf(const Wexo::cInstance* object) {
  if (const auto* arrow = dynamic_cast<const Wexo::cBullet*>(object)) {
    if (const auto* bird = dynamic_cast<const Wexo::cBombBird*>(arrow->mOwner)) return bird;
    return dynamic_cast<const Wexo::cWarrior*>(arrow->mOwner);
  }
  if (const auto* stone = dynamic_cast<const Wexo::cLaunchStone*>(object)) return stone->mThrower;
  return nullptr;
}

// Nothing hurts the hero from beyond the view: along the way through each level, and with the
// hero run on past each thrower from the way (Right held, as a player who has passed it), every
// arrow and stone a warrior throws and every bomb a bird drops leaves it while the thrower is
// wholly in view, so that the player sees where it comes from.
TEST_P(WaysMeetingWarriors, NothingIsThrownFromBeyondTheView) {
  const auto [track, level] = GetParam();
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  ASSERT_NE(way, nullptr) << "no way through " << MapName(track, level);
  const int ticks = static_cast<int>(way->solution().budgetMs / 10);
  // Each way: the way played to a tick (every 5 s), then Right alone for four seconds; -1 the
  // whole way.
  std::vector<int> runsOn = {-1};
  for (int tick = 0; tick < ticks; tick += 500) runsOn.push_back(tick);
  for (const int from : runsOn) {
    std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
    Wexo::LevelRunner runner;
    runner.Load(wexo_sample_levels::LevelPath(track, level));
    Wexo::cContext& context = runner.context();
    std::vector<const Wexo::cInstance*> seen;
    const int end = from < 0 ? ticks : from + 400;
    for (int tick = 0; tick < end && !context.IsLevelOver() && context.mHero->mDeathState == 0; ++tick) {
      if (from < 0 || tick < from) {
        player->Steer(context);
      } else if (tick == from) {
        for (int slot = 0; slot < Wexo::cHeroControls::kKeySlots; ++slot) {
          context.SetHeroKey(slot, slot == kRightKey, context.mGameTime + 1);
        }
      }
      runner.Tick();
      for (Wexo::cInstance* object : context.mLevel->mUpdateList) {
        const Wexo::cInstance* thrower = ThrowerOf(object);
        if (thrower == nullptr || !object->IsAlive() || std::find(seen.begin(), seen.end(), object) != seen.end()) continue;
        seen.push_back(object);
        // Where the thrower is: a unit's world box spans its whole way from where it started.
        Wexo::FPoint min;
        Wexo::FPoint max;
        Wexo::TargetRect(*thrower, min, max);
        EXPECT_TRUE(context.mLevel->IsBoxWithinView(min, max))
            << MapName(track, level) << (from < 0 ? ", the way" : ", run on from tick " + std::to_string(from))
            << ": at tick " << tick << " a thrower at " << min.mX << ", " << min.mY << " to " << max.mX << ", "
            << max.mY << " threw from beyond the view (" << context.mLevel->mViewMin.mX << ", "
            << context.mLevel->mViewMin.mY << " to " << context.mLevel->mViewMax.mX << ", "
            << context.mLevel->mViewMax.mY << "), the hero at " << context.mHero->mX << ", " << context.mHero->mY;
      }
      // A spent throw leaves the list and may be gone: it is forgotten by its place alone, which
      // the next may take.
      const auto& list = context.mLevel->mUpdateList;
      std::erase_if(seen, [&](const Wexo::cInstance* object) {
        return std::find(list.begin(), list.end(), object) == list.end();
      });
    }
  }
}

// A walker comes at the hero only once the player has seen it long enough to answer it: along
// the way through each level, and with Right held from points along the way where a walker is
// awake ahead (a player who runs at it rather than waiting for it, at once or after a stop of a
// few seconds, so that the walker is met at other points of its beat), every walking warrior
// that meets the hero was wholly in view, since it last came into view, for at least a person's
// reaction and a jump's rise before its box first met the hero's: nothing comes at the hero
// from beyond the view, nor from below the view's edge as the hero comes down to it. Its own
// instantiation, so that the sanitizer runs take it apart from the levels' other meetings.
class WalkersInView : public WaysMeetingWarriors {};

TEST_P(WalkersInView, WalkersAreSeenInTimeToBeAnswered) {
  // The slowest reaction of a person (0.3 s) and the rise of a jump to its top (0.4 s): a
  // walker coming at a running hero is under it by then.
  constexpr int kAnswerTicks = 70;
  // Run-ons start this often along the way while a walker is awake no farther ahead than the
  // run-on's Right takes the hero; each holds Right at once and after standing kStandTicks, long
  // enough for a walker to walk out of the view at the far end of its beat.
  constexpr int kRunOnEvery = 200;
  constexpr int kStandTicks = 300;
  constexpr int kRunOnTicks = 500;
  constexpr float kRunOnReach = 300.0f * kRunOnTicks / 100;
  const auto [track, level] = GetParam();
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  ASSERT_NE(way, nullptr) << "no way through " << MapName(track, level);
  const int ticks = static_cast<int>(way->solution().budgetMs / 10);
  struct RunOn {
    // The way played to this tick, then nothing for `stand` ticks, then Right alone; -1 the
    // whole way, which comes first and finds where the run-ons start.
    int from;
    int stand;
  };
  std::vector<RunOn> runsOn = {{-1, 0}};
  for (std::size_t run = 0; run < runsOn.size(); ++run) {
    const auto [from, stand] = runsOn[run];
    std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(track, level);
    Wexo::LevelRunner runner;
    runner.Load(wexo_sample_levels::LevelPath(track, level));
    Wexo::cContext& context = runner.context();
    const Wexo::cHero& hero = *context.mHero;
    std::vector<const Wexo::cWarrior*> walkers;
    for (int i = 0; i < context.mLevel->mObjects.Count(); ++i) {
      const Wexo::cWarrior* w = WarriorAt(context, i);
      if (w != nullptr && w->mPatrolRangeX != 0) walkers.push_back(w);
    }
    if (walkers.empty()) return;
    // The tick each walker last came wholly into view, -1 while it is not; and whether it met
    // the hero (or was knocked out) already.
    std::vector<int> inViewSince(walkers.size(), -1);
    std::vector<bool> done(walkers.size(), false);
    const int end = from < 0 ? ticks : from + stand + kRunOnTicks;
    for (int tick = 0; tick < end && !context.IsLevelOver() && hero.mDeathState == 0; ++tick) {
      if (from < 0 || tick < from) {
        player->Steer(context);
      } else if (tick == from) {
        for (int slot = 0; slot < Wexo::cHeroControls::kKeySlots; ++slot) {
          context.SetHeroKey(slot, false, context.mGameTime + 1);
        }
      }
      if (from >= 0 && tick == from + stand) context.SetHeroKey(kRightKey, true, context.mGameTime + 1);
      if (from < 0 && tick > 0 && tick % kRunOnEvery == 0 &&
          std::any_of(walkers.begin(), walkers.end(), [&](const Wexo::cWarrior* w) {
            return w->IsAwake() && w->mX > hero.mX && w->mX - hero.mX < kRunOnReach;
          })) {
        runsOn.push_back({tick, 0});
        runsOn.push_back({tick, kStandTicks});
      }
      runner.Tick();
      Wexo::FPoint heroMin;
      Wexo::FPoint heroMax;
      Wexo::TargetRect(hero, heroMin, heroMax);
      for (std::size_t i = 0; i < walkers.size(); ++i) {
        const Wexo::cWarrior& w = *walkers[i];
        if (done[i]) continue;
        if (!w.IsAlive() || w.mWarriorState == Wexo::kWarriorKnockedOut) {
          done[i] = true;
          continue;
        }
        // Its own box: the unit's world box spans its whole way from where it started.
        Wexo::FPoint min;
        Wexo::FPoint max;
        Wexo::TargetRect(w, min, max);
        if (!context.mLevel->IsBoxWithinView(min, max)) {
          inViewSince[i] = -1;
        } else if (inViewSince[i] < 0) {
          inViewSince[i] = tick;
        }
        if (min.mX > heroMax.mX || max.mX < heroMin.mX || min.mY > heroMax.mY || max.mY < heroMin.mY) continue;
        done[i] = true;
        const int seen = inViewSince[i] < 0 ? 0 : tick - inViewSince[i];
        EXPECT_GE(seen, kAnswerTicks) << MapName(track, level)
                                      << (from < 0 ? ", the way"
                                                   : ", Right held from tick " + std::to_string(from + stand) +
                                                         " after standing " + std::to_string(stand))
                                      << ": the warrior of kind " << static_cast<int>(w.mKind) << " walking from x "
                                      << w.mStart.mX << " (beat " << w.mPatrolRangeX << ") met the hero at tick "
                                      << tick << " at x " << w.mX << ", " << seen << " ticks after it came into view";
      }
    }
  }
}

// A hero that keeps what hurt it last: the blow's source, as the hero's own Hit takes it.
class BlowWitness : public Wexo::cHero {
 public:
  bool Hit(float amount, Wexo::cInstance* source, Wexo::FPoint push, int share) override {
    const Wexo::cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
    const float armor = context != nullptr ? context->mArmor : 0;
    const bool taken = cHero::Hit(amount, source, push, share);
    if (taken && context != nullptr && context->mArmor < armor) {
      const Wexo::cInstance* culprit = Culprit(source);
      if (!Strikes(culprit)) return taken;
      mBlows.push_back({source != nullptr ? source->TypeId() : std::int16_t{-1}, culprit,
                        culprit != nullptr ? culprit->TypeId() : std::int16_t{-1}});
    }
    return taken;
  }
  struct Blow {
    std::int16_t type;
    // What struck: the warrior or bird that threw or dropped it, or the trap that launched it,
    // else the source itself.
    const Wexo::cInstance* culprit;
    std::int16_t culpritType;
  };
  std::vector<Blow> mBlows;

 private:
  // Whatever strikes but the hero itself: its own air and deadly ground are no blow.
  static bool Strikes(const Wexo::cInstance* culprit) {
    return culprit != nullptr && culprit->TypeId() != Wexo::kTypeHero;
  }
  static const Wexo::cInstance* Culprit(const Wexo::cInstance* source) {
    if (const auto* bullet = dynamic_cast<const Wexo::cBullet*>(source); bullet != nullptr && bullet->mOwner != nullptr) {
      return bullet->mOwner;
    }
    if (const auto* stone = dynamic_cast<const Wexo::cLaunchStone*>(source); stone != nullptr && stone->mThrower != nullptr) {
      return stone->mThrower;
    }
    return source;
  }
};

// The way through a level with its stomps left out: a player who knocks out none of what the
// way knocks out.
std::unique_ptr<Wexo::SolutionPlayer> StomplessWay(int track, int level) {
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  if (way == nullptr) return nullptr;
  Wexo::Solution solution = way->solution();
  std::erase_if(solution.steps, [](const Wexo::SolutionStep& step) {
    return step.action == Wexo::SolutionStep::kPress && step.key == kJumpKey &&
           (step.at.kind == Wexo::SolutionCondition::kWarriorAhead || step.at.kind == Wexo::SolutionCondition::kBirdAhead);
  });
  solution.expectedKnockouts = 0;
  return std::make_unique<Wexo::SolutionPlayer>(std::move(solution));
}

// Each level's blows on their own, in an instantiation of their own for the sanitizer runs.
class BlowsInView : public WaysMeetingWarriors {
 protected:
  Wexo::testing::ScopedObjectMaker witness{Wexo::kTypeHero, &Wexo::MakeObject<BlowWitness>};
};

// Nothing hurts the hero from beyond the view: whatever strikes it (a warrior, a bird or a fish
// by its touch or its blow, a thrower's arrow or stone, a bomb, a trap's part, a boulder, a
// press, spikes, a mine) has been wholly in view for a person's reaction and a jump's rise before
// the blow lands, so that the player saw it coming. Along the way through each level with its
// stomps left out (every warrior and bird the way knocks out stays awake), and with Right held
// from points along it (a player who runs on past what throws, and at a boulder heard rolling
// before it is seen).
TEST_P(BlowsInView, NothingHurtsFromBeyondTheView) {
  constexpr int kSeenTicks = 70;
  const auto [track, level] = GetParam();
  std::unique_ptr<Wexo::SolutionPlayer> way = StomplessWay(track, level);
  ASSERT_NE(way, nullptr) << "no way through " << MapName(track, level);
  const int ticks = static_cast<int>(way->solution().budgetMs / 10);
  // The way played to a tick (every 5 s), then Right alone for four seconds; -1 the whole way.
  std::vector<int> runsOn = {-1};
  for (int tick = 0; tick < ticks; tick += 500) runsOn.push_back(tick);
  for (const int from : runsOn) {
    std::unique_ptr<Wexo::SolutionPlayer> player = StomplessWay(track, level);
    Wexo::LevelRunner runner;
    runner.Load(wexo_sample_levels::LevelPath(track, level));
    Wexo::cContext& context = runner.context();
    auto* hero = dynamic_cast<BlowWitness*>(context.mHero);
    ASSERT_NE(hero, nullptr);
    // The tick each object in the update list last came wholly into view; absent while it is not.
    std::map<const Wexo::cInstance*, int> inViewSince;
    const int end = from < 0 ? ticks * 2 : from + 400;
    for (int tick = 0; tick < end && !context.IsLevelOver() && hero->mDeathState == 0; ++tick) {
      if (from < 0 || tick < from) {
        player->Steer(context);
      } else if (tick == from) {
        for (int slot = 0; slot < Wexo::cHeroControls::kKeySlots; ++slot) {
          context.SetHeroKey(slot, slot == kRightKey, context.mGameTime + 1);
        }
      }
      hero->mBlows.clear();
      runner.Tick();
      for (const BlowWitness::Blow& blow : hero->mBlows) {
        const auto seen = inViewSince.find(blow.culprit);
        const int shown = seen == inViewSince.end() ? 0 : tick - seen->second;
        EXPECT_GE(shown, kSeenTicks) << MapName(track, level)
                                     << (from < 0 ? ", the way" : ", Right held from tick " + std::to_string(from))
                                     << ": at tick " << tick << " a blow by an object of type " << blow.type
                                     << " (struck by one of type " << blow.culpritType << ") at the hero at " << hero->mX << ", " << hero->mY << ", " << shown
                                     << " ticks after what struck came wholly into view (view "
                                     << context.mLevel->mViewMin.mX << ", " << context.mLevel->mViewMin.mY << " to "
                                     << context.mLevel->mViewMax.mX << ", " << context.mLevel->mViewMax.mY << ")";
      }
      std::map<const Wexo::cInstance*, int> still;
      for (const Wexo::cInstance* object : context.mLevel->mUpdateList) {
        if (object == nullptr || !object->IsAlive() || object == hero) continue;
        Wexo::FPoint min;
        Wexo::FPoint max;
        Wexo::TargetRect(*object, min, max);
        if (!context.mLevel->IsBoxWithinView(min, max)) continue;
        const auto seen = inViewSince.find(object);
        still[object] = seen == inViewSince.end() ? tick : seen->second;
      }
      inViewSince = std::move(still);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, WaysMeetingWarriors, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);
INSTANTIATE_TEST_SUITE_P(Walkers, WalkersInView, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);
INSTANTIATE_TEST_SUITE_P(Blows, BlowsInView, wexo_sample_levels::EachLevel(), wexo_sample_levels::LevelName);

}  // namespace

// Every designed level's way played by players with a person's timing (Sloppiness): keys
// pressed late, held a little longer or shorter, jumps early or late, a reaction after every
// event they wait for, the second press of a double jump anywhere in its span, one stop on the
// way, the pointer resting at a place of its own on the screen. Seeded, so that a loss is played
// again the same (levelrun --sloppy MS SEED). On every level nearly all of them win with no life
// lost, and none ever ends inside the ground. The test command runs each track as a test of its
// own; the tree with the sanitizers plays fewer seeds (WEXO_SLOPPY_SEEDS). The model itself is
// tried first, on small levels of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/core/ObjectTypes.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "platform/testing/faults.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SectionKit.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/PersonTiming.h"
#include "tools/levelrun/Solution.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::MapName;

using samplegen::sections::kTrackSlackMs;
constexpr int kSeeds = WEXO_SLOPPY_SEEDS;
// Of 40 players at least 36 win.
constexpr int kLossesAllowed = kSeeds / 10;

struct Outcome {
  bool won = false;
  std::string loss;
  int knockouts = 0;
};

// One sloppy player through the level; the runner and the player both watch the ground.
Outcome Play(int track, int level, std::uint64_t seed) {
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  if (way == nullptr) return {false, "no way"};
  Wexo::SolutionPlayer player(way->solution(), {seed, kTrackSlackMs[track]});
  Wexo::LevelRunOptions options;
  // The pointer rests where the player left it, anywhere on the 800 x 600 screen.
  const auto [pointerX, pointerY] = Wexo::SloppyPointer(seed);
  options.pointer = {pointerX, pointerY};
  Wexo::LevelRunner runner(options);
  runner.Load(wexo_sample_levels::LevelPath(track, level));
  Wexo::cContext& context = runner.context();
  if (context.mHero == nullptr) return {false, "no hero"};
  const int lives = context.mLives;
  const int ticks = static_cast<int>(player.Budget() / 10);
  Outcome outcome;
  bool lifeLost = false;
  for (int i = 0; i < ticks && !outcome.won && !lifeLost && !runner.groundBreach(); ++i) {
    player.Steer(context);
    runner.Tick();
    lifeLost = context.mLives < lives || context.mHero->mDeathState != 0;
    outcome.won = !lifeLost && context.IsExitReached();
  }
  outcome.knockouts = context.mMonstersKnockedOut;
  // A run that reached the gate but missed what the way expects (a state, a secret, the time)
  // is lost as well.
  std::string unmet;
  for (const std::string& text : player.Unmet(context)) unmet += (unmet.empty() ? "" : ", ") + text;
  if (runner.groundBreach()) {
    outcome.won = false;
    outcome.loss = runner.groundBreach()->Text();
    ADD_FAILURE() << MapName(track, level) << " seed " << seed << ": " << outcome.loss;
  } else if (outcome.won && !unmet.empty()) {
    outcome.won = false;
    outcome.loss = "won but " + unmet;
  } else if (!outcome.won) {
    char where[96];
    std::snprintf(where, sizeof where, "x %.0f, %u ms, line %d: ", static_cast<double>(context.mHero->mX),
                  context.mGameTime, player.WaitingLine());
    outcome.loss = where + (lifeLost ? Wexo::LossCause(context) : std::string("out of ticks"));
  }
  return outcome;
}

// The model on a floor of its own: the hero at x 0 on a floor at y 100, a warrior pacing at
// x 900.
class SloppyModel : public ::testing::Test {
 protected:
  static constexpr float kWarriorX = 900;
  struct Key {
    std::uint32_t at;
    int slot;
    bool down;
  };
  struct Run {
    std::vector<Key> keys;
    std::optional<Wexo::SolutionPlayer::Stop> stop;
    bool doubleJumped = false;
    bool finished = false;
    // Whether the hero stood on the ground when the stop began.
    bool stopOnGround = false;
    // Where the hero ended.
    float x = 0;
    std::vector<std::string> unmet;
  };

  static constexpr std::uint16_t kMoving = Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides;

  // A map with the hero standing at x 0 on y 100.
  static void HeroAtZero(Wexo::MapBuilder& map) {
    map.Size(20000, 2000);
    map.Object(map.Proto(Wexo::kTypeHero).Flags(kMoving)).Position(0, 100).Box(-11, -40, 22, 40);
  }

  void SetUp() override {
    Wexo::MapBuilder map;
    HeroAtZero(map);
    Wexo::MapProtoBuilder& warrior = map.Proto(Wexo::kTypeWarrior).Flags(kMoving);
    map.Object(warrior).Position(kWarriorX, 100).Box(-10, -40, 20, 40).Effect("kind", 0).Effect("patrol_x", 40);
    map.Wall(-5000, 100, 15000, 100, 0x01);
    ASSERT_TRUE(map.Write("floor.map")) << map.Error();
    Wexo::RegisterLevelObjectClasses();
  }

  static Run Play(const char* way, Wexo::Sloppiness sloppiness, int ticks = 1500, const char* map = "floor.map") {
    Wexo::Solution solution;
    Wexo::TimelineError error;
    EXPECT_TRUE(Wexo::ParseSolution(way, solution, error)) << error.message;
    Wexo::SolutionPlayer player(solution, sloppiness);
    Wexo::LevelRunner runner;
    runner.Load(map);
    Wexo::cContext& context = runner.context();
    Run run;
    if (context.mHero == nullptr) {
      ADD_FAILURE() << "no hero";
      return run;
    }
    const Wexo::SolutionPlayer::KeySink sink = [&](int slot, bool down) {
      run.keys.push_back({context.mGameTime, slot, down});
      context.SetHeroKey(slot, down, context.mGameTime + 1);
    };
    for (int tick = 0; tick < ticks; ++tick) {
      const bool stopped = player.StopMade().has_value();
      player.Steer(context, sink);
      if (!stopped && player.StopMade()) {
        run.stopOnGround = context.mHero->mAirTicks == 0 && std::fabs(context.mHero->mVelocity.mY) < 1;
      }
      runner.Tick();
      run.doubleJumped = run.doubleJumped || context.mHero->mDoubleJumped != 0;
    }
    run.stop = player.StopMade();
    run.x = context.mHero->mX;
    run.unmet = player.Unmet(context);
    run.finished = player.Finished();
    return run;
  }

  // When the key first went down (or up) in the run.
  static std::optional<std::uint32_t> First(const Run& run, int slot, bool down, std::size_t nth = 0) {
    for (const Key& key : run.keys) {
      if (key.slot == slot && key.down == down && nth-- == 0) return key.at;
    }
    return std::nullopt;
  }

  Wexo::testing::ScratchFolder folder{"wexo-sloppy-model"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

constexpr int kJump = 4;
constexpr int kRight = 1;
constexpr int kWalk = 8;

// A step keyed to an event, the first key after a wait on one, and the release of a hold kept
// until one or let go after a wait on one come 150 to 300 ms after the event held, each seed its own draw; a key after a wait
// on a place keeps the slack of a press the player sees coming. A slower timing scales both.
TEST_F(SloppyModel, ReactsToAWaitedEvent150To300MsLate) {
  constexpr std::uint32_t kSlack = 20;
  struct Case {
    const char* way;
    int slot;
    bool down;
    std::uint32_t least;
    std::uint32_t most;
  };
  const Case cases[] = {
      {"wait 100\nwait until ground\npress jump 100", kJump, true, 150, 300},
      {"wait 100\nat ground press jump 100", kJump, true, 150, 300},
      // A release is the reaction itself, with no slack on top of it.
      {"wait 100\nhold walk until ground", kWalk, false, 150, 300},
      {"hold walk\nwait until ground\nrelease walk", kWalk, false, 150, 300},
      {"wait 100\nwait until x >= -1000\npress jump 100", kJump, true, 0, kSlack},
  };
  // A player slowed down as a whole reacts and slips that much later.
  for (const float timing : {1.0f, 1.5f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.way) + ", timing " + std::to_string(timing));
      const Run exact = Play(c.way, {}, 100);
      const std::optional<std::uint32_t> event = First(exact, c.slot, c.down);
      ASSERT_TRUE(event.has_value());
      std::uint32_t least = ~0u;
      std::uint32_t most = 0;
      for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const Run run = Play(c.way, {seed, kSlack, timing}, 100);
        const std::optional<std::uint32_t> at = First(run, c.slot, c.down);
        ASSERT_TRUE(at.has_value());
        ASSERT_GE(*at, *event);
        least = std::min(least, *at - *event);
        most = std::max(most, *at - *event);
      }
      const auto scaled = [&](std::uint32_t ms) { return static_cast<std::uint32_t>(static_cast<float>(ms) * timing); };
      // Times fall on the 10 ms ticks.
      EXPECT_GE(least, scaled(c.least));
      EXPECT_LE(most, scaled(c.most) + 10);
      EXPECT_GE(most - least, scaled(c.most - c.least) / 2) << "drawn, not fixed";
    }
  }
}

// The second of two jump presses comes anywhere in a person's span after the first went down,
// spread over all of it, wherever the hero then is, whether the way keys it to the time since
// the first press or to a height; the hero takes every one of them as a double jump. The exact
// player presses again when the way says.
TEST_F(SloppyModel, SecondPressOfADoubleJumpComesAnywhereInItsSpan) {
  struct Case {
    const char* way;
    // The exact player's gap (0: by the hero's height, not checked).
    std::uint32_t exactGap;
  };
  const Case cases[] = {
      {"hold right\nat x 200 press jump 200\nat y <= 60 press jump 200\nwait until ground", 0},
      {"hold right\nat x 200 press jump 200\nat jumped 300 press jump 200\nwait until ground", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    if (c.exactGap != 0) {
      const Run exact = Play(c.way, {}, 400);
      const std::optional<std::uint32_t> first = First(exact, kJump, true);
      const std::optional<std::uint32_t> second = First(exact, kJump, true, 1);
      ASSERT_TRUE(first.has_value() && second.has_value());
      EXPECT_EQ(*second - *first, c.exactGap);
      EXPECT_TRUE(exact.doubleJumped);
    }
    std::uint32_t least = ~0u;
    std::uint32_t most = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      const Run run = Play(c.way, {seed, 60}, 400);
      const std::optional<std::uint32_t> first = First(run, kJump, true);
      const std::optional<std::uint32_t> second = First(run, kJump, true, 1);
      ASSERT_TRUE(first.has_value() && second.has_value());
      EXPECT_TRUE(run.doubleJumped);
      least = std::min(least, *second - *first);
      most = std::max(most, *second - *first);
    }
    EXPECT_GE(least, Wexo::person::kSecondPressFromMs);
    EXPECT_LE(most, Wexo::person::kSecondPressToMs + 10);
    EXPECT_LT(least, Wexo::person::kSecondPressFromMs + 50);
    EXPECT_GT(most, Wexo::person::kSecondPressToMs - 50);
  }
}

// A lift carries the hero over a pit: the player leaves it 150 to 300 ms after it came to the
// far side, whenever that is, and lands there.
TEST_F(SloppyModel, LeavesALiftAReactionAfterItArrived) {
  Wexo::MapBuilder map;
  HeroAtZero(map);
  map.Object(map.Proto(Wexo::kTypeElevator).Flags(kMoving))
      .Position(300, 148)
      .Box(-80, -8, 160, 16)
      .Effect("offset_x", 500)
      .Effect("trip_time", 2000)
      .Effect("wait_for_hero", 1)
      .Effect("end_wait", 1500);
  map.Wall(-5000, 100, 220, 100, 0x01);
  map.Wall(860, 100, 15000, 100, 0x01);
  ASSERT_TRUE(map.Write("lift.map")) << map.Error();
  constexpr const char* kWay = "hold right\nwait until elevator\nrelease right\nwait until arrived\nhold right\n"
                               "press jump 200\nwait until ground";
  const Run exact = Play(kWay, {}, 800, "lift.map");
  // Right goes down again on the tick the lift arrived.
  const std::optional<std::uint32_t> arrived = First(exact, kRight, true, 1);
  ASSERT_TRUE(arrived.has_value());
  EXPECT_GT(exact.x, 860);
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const Run run = Play(kWay, {seed, 60}, 800, "lift.map");
    const std::optional<std::uint32_t> off = First(run, kRight, true, 1);
    ASSERT_TRUE(off.has_value());
    EXPECT_GE(*off, *arrived + Wexo::person::kReactionFromMs);
    EXPECT_LE(*off, *arrived + Wexo::person::kReactionToMs + 10);
    EXPECT_GT(run.x, 860);
  }
}

// A jump at a warrior is judged by its distance, as a place coming: early or late by the slack,
// not a reaction after it came within reach.
TEST_F(SloppyModel, JumpsAtAWarriorEarlyOrLateAsAtAPlace) {
  constexpr std::uint32_t kSlack = 60;
  constexpr const char* kWay = "hold right\nat warrior 252 press jump 200\nwait until ground";
  const std::optional<std::uint32_t> exact = First(Play(kWay, {}, 600), kJump, true);
  ASSERT_TRUE(exact.has_value());
  int early = 0;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const std::optional<std::uint32_t> at = First(Play(kWay, {seed, kSlack}, 600), kJump, true);
    ASSERT_TRUE(at.has_value());
    EXPECT_LE(*at, *exact + kSlack + 10);
    EXPECT_GE(*at + kSlack + 20, *exact);
    if (*at < *exact) ++early;
  }
  EXPECT_GT(early, 5);
}

// A jump keyed to a place where the hero is in the air and let go before it lands comes to
// nothing: the player reports the line, for the exact play and a sloppy one alike; one keyed
// where it stands, or held until it lands, does not.
TEST_F(SloppyModel, ReportsAJumpKeyedToAPlaceInTheAir) {
  struct Case {
    const char* way;
    bool reported;
  };
  const Case cases[] = {
      {"hold right\nat x 200 press jump 200\nat x 300 press jump 200\nwait until ground", true},
      {"hold right\nat x 200 press jump 200\nwait until ground\nat x 700 press jump 200\nwait until ground", false},
      // Held as the hero lands, it jumps then.
      {"hold right\nat x 200 press jump 200\nat x 420 press jump 300\nwait until ground", false},
      // A double jump's second press is meant for the air.
      {"hold right\nat x 200 press jump 200\nat jumped 300 press jump 200\nwait until ground", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    for (const Wexo::Sloppiness sloppiness : {Wexo::Sloppiness{}, Wexo::Sloppiness{3, 20}}) {
      const Run run = Play(c.way, sloppiness, 400);
      bool reported = false;
      for (const std::string& text : run.unmet) reported = reported || text.find("in the air") != std::string::npos;
      EXPECT_EQ(reported, c.reported) << "sloppy " << sloppiness.ms;
      if (c.reported) {
        EXPECT_EQ(run.unmet.front().rfind("line 3: ", 0), 0u) << run.unmet.front();
      }
    }
  }
}

// Once a level the player lets go of the keys that carry the hero for 0.3 to 2 s, on the ground
// (not in the jump's run-up nor in its flight) and out of the pacing warrior's reach, and then
// holds them again; where along the way differs from seed to seed.
TEST_F(SloppyModel, StopsOnceWhereAPersonCouldStandStill) {
  int stops = 0;
  float nearest = 1e9f;
  float least = 1e9f;
  float most = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Run run = Play("hold right\nat x 1600 press jump 200\nat x 4000 release right", {seed, 60}, 2500);
    EXPECT_TRUE(run.finished);
    if (!run.stop) continue;
    ++stops;
    const Wexo::SolutionPlayer::Stop& stop = *run.stop;
    EXPECT_TRUE(run.stopOnGround);
    EXPECT_GE(stop.ms, 300u);
    EXPECT_LE(stop.ms, 2000u);
    nearest = std::min(nearest, std::fabs(stop.x - kWarriorX));
    least = std::min(least, stop.x);
    most = std::max(most, stop.x);
    // Right goes up for the stop and down again after it, then up at the way's end: once.
    EXPECT_EQ(First(run, kRight, false), stop.at);
    const std::optional<std::uint32_t> again = First(run, kRight, true, 1);
    ASSERT_TRUE(again.has_value());
    // On the first tick of its end.
    EXPECT_GE(*again, stop.at + stop.ms);
    EXPECT_LT(*again, stop.at + stop.ms + 10);
    EXPECT_TRUE(First(run, kRight, false, 1).has_value());
    EXPECT_FALSE(First(run, kRight, false, 2).has_value()) << "one stop";
  }
  EXPECT_GE(stops, 30);
  EXPECT_GT(nearest, 480);
  EXPECT_GT(most - least, 600);
}

// A key pressed again in the level's first tick, before its first press is let go of, comes up
// again: the release asked for a tick before the new press does not reach back before time 0.
TEST_F(SloppyModel, AKeyPressedAgainInTheFirstTickIsLetGo) {
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const Run run = Play("press right 100\npress right 100", {seed, 5}, 100);
    EXPECT_TRUE(run.finished);
    ASSERT_FALSE(run.keys.empty());
    EXPECT_EQ(run.keys.back().slot, kRight);
    EXPECT_FALSE(run.keys.back().down);
  }
}

class SloppyPlayers : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    Wexo::RegisterLevelObjectClasses();
  }
  Wexo::testing::ScratchFolder folder{"wexo-sloppy-players"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

TEST_P(SloppyPlayers, NearlyAllWinEveryLevelOfTheTrack) {
  const int track = GetParam();
  int played = 0;
  for (int level = 0; level < kTrackLengths[track]; ++level) {
    if (wexo_sample_levels::SolutionOf(track, level) == nullptr) continue;
    ++played;
    int wins = 0;
    int knockouts = 0;
    std::string losses;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Outcome outcome = Play(track, level, static_cast<std::uint64_t>(seed));
      knockouts += outcome.knockouts;
      if (outcome.won) {
        ++wins;
      } else {
        losses += " seed " + std::to_string(seed) + ": " + outcome.loss + ";";
      }
    }
    // A late or early jump may clear a warrior instead of landing on it: the knockouts are
    // counted, not expected of every player.
    const int expected = wexo_sample_levels::SolutionOf(track, level)->solution().expectedKnockouts * kSeeds;
    std::printf("%s T=%u ms: %d of %d won, %d of %d knockouts;%s\n", MapName(track, level).c_str(),
                kTrackSlackMs[track], wins, kSeeds, knockouts, expected, losses.c_str());
    EXPECT_GE(wins, kSeeds - kLossesAllowed) << MapName(track, level) << ":" << losses;
  }
  EXPECT_GT(played, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SloppyPlayers, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

}  // namespace

// Every designed level's way played by players with a person's timing (Sloppiness): keys
// pressed late, held a little longer or shorter, jumps early or late, the pointer resting at a
// place of its own on the screen. Seeded, so that a loss is played again the same. On every
// level nearly all of them win with no life lost, and none ever ends inside the ground.
// The test command runs each track as a test of its own; the tree with the sanitizers plays
// fewer seeds (WEXO_SLOPPY_SEEDS).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/world/cHero.h"
#include "platform/testing/faults.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SectionKit.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/Solution.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::MapName;

using samplegen::sections::kTrackSlackMs;
constexpr int kSeeds = WEXO_SLOPPY_SEEDS;
// Of 20 players at least 18 win.
constexpr int kLossesAllowed = kSeeds / 10;

struct Outcome {
  bool won = false;
  std::string loss;
};

// One sloppy player through the level; the runner and the player both watch the ground.
Outcome Play(int track, int level, std::uint64_t seed) {
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  if (way == nullptr) return {false, "no way"};
  Wexo::SolutionPlayer player(way->solution(), {seed, kTrackSlackMs[track]});
  Wexo::LevelRunOptions options;
  // The pointer rests where the player left it, anywhere on the 800 x 600 screen.
  std::uint64_t place = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  place ^= place >> 29;
  options.pointer = {static_cast<int>(place % 800), static_cast<int>((place >> 20) % 600)};
  Wexo::LevelRunner runner(options);
  runner.Load(wexo_sample_levels::LevelPath(track, level));
  Wexo::cContext& context = runner.context();
  if (context.mHero == nullptr) return {false, "no hero"};
  const int lives = context.mLives;
  const int ticks = static_cast<int>(player.solution().budgetMs / 10) * 2;
  Outcome outcome;
  bool lifeLost = false;
  for (int i = 0; i < ticks && !outcome.won && !lifeLost && !runner.groundBreach(); ++i) {
    player.Steer(context);
    runner.Tick();
    lifeLost = context.mLives < lives || context.mHero->mDeathState != 0;
    outcome.won = !lifeLost && context.IsExitReached();
  }
  if (runner.groundBreach()) {
    outcome.won = false;
    outcome.loss = runner.groundBreach()->Text();
    ADD_FAILURE() << MapName(track, level) << " seed " << seed << ": " << outcome.loss;
  } else if (!outcome.won) {
    char where[96];
    std::snprintf(where, sizeof where, "%s at x %.0f (line %d)", lifeLost ? "life lost" : "stopped",
                  static_cast<double>(context.mHero->mX), player.WaitingLine());
    outcome.loss = where;
  }
  return outcome;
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
    std::string losses;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Outcome outcome = Play(track, level, static_cast<std::uint64_t>(seed));
      if (outcome.won) {
        ++wins;
      } else {
        losses += " seed " + std::to_string(seed) + ": " + outcome.loss + ";";
      }
    }
    std::printf("%s T=%u ms: %d of %d won;%s\n", MapName(track, level).c_str(), kTrackSlackMs[track], wins, kSeeds,
                losses.c_str());
    EXPECT_GE(wins, kSeeds - kLossesAllowed) << MapName(track, level) << ":" << losses;
  }
  EXPECT_GT(played, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SloppyPlayers, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Track" + std::to_string(info.param + 1);
                         });

}  // namespace

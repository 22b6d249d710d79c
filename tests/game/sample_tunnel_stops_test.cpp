// The designed levels' tunnels with a stop in each: the way played as written, but in the middle
// of every tunnel the run key let go for a while (the slink key as the way holds it). The hero
// stays out of the rock all along and goes on to win.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "platform/testing/faults.h"
#include "tests/game/SampleGround.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/Solution.h"

namespace {

using wexo_sample_levels::kRightKey;
using wexo_sample_levels::MapName;

// How far the hero creeps under the rock before it stops.
constexpr float kStopDepth = 100;

// The hero's feet on the ground under a solid surface lower than the standing box.
bool UnderLowRoof(Wexo::cContext& context) {
  const Wexo::cHero* hero = context.mHero;
  if (hero == nullptr || context.mLevel == nullptr || hero->mAirborne != 0) return false;
  const float x = hero->mX + hero->mBoundX + hero->mBoundW / 2;
  return wexo_sample_levels::LowRoofOver(*context.mLevel, x, hero->mY + hero->mBoundY + hero->mBoundH);
}

struct Case {
  int level;  // of track 3, from 0
  std::uint32_t ms;
};

// A failing row prints as the level and the stop, not as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << "level " << c.level + 1 << " of track 3, stopped " << c.ms << " ms";
}

class SampleTunnelStops : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    Wexo::RegisterLevelObjectClasses();
  }
  Wexo::testing::ScratchFolder folder{"wexo-tunnel-stops"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

TEST_P(SampleTunnelStops, TheHeroStaysCrouchedAndGoesOn) {
  constexpr int kTrack = 2;
  const Case c = GetParam();
  std::unique_ptr<Wexo::SolutionPlayer> player = wexo_sample_levels::SolutionOf(kTrack, c.level);
  ASSERT_NE(player, nullptr);
  Wexo::LevelRunner runner;
  runner.Load(wexo_sample_levels::LevelPath(kTrack, c.level));
  Wexo::cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  const int ticks = static_cast<int>(player->solution().budgetMs / 10) * 2;
  int stops = 0;
  float entry = 0;
  bool inside = false;
  bool stoppedHere = false;
  std::uint32_t resumeAt = 0;
  bool won = false;
  for (int i = 0; i < ticks && !won && !runner.groundBreach(); ++i) {
    player->Steer(context);
    const std::uint32_t now = context.mGameTime;
    if (resumeAt != 0 && now >= resumeAt) {
      context.SetHeroKey(kRightKey, true, now + 1);
      resumeAt = 0;
    }
    const bool low = UnderLowRoof(context);
    if (low && !inside) {
      entry = context.mHero->mX;
      stoppedHere = false;
    }
    inside = low;
    if (inside && !stoppedHere && context.mHero->mX > entry + kStopDepth) {
      context.SetHeroKey(kRightKey, false, now + 1);
      resumeAt = now + c.ms;
      stoppedHere = true;
      ++stops;
    }
    runner.Tick();
    won = context.IsExitReached() && context.mHero->mDeathState == 0;
  }
  const std::string level = MapName(kTrack, c.level) + " stopped " + std::to_string(c.ms) + " ms";
  if (runner.groundBreach()) ADD_FAILURE() << level << ": " << runner.groundBreach()->Text();
  EXPECT_GT(stops, 0) << level;
  EXPECT_TRUE(won) << level << ": the hero at x " << context.mHero->mX << ", " << stops << " stops";
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The track's levels with tunnels.
  for (int level : {0, 1, 2, 3, 4, 6, 7, 8}) {
    for (std::uint32_t ms : {30u, 500u, 2000u}) cases.push_back({level, ms});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Track3, SampleTunnelStops, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "Level" + std::to_string(info.param.level + 1) + "Stop" +
                                  std::to_string(info.param.ms) + "ms";
                         });

}  // namespace

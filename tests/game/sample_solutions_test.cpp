// The designed sample levels played through the solutions the generator writes beside them:
// each is won through its gate with no life lost, shows what its sections ask for (the warriors
// knocked out, the secrets and their lucky stars found, the plates and bridges over the pits
// used, every pad thrown and every lift ridden) and takes no longer than its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "game/app/GameApp.h"
#include "game/objects/cDestroySurface.h"
#include "game/objects/cElevator.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cStaticCoin.h"
#include "game/screens/LevelRequest.h"
#include "game/screens/PlayerProfile.h"
#include "game/screens/cGame.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/SampleLevelKit.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/levelrun/Solution.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::MapName;
using wexo_sample_levels::SolutionOf;

// The coin kind of the lucky star.
constexpr int kLuckyStar = 18;

using SampleSolutions = wexo_sample_levels::SampleLevelTest;

TEST_F(SampleSolutions, EveryDesignedLevelIsWonThroughItsSolution) {
  std::vector<std::string> designed;
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      std::unique_ptr<Wexo::SolutionPlayer> way = SolutionOf(track, level);
      if (way == nullptr) continue;
      SCOPED_TRACE(MapName(track, level));
      designed.push_back(MapName(track, level));
      Wexo::SolutionPlayer& player = *way;
      const Wexo::Solution& solution = player.solution();
      ASSERT_NE(solution.budgetMs, 0u);

      std::unique_ptr<Wexo::cGame> game = Open(track, level);
      ASSERT_NE(game->mHero, nullptr);
      const int lives = game->mLives;
      bool lifeLost = false;
      // Twice the budget: a run past it still reports where it stood.
      const int ticks = static_cast<int>(solution.budgetMs / 10) * 2;
      bool won = false;
      // A plate that fell comes back once it is out of view, so its fall is noted as it happens.
      std::vector<const Wexo::cFallSurface*> plates;
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        if (const auto* plate = dynamic_cast<const Wexo::cFallSurface*>(object)) plates.push_back(plate);
      }
      std::vector<bool> setOff(plates.size(), false);
      // Pads and lifts by where they start: a pad that throws once may leave the level, so they
      // are looked up afresh each tick.
      std::set<std::pair<float, float>> pads;
      std::set<std::pair<float, float>> lifts;
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        if (const auto* pad = dynamic_cast<const Wexo::cJumpad*>(object)) pads.insert({pad->mStart.mX, pad->mStart.mY});
        if (const auto* lift = dynamic_cast<const Wexo::cElevator*>(object)) {
          lifts.insert({lift->mStart.mX, lift->mStart.mY});
        }
      }
      std::set<std::pair<float, float>> thrown;
      std::set<std::pair<float, float>> carried;
      for (int i = 0; i < ticks && !won; ++i) {
        player.Steer(*game);
        game->Update();
        for (std::size_t p = 0; p < plates.size(); ++p) setOff[p] = setOff[p] || plates[p]->mTriggered != 0;
        for (Wexo::cInstance* object : game->mLevel->mObjects) {
          const auto* pad = dynamic_cast<const Wexo::cJumpad*>(object);
          if (pad != nullptr && pad->mActive != 0) thrown.insert({pad->mStart.mX, pad->mStart.mY});
          const auto* lift = dynamic_cast<const Wexo::cElevator*>(object);
          if (lift != nullptr && game->mHero->mOnElevator != 0 &&
              (lift->mX != lift->mStart.mX || lift->mY != lift->mStart.mY)) {
            carried.insert({lift->mStart.mX, lift->mStart.mY});
          }
        }
        lifeLost = lifeLost || game->mLives < lives || game->mHero->mDeathState != 0;
        won = game->IsExitReached();
      }
      EXPECT_TRUE(won) << "the hero stopped at " << game->mHero->mX << ", " << game->mHero->mY
                       << " waiting at line " << player.WaitingLine();
      EXPECT_FALSE(lifeLost);
      for (const std::string& unmet : player.Unmet(*game)) ADD_FAILURE() << unmet;
      // Every lucky star of a secret place was picked up.
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        const auto* coin = dynamic_cast<const Wexo::cStaticCoin*>(object);
        if (coin != nullptr && coin->mKind == kLuckyStar) {
          EXPECT_FALSE(coin->IsAlive()) << "a lucky star left at " << coin->mX << ", " << coin->mY;
        }
      }
      // The surfaces over the pits carried the hero: every falling plate was set off, every piece of
      // a breaking bridge was cracked or broken.
      for (std::size_t p = 0; p < plates.size(); ++p) {
        EXPECT_TRUE(setOff[p]) << "a falling plate at " << plates[p]->mStart.mX << " never carried the hero";
      }
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        if (const auto* piece = dynamic_cast<const Wexo::cDestroySurface*>(object)) {
          EXPECT_TRUE(!piece->IsAlive() || piece->mCrackTarget > 0)
              << "a bridge piece at " << piece->mX << " never cracked under the hero";
        }
      }
      // Every pad threw the hero, every lift moved with the hero on board.
      for (const auto& [x, y] : pads) {
        EXPECT_TRUE(thrown.count({x, y}) != 0) << "the pad at " << x << ", " << y << " never threw the hero";
      }
      for (const auto& [x, y] : lifts) {
        EXPECT_TRUE(carried.count({x, y}) != 0) << "the lift at " << x << ", " << y << " never carried the hero";
      }
      EXPECT_EQ(game->mSecretsFound, game->mSecretTotal);
      EXPECT_EQ(game->mMonstersKnockedOut, game->mMonsterTotal) << "every warrior on the way is knocked out";
      std::printf("%s: won in %.1f s of a budget of %.1f s\n", MapName(track, level).c_str(),
                  static_cast<double>(game->mGameTime) / 1000, static_cast<double>(solution.budgetMs) / 1000);
    }
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  // Tracks 1 and 2 are designed throughout.
  for (int track = 0; track < 2; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      EXPECT_NE(std::find(designed.begin(), designed.end(), MapName(track, level)), designed.end())
          << MapName(track, level);
    }
  }
}

// The same way played through the program's own screens, as a player comes to the level: the
// loading screen, the main menu, the world map and the level's loading screen clicked through
// with the pointer (left where the last button was), the level's opening played out, and the
// way steered before every update of the program's loop.
TEST(SampleSolutionsOnScreen, TheWayThroughALevelWinsItFromTheWorldMap) {
  constexpr int kTrack = 0;
  constexpr int kLevel = 2;
  std::unique_ptr<Wexo::SolutionPlayer> way = SolutionOf(kTrack, kLevel);
  ASSERT_NE(way, nullptr) << MapName(kTrack, kLevel);
  Wexo::SolutionPlayer& player = *way;

  wexo_sample_run::SampleRun run([] {
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
    Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
    profile.track = profile.openTrack = kTrack;
    profile.level = profile.openLevel = kLevel;
    profile.newGame = 0;
    Wexo::SaveProfiles();
    Wexo::ClearProfiles();
  });
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  Wexo::cGame* game = run.PlayFromMainMenu();
  ASSERT_NE(game, nullptr) << run.failure;
  ASSERT_NE(game->mHero, nullptr);
  ASSERT_EQ(Wexo::gLevelRequest.mapPath, "DATA\\MAPS\\" + MapName(kTrack, kLevel) + ".map");
  ASSERT_TRUE(run.RunUntil([&] { return game->mStoryDone; }, 2000));
  const int lives = game->mLives;
  bool lifeLost = false;
  // The pointer rests on the level where the loading screen's button was: the keys steer.
  bool keysSteer = true;
  run.app->beforeUpdate = [&] {
    if (run.app->GetScene(Wexo::SCREEN_GAME) != game) return;
    player.Steer(*game);
    lifeLost = lifeLost || game->mLives < lives || game->mHero->mDeathState != 0;
    keysSteer = keysSteer && game->mHero->mKeyboardMode != 0;
  };
  run.RunUntil([&] { return game->IsExitReached() || lifeLost; }, static_cast<int>(player.solution().budgetMs / 10) * 2);
  run.app->beforeUpdate = nullptr;
  EXPECT_TRUE(game->IsExitReached()) << "the hero stopped at " << game->mHero->mX << ", " << game->mHero->mY
                                     << " waiting at line " << player.WaitingLine();
  EXPECT_FALSE(lifeLost);
  EXPECT_EQ(game->mLives, lives);
  EXPECT_TRUE(keysSteer) << "the pointer took the steering";
  for (const std::string& unmet : player.Unmet(*game)) ADD_FAILURE() << unmet;
}

}  // namespace

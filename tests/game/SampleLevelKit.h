#pragma once
// The generated sample levels as the level screen plays them, for the tests of the sample data:
// the application with the program's data loaded (a copy in a scratch folder), the level screen
// on a level with its story skipped, and the way through a designed level that the build writes
// beside the data.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "game/app/GameApp.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/cGame.h"
#include "game/screens/level/ScratchProfile.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace wexo_sample_levels {

class SampleApp : public Wexo::GameApp {
 public:
  SampleApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
};

// The application started on a copy of the sample data, its loading done.
class SampleLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    app = std::make_unique<SampleApp>();
    app->Init();
    app->LaunchLoader();
    for (long i = 0; i < 100000000 && !app->loadCompleted; ++i) app->RunUpdate();
    ASSERT_TRUE(app->loadCompleted);
    app->RunUpdate();
    Wexo::HoldScratchProfile();
  }
  void TearDown() override {
    Wexo::ReleaseScratchProfile();
    app.reset();
  }

  // The level screen on the level, as the loading screen makes it; its story skipped.
  std::unique_ptr<Wexo::cGame> Open(int track, int level) {
    Wexo::PlayerProfile& profile = Wexo::GameProfile();
    profile.track = track;
    profile.level = level;
    profile.lives = 3;
    auto game = std::make_unique<Wexo::cGame>("mnGame", false, false, LevelPath(track, level), false);
    game->Resize(0, 0, 800, 600);
    if (game->IsStoryPlaying()) game->OnClick("btnSkip");
    return game;
  }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-sample-levels"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<SampleApp> app;
};

}  // namespace wexo_sample_levels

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
#include "game/screens/PlayerProfile.h"
#include "game/screens/cGame.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/levelrun/Solution.h"

namespace wexo_sample_levels {

// Points of the world map's five tracks.
constexpr int kTrackLengths[] = {7, 8, 9, 8, 7};

class SampleApp : public Wexo::GameApp {
 public:
  SampleApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
};

// "map<t>-<l>" of a level, counted from 0.
inline std::string MapName(int track, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "map%d-%d", track + 1, level + 1);
  return name;
}

inline std::string LevelPath(int track, int level) { return "DATA\\MAPS\\" + MapName(track, level) + ".map"; }

// The way through a designed level; null for a level without one (a way that does not parse is
// a failure of the test as well).
inline std::unique_ptr<Wexo::SolutionPlayer> SolutionOf(int track, int level) {
  const std::string path = std::string(WEXO_SAMPLE_SOLUTIONS_DIR) + "/" + MapName(track, level) + ".solution";
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(path.c_str(), data, length)) return nullptr;
  Wexo::Solution solution;
  Wexo::TimelineError error;
  if (!Wexo::ParseSolution({reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length)}, solution,
                           error)) {
    ADD_FAILURE() << path << ":" << error.line << ": " << error.message;
    return nullptr;
  }
  return std::make_unique<Wexo::SolutionPlayer>(std::move(solution));
}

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
    Wexo::SetScratchProfileInUse(true);
  }
  void TearDown() override {
    Wexo::SetScratchProfileInUse(false);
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

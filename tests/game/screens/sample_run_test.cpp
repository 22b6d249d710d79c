// The game on its generated sample data, driven through the host's input as a player would:
// test mode on a copy of a sample level, and broken copies of the data that must end in a clear
// message or a safe screen, never in a crash.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/screens/menus/GameGlobals.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/cGame.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "platform/testing/faults_host.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LevelBuilder.h"

namespace {

using wexo_sample_run::SampleRun;
namespace fs = std::filesystem;

constexpr int kNameDialogId = 103;

TEST(SampleRun, TestModeGoesStraightIntoTheLevelAndLeavesNoProfile) {
  // The copy takes its wall cache along ("test.wrf"): without one the level has no walls.
  SampleRun run([] {
    fs::copy_file("data/maps/map1-1.map", "test.map");
    fs::copy_file("data/maps/map1-1.wrf", "test.wrf");
  });
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(Wexo::gTestMapPath, "test.map");
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_GAME));
  auto* game = dynamic_cast<Wexo::cGame*>(run.app->GetScene(Wexo::SCREEN_GAME));
  ASSERT_NE(game, nullptr);

  // At the gate the level waits: no result dialog, no other screen. The level's frames are not
  // drawn: nothing here looks at them.
  run.app->drawing = false;
  ASSERT_TRUE(run.PlayLevel(0, 0));
  EXPECT_TRUE(run.RunUntil([&] { return game->mEndState == Wexo::END_LEVEL_COMPLETE; }, 4000));
  run.RunUpdates(300);
  EXPECT_TRUE(run.ShowsScreen(Wexo::SCREEN_GAME));
  EXPECT_EQ(run.app->GetDialog(Wexo::kLevelUpDialogId), nullptr);
  EXPECT_EQ(game->mEndState, Wexo::END_LEVEL_COMPLETE);
  run.app->drawing = true;

  run.Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(run.ClickDialog(Wexo::kGameMenuDialogId, "btnMenu"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  EXPECT_NE(run.WaitForDialog(kNameDialogId), nullptr) << "a first run asks for a name";
  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  EXPECT_GT(run.sandbox.host.FrameCount(), 0);
  run.Close();
  // The level's result went nowhere: no profile holds it.
  EXPECT_FALSE(Wexo::LoadProfiles());
}

// SIGTERM in the middle of the test level ends the run as closing its window does, and test
// mode's end writes no player file: none where there was none, the one there left byte for byte.
TEST(SampleRun, TestModeEndedBySigtermWritesNoPlayerFile) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "a player file" : "no player file");
    std::vector<std::uint8_t> before;
    SampleRun run([&] {
      fs::copy_file("data/maps/map1-1.map", "test.map");
      fs::copy_file("data/maps/map1-1.wrf", "test.wrf");
      if (!present) return;
      Wexo::ClearProfiles();
      ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
      Wexo::CurrentProfile()->money = 5000;
      ASSERT_TRUE(Wexo::SaveProfiles());
      Wexo::ClearProfiles();
      before = Wexo::testing::ReadFileBytes("profile.dat");
    });
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunUntilHandOver());
    run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_GAME));
    run.app->drawing = false;
    run.Key(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    run.RunUpdates(300);
    // The program's handler is in place from the first pump of its loop on.
    std::raise(SIGTERM);
    run.RunUntil([&] { return run.ended; }, 600);
    EXPECT_TRUE(run.ended) << "SIGTERM did not end the run";
    run.Close();
    EXPECT_EQ(Wexo::WexoAppBase::RunExitCode(), 0);
    ASSERT_EQ(fs::exists("profile.dat"), present);
    if (present) {
      EXPECT_EQ(Wexo::testing::ReadFileBytes("profile.dat"), before);
    }
  }
}

// One file of the data removed or cut to half; the run goes on as far as it can.
struct BrokenCopy {
  const char* file;
  bool removed;
  // The first message box's text holds this ("" for none).
  const char* box;
  // Whether the program ends, and the code it exits with (-1: its loop ends and the entry
  // returns, with no exit call).
  bool ends;
  int exitCode;
  // A player who has been here before goes on to the world map.
  bool toMap;
};

// Tom, past the opening story, so that the main menu's start leads to the world map.
void WriteReturningPlayer() {
  Wexo::ClearProfiles();
  ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
  Wexo::CurrentProfile()->newGame = 0;
  ASSERT_TRUE(Wexo::SaveProfiles());
  Wexo::ClearProfiles();
}

// The map opens without points or token, ignores clicks and keys on its landscape, and its menu
// button still leads back to the main menu.
void ExpectTheSafeWorldMap(SampleRun& run) {
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
  auto* map = dynamic_cast<Wexo::CMapMenu*>(run.app->GetScene(Wexo::SCREEN_MAP));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->mPoints, nullptr);
  EXPECT_EQ(map->mMapHero, nullptr);
  run.Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, 400, 300));
  run.RunUpdates(2);
  run.Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, 400, 300));
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  run.RunUpdates(100);
  EXPECT_TRUE(run.ShowsScreen(Wexo::SCREEN_MAP));
  EXPECT_FALSE(map->mPlayRequested);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnMenu"));
  EXPECT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  Wexo::ClearProfiles();
}

TEST(SampleRun, BrokenCopiesEndInAMessageOrRunOn) {
  const BrokenCopy cases[] = {
      {"data/resources.dtm", true, "The layout file data/resources.dtm is missing.", true, 1, false},
      {"data/resources.dtm", false, "The layout file data/resources.dtm is cut short: ", true, 1, false},
      {"data/data.xml", true, "Resource file not found: data/data.xml", true, 1, false},
      {"data/data.xml", false, "End of File", true, 1, false},
      {"data/fonts/general.tga", true, "general", true, 1, false},
      {"data/fonts/message.txt", false, "message", true, 1, false},
      // A sound of the "Game" group fails on the loading thread: the loader's box, then a quit
      // whose run has failed.
      {"data/sounds/sound_letter.wav", true, "sound_letter", true, -1, false},
      {"data/splash/param.ini", true, "", false, -1, false},
      // Without its points the world map is a safe screen: no token, only its menu button acts.
      {"data/maps/map.map", true, "", false, -1, true},
      {"data/maps/map.map", false, "", false, -1, true},
  };
  for (const BrokenCopy& broken : cases) {
    SCOPED_TRACE(std::string(broken.file) + (broken.removed ? " removed" : " cut"));
    SampleRun run([&] {
      ASSERT_TRUE(fs::exists(broken.file));
      if (broken.removed) {
        fs::remove(broken.file);
      } else {
        fs::resize_file(broken.file, fs::file_size(broken.file) / 2);
      }
      if (broken.toMap) WriteReturningPlayer();
    });
    if (run.Start()) {
      run.RunUntilHandOver();
      if (broken.ends) run.RunUntil([&] { return run.ended; }, 600);
      if (broken.toMap) ExpectTheSafeWorldMap(run);
    }
    EXPECT_EQ(run.ended, broken.ends);
    EXPECT_EQ(run.exitCode, broken.exitCode);
    if (broken.ends && broken.exitCode == -1) {
      EXPECT_EQ(Wexo::WexoAppBase::RunExitCode(), 1);
    }
    const std::vector<std::string> boxes = run.BoxTexts();
    if (*broken.box == '\0') {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    } else {
      // A descriptor's own error comes before the loader's.
      ASSERT_FALSE(boxes.empty());
      EXPECT_NE(boxes[0].find(broken.box), std::string::npos) << boxes[0];
    }
  }
}

// Broken level data in test mode: the level still opens and runs, without a message box.
TEST(SampleRun, BrokenLevelFilesStillGiveARunningLevel) {
  const BrokenCopy cases[] = {
      {"data/objects/hero/cat.ini", true, "", false, -1, false},
      {"data/objects/hero/cat.ini", false, "", false, -1, false},
  };
  for (const BrokenCopy& broken : cases) {
    SCOPED_TRACE(std::string(broken.file) + (broken.removed ? " removed" : " cut"));
    SampleRun run([&] {
      fs::copy_file("data/maps/map1-1.map", "test.map");
      fs::copy_file("data/maps/map1-1.wrf", "test.wrf");
      if (broken.removed) {
        fs::remove(broken.file);
      } else {
        fs::resize_file(broken.file, fs::file_size(broken.file) / 2);
      }
    });
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunUntilHandOver());
    run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_GAME));
    run.Key(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    run.RunUpdates(200);
    EXPECT_TRUE(run.ShowsScreen(Wexo::SCREEN_GAME));
    EXPECT_FALSE(run.ended);
    for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  }
}

// A level whose map is cut, or whose wall cache is missing, cut or damaged, is not played: a message
// names the file and the player is back where the level was chosen, the profile as it was.
struct RefusedLevel {
  const char* what;
  // The level the player stands on (0-based, track 0), and the file of the copy that breaks.
  int level;
  const char* file;
  // Left with these bytes: a cut keeps the first half; a count of 1000 records the file lacks.
  // No walls: 5 zero bytes (count 0); walls of no length: the header kept, every record zeroed;
  // moved down: every wall 1000 px further down.
  enum Damage {
    kCutInHalf, kCountBeyondTheRecords, kEmptied, kRandom, kHuge, kRemoved, kZeros, kGrown, kNoWalls,
    kRecordsZeroed, kMovedDown, kNamedPipe, kFolder
  } damage;
  // The file as the message names it, and what it says is wrong with it.
  const char* named;
  const char* wrong = "is damaged";
};

void Damage(const char* file, RefusedLevel::Damage damage) {
  ASSERT_TRUE(fs::exists(file)) << file;
  const auto size = fs::file_size(file);
  switch (damage) {
    case RefusedLevel::kCutInHalf:
      fs::resize_file(file, size / 2);
      break;
    case RefusedLevel::kCountBeyondTheRecords: {
      std::vector<std::uint8_t> bytes = Wexo::testing::ReadFileBytes(file);
      ASSERT_GE(bytes.size(), 5u);
      bytes[1] = 0xE8, bytes[2] = 0x03, bytes[3] = 0, bytes[4] = 0;
      Wexo::testing::WriteFileBytes(file, bytes);
      break;
    }
    case RefusedLevel::kEmptied:
      fs::resize_file(file, 0);
      break;
    case RefusedLevel::kRandom: {
      std::vector<std::uint8_t> bytes(size);
      std::uint32_t seed = 12345;
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
      Wexo::testing::WriteFileBytes(file, bytes);
      break;
    }
    case RefusedLevel::kHuge:
      fs::resize_file(file, std::uintmax_t{2} << 30);  // sparse: the rest reads as zeros
      break;
    case RefusedLevel::kRemoved:
      fs::remove(file);
      break;
    case RefusedLevel::kZeros:
      Wexo::testing::WriteFileBytes(file, std::vector<std::uint8_t>(4096, 0));
      break;
    case RefusedLevel::kGrown:
      fs::resize_file(file, size + (std::uintmax_t{1} << 30));  // sparse: no disk
      break;
    case RefusedLevel::kNoWalls:
      Wexo::testing::WriteFileBytes(file, std::vector<std::uint8_t>(5, 0));
      break;
    case RefusedLevel::kRecordsZeroed: {
      std::vector<std::uint8_t> bytes = Wexo::testing::ReadFileBytes(file);
      ASSERT_GT(bytes.size(), 5u);
      std::fill(bytes.begin() + 5, bytes.end(), 0);
      Wexo::testing::WriteFileBytes(file, bytes);
      break;
    }
    case RefusedLevel::kMovedDown: {
      std::string map = file;
      map.replace(map.rfind(".wrf"), 4, ".map");
      const std::vector<std::uint8_t> moved = Wexo::testing::WallsMovedDown(map, 1000);
      ASSERT_FALSE(moved.empty()) << file;
      Wexo::testing::WriteFileBytes(file, moved);
      break;
    }
    case RefusedLevel::kNamedPipe:
      fs::remove(file);
      ASSERT_EQ(mkfifo(file, 0600), 0) << file;
      break;
    case RefusedLevel::kFolder:
      fs::remove(file);
      fs::create_directory(file);
      break;
  }
}

void ExpectBackOnTheWorldMap(std::span<const RefusedLevel> cases) {
  for (const RefusedLevel& c : cases) {
    SCOPED_TRACE(c.what);
    Wexo::PlayerProfile before;
    SampleRun run([&] {
      Damage(c.file, c.damage);
      Wexo::ClearProfiles();
      ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
      Wexo::PlayerProfile& tom = *Wexo::CurrentProfile();
      tom.newGame = 0;
      tom.level = c.level;
      tom.openLevel = std::max(1, c.level);
      tom.money = 1234;
      tom.lives = 5;
      before = tom;
      ASSERT_TRUE(Wexo::SaveProfiles());
      Wexo::ClearProfiles();
    });
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
    // A game under way: the first level too goes straight to its loading, without the story.
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnPlay"));
    ASSERT_TRUE(run.RunUntil([&] { return !run.BoxTexts().empty(); })) << run.Slots();
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
    EXPECT_EQ(run.app->GetScene(Wexo::SCREEN_GAME), nullptr);
    const std::vector<std::string> boxes = run.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string expected = std::string("The level could not be loaded: the file ") + c.named + " " + c.wrong + ".";
    EXPECT_NE(boxes[0].find(expected), std::string::npos) << boxes[0];
    // The map still works: its menu button leads on.
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnMenu"));
    EXPECT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
    run.Close();

    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::LoadProfiles());
    const Wexo::PlayerProfile* tom = Wexo::CurrentProfile();
    ASSERT_NE(tom, nullptr);
    EXPECT_EQ(tom->track, before.track);
    EXPECT_EQ(tom->level, before.level);
    EXPECT_EQ(tom->openTrack, before.openTrack);
    EXPECT_EQ(tom->openLevel, before.openLevel);
    EXPECT_EQ(tom->money, before.money);
    EXPECT_EQ(tom->lives, before.lives);
    EXPECT_EQ(tom->stars, before.stars);
    Wexo::ClearProfiles();
  }
}

TEST(SampleRun, ARefusedLevelLeadsBackToTheWorldMapWithAMessage) {
  const RefusedLevel cases[] = {
      // The message names each file as the disk spells it, not as the game asks for it
      // ("DATA\\MAPS\\map1-1.map").
      {"first map cut", 0, "data/maps/map1-1.map", RefusedLevel::kCutInHalf, "data/maps/map1-1.map"},
      {"second map emptied", 1, "data/maps/map1-2.map", RefusedLevel::kEmptied, "data/maps/map1-2.map", "is empty"},
      {"second map's walls cut", 1, "data/maps/map1-2.wrf", RefusedLevel::kCutInHalf, "data/maps/map1-2.wrf"},
      {"second map's walls counted beyond the file", 1, "data/maps/map1-2.wrf",
       RefusedLevel::kCountBeyondTheRecords, "data/maps/map1-2.wrf"},
      {"second map's walls emptied", 1, "data/maps/map1-2.wrf", RefusedLevel::kEmptied, "data/maps/map1-2.wrf",
       "is empty"},
      {"second map's walls a named pipe", 1, "data/maps/map1-2.wrf", RefusedLevel::kNamedPipe,
       "data/maps/map1-2.wrf", "is a named pipe, not a file"},
      {"second map a folder", 1, "data/maps/map1-2.map", RefusedLevel::kFolder, "data/maps/map1-2.map",
       "is a folder, not a file"},
  };
  ExpectBackOnTheWorldMap(cases);
}

// Walls that are not the map's would let the hero fall through, and the game over after it
// would cost the money.
TEST(SampleRun, ALevelWithoutItsOwnWallsLeadsBackToTheWorldMap) {
  const RefusedLevel cases[] = {
      {"first map's walls removed", 0, "data/maps/map1-1.wrf", RefusedLevel::kRemoved, "data/maps/map1-1.wrf",
       "is missing"},
      {"second map's walls zeros", 1, "data/maps/map1-2.wrf", RefusedLevel::kZeros, "data/maps/map1-2.wrf"},
      {"second map's walls grown", 1, "data/maps/map1-2.wrf", RefusedLevel::kGrown, "data/maps/map1-2.wrf"},
  };
  ExpectBackOnTheWorldMap(cases);
}

// A level may have no walls (the world map has none), but the hero cannot stand in a
// level without them: one whose cache holds no wall, only walls of no length, or walls that lie
// below the level under the hero's start (where the hero is lost every life, and the game over
// would cost the money) is refused.
TEST(SampleRun, ALevelTheHeroCannotStandInLeadsBackToTheWorldMap) {
  const RefusedLevel cases[] = {
      {"second map without walls", 1, "data/maps/map1-2.wrf", RefusedLevel::kNoWalls, "data/maps/map1-2.wrf"},
      {"second map's walls of no length", 1, "data/maps/map1-2.wrf", RefusedLevel::kRecordsZeroed,
       "data/maps/map1-2.wrf"},
      {"fourth map's walls moved below the level", 3, "data/maps/map1-4.wrf", RefusedLevel::kMovedDown,
       "data/maps/map1-4.wrf"},
  };
  ExpectBackOnTheWorldMap(cases);
}

// In test mode there is no world map: the main menu takes the player in.
TEST(SampleRun, ARefusedTestMapLeadsToTheMainMenuWithAMessage) {
  const RefusedLevel cases[] = {
      {"test map cut", 0, "test.map", RefusedLevel::kCutInHalf, "test.map"},
      {"test map's walls cut", 0, "test.wrf", RefusedLevel::kCutInHalf, "test.wrf"},
      {"test map emptied", 0, "test.map", RefusedLevel::kEmptied, "test.map", "is empty"},
      {"test map of random bytes", 0, "test.map", RefusedLevel::kRandom, "test.map"},
      {"test map of 2 GiB", 0, "test.map", RefusedLevel::kHuge, "test.map"},
      {"test map's walls removed", 0, "test.wrf", RefusedLevel::kRemoved, "test.wrf", "is missing"},
      {"test map without walls", 0, "test.wrf", RefusedLevel::kNoWalls, "test.wrf"},
      {"test map's walls of no length", 0, "test.wrf", RefusedLevel::kRecordsZeroed, "test.wrf"},
      {"test map's walls a folder", 0, "test.wrf", RefusedLevel::kFolder, "test.wrf", "is a folder, not a file"},
  };
  for (const RefusedLevel& c : cases) {
    SCOPED_TRACE(c.what);
    SampleRun run([&] {
      fs::copy_file("data/maps/map1-1.map", "test.map");
      fs::copy_file("data/maps/map1-1.wrf", "test.wrf");
      Damage(c.file, c.damage);
    });
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunUntilHandOver());
    ::testing::internal::CaptureStderr();
    run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    const bool backAtTheMenu = run.WaitForScreen(Wexo::SCREEN_MAIN_MENU);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(backAtTheMenu);
    EXPECT_NE(said.find(std::string("The level could not be loaded: the file ") + c.named + " " + c.wrong + ".\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(run.app->GetScene(Wexo::SCREEN_GAME), nullptr);
    const std::vector<std::string> boxes = run.BoxTexts();
    ASSERT_FALSE(boxes.empty());
    const std::string expected = std::string("The level could not be loaded: the file ") + c.named + " " + c.wrong + ".";
    EXPECT_NE(boxes[0].find(expected), std::string::npos) << boxes[0];
    EXPECT_FALSE(run.ended);
    run.Close();
    // Nothing was played: no profile holds anything.
    EXPECT_FALSE(Wexo::LoadProfiles());
  }
}

// Where the desktop can show no box, its text goes to stderr in the box's place: a failure the
// program has already told there in its line is not told once more by its box.
TEST(SampleRun, AFailureReachesStderrOnceWhereNoBoxCanShow) {
  const auto cutInHalf = [](const char* file) { fs::resize_file(file, fs::file_size(file) / 2); };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    // Played after the start: false when the start itself is to fail.
    bool playsTestMap;
    std::string line;
  };
  const Case cases[] = {
      {"a font's picture cut", [&] { cutInHalf("data/fonts/general.tga"); }, false,
       "Failed to load font: data/fonts/general.txt, whose picture failed to load: data/fonts/general.tga (it is cut "
       "short)"},
      {"the test level's map cut",
       [&] {
         fs::copy_file("data/maps/map1-1.map", "test.map");
         fs::copy_file("data/maps/map1-1.wrf", "test.wrf");
         cutInHalf("test.map");
       },
       true, "The level could not be loaded: the file test.map is damaged."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleRun run(c.prepare);
    w32::testing::FailMessageBoxDisplay noDesktop;
    ::testing::internal::CaptureStderr();
    if (run.Start() && run.RunUntilHandOver() && c.playsTestMap) {
      run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
      run.WaitForScreen(Wexo::SCREEN_MAIN_MENU);
    }
    if (!c.playsTestMap) run.RunUntil([&] { return run.ended; }, 600);
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::size_t times = 0;
    for (std::size_t at = said.find(c.line); at != std::string::npos; at = said.find(c.line, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << said;
    EXPECT_EQ(run.ended, !c.playsTestMap);
  }
}

}  // namespace

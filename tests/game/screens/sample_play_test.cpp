// A new player's first session on the generated sample data, through the host's input only:
// the splash, the loading screen, the name dialog, the opening story, level 1-1 played to its
// gate, the world map, the main menu and back, level 1-2 from the map, and the world map again.
// A shorter session, up to part of the first level, is recorded as a demo, which plays it back
// the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DevTools.h"
#include "display/DDImage.h"
#include "game/core/GameRandom.h"
#include "game/screens/files/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/cGame.h"
#include "game/world/cHero.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/ScratchFolder.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kNameDialogId = 103;

// Skips the level's story when it shows one, plays the level by its way with the keys until the
// hero reaches the gate, and waits for the level's result. The level's frames are not drawn:
// nothing here looks at them.
Wexo::CBaseDialog* PlayToTheGate(SampleRun& run, int level) {
  run.app->drawing = false;
  const bool won = run.PlayLevel(0, level);
  run.app->drawing = true;
  if (!won) return nullptr;
  return run.WaitForDialog(Wexo::kLevelUpDialogId, 4000);
}

// From the start to the first level's loading screen, as a new player comes there: the splash,
// the loading screen, the name dialog and the opening story.
void ComeToTheFirstLevel(SampleRun& run) {
  ASSERT_TRUE(run.Start());
  // The splash shows its pictures and gives way to the loading screen by itself.
  ASSERT_NE(run.app->GetScene(Wexo::SCREEN_SPLASH), nullptr);
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));

  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  ASSERT_NE(run.WaitForDialog(kNameDialogId), nullptr) << "a first run asks for a name";
  run.Type("Tom");
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  EXPECT_STREQ(Wexo::CurrentProfile()->name, "Tom");
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));

  // A new profile sees the opening story first.
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_STORY_INTRO, "btnSkip"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_LOAD_LEVEL));
  const auto& loading = run.app->GetScene(Wexo::SCREEN_LOAD_LEVEL)->mObjects;
  for (const char* name : {"sprLoading1", "sprLoading2", "sprLoading3", "sprLoading4", "sprLoading5"}) {
    Wexo::sObject* picture = Wexo::FindObject(name, loading);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->mVisible, std::strcmp(name, "sprLoading1") == 0) << name;
  }
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
}

// The first session, from the start to the window closed, and what "profile.dat" holds then.
void PlayTheFirstSession(SampleRun& run) {
  ComeToTheFirstLevel(run);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_NE(PlayToTheGate(run, 0), nullptr);
  const std::uint32_t firstMoney = Wexo::CurrentProfile()->money;
  EXPECT_GT(firstMoney, 0u);
  ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));

  // The map shows the next point; the main menu and its start lead back there.
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
  EXPECT_EQ(Wexo::CurrentProfile()->level, 1);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnMenu"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  EXPECT_EQ(Wexo::CurrentProfile()->newGame, 0);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnPlay"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
  ASSERT_NE(PlayToTheGate(run, 1), nullptr);
  const std::uint32_t bothMoney = Wexo::CurrentProfile()->money;
  EXPECT_GT(bothMoney, firstMoney);
  EXPECT_LT(bothMoney, 3000u) << "the first two levels lead back to the map, not to the shop";
  ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));

  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  EXPECT_GT(run.sandbox.host.FrameCount(), 100);
  run.Close();
  EXPECT_TRUE(run.ended);

  // What the player's file holds after the window closed.
  Wexo::ClearProfiles();
  ASSERT_TRUE(Wexo::LoadProfiles());
  const Wexo::PlayerProfile* tom = Wexo::CurrentProfile();
  ASSERT_NE(tom, nullptr);
  EXPECT_STREQ(tom->name, "Tom");
  EXPECT_EQ(tom->track, 0);
  EXPECT_EQ(tom->level, 2);
  EXPECT_EQ(tom->money, bothMoney);
  Wexo::ClearProfiles();
}

TEST(SamplePlay, ANewPlayerWalksTwoLevels) {
  SampleRun run;
  PlayTheFirstSession(run);
}

// The shorter session is recorded as it is played: the first level's way, steered with the
// keys, stops part way along the course and the window is closed there. The demo is played back
// twice, each time in a fresh copy of the data, on a clock that starts elsewhere: from the
// start-up loading's hand-over on (the loading thread runs on real time, and the demo's loading
// record puts the hand-over at the same update), each playback shows the same frames and screens
// and leaves the same "profile.dat".
TEST(SamplePlay, TheDemoOfAPlayerPartWayThroughTheFirstLevelPlaysBackTheSame) {
  // Four seconds of the course: the hero runs, jumps and picks up coins on the way.
  constexpr int kCourseUpdates = 400;
  SampleRun::Trace live;
  std::vector<std::uint8_t> demo;
  std::vector<std::uint8_t> liveProfile;
  std::filesystem::path demoInDataFolder;
  {
    SampleRun run;
    run.recordTo = "first.dmo";
    run.tracing = true;
    ComeToTheFirstLevel(run);
    if (HasFatalFailure()) return;
    std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(0, 0);
    ASSERT_NE(way, nullptr);
    // The updates ran out on the way, with no life lost.
    EXPECT_FALSE(run.Wexo::headless::SampleRunner::PlayLevel(way.get(), kCourseUpdates));
    EXPECT_EQ(run.failure.rfind("the gate was not reached", 0), 0u) << run.failure;
    const auto* game = dynamic_cast<const Wexo::cGame*>(run.app->GetScene(Wexo::SCREEN_GAME));
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->mHero, nullptr);
    EXPECT_GT(game->mHero->mX, game->mHero->mStart.mX + 500) << "the hero is on the course from " << game->mHero->mStart.mX;
    for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
    run.Close();
    EXPECT_TRUE(run.ended);
    live = run.trace;
    demo = Wexo::testing::ReadFileBytes(run.demoFile);
    demoInDataFolder = std::filesystem::relative(run.demoFile, run.sandbox.dataHome);
    liveProfile = Wexo::testing::ReadFileBytes("profile.dat");
  }
  ASSERT_FALSE(demo.empty());
  ASSERT_FALSE(liveProfile.empty());
  ASSERT_GE(live.handOverUpdate, 0);
  ASSERT_FALSE(live.frames.empty());

  for (const w32::DWORD clockStart : {987654u, 12345678u}) {
    SCOPED_TRACE("playback on a clock from " + std::to_string(clockStart));
    SampleRun replay;
    Wexo::testing::WriteFileBytes(replay.sandbox.dataHome / demoInDataFolder, demo);
    replay.playFrom = "first.dmo";
    replay.tracing = true;
    replay.sandbox.clock.Advance(clockStart);
    ASSERT_TRUE(replay.Start());
    ASSERT_TRUE(replay.RunUntilHandOver()) << replay.Slots();
    replay.RunUntil([&] { return replay.ended; }, live.frames.back().first + 500);
    EXPECT_TRUE(replay.ended) << "the demo's close ends the playback";
    // The time left stays inside the corner the hashes leave out.
    if (const Wexo::DDImage* time = replay.app->DevOverlays().demoTimeImage; time != nullptr) {
      EXPECT_LE(time->mWidth + 10, SampleRun::kCornerWidth);
      EXPECT_LE(time->mHeight + 15, SampleRun::kCornerHeight);
    } else {
      ADD_FAILURE() << "the playback showed no time";
    }
    replay.Close();
    for (const std::string& box : replay.BoxTexts()) ADD_FAILURE() << box;

    const int from = std::max(live.handOverUpdate, replay.trace.handOverUpdate);
    const auto liveFrames = SampleRun::After(live.frames, from);
    const auto playedFrames = SampleRun::After(replay.trace.frames, from);
    EXPECT_GT(liveFrames.size(), 100u);
    EXPECT_EQ(playedFrames.size(), liveFrames.size());
    for (std::size_t i = 0; i < liveFrames.size() && i < playedFrames.size(); ++i) {
      ASSERT_EQ(playedFrames[i], liveFrames[i]) << "frame " << i << " of " << liveFrames.size();
    }
    EXPECT_EQ(SampleRun::After(replay.trace.screens, from), SampleRun::After(live.screens, from));
    EXPECT_EQ(Wexo::testing::ReadFileBytes("profile.dat"), liveProfile);
  }
}

}  // namespace

// The music playlist: the menu track, the tracks the loading thread loads, random themes from
// the game's generator, switching, stopping; every fade at 0.005 per update.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the application's playlist calls against a recording music object, so each test compares
// the load and fade calls, in order, with the current and previous track numbers. No loader or
// update loop runs; the tests call the playlist methods directly.
class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<Wexo::GameApp>();
    music = new wexo_game_test::RecordingMusic();
    app->music = music;
  }
  void TearDown() override {
    // The recorder notes a speed for fades in, fades out and the fade of all songs, so this covers
    // every fade a test caused; loads add none.
    for (double speed : music->speeds) EXPECT_EQ(speed, 0.005);
  }

  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  // Declared after the sandbox, folder and globals, so it is destroyed before them.
  std::unique_ptr<Wexo::GameApp> app;
  wexo_game_test::RecordingMusic* music = nullptr;
};

TEST_F(Music, MenuMusicAndTheLoadedTracks) {
  app->PlayMenuMusic();
  EXPECT_EQ(Wexo::gCurrentTrack, 0);
  app->LoadMusicTracks();
  EXPECT_EQ(music->Calls(),
            (Strings{"Load 0 data/music/menu.ogg", "FadeIn 0 0 loop", "Load 1 data/music/theme1.ogg",
                     "Load 2 data/music/theme2.ogg", "Load 3 data/music/theme3.ogg",
                     "Load 4 data/music/theme4.ogg", "Load 5 data/music/theme5.ogg",
                     "Load 6 data/music/bonus.ogg"}));
}

TEST_F(Music, RandomThemesNeverRepeatTheCurrentOne) {
  app->PlayMenuMusic();
  std::vector<int> picked;
  std::vector<int> previous;
  for (int i = 0; i < 6; ++i) {
    app->PlayRandomTheme();
    picked.push_back(Wexo::gCurrentTrack);
    previous.push_back(Wexo::gPreviousTrack);
  }
  // An exact sequence, so it depends on the generator's starting state and on how many numbers
  // each pick draws.
  EXPECT_EQ(picked, (std::vector<int>{3, 2, 4, 3, 1, 3}));
  // The picks shifted by one, starting from the menu's track 0.
  EXPECT_EQ(previous, (std::vector<int>{0, 3, 2, 4, 3, 1}));
  const Strings calls = music->Calls();
  ASSERT_GE(calls.size(), 4u);
  // Calls 0 and 1 are the menu's load and fade in.
  EXPECT_EQ(calls[2], "FadeOut 0 stop");
  EXPECT_EQ(calls[3], "FadeIn 3 0 loop");
}

TEST_F(Music, SwitchingToTheCurrentTrackDoesNothingAndStopEndsAll) {
  app->PlayMenuMusic();
  app->SwitchMusicTrack(0);
  // Still just the menu's load and fade in.
  EXPECT_EQ(music->Calls().size(), 2u);
  EXPECT_EQ(Wexo::gPreviousTrack, -1);

  app->SwitchMusicTrack(6);
  EXPECT_EQ(Wexo::gCurrentTrack, 6);
  EXPECT_EQ(Wexo::gPreviousTrack, 0);
  app->StopMusic();
  EXPECT_EQ(Wexo::gCurrentTrack, -1);
  // From silence a switch fades nothing out.
  app->SwitchMusicTrack(2);
  EXPECT_EQ(Wexo::gPreviousTrack, -1);
  const Strings calls = music->Calls();
  // Skips those two menu calls.
  EXPECT_EQ(Strings(calls.begin() + 2, calls.end()),
            (Strings{"FadeOut 0 stop", "FadeIn 6 0 loop", "FadeAllOut stop", "FadeIn 2 0 loop"}));
}

}  // namespace

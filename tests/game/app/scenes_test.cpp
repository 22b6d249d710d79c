// Screens change through the fade: 51 updates to black, the switch, 51 back; what each id
// builds; quitting; ids that build nothing; the loading screen pointer; focus and pause.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::CFade;
using Wexo::GameApp;
using wexo_game_test::RecordingMusic;
using wexo_game_test::RecordingScreen;
using wexo_game_test::RecordingServices;

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw pointer is taken before the move, because the move leaves `recording` null.
    auto recording = std::make_unique<RecordingServices>();
    services = recording.get();
    app = std::make_unique<GameApp>(std::move(recording));
    music = new RecordingMusic();
    app->music = music;
    manager = app->GetToolkitWidgetManager();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `manager`
    // without checking it.
    ASSERT_NE(manager, nullptr);
  }

  void Updates(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateAllWidgets();
  }
  // Starts on a screen and lets the first fade-in end.
  void StartOn(int screen) {
    app->StartScenes(screen);
    // The level moves by 5 an update, so 255 / 5 = 51 updates clear the screen.
    Updates(51);
    ASSERT_EQ(app->fade->mState, CFade::FADE_IDLE);
    ASSERT_EQ(Wexo::gFadeLevel, 0);
  }
  // The cast is unchecked: the slot must hold a RecordingScreen or null, and null stays null.
  RecordingScreen* Scene(int id) { return static_cast<RecordingScreen*>(app->scenes[id]); }

  // Members are destroyed in reverse order, so the application goes before the globals, the folder
  // and the sandbox declared ahead of it.
  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  RecordingServices* services = nullptr;
  RecordingMusic* music = nullptr;
  std::unique_ptr<GameApp> app;
  Wexo::WidgetManager* manager = nullptr;
};

TEST_F(Scenes, AFadeSwitchesAtFullBlackAndHandsTheFocusOverWhenClear) {
  StartOn(Wexo::SCREEN_MAIN_MENU);
  bool oldDeleted = false;
  // The flag lives outside the screen, so it can still be read once the screen is freed.
  Scene(2)->deleted = &oldDeleted;

  app->FadeToScene(2, 13);
  EXPECT_EQ(manager->mChildren.back(), app->fade);
  // 50 updates give 50 * 5 = 250, one step short of black, so the old screen must still exist. The
  // next update reaches 255 and does the deletion, the build and the turn to FADE_IN together.
  Updates(50);
  EXPECT_EQ(Wexo::gFadeLevel, 250);
  EXPECT_FALSE(oldDeleted);
  Updates(1);
  EXPECT_EQ(Wexo::gFadeLevel, 255);
  EXPECT_TRUE(oldDeleted);
  EXPECT_EQ(app->scenes[2], nullptr);
  ASSERT_NE(Scene(13), nullptr);
  EXPECT_EQ(Scene(13)->mArgs.layout, "mnMapMenu");
  EXPECT_EQ(Scene(13)->mWidth, app->width);
  EXPECT_EQ(manager->mChildren.back(), app->fade);  // the fade stays above the new screen
  EXPECT_EQ(app->fade->mState, CFade::FADE_IN);
  Updates(1);
  EXPECT_EQ(Wexo::gFadeLevel, 250);
  // With the update above this makes 50, leaving the level at 255 - 250 = 5, so the fade is still
  // running.
  Updates(49);
  EXPECT_EQ(app->fade->mState, CFade::FADE_IN);
  Updates(1);
  EXPECT_EQ(Wexo::gFadeLevel, 0);
  EXPECT_EQ(app->fade->mState, CFade::FADE_IDLE);
  // Once idle, the fade is back at the front of the children, no longer above the screen.
  EXPECT_EQ(manager->mChildren.front(), app->fade);
  EXPECT_EQ(manager->mFocusWidget, Scene(13));
}

TEST_F(Scenes, TheSameIdRebuildsAndQuitBuildsNothing) {
  StartOn(Wexo::SCREEN_MAIN_MENU);
  RecordingScreen* first = Scene(2);
  bool firstDeleted = false;
  // A new screen may be given the freed one's address, so comparing pointers would not prove a
  // rebuild; the flag does.
  first->deleted = &firstDeleted;
  app->FadeToScene(2, 2);
  Updates(51);
  EXPECT_TRUE(firstDeleted);
  ASSERT_NE(Scene(2), nullptr);
  EXPECT_EQ(services->built.back(), Scene(2));

  app->PlayMenuMusic();
  const std::size_t builtBefore = services->built.size();
  app->FadeToScene(2, Wexo::SCREEN_QUIT);
  Updates(51);
  EXPECT_EQ(Wexo::gCurrentTrack, -1);
  EXPECT_EQ(music->Calls().back(), "FadeAllOut stop");
  EXPECT_TRUE(app->shutDown);
  EXPECT_EQ(services->built.size(), builtBefore);
  EXPECT_EQ(app->scenes[2], nullptr);
}

TEST_F(Scenes, EachIdIsBuiltOnItsLayoutWithItsArguments) {
  struct Case {
    int from, to;
    const char* layout;
    const char* slideSet;
    int ownId, nextId;
    bool fromElsewhere;
  };
  // A `from` of -1 leaves no screen. The two shop rows differ only in where they come from: 2
  // gives `fromElsewhere` false, 13 gives true.
  const Case cases[] = {
      {-1, 1, "mnSplash", "", -1, -1, false},
      {-1, 3, "mnSlide", "scene", 3, 14, false},
      {-1, 4, "mnSlide", "diamond_red", 4, 13, false},
      {-1, 8, "mnSlide", "diamond_magenta", 8, 13, false},
      {-1, 11, "mnWin", "", -1, -1, false},
      {2, 12, "mnShop", "", -1, -1, false},
      {13, 12, "mnShop", "", -1, -1, true},
      {-1, 14, "mnLoadLevel", "", -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    app->SwitchScene(c.from, c.to);
    ASSERT_NE(Scene(c.to), nullptr);
    EXPECT_EQ(Scene(c.to)->mArgs.layout, c.layout);
    EXPECT_EQ(Scene(c.to)->mArgs.slideSet, c.slideSet);
    EXPECT_EQ(Scene(c.to)->mArgs.ownId, c.ownId);
    EXPECT_EQ(Scene(c.to)->mArgs.nextId, c.nextId);
    EXPECT_EQ(Scene(c.to)->mArgs.fromElsewhere, c.fromElsewhere);
    // Switching to -1 deletes without building, which leaves the slot empty for the next row; id
    // 12 is built twice.
    app->SwitchScene(c.to, -1);
    EXPECT_EQ(app->scenes[c.to], nullptr);
  }
}

TEST_F(Scenes, IdsWithoutAScreenBuildNothingAndCrashNothing) {
  StartOn(Wexo::SCREEN_MAIN_MENU);
  const std::size_t builtBefore = services->built.size();
  // The id is both the one left and the one entered, so neither the deletion nor the build may act
  // on it.
  app->SwitchScene(17, 17);
  app->SwitchScene(-5, -5);
  app->SwitchScene(-1, Wexo::SCREEN_GAME);  // the level play screen was not prepared
  EXPECT_EQ(services->built.size(), builtBefore);
  EXPECT_NE(Scene(2), nullptr);

  // A fade into the empty slot ends without a focus to hand over.
  app->FadeToScene(2, Wexo::SCREEN_GAME);
  // 51 updates to black and 51 back. The old screen is still deleted at black, but unlike quitting
  // this does not shut the application down.
  Updates(102);
  EXPECT_EQ(app->fade->mState, CFade::FADE_IDLE);
  EXPECT_EQ(app->scenes[2], nullptr);
  EXPECT_EQ(services->built.size(), builtBefore);
  EXPECT_FALSE(app->shutDown);
}

TEST_F(Scenes, TheLoadingScreenIsKnownWhileItLives) {
  app->StartScenes(Wexo::SCREEN_LOADING);
  ASSERT_NE(Scene(0), nullptr);
  EXPECT_EQ(app->loadingScreen, Scene(0));
  EXPECT_EQ(Scene(0)->mArgs.layout, "mnLoading");
  // Leaving id 0 must also clear `loadingScreen`, or it would point to a deleted screen.
  app->SwitchScene(0, 1);
  EXPECT_EQ(app->loadingScreen, nullptr);
}

// The screens reach the application through the host it sets, and find none once it is gone
// (a screen freed after it must not call into a freed application).
TEST_F(Scenes, TheScreensHostIsTheApplicationWhileItLives) {
  EXPECT_EQ(Wexo::gScreenHost, static_cast<Wexo::ScreenHost*>(app.get()));
  app->StartScenes(Wexo::SCREEN_MAIN_MENU);
  EXPECT_EQ(Wexo::gScreenHost->GetScene(Wexo::SCREEN_MAIN_MENU), Scene(Wexo::SCREEN_MAIN_MENU));
  EXPECT_EQ(Wexo::gScreenHost->SceneFade(), app->fade);
  // From here `services`, `music` and `manager` must not be used; the fixture's own teardown then
  // finds `app` empty.
  app.reset();
  EXPECT_EQ(Wexo::gScreenHost, nullptr);
}

TEST_F(Scenes, FocusChangesPauseTheLevelPlayScreenOnly) {
  app->AppLostFocus();  // no level: nothing
  EXPECT_EQ(Wexo::gGamePaused, 0);

  struct Case {
    std::uint8_t pausedBefore;
  };
  // Regaining focus restores the earlier state and does not simply unpause: 0 goes to 1 and back
  // to 0, while 1 stays 1 throughout.
  for (const Case& c : {Case{0}, Case{1}}) {
    // The screen is put into its slot by hand, as the application does not build this one on a
    // switch.
    auto* game = new RecordingScreen(Wexo::SCREEN_GAME, Wexo::ScreenArgs{});
    app->scenes[Wexo::SCREEN_GAME] = game;
    Wexo::gGamePaused = c.pausedBefore;
    app->AppLostFocus();
    EXPECT_EQ(Wexo::gGamePaused, 1);
    app->AppGotFocus();
    EXPECT_EQ(Wexo::gGamePaused, c.pausedBefore);
    // Both mode changes are recorded in order, even when the game was already paused.
    EXPECT_EQ(game->modes, (std::vector<int>{1, 0}));
    app->DeleteAllScenes();
  }
}

}  // namespace

// A new player's first session on the generated sample data, through the host's input only:
// the splash, the loading screen, the name dialog, the opening story, level 1-1 walked to its
// gate, the world map, the main menu and back, level 1-2 from the map, and the world map again.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/app/GameGlobals.h"
#include "game/screens/CLevelUp.h"
#include "game/screens/LayoutFactory.h"
#include "game/screens/PlayerProfile.h"
#include "tests/game/screens/SampleRunKit.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kNameDialogId = 103;

// Skips the level's story when it shows one, then holds the run key until the level's result
// opens.
Wexo::CBaseDialog* WalkToTheGate(SampleRun& run) {
  if (!run.WaitForScreen(Wexo::SCREEN_GAME)) return nullptr;
  run.RunUpdates(20);
  Wexo::sObject* skip = Wexo::FindObject("btnSkip", run.app->GetScene(Wexo::SCREEN_GAME)->mObjects);
  if (skip != nullptr && skip->mVisible) run.ClickScreen(Wexo::SCREEN_GAME, "btnSkip");
  run.Key(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
  Wexo::CBaseDialog* result = run.WaitForDialog(Wexo::kLevelUpDialogId, 4000);
  run.Key(false, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
  return result;
}

TEST(SamplePlay, ANewPlayerWalksTwoLevelsAndComesBackToTheMap) {
  SampleRun run;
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
  ASSERT_NE(WalkToTheGate(run), nullptr);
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
  ASSERT_NE(WalkToTheGate(run), nullptr);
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

}  // namespace

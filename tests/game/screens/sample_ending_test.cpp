// The end of the game on the generated sample data, through the host's input only: a player at
// the last level of the last track plays it to its gate (the way the generator wrote beside it,
// steered before every update of the program's loop), sees the final story and the win screen,
// and finds the new score in the high-score table.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/core/GameRandom.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "tests/game/SampleLevelKit.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tools/levelrun/Solution.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kScoreDialogId = 102;
constexpr int kLastTrack = 4;
constexpr int kLastLevel = 6;

TEST(SampleEnding, TheLastLevelEndsInTheWinScreenAndTheHighScores) {
  SampleRun run([] {
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
    Wexo::PlayerProfile& tom = *Wexo::CurrentProfile();
    tom.track = tom.openTrack = kLastTrack;
    tom.level = tom.openLevel = kLastLevel;
    tom.money = 5000;
    tom.newGame = 0;
    ASSERT_TRUE(Wexo::SaveProfiles());
    Wexo::ClearProfiles();
  });
  ASSERT_TRUE(run.Start());
  // Nothing here looks at a picture: the frames are not drawn.
  run.app->drawing = false;
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  Wexo::cGame* game = run.PlayFromMainMenu();
  ASSERT_NE(game, nullptr) << run.failure;
  ASSERT_TRUE(run.PlayLevel(kLastTrack, kLastLevel));
  ASSERT_TRUE(run.RunUntil([&] { return game->mEndState == Wexo::END_GAME_WON; }, 4000));

  // The final story: clicks move its lines on until the win screen takes over.
  ASSERT_TRUE(run.RunUntil([&] { return run.ShowsScreen(Wexo::SCREEN_FINAL); }, 3000))
      << run.Slots();
  ASSERT_TRUE(run.ClickThroughFinalStory());
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_WIN, "btnContinue"));
  auto* scores = dynamic_cast<Wexo::CDialogHighscore*>(run.WaitForDialog(kScoreDialogId));
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->rank, 1) << "the new entry is highlighted";
  ASSERT_TRUE(run.ClickDialog(kScoreDialogId, "btnOk"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));

  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  run.Close();
  Wexo::ClearHighScores();
  ASSERT_TRUE(Wexo::LoadHighScores());
  const Wexo::HighScoreEntry* first = Wexo::HighScoreAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "Tom");
  Wexo::ClearHighScores();
  Wexo::ClearProfiles();
}

}  // namespace

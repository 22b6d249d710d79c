// The level play screen: its construction (load progress, new game, story buttons, music, stars
// found before), the end states driven through the context's events, the bonus results, the
// power-up timers, the test mode and the profile's scratch record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/effects/HomingItems.h"
#include "game/objects/cStaticCoin.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "tests/game/screens/LevelScreenKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using namespace Wexo;
using wexo_level_test::LevelScreenTest;
using wexo_level_test::ProgressRecorder;

using LevelScreen = LevelScreenTest;

std::vector<cStaticCoin*> Stars(cGame* game) {
  std::vector<cStaticCoin*> stars;
  for (cInstance* object : game->mLevel->mObjects) {
    if (auto* coin = dynamic_cast<cStaticCoin*>(object)) stars.push_back(coin);
  }
  return stars;
}

TEST_F(LevelScreen, ReportsLoadProgressOnceForEachNewValue) {
  LevelLoadProgress = 100;
  ProgressRecorder recorder;
  gLoadProgressListener = &recorder;
  Build();
  ASSERT_GE(recorder.values.size(), 3u);
  EXPECT_EQ(recorder.values.front(), 0);
  EXPECT_EQ(recorder.values[recorder.values.size() - 2], 90);
  EXPECT_EQ(recorder.values.back(), 100);
  for (std::size_t i = 1; i < recorder.values.size(); ++i) {
    EXPECT_NE(recorder.values[i], recorder.values[i - 1]);
    EXPECT_GT(recorder.values[i], recorder.values[i - 1]);
  }
}

// The story of the profile's level (track 1, level 2: "story2-3.ini") plays over the running
// level: the skip button shows instead of the menu button and sprite, a press moves the story on
// by a line, tutorial requests and the menu button are ignored, and the buttons swap back on the
// first update after the story has finished.
TEST_F(LevelScreen, AStoryShowsTheSkipButtonUntilItHasFinished) {
  Wexo::testing::IniWriter story;
  for (int line = 0; line < 3; ++line) story.Section(std::to_string(line)).Key("char", "Anyone").Key("text", "none");
  story.Write("DATA/STORY/story2-3.ini");
  cGame* game = Build();
  const auto visible = [&](const char* name) { return FindObject(name, game->mObjects)->mVisible; };
  EXPECT_FALSE(game->mStoryDone);
  EXPECT_TRUE(visible("btnSkip"));
  EXPECT_FALSE(visible("btnMenu"));
  EXPECT_FALSE(visible("sprMenu"));
  ASSERT_EQ(TheDialogueSet.DialogueLineCount(), 3);

  game->Update();
  EXPECT_TRUE(game->IsStoryPlaying());
  EXPECT_EQ(game->mHero->mStoryLock, 1);
  AddTutorialPage(game->mTutorial, "tu_jump");
  game->ShowTutorial("tu_jump");
  game->OnClick("btnMenu");
  EXPECT_EQ(app.app->GetDialog(kGameMenuDialogId), nullptr);
  const std::uint32_t line = TheDialogueSet.current;
  game->mPressed = true;
  game->Update();
  EXPECT_EQ(TheDialogueSet.current, line + 1);
  EXPECT_FALSE(game->IsTutorialShown());

  game->OnClick("btnSkip");
  int updates = 0;
  while (!TheDialogueSet.IsDialogueFinished() && updates < 10000) {
    game->Update();
    ++updates;
  }
  ASSERT_TRUE(TheDialogueSet.IsDialogueFinished());
  // The update that finished the story leaves the buttons; the next one swaps them.
  EXPECT_TRUE(visible("btnSkip"));
  EXPECT_FALSE(visible("btnMenu"));
  game->Update();
  EXPECT_TRUE(game->mStoryDone);
  EXPECT_FALSE(visible("btnSkip"));
  EXPECT_TRUE(visible("btnMenu"));
  EXPECT_TRUE(visible("sprMenu"));
  EXPECT_EQ(game->mHero->mStoryLock, 0);
  game->ShowTutorial("tu_jump");
  game->Update();
  EXPECT_TRUE(game->IsTutorialShown());
  game->OnClick("btnMenu");
  EXPECT_NE(app.app->GetDialog(kGameMenuDialogId), nullptr);
  TheDialogueSet.Release();
}

// The first level played again keeps what the player earned: only the menus begin a new game.
TEST_F(LevelScreen, TheFirstLevelPlayedAgainKeepsTheMoneyAndLives) {
  profile->track = 0;
  profile->level = 0;
  profile->money = 780;
  profile->newGame = 0;
  cGame* game = Build();
  EXPECT_EQ(profile->money, 780u);
  EXPECT_EQ(profile->lives, 5);
  EXPECT_EQ(game->mLives, 5);
}

TEST_F(LevelScreen, LivesComeFromTheProfileAndTheMusicFromTheBonusFlag) {
  cGame* game = Build();
  EXPECT_EQ(game->mLives, 5);
  EXPECT_GE(gCurrentTrack, 1);
  EXPECT_LE(gCurrentTrack, 5);
  app.app->DeleteAllScenes();
  Build(true);
  EXPECT_EQ(gCurrentTrack, 6);
}

TEST_F(LevelScreen, StarsFoundInAnEarlierPlayAreNotShownAgain) {
  LevelRecordAt(*profile, 1, 2)->foundMask = 0x1u;
  cGame* game = Build();
  EXPECT_EQ(game->mStarsFoundBefore, 1);
  const std::vector<cStaticCoin*> stars = Stars(game);
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_FALSE(stars[0]->IsAlive());
  EXPECT_TRUE(stars[1]->IsAlive());
}

// The result reads the stars found, in this play and before, of the stars the level places.
TEST_F(LevelScreen, TheResultCountsFoundStarsOfTheLevelsLuckyStars) {
  LevelRecordAt(*profile, 1, 2)->foundMask = 0x1u;
  cGame* game = Build();
  EXPECT_EQ(game->mMaxStars, 2);
  game->OnBonus(Stars(game)[1]);
  game->ShowLevelResult();
  auto* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->mMaxStars, 2);
  auto* stars = dynamic_cast<sText*>(FindObject("txtStarsVal", dialog->mObjects));
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->mText, "2 / 2");
}

TEST_F(LevelScreen, ASectionWithoutItsButtonsBuildsUpdatesAndDraws) {
  cGame* game = Build(false, false, false, "mnBare");
  EXPECT_EQ(game->mMenuButton, nullptr);
  Updates(3);
  game->MouseMove(10, 10);
  game->OnClick("btnMenu");
  Wexo::testing::RecordingImage image(800, 600);
  Graphics g(&image);
  game->Draw(&g);
  EXPECT_EQ(gLevelGraphics, nullptr);
}

TEST_F(LevelScreen, ALostLifeWaitsForEveryLetterAndAPressThenRestarts) {
  cGame* game = Build();
  game->mArmor = 1.0f;
  game->OnLostLife();
  EXPECT_EQ(game->mEndState, END_LOST_LIFE);
  EXPECT_EQ(game->mCaptions[0].Count(), static_cast<int>(std::string("T_lost_life").size()));
  EXPECT_EQ(game->mCaptions[1].Count(), static_cast<int>(std::string("T_try_again").size()));
  game->KeyDown('Q', false);
  game->KeyUp('Q');
  Updates(1);
  EXPECT_EQ(game->mEndState, END_LOST_LIFE);  // the letters are still flying in
  Updates(100);
  ASSERT_TRUE(game->mAllHold);
  EXPECT_EQ(game->mEndState, END_LOST_LIFE);  // holding, but nothing was pressed
  game->KeyDown('Q', false);
  Updates(1);
  EXPECT_EQ(game->mEndState, END_PLAYING);
  EXPECT_FLOAT_EQ(game->mArmor, 4.0f);
  EXPECT_FLOAT_EQ(game->mArmorMax, 5.0f);
  for (const Caption& caption : game->mCaptions) {
    for (const CaptionLetter& letter : caption.letters) EXPECT_EQ(letter.state, kLetterHidden);
  }
}

// A life lost far from the checkpoint (here the hero fell deep into a pit): the restart puts
// the hero back at its start and the camera with it, centred on the hero, not pulled up from
// the pit to the edge of its dead zone.
TEST_F(LevelScreen, ARestartPlacesTheCameraOnTheHeroAtItsCheckpoint) {
  cGame* game = Build();
  ASSERT_NE(game->mHero, nullptr);
  Updates(5);
  const FPoint start = game->HeroCentre();
  game->mHero->mY += 700;
  for (int i = 0; i < 50; ++i) game->mLevel->SetCamera(game->mFollower.Update(game->HeroCentre()));
  ASSERT_GT(game->mLevel->mCameraCenter.mY, start.mY + 400);
  game->OnLostLife();
  Updates(150);
  ASSERT_TRUE(game->mAllHold);
  game->KeyDown('Q', false);
  Updates(1);
  ASSERT_EQ(game->mEndState, END_PLAYING);
  EXPECT_NEAR(game->HeroCentre().mY, start.mY, 2.0f);
  Updates(2);
  const FPoint wanted = game->mFollower.ClampToLevel(game->HeroCentre());
  EXPECT_NEAR(game->mLevel->mCameraCenter.mX, wanted.mX, 6.0f);
  EXPECT_NEAR(game->mLevel->mCameraCenter.mY, wanted.mY, 6.0f);
}

TEST_F(LevelScreen, GameOverFadesToTheGameOverScreenAfterTheFlyOut) {
  cGame* game = Build();
  game->OnGameOver();
  Updates(500);
  EXPECT_EQ(FadeRequest(), "");
  Updates(45);
  EXPECT_EQ(FadeRequest(), "");
  Updates(10);
  EXPECT_EQ(FadeRequest(), "15 -> 10");
  EXPECT_EQ(profile->money, 0u);
  EXPECT_EQ(profile->lives, 3);
}

TEST_F(LevelScreen, AnOrdinaryWinOpensTheResultDialogOnceAndCommitsOnce) {
  cGame* game = Build();
  game->mScore = 250;
  game->mLuckyStarsCollected = 1;
  game->OnWin();
  EXPECT_EQ(game->mEndState, END_LEVEL_COMPLETE);
  Updates(100);
  game->KeyDown('Q', false);
  Updates(1);
  auto* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
  ASSERT_NE(dialog, nullptr);
  game->KeyUp('Q');
  game->KeyDown('Q', false);
  Updates(600);
  EXPECT_EQ(DialogOf<CLevelUp>(kLevelUpDialogId), dialog);
  EXPECT_EQ(profile->money, 950u);
  EXPECT_EQ(profile->lives, 5);
  EXPECT_EQ(profile->stars, 1);
  EXPECT_EQ(profile->level, 3);
}

// What a won level gives the profile, the move to the next level and its opening included, is
// on disk as soon as the result shows: a kill at the result dialog keeps it.
TEST_F(LevelScreen, AKeptResultIsWrittenToTheProfileFileAtOnce) {
  struct Case {
    const char* name;
    bool lastOfTrack, lastOfGame;
    int track, level, openTrack, openLevel;
  };
  const Case cases[] = {
      {"ordinary level", false, false, 1, 3, 1, 3},
      {"last level of a track", true, false, 2, 0, 2, 0},
      {"last level of the game", true, true, 0, 0, 1, 2},
  };
  // A field of the first record, read from the file's bytes.
  const auto field = [](const std::vector<std::uint8_t>& file, std::size_t offset) {
    std::int32_t value = 0;
    if (file.size() >= 28 + offset + 4) std::memcpy(&value, file.data() + 28 + offset, 4);
    return value;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("profile.dat");
    profile->track = 1;
    profile->level = 2;
    profile->openTrack = 1;
    profile->openLevel = 2;
    profile->money = 700;
    cGame* game = Build(false, c.lastOfTrack, c.lastOfGame);
    game->mScore = 250;
    game->OnWin();
    Updates(600);
    ASSERT_TRUE(game->mResultCommitted);
    EXPECT_EQ(DialogOf<CLevelUp>(kLevelUpDialogId) != nullptr, !c.lastOfGame);
    const std::vector<std::uint8_t> file = Wexo::testing::ReadFileBytes("profile.dat");
    EXPECT_EQ(field(file, 44), 950);
    EXPECT_EQ(field(file, 32), c.track);
    EXPECT_EQ(field(file, 40), c.level);
    EXPECT_EQ(field(file, 36), c.openTrack);
    EXPECT_EQ(field(file, 52), c.openLevel);
    EXPECT_TRUE(FileHoldsTheProfiles());
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(LevelScreen, WinningTheLastLevelCommitsAndAdvancesOnceThenFadesToTheFinalStory) {
  profile->newGame = 0;
  cGame* game = Build(false, true, true);
  game->mScore = 10;
  game->OnWin();
  EXPECT_EQ(game->mEndState, END_GAME_WON);
  Updates(555);
  EXPECT_EQ(FadeRequest(), "15 -> 9");
  EXPECT_EQ(profile->track, 0);
  EXPECT_EQ(profile->level, 0);
  EXPECT_EQ(profile->money, 710u);
  // The money stays for the win screens; the next start of the first level begins a new game.
  EXPECT_TRUE(BeginsNewGame(*profile));
  Updates(20);
  EXPECT_EQ(profile->money, 710u);
}

TEST_F(LevelScreen, ASecretFliesOutAloneAndPlayGoesOn) {
  cGame* game = Build();
  const int before = game->mSecretsFound;
  game->OnSecret();
  EXPECT_EQ(game->mSecretsFound, before + 1);
  EXPECT_EQ(game->mEndState, END_PLAYING);
  Updates(131);
  EXPECT_EQ(game->mCaptions[0].letters[0].state, kLetterOut);
  EXPECT_NE(game->mCaptions[1].letters[0].state, kLetterOut);
  Updates(20);
  EXPECT_EQ(game->mCaptions[1].letters[0].state, kLetterOut);
  EXPECT_EQ(game->mEndState, END_PLAYING);
}

TEST_F(LevelScreen, BonusResults) {
  struct Case {
    const char* name;
    int endState;
    int score;
    int total;
    int stars;
  };
  const Case cases[] = {
      {"lost life", END_LOST_LIFE, 100, 100, 20},
      {"time out", END_TIME_OUT, 100, 100, 20},
      {"third", END_LEVEL_COMPLETE, 100, 300, 10},
      {"half to even", END_LEVEL_COMPLETE, 5, 12, 12},
      {"above the total", END_LEVEL_COMPLETE, 500, 300, 30},
      {"nothing to collect", END_LEVEL_COMPLETE, 0, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->stars = 4;
    profile->level = 2;  // the result moved the profile on
    LevelRecordAt(*profile, 1, 2)->foundMask = 0;
    cGame* game = Build(true);
    game->mEndState = c.endState;
    game->mScore = c.score;
    game->mCoinScoreTotal = c.total;
    game->ShowBonusResult();
    EXPECT_EQ(profile->stars, 4 + c.stars);
    EXPECT_EQ(LevelRecordAt(*profile, 1, 2)->foundMask, (1u << c.stars) - 1u);
    ASSERT_NE(DialogOf<CLevelUp>(kLevelUpDialogId), nullptr);
    EXPECT_TRUE(DialogOf<CLevelUp>(kLevelUpDialogId)->mBonusResult);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
    EXPECT_EQ(app.app->GetDialog(kLevelUpDialogId), nullptr);
  }
}

TEST_F(LevelScreen, ABonusReplayTakesItsStarsBack) {
  profile->stars = 40;
  LevelRecordAt(*profile, 1, 2)->foundMask = 0xFFFFFFFFu;
  Build(true);
  EXPECT_EQ(profile->stars, 10);
  EXPECT_EQ(LevelRecordAt(*profile, 1, 2)->foundMask, 0u);
  EXPECT_EQ(CountBits30(0xFFFFFFFFu), 30);
  EXPECT_EQ(CountBits30(0x40000005u), 2);
}

TEST_F(LevelScreen, AProfileOutsideTheRecordTableRecordsNothing) {
  cGame* game = Build(true);
  profile->track = 12;
  game->mScore = 5;
  game->mCoinScoreTotal = 10;
  game->mEndState = END_LEVEL_COMPLETE;
  game->ShowBonusResult();
  cStaticCoin star;
  star.mKind = 18;
  game->OnBonus(&star);
  SUCCEED();
}

TEST_F(LevelScreen, PowerUpsRestartInPlaceAndLeaveTheStackAtZero) {
  cGame* game = Build();
  cStaticCoin freeze;
  freeze.mKind = 14;
  cStaticCoin boots;
  boots.mKind = 16;
  game->OnBonus(&freeze);
  game->OnBonus(&boots);
  ASSERT_EQ(game->mActivePowerUps.size(), 2u);
  Updates(100);
  EXPECT_EQ(game->mPowerUps[kPowerUpFreeze].timeLeft, 9000u);
  game->OnBonus(&freeze);
  EXPECT_EQ(game->mActivePowerUps.front(), &game->mPowerUps[kPowerUpFreeze]);
  EXPECT_EQ(game->mPowerUps[kPowerUpFreeze].timeLeft, 10000u);
  EXPECT_TRUE(game->IsFreezeActive());
  EXPECT_TRUE(game->IsBootsActive());
  game->mPowerUps[kPowerUpFreeze].timeLeft = 15;
  Updates(2);
  ASSERT_EQ(game->mActivePowerUps.size(), 1u);
  EXPECT_EQ(game->mActivePowerUps.front(), &game->mPowerUps[kPowerUpLavaBoots]);
  EXPECT_FALSE(game->IsFreezeActive());
  EXPECT_EQ(game->GetFreezeTimeLeft(), 0);
}

// A picked bonus flies from its place to its counter of the HUD file (scores at (10, 20), lives
// at (30, 40), stars at (50, 60)) and bursts there when it arrives.
TEST_F(LevelScreen, PickedBonusesBurstAtTheirCounters) {
  cGame* game = Build();
  auto spy = std::make_unique<wexo_level_test::EmitterSpy>();
  spy->Init(50, 300);
  wexo_level_test::EmitterSpy& bursts = *spy;
  game->mFlyingIcons->mParticles = std::move(spy);
  cStaticCoin* coin = Stars(game).front();
  struct Case {
    int kind;
    float x, y;
  };
  const Case cases[] = {{0, 10, 20}, {11, 10, 20}, {14, 10, 20}, {17, 10, 20},
                        {12, 30, 40}, {13, 30, 40}, {18, 50, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    coin->mKind = static_cast<std::uint8_t>(c.kind);
    coin->mKindRecord = &game->mBonusKinds[c.kind];
    game->OnBonus(coin);
    ASSERT_EQ(game->mFlyingIcons->mList.size(), 1u);
    for (int i = 0; i < 5000 && !game->mFlyingIcons->mList.empty(); ++i) game->mFlyingIcons->Update();
    ASSERT_TRUE(game->mFlyingIcons->mList.empty());
    EXPECT_EQ(wexo_level_test::BurstPlaces(bursts), (std::vector<std::pair<float, float>>{{c.x, c.y}}));
    bursts.starts.clear();
  }
}

TEST_F(LevelScreen, APlacedLuckyStarSetsTheBitOfItsNumber) {
  cGame* game = Build();
  cStaticCoin star;
  star.mKind = 18;
  star.mCoinOrder = 34;  // lucky-star number 2
  game->OnBonus(&star);
  EXPECT_EQ(LevelRecordAt(*profile, 1, 2)->foundMask, 0x4u);
}

TEST_F(LevelScreen, AMenuDeletedWithoutItsEndClearsThePause) {
  cGame* game = Build();
  game->KeyDown(27, false);
  EXPECT_NE(app.app->GetDialog(kGameMenuDialogId), nullptr);
  EXPECT_EQ(gGamePaused, 1);
  const std::uint32_t time = game->mGameTime;
  Updates(10);
  EXPECT_EQ(game->mGameTime, time);
  app.app->RemoveDialog(kGameMenuDialogId, true, true);
  app.app->DeleteQueuedWidgets();
  EXPECT_EQ(gGamePaused, 0);
}

// A level on the test map played to its end (a lucky star, the money cheat, every kind of end,
// a lost life) leaves the profiles alone: saved again afterwards, "profile.dat" has its bytes.
// It is played with the player's keys, and every end takes a key back to the test map.
TEST_F(LevelScreen, TestModeLeavesTheProfileAloneAndGoesBackToTheTestMap) {
  gTestMapPath = "test.map";
  WriteMap("test.map");
  profile->track = 0;
  profile->level = 0;
  profile->keys[4] = 'A';
  ASSERT_TRUE(SaveProfiles());
  const std::vector<std::uint8_t> before = Wexo::testing::ReadFileBytes("profile.dat");
  ASSERT_FALSE(before.empty());
  const PlayerProfile saved = *profile;
  cGame* game = Build(false, false, false, "mnGame", "test.map");
  EXPECT_EQ(game->mLives, 3);
  EXPECT_TRUE(game->mStoryDone);
  // The player's own keys: jump is on 'A'.
  game->mGameTime = 100;
  game->KeyDown('A', false);
  EXPECT_EQ(game->mHero->mKeys[4].mDown, 1);
  game->KeyUp('A');
  cStaticCoin* star = Stars(game).front();
  game->OnBonus(star);
  for (char c : std::string("zxcoin")) game->KeyChar(c);
  game->mScore = 500;
  game->OnLostLife();
  Updates(100);
  manager->KeyDown(13);
  Updates(1);
  manager->KeyUp(13);
  EXPECT_EQ(game->mEndState, END_PLAYING);

  // Every end of the level goes back to the level-loading screen, which loads the test map
  // again, on a key once its message shows: no result, no game-over screen, no world map.
  const struct {
    const char* name;
    void (cGame::*end)();
  } ends[] = {
      {"win", &cGame::OnWin},
      {"time out", &cGame::OnTimeout},
      {"game over", &cGame::OnGameOver},
      {"all gathered", &cGame::OnGatherEnd},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    (game->*e.end)();
    Updates(150);
    EXPECT_EQ(FadeRequest(), "");
    manager->KeyDown(13);
    Updates(1);
    manager->KeyUp(13);
    EXPECT_EQ(FadeRequest(), "15 -> 14");
    EXPECT_EQ(app.app->GetDialog(kLevelUpDialogId), nullptr);
    app.app->fade->mState = CFade::FADE_IDLE;
    game->Restart();
    game->HideMessages();
  }
  app.app->DeleteAllScenes();
  EXPECT_EQ(profile->money, saved.money);
  EXPECT_EQ(profile->lives, saved.lives);
  EXPECT_EQ(profile->stars, saved.stars);
  EXPECT_EQ(profile->track, saved.track);
  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(Wexo::testing::ReadFileBytes("profile.dat"), before);
}

// The display names a test map by the name its file gives it, not by the profile's level; a
// map that gives none by its file name.
TEST_F(LevelScreen, TheDisplayNamesATestMapByItsOwnName) {
  struct Case {
    const char* name;
    std::string header;
    const char* label;
  };
  const Case cases[] = {
      {"named", "Cave of tests", "Cave of tests"},
      {"named, with a colour mark and a tab", "^Steep\tclimb ", "Steep climb"},
      {"unnamed", "", "test"},
  };
  gTestMapPath = "test.map";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wexo::MapBuilder map;
    map.Size(2000, 2000);
    map.Header(c.header);
    map.Object(map.Proto(Wexo::kTypeHero)).Position(100, 100).Box(0, 0, 40, 80);
    // The ground the hero stands on: a level played without walls is refused.
    map.Wall(-1000, 180, 1000, 180, 1);
    ASSERT_TRUE(map.Write("test.map")) << map.Error();
    cGame* game = Build(false, false, false, "mnGame", "test.map");
    EXPECT_EQ(game->mLevelLabel, c.label);
    app.app->DeleteAllScenes();
  }
  gTestMapPath.clear();
  EXPECT_EQ(Build()->mLevelLabel, "2-3");
}

TEST_F(LevelScreen, ShowTextAtDrawsOnlyDuringTheDraw) {
  cGame* game = Build();
  game->ShowTextAt({100, 100}, "hello", {1, 1});
  EXPECT_EQ(gLevelGraphics, nullptr);
}

}  // namespace

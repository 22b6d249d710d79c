// The level play screen's input, heads-up display, in-game menu, game-over screen and result
// dialog: keys and mouse buttons on the hero's slots, cheat words, HUD texts and shapes, the
// power-up icons on the software 3D screen, the pause, and the routes out of a won level.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "game/objects/cStaticCoin.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/CGameOver.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/menus/CDialogOptions.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/screens/LevelScreenKit.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using namespace Wexo;
using wexo_level_test::LevelScreenTest;

using LevelInput = LevelScreenTest;

TEST_F(LevelInput, KeysActOnTheFirstMatchingAction) {
  struct Case {
    const char* name;
    int keys[kProfileKeyCount];
    int key;
    int slot;  // -1: none
    bool menu;
  };
  const Case cases[] = {
      {"left before jump", {65, 39, 38, 40, 65, 17, 16}, 65, 0, false},
      {"escape bound as jump", {37, 39, 38, 40, 27, 17, 16}, 27, 4, false},
      {"escape unbound", {37, 39, 38, 40, 32, 17, 16}, 27, -1, true},
      {"walk", {37, 39, 38, 40, 32, 17, 16}, 16, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(std::begin(c.keys), std::end(c.keys), profile->keys);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    game->mGameTime = 1230;
    game->KeyDown(c.key, false);
    for (int slot = 0; slot < cHeroControls::kKeySlots; ++slot) {
      EXPECT_EQ(game->mHero->mKeys[slot].mDown, slot == c.slot ? 1 : 0) << slot;
    }
    if (c.slot >= 0) {
      EXPECT_EQ(game->mHero->mKeys[c.slot].mTime, 1230u);
    }
    EXPECT_EQ(app.app->GetDialog(kGameMenuDialogId) != nullptr, c.menu);
    game->KeyUp(c.key);
    if (c.slot >= 0) {
      EXPECT_EQ(game->mHero->mKeys[c.slot].mDown, 0);
    }
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

// A message goes on with the first new press once it has shown, through the widgets as a
// player's keys come: whatever else is held (a move key kept down through it), whatever went
// where the level did not hear it (the Escape that opened a menu, let go on the menu), and a
// press made while its letters still come in. A key held from before, repeating, is no press.
TEST_F(LevelInput, AnyNewKeyGoesOnFromAMessage) {
  enum Message { kOuch, kGameOver };
  struct Case {
    const char* name;
    Message message;
    bool menuFirst;         // Escape opened the menu and "Play on" closed it before the message
    std::vector<int> held;  // down before the message and kept down
    int pressAfter;         // updates of the message before Return goes down
    int repeatsFirst;       // Return, held from before the message, repeats this many times
    bool goesOn;
  };
  const Case cases[] = {
      {"Ouch, nothing else held", kOuch, false, {}, 150, 0, true},
      {"Ouch, right held through it", kOuch, false, {39}, 150, 0, true},
      {"Ouch, after the menu was played on", kOuch, true, {}, 150, 0, true},
      {"game over, right and jump held", kGameOver, false, {39, 32}, 150, 0, true},
      {"game over, after the menu was played on", kGameOver, true, {}, 150, 0, true},
      {"Ouch, pressed while the letters come in", kOuch, false, {}, 60, 0, true},
      {"Ouch, pressed as it came up", kOuch, false, {}, 2, 0, false},
      {"Ouch, Return repeating from before", kOuch, false, {}, -1, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    if (c.menuFirst) {
      manager->KeyDown(27);
      auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
      ASSERT_NE(menu, nullptr);
      manager->KeyUp(27);
      menu->OnClick("btnBack");
      Updates(60);
      ASSERT_EQ(gGamePaused, 0);
    }
    for (int key : c.held) manager->KeyDown(key);
    if (c.repeatsFirst > 0) manager->KeyDown(13);
    game->mArmor = 1.0f;
    if (c.message == kOuch) {
      game->OnLostLife();
    } else {
      game->OnGameOver();
    }
    const int endState = game->mEndState;
    for (int update = 0; update < 150; ++update) {
      if (update == c.pressAfter) manager->KeyDown(13);
      if (c.repeatsFirst > 0 && update >= 100 && update < 100 + c.repeatsFirst) manager->KeyDown(13);
      Updates(1);
      if (update == c.pressAfter) manager->KeyUp(13);
    }
    if (c.pressAfter == 150) {
      ASSERT_TRUE(game->mAllHold);
      manager->KeyDown(13);
      Updates(1);
      manager->KeyUp(13);
    }
    const bool wentOn = c.message == kOuch ? game->mEndState == END_PLAYING : FadeRequest() == "15 -> 10";
    EXPECT_EQ(wentOn, c.goesOn);
    if (!wentOn) {
      EXPECT_EQ(game->mEndState, endState);
    }
    manager->KeyUp(13);
    for (int key : c.held) manager->KeyUp(key);
    app.app->fade->mState = CFade::FADE_IDLE;
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

// Play resumes after a lost life or a closed menu with the keys as the keyboard holds them: one
// held through it moves the hero at once, one let go while the level did not hear it stops it.
// A slot no key put down (a way that steers the hero directly) is left as it is.
TEST_F(LevelInput, AKeyHeldWhenPlayResumesCountsAsHeld) {
  enum Way { kOuch, kMenu };
  struct Case {
    const char* name;
    Way way;
    bool downBefore;  // right went down while the level heard it
    bool downAfter;   // right is down when play resumes
    bool steered = false;  // right is held by a way written into the slot, not by a key
  };
  const Case cases[] = {
      {"held through Ouch", kOuch, true, true},
      {"pressed while Ouch showed", kOuch, false, true},
      {"held through the menu", kMenu, true, true},
      {"pressed on the menu", kMenu, false, true},
      {"let go on the menu", kMenu, true, false},
      {"steered without a key through the menu", kMenu, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    if (c.downBefore) manager->KeyDown(39);
    if (c.steered) game->SetHeroKey(1, true, game->mGameTime);
    if (c.way == kOuch) {
      game->mArmor = 1.0f;
      game->OnLostLife();
      Updates(20);
      if (!c.downBefore && c.downAfter) manager->KeyDown(39);
      Updates(130);
      ASSERT_TRUE(game->mAllHold);
      manager->KeyDown(13);
      manager->KeyUp(13);
      Updates(2);
      ASSERT_EQ(game->mEndState, END_PLAYING);
    } else {
      manager->KeyDown(27);
      manager->KeyUp(27);
      auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
      ASSERT_NE(menu, nullptr);
      if (c.downBefore && !c.downAfter) manager->KeyUp(39);
      if (!c.downBefore && c.downAfter && !c.steered) manager->KeyDown(39);
      menu->OnClick("btnBack");
      Updates(60);
      ASSERT_EQ(gGamePaused, 0);
    }
    Updates(1);
    const HeroKey& right = game->mHero->mKeys[1];
    EXPECT_EQ(right.mDown, c.downAfter ? 1 : 0);
    if (c.downAfter) {
      EXPECT_GT(right.mTime, 0u);
      EXPECT_EQ(game->mHero->mMoveX, 1);
    } else {
      EXPECT_EQ(game->mHero->mMoveX, 0);
    }
    manager->KeyUp(39);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(LevelInput, MouseButtonsUseTheirSlots) {
  struct Case {
    int code;
    int slot;
  };
  const Case cases[] = {{1, 5}, {2, 5}, {-1, 7}, {-2, 7}, {3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    cGame* game = Build();
    game->OnMouseDown(40, 50, c.code);
    EXPECT_EQ(game->mMouseX, 40);
    for (int slot = 0; slot < cHeroControls::kKeySlots; ++slot) {
      EXPECT_EQ(game->mHero->mKeys[slot].mDown, slot == c.slot ? 1 : 0) << slot;
    }
    game->OnMouseUp(41, 51, c.code);
    if (c.slot >= 0) {
      EXPECT_EQ(game->mHero->mKeys[c.slot].mDown, 0);
    }
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(LevelInput, ThePointerOverAHoveredMenuButtonIsNotTaken) {
  cGame* game = Build();
  game->MouseMove(100, 200);
  EXPECT_EQ(game->mMouseX, 100);
  game->MouseMove(710, 5);
  ASSERT_NE(game->mMenuButton, nullptr);
  EXPECT_EQ(game->mMouseX, 100);
  EXPECT_EQ(game->mMouseY, 200);
}

// The pointer left where a button of the loading screen or of a dialog was clicked is found
// standing over the level when the level comes to be under it: the hero keeps to the keys until
// the pointer is moved, while a pointer moved over the level takes over the steering.
TEST_F(LevelInput, APointerFoundStandingOverTheLevelDoesNotSteerTheHero) {
  struct Case {
    const char* name;
    bool arrives;  // the level comes under the pointer, as the widgets tell it
    int keyboardMode;
  };
  const Case cases[] = {
      {"found standing", true, 1},
      {"moved over the level", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    ASSERT_FALSE(game->IsStoryPlaying());
    if (c.arrives) game->MouseEnter();
    game->MouseMove(400, 570);
    for (int i = 0; i < 3; ++i) game->Update();
    EXPECT_EQ(static_cast<int>(game->mHero->mKeyboardMode), c.keyboardMode);
    if (c.keyboardMode != 0) {
      EXPECT_EQ(game->mHero->mSteerX, 0);
    }
    // Moved on from there, the pointer steers.
    game->MouseMove(440, 570);
    game->Update();
    EXPECT_EQ(static_cast<int>(game->mHero->mKeyboardMode), 0);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
  // Through the widgets: the level put under a pointer that rests where it was.
  manager->MouseMove(400, 570);
  cGame* game = Build();
  manager->RecheckMouseOver();
  for (int i = 0; i < 3; ++i) game->Update();
  EXPECT_EQ(game->mMouseX, 400);
  EXPECT_EQ(static_cast<int>(game->mHero->mKeyboardMode), 1);
}

// A pointer at rest never steers: the level's start, the restart after a lost life and a menu
// closed with a click (opened with the heads-up display's button, the pointer steering before)
// each anchor the steering where the pointer stands. A move of more than 25 px still steers.
TEST_F(LevelInput, APointerAtRestNeverSteersAfterAStartARestartOrAMenu) {
  enum Way { kStart, kRestart, kMenu };
  const struct {
    const char* name;
    Way way;
  } cases[] = {
      {"level start", kStart},
      {"restart after a lost life", kRestart},
      {"menu button, then a click that closes the menu", kMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.way == kStart) manager->MouseMove(600, 300);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    if (c.way != kStart) {
      manager->MouseMove(600, 300);
      Updates(3);
      ASSERT_EQ(game->mHero->mKeyboardMode, 0);
    }
    if (c.way == kRestart) {
      game->mArmor = 1.0f;
      game->OnLostLife();
      Updates(100);
      game->KeyDown('Q', false);
      game->KeyUp('Q');
      Updates(1);
      ASSERT_EQ(game->mEndState, END_PLAYING);
    }
    if (c.way == kMenu) {
      manager->MouseMove(720, 10);
      game->OnClick("btnMenu");
      auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
      ASSERT_NE(menu, nullptr);
      manager->MouseMove(200, 450);
      menu->OnClick("btnBack");
      Updates(60);
      ASSERT_EQ(gGamePaused, 0);
    }
    Updates(5);
    EXPECT_EQ(game->mHero->mKeyboardMode, 1);
    EXPECT_EQ(game->mHero->mSteerX, 0);
    EXPECT_EQ(game->mHero->mSteerY, 0);
    // The first move may be where a pointer coming back over the level is found; from there on
    // a move of 26 px steers.
    const int x = manager->mLastMouseX;
    const int y = manager->mLastMouseY;
    manager->MouseMove(x + 1, y);
    Updates(1);
    EXPECT_EQ(game->mHero->mKeyboardMode, 1);
    manager->MouseMove(x + 27, y);
    Updates(1);
    EXPECT_EQ(game->mHero->mKeyboardMode, 0);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(LevelInput, CheatWords) {
  cGame* game = Build();
  ClearTypedKeys();
  CheatInvulnerable = 0;
  for (char c : std::string("abczxfly")) game->KeyChar(c);
  EXPECT_EQ(CheatInvulnerable, 1);
  for (char c : std::string("ZXFLY")) game->KeyChar(c);
  EXPECT_EQ(CheatInvulnerable, 1);
  for (char c : std::string("zxfly")) game->KeyChar(c);
  EXPECT_EQ(CheatInvulnerable, 0);
  const int score = game->mScore;
  for (char c : std::string("zxcoin")) game->KeyChar(c);
  EXPECT_EQ(game->mScore, score + 100000);
  for (char c : std::string("zxgate")) game->KeyChar(c);
  EXPECT_EQ(profile->openTrack, 5);
  EXPECT_EQ(profile->openLevel, 10);
  EXPECT_EQ(LevelRecordAt(*profile, 4, 6)->foundMask, 0x7u);
  EXPECT_EQ(LevelRecordAt(*profile, 5, 0)->foundMask, 0u);
  EXPECT_EQ(game->mLuckyStarsCollected, 60);
  for (int i = 0; i < 10000; ++i) AppendTypedKey(static_cast<char>('a' + i % 26));
  EXPECT_FALSE(TypedKeysEndWith("zxcoin"));
  for (char c : std::string("zxstage3")) game->KeyChar(c);
  EXPECT_EQ(gCurrentTrack, 3);
  CheatInvulnerable = 0;
}

class HudText : public LevelScreenTest {
 protected:
  void SetUp() override {
    LevelScreenTest::SetUp();
    saved = FONT_GENERAL;
    FONT_GENERAL = &font;
    font.mLog = &drawn;
  }
  void TearDown() override {
    FONT_GENERAL = saved;
    LevelScreenTest::TearDown();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& d : drawn) texts.push_back(d.mText);
    return texts;
  }
  Wexo::testing::FixedFont font;
  std::vector<Wexo::testing::DrawnString> drawn;
  Font* saved = nullptr;
};

TEST_F(HudText, ScoreLevelLivesStarsAndPowerUpTimes) {
  Wexo::testing::IniWriter hud;
  for (const char* section : {"scores", "life", "level"}) {
    hud.Section(section).Key("text_x", "100").Key("text_y", "20").Key("text_font", "FONT_GENERAL");
  }
  hud.Section("star").Key("text_x", "300").Key("text_y", "20").Key("font", "FONT_GENERAL");
  hud.Section("bonus").Key("font", "FONT_GENERAL").Key("x", "10").Key("y", "100");
  hud.Write("DATA/game_menu.ini");
  profile->money = 5000;
  cGame* game = Build();
  game->mScore = 1234;
  game->mLives = 3;
  game->mLuckyStarsCollected = 2;
  cStaticCoin freeze;
  freeze.mKind = 14;
  game->OnBonus(&freeze);
  Wexo::testing::RecordingImage image(800, 600);
  Graphics g(&image);
  g.SetFont(&font);
  game->DrawHud(&g);
  const std::vector<std::string> texts = Texts();
  for (const char* text : {"0006234", "2-3", "x 3", "2", "0:10"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  for (const auto& d : drawn) {
    // Right-aligned in a box of width -1: the text ends one pixel left of text_x.
    if (d.mText == "2-3") {
      EXPECT_EQ(d.mX + font.StringWidth(d.mText), 99);
    }
  }

  // The kept result moves the profile to the next level while the result still shows over this
  // one: the display keeps naming the level that was played.
  game->CommitResult();
  ASSERT_EQ(profile->level, 3);
  drawn.clear();
  game->DrawHud(&g);
  const std::vector<std::string> after = Texts();
  EXPECT_NE(std::find(after.begin(), after.end(), "2-3"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "2-4"), after.end());

  // A name wider than the room left of text_x (a test map's) starts beside the level icon (here
  // none, at x 0) instead of running off to the left.
  game->mLevelLabel = "a test map with a long name";
  ASSERT_GT(font.StringWidth(game->mLevelLabel), 99);
  drawn.clear();
  game->DrawHud(&g);
  const auto named = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.mText == game->mLevelLabel; });
  ASSERT_NE(named, drawn.end());
  EXPECT_EQ(named->mX, 8);
}

TEST(PowerUpSlots, FadeInAndBlink) {
  PowerUpSlot slot;
  slot.duration = 10000;
  struct Case {
    std::uint32_t left;
    int alpha;
  };
  const Case cases[] = {{9900, 127}, {5000, 255}, {999, 255}, {960, 255}, {959, 0}, {880, 0}, {879, 255}};
  for (const Case& c : cases) {
    slot.timeLeft = c.left;
    EXPECT_EQ(slot.Alpha(), c.alpha) << c.left;
  }
}

TEST_F(LevelInput, EscapePausesTheLevelUntilTheMenuIsLeft) {
  cGame* game = Build();
  cStaticCoin freeze;
  freeze.mKind = 14;
  game->OnBonus(&freeze);
  game->KeyDown(27, false);
  auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(gGamePaused, 1);
  const std::uint32_t time = game->mGameTime;
  Updates(60);
  EXPECT_EQ(game->mGameTime, time);
  EXPECT_EQ(game->mPowerUps[kPowerUpFreeze].timeLeft, 10000u);

  menu->OnClick("btnRestart");
  Updates(60);
  EXPECT_EQ(DialogOf<CDialogGameMenu>(kGameMenuDialogId), menu);
  menu->OnClick("btnOptions");
  EXPECT_NE(DialogOf<CDialogOptions>(101), nullptr);
  EXPECT_EQ(gGamePaused, 1);
  app.app->RemoveDialog(101, true, true);
  Updates(1);
  EXPECT_EQ(gGamePaused, 1);

  menu->OnClick("btnBack");
  Updates(60);
  EXPECT_EQ(app.app->GetDialog(kGameMenuDialogId), nullptr);
  EXPECT_EQ(gGamePaused, 0);
  Updates(1);
  EXPECT_GT(game->mGameTime, time);
}

// The menu the player opened takes a click or a key at once, 0.3 s after Escape brought it up.
// "Play on", or Escape again, lets the level go on at once, and a jump pressed while the menu
// still fades out is the level's: the hero's jump slot goes down. Return and Space leave the
// menu up.
TEST_F(LevelInput, PlayGoesOnAtOnceAndTheNextPressIsTheLevels) {
  enum Way { kClick, kEscape, kReturn, kSpace };
  struct Case {
    const char* name;
    Way way;
    int openFor;    // updates between Escape and the way out
    int jumpAfter;  // updates after the way out; -1: none
    bool resumes;
  };
  const Case cases[] = {
      {"Play on at 0.3 s, jump 50 ms later", kClick, 30, 5, true},
      {"Play on at 0.3 s, jump 250 ms later", kClick, 30, 25, true},
      {"Play on at 1.5 s, jump 50 ms later", kClick, 150, 5, true},
      {"Play on at 1.5 s, jump 450 ms later", kClick, 150, 45, true},
      {"Escape at 0.3 s, jump 50 ms later", kEscape, 30, 5, true},
      {"Escape at 1.5 s, jump 250 ms later", kEscape, 150, 25, true},
      {"Return", kReturn, 150, -1, false},
      {"Space", kSpace, 150, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    manager->MouseMove(400, 300);
    manager->KeyDown(27);
    Updates(2);
    manager->KeyUp(27);
    auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
    ASSERT_NE(menu, nullptr);
    Updates(c.openFor - 2);
    if (c.way == kClick) {
      // "btnBack", the fixture's "Play on".
      manager->MouseMove(25, 10);
      manager->MouseDown(25, 10, 1);
      manager->MouseUp(25, 10, 1);
    } else {
      const int key = c.way == kEscape ? 27 : c.way == kReturn ? 13 : 32;
      manager->KeyDown(key);
      manager->KeyUp(key);
    }
    EXPECT_EQ(gGamePaused == 0, c.resumes);
    bool jumped = false;
    for (int update = 0; update < 120; ++update) {
      if (update == c.jumpAfter) manager->KeyDown(32);
      if (update == c.jumpAfter + 8) manager->KeyUp(32);
      Updates(1);
      if (game->mHero->mKeys[4].mDown != 0) jumped = true;
    }
    EXPECT_EQ(jumped, c.resumes);
    EXPECT_EQ(app.app->GetDialog(kGameMenuDialogId) == nullptr, c.resumes);
    EXPECT_EQ(gGamePaused == 0, c.resumes);
    app.app->RemoveDialog(kGameMenuDialogId, true, true);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
    gGamePaused = 0;
  }
}

// Escape while the menu left with "Play on" still fades out pauses again: the new menu keeps the
// pause when the one it replaced goes.
TEST_F(LevelInput, EscapeWhileTheMenuFadesOutPausesAgain) {
  Build();
  Updates(5);
  manager->KeyDown(27);
  manager->KeyUp(27);
  auto* first = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
  ASSERT_NE(first, nullptr);
  first->OnClick("btnBack");
  Updates(10);
  ASSERT_EQ(gGamePaused, 0);
  manager->KeyDown(27);
  manager->KeyUp(27);
  auto* second = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  Updates(120);
  EXPECT_EQ(DialogOf<CDialogGameMenu>(kGameMenuDialogId), second);
  EXPECT_EQ(gGamePaused, 1);
  manager->KeyDown(27);
  manager->KeyUp(27);
  EXPECT_EQ(gGamePaused, 0);
}

// Escape at a message opens the menu over it; however play goes on, the message still stands
// and waits for a press made after that, which goes on from it.
TEST_F(LevelInput, AMessageOutlastsTheMenuOpenedOverIt) {
  enum Way { kClick, kEscape };
  for (Way way : {kClick, kEscape}) {
    SCOPED_TRACE(way == kClick ? "Play on" : "Escape");
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    game->mArmor = 1.0f;
    game->OnLostLife();
    Updates(150);
    ASSERT_TRUE(game->mAllHold);
    manager->KeyDown(27);
    manager->KeyUp(27);
    auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
    ASSERT_NE(menu, nullptr);
    Updates(120);
    if (way == kClick) {
      menu->OnClick("btnBack");
    } else {
      manager->KeyDown(27);
      manager->KeyUp(27);
    }
    Updates(100);
    ASSERT_EQ(app.app->GetDialog(kGameMenuDialogId), nullptr);
    EXPECT_EQ(game->mEndState, END_LOST_LIFE);
    manager->KeyDown(13);
    manager->KeyUp(13);
    Updates(2);
    EXPECT_EQ(game->mEndState, END_PLAYING);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(LevelInput, TheMenusMainMenuButtonFadesToTheMainMenuWithItsMusic) {
  Build();
  OpenGameMenu(app.app->scenes[SCREEN_GAME], SCREEN_GAME);
  DialogOf<CDialogGameMenu>(kGameMenuDialogId)->OnClick("btnMenu");
  EXPECT_EQ(FadeRequest(), "15 -> 2");
  EXPECT_EQ(gCurrentTrack, 0);
}

TEST_F(LevelInput, TheGameOverScreenReplaysOrGoesToTheMap) {
  CGameOver over("mnGameOver");
  over.OnClick("btnYes");
  EXPECT_EQ(FadeRequest(), "10 -> 14");
  over.OnClick("btnNo");
  EXPECT_EQ(FadeRequest(), "10 -> 13");
}

// Every screen and dialog that ends a level or leads into the next one takes a press only once
// it has shown for about half a second, and only a new one: a key held from before, repeating
// and let go, and a press made as it comes up go by without acting. Keys and clicks alike, as
// the widgets deliver them. The in-game menu, which the player brings up on purpose, takes a
// new press as it shows.
TEST_F(LevelInput, ScreensTakeOnlyNewPressesOnceTheyHaveShown) {
  enum Press { kSpace, kClick };
  struct Screen {
    const char* name;
    Press press;
    std::function<Widget*()> bring;  // returns the screen or dialog once it is fully shown
    std::function<bool()> wentOn;
    bool onPurpose = false;  // takes a new press as it shows
  };
  const auto fadeTo = [this](int id) -> Widget* {
    app.app->FadeToScene(-1, id);
    for (int i = 0; i < 200 && !app.app->fade->IsIdle(); ++i) Updates(1);
    return app.app->scenes[id];
  };
  const auto openedDialog = [this](int id) -> Widget* {
    auto* dialog = dynamic_cast<CBaseDialog*>(app.app->GetDialog(id));
    for (int i = 0; i < 100 && dialog != nullptr && dialog->mFade.mMode != DialogFade::IDLE; ++i) Updates(1);
    return dialog;
  };
  gLevelRequest.mapPath = "level.map";
  const Screen screens[] = {
      {"result dialog", kSpace,
       [&] {
         Build()->ShowLevelResult();
         return openedDialog(kLevelUpDialogId);
       },
       [&] {
         auto* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
         return dialog == nullptr || dialog->mClickedName == "btnNextLevel";
       }},
      {"level-loading screen", kSpace, [&] { return fadeTo(SCREEN_LOAD_LEVEL); },
       [&] { return FadeRequest() == "14 -> 15"; }},
      {"game-over screen", kClick, [&] { return fadeTo(SCREEN_GAME_OVER); },
       [&] { return FadeRequest() == "10 -> 13"; }},
      {"in-game menu", kClick,
       [&] {
         Build()->OnClick("btnMenu");
         return openedDialog(kGameMenuDialogId);
       },
       [&] {
         auto* menu = DialogOf<CDialogGameMenu>(kGameMenuDialogId);
         return menu == nullptr || menu->mClickedName == "btnBack";
       },
       true},
  };
  struct Case {
    const char* name;
    bool heldBefore;  // down before the screen came, repeating after it showed, then let go
    int pressAfter;   // updates after it showed; -1: none
    bool goesOn;
  };
  const Case cases[] = {
      {"held from before", true, -1, false},
      {"pressed as it shows", false, 10, false},
      {"pressed once it has shown", false, 60, true},
  };
  for (const Screen& screen : screens) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
      if (screen.press == kSpace && c.heldBefore) manager->KeyDown(32);
      if (screen.press == kClick && c.heldBefore) continue;
      Widget* shown = screen.bring();
      ASSERT_NE(shown, nullptr);
      // The pointer rests on the button the screen or dialog has there ("btnNo", "btnBack").
      manager->MouseMove(25, 10);
      for (int update = 0; update < 80; ++update) {
        if (c.heldBefore && update >= 60 && update < 64) manager->KeyDown(32);
        if (c.heldBefore && update == 64) manager->KeyUp(32);
        if (update == c.pressAfter) {
          if (screen.press == kSpace) {
            manager->KeyDown(32);
            manager->KeyUp(32);
          } else {
            manager->MouseDown(25, 10, 1);
            manager->MouseUp(25, 10, 1);
          }
        }
        Updates(1);
        if (screen.wentOn()) break;
      }
      EXPECT_EQ(screen.wentOn(), c.goesOn || (screen.onPurpose && c.pressAfter >= 0));
      app.app->RemoveDialog(kGameMenuDialogId, true, true);
      app.app->RemoveDialog(kLevelUpDialogId, true, true);
      app.app->DeleteAllScenes();
      app.app->DeleteQueuedWidgets();
      app.app->fade->mState = CFade::FADE_IDLE;
      gGamePaused = 0;
    }
  }
}

// The press that answers "Level complete" belongs to the level screen: the result dialog it
// brings up stays up through whatever of that press reaches it afterwards (the typed character,
// the keyboard's repeats of a key held on, the release, however late), and so does a dialog
// that came up by itself through a press made as it came. A new press then goes on. Keys as
// the desktop hands them to the widgets: the character of Space comes as typed text, after the
// key, in the same pump, the next, or only after the release; that of Return right behind its
// key; and a whole press may come in one pump, also the pump handled just before the update in
// which the dialog comes up by itself.
TEST_F(LevelInput, ThePressThatAnswersAWonLevelLeavesTheResultUp) {
  enum From { kWin, kShow, kShowing };  // kShowing: 0 is the pump before the dialog's first update
  enum Typed { kWithKey, kNextUpdate, kAfterRelease };
  struct Case {
    const char* name;
    int key;
    From from;
    int downAt;  // updates
    Typed typed;
    int upAt;
    bool repeats;  // the key repeats, each time with its character, from half a second on
  };
  const Case cases[] = {
      {"Space at the prompt, let go on the dialog", 32, kWin, 150, kWithKey, 165, false},
      {"Space at the prompt, its character on the dialog", 32, kWin, 150, kNextUpdate, 170, false},
      {"Space at the prompt, its character after its release", 32, kWin, 150, kAfterRelease, 165, false},
      {"Space at the prompt, all in one pump", 32, kWin, 150, kAfterRelease, 150, false},
      {"Return at the prompt", 13, kWin, 150, kWithKey, 165, false},
      {"Space while the prompt's letters come in", 32, kWin, 60, kWithKey, 70, false},
      {"Space held on until the dialog takes presses", 32, kWin, 150, kWithKey, 350, false},
      {"Space held on and repeating until the dialog takes presses", 32, kWin, 150, kWithKey, 350, true},
      {"Space as the dialog comes up by itself", 32, kShow, 5, kNextUpdate, 20, false},
      {"Space as the dialog comes up by itself, held on repeating", 32, kShow, 0, kWithKey, 200, true},
      {"Space in the pump before the dialog comes up by itself", 32, kShowing, 0, kWithKey, 15, false},
      {"Space and its release in that pump, the character after", 32, kShowing, 0, kAfterRelease, 0, false},
      {"Return in the pump before the dialog comes up by itself", 13, kShowing, 0, kWithKey, 15, false},
  };
  const auto updatesUntilShown = [this] {
    int updates = 0;
    for (; updates < 800 && DialogOf<CLevelUp>(kLevelUpDialogId) == nullptr; ++updates) Updates(1);
    return updates;
  };
  // Updates from the win until the dialog comes up by itself.
  int untilShown = 0;
  {
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    game->mHero->ForceWin();
    untilShown = updatesUntilShown();
    ASSERT_NE(DialogOf<CLevelUp>(kLevelUpDialogId), nullptr);
    app.app->RemoveDialog(kLevelUpDialogId, true, true);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
    app.app->fade->mState = CFade::FADE_IDLE;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGame* game = Build();
    ASSERT_NE(game->mHero, nullptr);
    Updates(5);
    game->mHero->ForceWin();
    ASSERT_EQ(game->mEndState, END_LEVEL_COMPLETE);
    const char typed = static_cast<char>(c.key);
    int update = 0;
    if (c.from == kShow) {
      updatesUntilShown();
      ASSERT_NE(DialogOf<CLevelUp>(kLevelUpDialogId), nullptr);
    }
    const int shift = c.from == kShowing ? untilShown - 1 : 0;
    const int downAt = c.downAt + shift;
    const int upAt = c.upAt + shift;
    for (; update <= std::max(upAt + 60, downAt + 90); ++update) {
      if (update == downAt) {
        manager->KeyDown(c.key);
        if (c.typed == kWithKey) manager->KeyChar(typed);
      }
      if (update == downAt + 1 && c.typed == kNextUpdate) manager->KeyChar(typed);
      if (c.repeats && update >= downAt + 50 && update < upAt && (update - downAt) % 4 == 0) {
        manager->KeyDown(c.key);
        manager->KeyChar(typed);
      }
      if (update == upAt) {
        manager->KeyUp(c.key);
        if (c.typed == kAfterRelease) manager->KeyChar(typed);
      }
      Updates(1);
    }
    // Fully in view for half a second whenever it came, and two seconds after the press.
    Updates(110);
    auto* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_EQ(dialog->mClickedName, "");
      EXPECT_EQ(FadeRequest(), "");
      manager->KeyDown(32);
      manager->KeyChar(' ');
      Updates(10);
      manager->KeyUp(32);
      Updates(1);
      EXPECT_EQ(dialog->mClickedName, "btnNextLevel");
    }
    app.app->RemoveDialog(kLevelUpDialogId, true, true);
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
    app.app->fade->mState = CFade::FADE_IDLE;
  }
}

class ResultDialog : public LevelScreenTest {
 protected:
  CLevelUp* Win(bool lastOfTrack = false) {
    game = Build(false, lastOfTrack);
    game->ShowLevelResult();
    return DialogOf<CLevelUp>(kLevelUpDialogId);
  }
  cGame* game = nullptr;
};

TEST_F(ResultDialog, RevealsComeApartAndFasterAfterAKey) {
  CLevelUp* dialog = Win();
  ASSERT_NE(dialog, nullptr);
  std::vector<int> shownAt;
  const char* names[] = {"txtScoresVal", "txtStarsVal", "txtSecretsVal", "txtMonstersVal", "txtTimeVal"};
  std::vector<bool> seen(5, false);
  for (int update = 1; update <= 80; ++update) {
    if (update == 45) dialog->KeyDown('Q', false);
    dialog->Update();
    for (int i = 0; i < 5; ++i) {
      if (!seen[i] && FindObject(names[i], dialog->mObjects)->mVisible) {
        seen[i] = true;
        shownAt.push_back(update * 10);
      }
    }
  }
  EXPECT_EQ(shownAt, (std::vector<int>{210, 420, 480, 540, 600}));
}

// The result's time is written as the level's clock writes it.
TEST_F(ResultDialog, TheTimeReadsAsTheClockWritesIt) {
  game = Build();
  game->mGameTime = 93'400;
  game->ShowLevelResult();
  CLevelUp* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
  ASSERT_NE(dialog, nullptr);
  const auto* time = dynamic_cast<const sText*>(FindObject("txtTimeVal", dialog->mObjects));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->mText, "01:33");
}

TEST_F(ResultDialog, ABonusResultCountsItsStarsWithBursts) {
  profile->stars = 0;
  game = Build(true);
  game->mEndState = END_LEVEL_COMPLETE;
  game->mScore = 20;
  game->mCoinScoreTotal = 30;
  game->ShowBonusResult();
  auto* dialog = DialogOf<CLevelUp>(kLevelUpDialogId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->mEarnedStars, 20);
  auto spy = std::make_unique<wexo_level_test::EmitterSpy>();
  spy->Init(10, 500);
  wexo_level_test::EmitterSpy& bursts = *spy;
  dialog->mSparks = std::move(spy);
  for (int i = 0; i < 400; ++i) dialog->Update();
  EXPECT_EQ(dialog->mShownStars, 30);
  // Every fourth earned star bursts over its place in the row; the revealed texts burst over
  // their centres (the stars' text is counted, not revealed).
  const std::vector<std::pair<float, float>> places = wexo_level_test::BurstPlaces(bursts);
  using Places = std::vector<std::pair<float, float>>;
  const Places texts(4, {120.0f, 110.0f});
  const Places starBursts = {{270, 370}, {310, 370}, {350, 370}, {390, 370}, {430, 370}};
  Places expected = texts;
  expected.insert(expected.end(), starBursts.begin(), starBursts.end());
  EXPECT_EQ(places, expected);
  auto* stars = dynamic_cast<sText*>(FindObject("txtStarsVal", dialog->mObjects));
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->mText, "20 / 30");
}

TEST_F(ResultDialog, EnterDuringTheClosingFadeDoesNothing) {
  CLevelUp* dialog = Win();
  Updates(60);
  dialog->OnClick("btnReplay");
  dialog->KeyUp(13);
  EXPECT_EQ(dialog->mClickedName, "btnReplay");
}

TEST_F(ResultDialog, RoutesAfterTheNextLevel) {
  struct Case {
    const char* name;
    int track, level;
    std::uint32_t money;
    int shopIntro;
    std::string fade;
    int shopIntroAfter;
  };
  const Case cases[] = {
      {"story slide", 0, 5, 0, 2, "15 -> 4", 2},
      {"shop once", 1, 2, 4000, 0, "15 -> 12", 1},
      {"map after the shop", 1, 2, 4000, 1, "15 -> 13", 2},
      {"map without money", 1, 2, 100, 0, "15 -> 13", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->track = c.track;
    profile->level = c.level;
    profile->shopIntro = static_cast<std::uint8_t>(c.shopIntro);
    CLevelUp* dialog = Win();
    profile->money = c.money;
    dialog->OnDone("btnNextLevel");
    EXPECT_EQ(FadeRequest(), c.fade);
    EXPECT_EQ(profile->shopIntro, c.shopIntroAfter);
    EXPECT_EQ(profile->level, c.level + 1);
    app.app->fade->mState = CFade::FADE_IDLE;
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

// The profile moved on when the result showed; the buttons move it no further.
TEST_F(ResultDialog, TheButtonsMoveTheProfileNoFurtherAndAReplayRestoresThePosition) {
  CLevelUp* dialog = Win();
  EXPECT_EQ(profile->level, 3);
  dialog->OnClick("btnMenu");
  EXPECT_EQ(profile->level, 3);
  ASSERT_NE(DialogOf<CDialogGameMenu>(kGameMenuDialogId), nullptr);
  dialog->OnClick("btnMenu");
  EXPECT_EQ(profile->level, 3);
  dialog->OnDone("btnNextLevel");
  EXPECT_EQ(profile->level, 3);

  app.app->fade->mState = CFade::FADE_IDLE;
  app.app->DeleteAllScenes();
  app.app->DeleteQueuedWidgets();
  profile->level = 2;
  dialog = Win();
  dialog->OnClick("btnMenu");
  dialog->OnDone("btnReplay");
  EXPECT_EQ(profile->track, 1);
  EXPECT_EQ(profile->level, 2);
  EXPECT_EQ(FadeRequest(), "15 -> 14");
}

// Replay loads the won level again: the profile stays on it but keeps the opening the win
// earned, on disk at once, whether or not the menu button had moved it on before.
TEST_F(ResultDialog, AReplayKeepsTheOpeningTheWinEarned) {
  struct Case {
    const char* name;
    bool menuFirst;
    bool lastOfTrack;
    int openTrack, openLevel;
  } cases[] = {
      {"replay", false, false, 1, 3},
      {"menu, then replay", true, false, 1, 3},
      {"replay after the track's last level", false, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->track = 1;
    profile->level = 2;
    profile->openTrack = 1;
    profile->openLevel = 2;
    CLevelUp* dialog = Win(c.lastOfTrack);
    ASSERT_NE(dialog, nullptr);
    if (c.menuFirst) dialog->OnClick("btnMenu");
    dialog->OnDone("btnReplay");
    EXPECT_EQ(FadeRequest(), "15 -> 14");
    EXPECT_EQ(profile->track, 1);
    EXPECT_EQ(profile->level, 2);
    EXPECT_EQ(profile->openTrack, c.openTrack);
    EXPECT_EQ(profile->openLevel, c.openLevel);
    EXPECT_TRUE(FileHoldsTheProfiles());
    app.app->fade->mState = CFade::FADE_IDLE;
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
  }
}

TEST_F(ResultDialog, LeavingToTheMainMenuLeavesNoDialogBehind) {
  CLevelUp* dialog = Win();
  dialog->OnClick("btnMenu");
  DialogOf<CDialogGameMenu>(kGameMenuDialogId)->OnClick("btnMenu");
  EXPECT_EQ(FadeRequest(), "15 -> 2");
  Updates(120);
  EXPECT_EQ(app.app->scenes[SCREEN_GAME], nullptr);
  EXPECT_EQ(app.app->GetDialog(kLevelUpDialogId), nullptr);
  EXPECT_EQ(app.app->GetDialog(kGameMenuDialogId), nullptr);
  EXPECT_EQ(gGamePaused, 0);
}

}  // namespace

namespace {

using namespace Wexo;
using LevelHud = wexo_level_test::LevelScreenTest;

// The recorded paints of one image, as "x y [src rect]".
std::vector<std::string> PaintsOf(const Wexo::testing::RecordingImage& target, const std::string& path) {
  std::vector<std::string> paints;
  for (const std::string& call : target.mCalls) {
    if (call.rfind("Paint " + path + " ", 0) == 0) paints.push_back(call.substr(7 + path.size()));
  }
  return paints;
}

TEST_F(LevelHud, ArmorDrawsWholeHeartsAndTheLeftPartOfTheLast) {
  cGame* game = Build();
  Wexo::testing::RecordingImage heart(20, 10);
  heart.mFilePath = "heart";
  game->mHud.hitImage = &heart;
  game->mHud.hitX = 100;
  game->mHud.hitY = 50;
  game->mHud.hitSpace = 4;
  game->mArmor = 2.5f;
  Wexo::testing::RecordingImage target(800, 600);
  Graphics g(&target);
  game->DrawHud(&g);
  const std::vector<std::string> paints = PaintsOf(target, "heart");
  ASSERT_EQ(paints.size(), 3u);
  EXPECT_EQ(paints[0].substr(0, 7), "100 50 ");
  EXPECT_EQ(paints[1].substr(0, 7), "124 50 ");
  EXPECT_EQ(paints[2].substr(0, 18), "148 50 [0 0 10 10]");

  target.mCalls.clear();
  game->mArmor = std::numeric_limits<float>::quiet_NaN();
  game->DrawHud(&g);
  EXPECT_TRUE(PaintsOf(target, "heart").empty());
}

// The plate's place is read as a whole number and kept as a float, where INT_MAX becomes 2^31:
// it saturates back instead of overflowing the conversion (which the sanitizer stops on).
TEST_F(LevelHud, ABonusPlateAtTheEndsOfTheRangeIsPlacedSaturated) {
  cGame* game = Build();
  ASSERT_NE(game->mLevel, nullptr);
  Wexo::testing::RecordingImage plate(40, 20);
  plate.mFilePath = "plate";
  game->mHud.timePlate = &plate;
  game->mBonusLevel = 1;
  game->mLevel->mSettings.mBytes[2] = 30;  // a time limit, no items: the plate at plate_x, plate_y
  Wexo::testing::RecordingImage target(800, 600);
  Graphics g(&target);
  const struct {
    float x;
    float y;
    std::size_t paints;
  } cases[] = {{static_cast<float>(2147483647), 10, 0u},
               {-static_cast<float>(2147483647) - 1, 10, 0u},
               {std::numeric_limits<float>::quiet_NaN(), 10, 1u},
               {100, 3e9f, 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    target.mCalls.clear();
    game->mHud.plateX = c.x;
    game->mHud.plateY = c.y;
    game->DrawHud(&g);
    EXPECT_EQ(PaintsOf(target, "plate").size(), c.paints);
  }
}

// A level that can run out of time shows its clock, ordinary or bonus; the stars are an ordinary
// level's, the item plate a gathering bonus level's.
TEST_F(LevelHud, EveryLevelWithATimeLimitShowsItsClock) {
  cGame* game = Build();
  ASSERT_NE(game->mLevel, nullptr);
  Wexo::testing::RecordingImage timePlate(40, 20);
  timePlate.mFilePath = "time";
  Wexo::testing::RecordingImage itemPlate(40, 20);
  itemPlate.mFilePath = "item";
  Wexo::testing::RecordingImage starPlate(40, 20);
  starPlate.mFilePath = "star";
  game->mHud.timePlate = &timePlate;
  game->mHud.itemPlate = &itemPlate;
  game->mHud.starPlate = &starPlate;
  game->mHud.plateX = 600;
  game->mHud.plateY = 10;
  game->mHud.timePlateX = 500;
  game->mHud.timePlateY = 10;
  const struct {
    const char* name;
    int bonus;
    std::uint8_t limit;
    bool allCoins;
    const char* time;  // where the time plate stands; "" for none
    bool items;
    bool stars;
  } cases[] = {
      {"ordinary, timed", 0, 80, false, "600 10 ", false, true},
      {"ordinary, untimed", 0, 0, false, "", false, true},
      {"ordinary, timed, all coins asked", 0, 80, true, "600 10 ", false, true},
      {"bonus, timed", 1, 30, false, "600 10 ", false, false},
      {"bonus, timed, gathering", 1, 30, true, "500 10 ", true, false},
      {"bonus, untimed", 1, 0, false, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game->mBonusLevel = c.bonus;
    game->mLevel->mSettings.mBytes[2] = c.limit;
    game->mLevel->mSettings.mBytes[1] = c.allCoins ? 1 : 0;
    Wexo::testing::RecordingImage target(800, 600);
    Graphics g(&target);
    game->DrawHud(&g);
    const std::vector<std::string> time = PaintsOf(target, "time");
    if (c.time[0] == 0) {
      EXPECT_TRUE(time.empty());
    } else {
      ASSERT_EQ(time.size(), 1u);
      EXPECT_EQ(time[0].substr(0, std::string(c.time).size()), c.time);
    }
    EXPECT_EQ(PaintsOf(target, "item").size(), c.items ? 1u : 0u);
    EXPECT_EQ(PaintsOf(target, "star").size(), c.stars ? 1u : 0u);
  }
}

TEST_F(LevelHud, AnAlmostEmptyOxygenBarShowsItsBackgroundOnly) {
  cGame* game = Build();
  Wexo::testing::RecordingImage bar(100, 8);
  bar.mFilePath = "bar";
  Wexo::testing::RecordingImage back(104, 12);
  back.mFilePath = "back";
  game->mHud.barImage = &bar;
  game->mHud.backImage = &back;
  game->mOxygenFade = 20;
  game->mOxygenMax = 40000.0f;
  Wexo::testing::RecordingImage target(800, 600);
  Graphics g(&target);
  game->mOxygen = 0.0005f;
  game->DrawHud(&g);
  EXPECT_EQ(PaintsOf(target, "back").size(), 1u);
  EXPECT_TRUE(PaintsOf(target, "bar").empty());
  target.mCalls.clear();
  game->mOxygen = 20000.0f;
  game->DrawHud(&g);
  ASSERT_EQ(PaintsOf(target, "bar").size(), 1u);
  EXPECT_NE(PaintsOf(target, "bar")[0].find("[0 0 50 8]"), std::string::npos);
  target.mCalls.clear();
  game->mOxygenMax = 0.0f;
  game->DrawHud(&g);
  EXPECT_TRUE(PaintsOf(target, "bar").empty());
}

}  // namespace

namespace {

using namespace Wexo;
using PowerUpIcons = wexo_game_test::DeviceScreenTest;

// A power-up slot's icon is a textured quad: it covers its whole box on the software 3D screen
// (every corner of it, so the quad is not twisted), and a memory image, which has no renderer
// for coloured triangles, stays as it was.
TEST_F(PowerUpIcons, TheIconFillsItsBoxOnTheDeviceAndNothingOnAMemoryImage) {
  MapBuilder map;
  map.Size(400, 400);
  ASSERT_TRUE(map.Write("level.map")) << map.Error();
  cGame game("mnGame", false, false, "level.map", false);

  MemoryImage picture(this->game.app.get());
  picture.Create(16, 16);
  std::uint32_t* bits = picture.GetPixels();
  for (int i = 0; i < 16 * 16; ++i) bits[i] = 0xFFFF0000u;
  picture.OnPixelsChanged();
  sAnimDesc anim;
  anim.mFrames = 1;
  anim.mTime = 100;
  anim.mImage = &picture;
  PowerUpSlot slot;
  // Icon 40 x 30 at (100 + 10, 100 + 20), no plate, no font; 5 s of 10 left: alpha 255.
  slot.Init(&anim, 40, 30, 0, 0, 10, 20, 0, 0, nullptr, nullptr);
  slot.duration = 10000;
  slot.timeLeft = 5000;

  Graphics screen(this->game.screen());
  game.DrawPowerUpSlot(slot, &screen, {100, 100});
  for (int y = 121; y < 150; y += 4) {
    for (int x = 111; x < 150; x += 4) {
      EXPECT_EQ(display_test::DrawSurfacePixel32(display(), x, y), 0xFF0000u) << x << "," << y;
    }
  }
  for (const auto& [x, y] : {std::pair{109, 130}, std::pair{150, 130}, std::pair{130, 119}, std::pair{130, 150}}) {
    EXPECT_EQ(display_test::DrawSurfacePixel32(display(), x, y), 0u) << x << "," << y;
  }

  MemoryImage memory(this->game.app.get());
  memory.Create(200, 200);
  const std::vector<std::uint32_t> before(memory.GetPixels(), memory.GetPixels() + 200 * 200);
  Graphics memoryGraphics(&memory);
  game.DrawPowerUpSlot(slot, &memoryGraphics, {100, 100});
  EXPECT_EQ(std::vector<std::uint32_t>(memory.GetPixels(), memory.GetPixels() + 200 * 200), before);
  EXPECT_EQ(gLevelGraphics, nullptr);
}

}  // namespace

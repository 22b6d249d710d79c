// The main menu: the first-start name dialog and what the menu refuses before a profile exists,
// the start of a new and of a continued game, the welcome text, the buttons, and the mouse
// stirring the decorations placed on the screen.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/menus/GameGlobals.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "game/screens/menus/CDialogOptions.h"
#include "game/screens/menus/CDialogPlayer.h"
#include "game/screens/menus/CMainMenu.h"
#include "game/screens/menus/CShopMenu.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteSkew.h"
#include "tests/game/screens/MenuTestKit.h"

namespace {

using Wexo::CMainMenu;
using Wexo::PlayerProfile;

// Builds the main menu from a small layout and drives it through its public handlers, with clicks,
// keys and mouse moves passed in directly. The results are read from three places: the fade
// request as "from -> to" with an empty string for none, the dialogs found by number, and the
// current profile together with the level request. Profiles have to be created before Open when a
// test needs the menu to know a player. Several tests set the fade state by hand, since the menu
// reacts differently at rest and during a fade.
class MainMenuTest : public wexo_menu_test::MenuTest {
 protected:
  // "mnMainMenu" with the welcome text (template "T") and whatever `extra` adds to the root.
  CMainMenu* Open(const std::function<void(Wexo::LayoutNodeBuilder&)>& extra = {}) {
    // Open runs once per case in the start test, so this comes before the new layout is loaded and
    // the menu is started again.
    app.app->SwitchScene(Wexo::SCREEN_MAIN_MENU, -1);
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnMainMenu").Node("mnMainMenu", 1, 0);
    root.Child("welcome_txt", 4, 0).Prop("_keyText", "welcome");
    if (extra) extra(root);
    // The name and player dialogs are opened by the menu itself and look up their own sections, so
    // these have to be in the same layout.
    writer.AddSection("dlgName").Node("dlgName", 1, 0).Child("editName", 6, 2);
    writer.AddSection("dlgPlayer").Node("dlgPlayer", 1, 0).Child("listPlayers", 6, 1);
    writer.AddTextEntry({{"key", "welcome"}, {"text", "T"}});
    Load(writer, {{"pic", 100, 50}});
    Start(Wexo::SCREEN_MAIN_MENU);
    auto* menu = dynamic_cast<CMainMenu*>(app.app->GetScene(Wexo::SCREEN_MAIN_MENU));
    // EXPECT is used because ASSERT cannot leave a function that returns a value. A wrong scene
    // type therefore comes back as null.
    EXPECT_NE(menu, nullptr);
    return menu;
  }
  // Reads the text as shown, after the name and the template have been joined.
  std::string Welcome(CMainMenu* menu) {
    return dynamic_cast<Wexo::sText*>(Wexo::FindObject("welcome_txt", menu->mObjects))->mText;
  }
};

TEST_F(MainMenuTest, WithoutAProfileTheNameDialogOpensOnceAtRestAndOnlyExitAndScoresWork) {
  CMainMenu* menu = Open();
  EXPECT_EQ(Wexo::gCurrentTrack, 0);
  // During a fade-in the dialog must hold back, even though no profile exists yet.
  app.app->fade->mState = Wexo::CFade::FADE_IN;
  Updates(1);
  EXPECT_EQ(app.app->GetDialog(103), nullptr);

  // Without a player these four do nothing. The fade check covers the start and the shop, and the
  // dialog count below covers the options and the player list.
  for (const char* name : {"btnStart", "btnOptions", "btnWelcome", "btnShop"}) {
    menu->OnClick(name);
    EXPECT_EQ(FadeRequest(), "") << name;
  }
  menu->KeyUp(13);
  menu->KeyUp(32);
  EXPECT_EQ(app.app->GetDialogCount(), 0);

  // At rest a single update is enough to open the name dialog.
  app.app->fade->mState = Wexo::CFade::FADE_IDLE;
  Updates(1);
  auto* name = DialogOf<Wexo::CDialogName>(103);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->mCaller.Get(), nullptr);
  // Further updates must leave the same object in place, which shows that the menu opens the
  // dialog once and not on every pass.
  Updates(3);
  EXPECT_EQ(DialogOf<Wexo::CDialogName>(103), name);

  // Scores and exit answer even while the name dialog is open.
  menu->OnClick("btnScore");
  EXPECT_NE(DialogOf<Wexo::CDialogHighscore>(102), nullptr);
  menu->OnClick("btnExit");
  EXPECT_NE(DialogOf<Wexo::CDialogExit>(100), nullptr);
}

// The opening story, screen 3, needs all three conditions: the newGame flag, track 0 and level 0.
// Any other combination goes to the map, screen 13, and leaves the flag as it was.
TEST_F(MainMenuTest, StartGameSendsANewPlayerToTheOpeningStoryOnceAndOthersToTheMap) {
  struct Case {
    int newGame, track, level;
    const char* firstFade;
    int newGameAfter;
  };
  // The second and third cases fail on level or track alone and keep newGame at 1. The last one
  // stands at the very beginning but has the flag already cleared.
  const Case cases[] = {
      {1, 0, 0, "2 -> 3", 0},
      {1, 0, 3, "2 -> 13", 1},
      {1, 2, 0, "2 -> 13", 1},
      {0, 0, 0, "2 -> 13", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstFade + std::to_string(c.level));
    Wexo::ClearProfiles();
    PlayerProfile& tom = NewProfile("Tom");
    tom.newGame = static_cast<std::uint8_t>(c.newGame);
    tom.track = c.track;
    tom.level = c.level;
    tom.money = 640;
    tom.lives = 7;
    // The request is filled with old names and with every flag set, so the checks after the story
    // start prove that each field was overwritten.
    Wexo::gLevelRequest = Wexo::LevelRequest{"old", "old", true, true, true};
    CMainMenu* menu = Open();
    menu->OnClick("btnStart");
    EXPECT_EQ(FadeRequest(), c.firstFade);
    EXPECT_EQ(tom.newGame, c.newGameAfter);
    // A new game begins from nothing (a profile whose game was finished holds its old money).
    const bool begun = std::string(c.firstFade) == "2 -> 3";
    // Starting the story resets 640 money to 0 and 7 lives to 3, while going to the map keeps
    // both.
    EXPECT_EQ(tom.money, begun ? 0u : 640u);
    EXPECT_EQ(tom.lives, begun ? 3 : 7);
    if (std::string(c.firstFade) == "2 -> 3") {
      EXPECT_EQ(Wexo::gLevelRequest.mapPath, "DATA\\MAPS\\map1-1.map");
      EXPECT_EQ(Wexo::gLevelRequest.tutorialName, "tu_jump");
      EXPECT_FALSE(Wexo::gLevelRequest.bonusLevel);
      EXPECT_FALSE(Wexo::gLevelRequest.lastLevelOfTrack);
      EXPECT_FALSE(Wexo::gLevelRequest.lastLevelOfGame);
      // The first start cleared newGame, so the same button now leads to the map. The fade is set
      // idle first so that a new request can be made.
      app.app->fade->mState = Wexo::CFade::FADE_IDLE;
      menu->OnClick("btnStart");
      EXPECT_EQ(FadeRequest(), "2 -> 13");
    }
    // Enter and Space act as the start button.
    for (int key : {13, 32}) {
      app.app->fade->mState = Wexo::CFade::FADE_IDLE;
      menu->KeyUp(key);
      EXPECT_EQ(FadeRequest(), "2 -> 13") << key;
    }
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    // With the fade idle again, an empty request shows that a key other than Enter and Space
    // starts nothing.
    menu->KeyUp(65);
    EXPECT_EQ(FadeRequest(), "");
  }
}

// The profile created last is the current one, so the menu greets Tom first and Ann only after she
// is chosen in the dialog.
TEST_F(MainMenuTest, TheWelcomeKeepsTheFirstTemplateAndFollowsTheChosenPlayer) {
  NewProfile("Ann");
  NewProfile("Tom");
  CMainMenu* menu = Open();
  EXPECT_EQ(Welcome(menu), "Tom T");
  // The bare template is kept apart from the shown text. Built from the shown text instead, the
  // second greeting would read "Ann Tom T".
  EXPECT_EQ(menu->welcomeTemplate, "T");

  menu->OnClick("btnWelcome");
  auto* players = DialogOf<Wexo::CDialogPlayer>(106);
  ASSERT_NE(players, nullptr);
  EXPECT_TRUE(menu->nameDialogOpened);
  // The dialog's fade-in has to finish before its list and its button are used.
  Updates(51);
  players->OnSelect("listPlayers", "Ann");
  players->OnClick("btnClose");
  // These passes let the dialog fade out and go away. Only then does the menu show the new name
  // and clear nameDialogOpened.
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(106), nullptr);
  EXPECT_EQ(Welcome(menu), "Ann T");
  EXPECT_FALSE(menu->nameDialogOpened);
}

// A new player is greeted once there is a name: never by the template alone, while the menu
// comes in and the name dialog fades in over it.
TEST_F(MainMenuTest, NoGreetingUntilThereIsAName) {
  CMainMenu* menu = Open();
  EXPECT_EQ(Welcome(menu), "");
  Updates(1);
  ASSERT_NE(DialogOf<Wexo::CDialogName>(103), nullptr);
  EXPECT_EQ(Welcome(menu), "");
  NewProfile("Tom");
  // The greeting is refreshed by a direct call, without going through the name dialog.
  menu->ShowWelcome();
  EXPECT_EQ(Welcome(menu), "Tom T");
}

// Dialogs opened earlier stay open while the next button is pressed, so this also shows that they
// do not block one another or the shop.
TEST_F(MainMenuTest, TheButtonsOpenTheirDialogsAndTheShop) {
  NewProfile("Tom");
  CMainMenu* menu = Open();
  menu->OnClick("btnOptions");
  EXPECT_NE(DialogOf<Wexo::CDialogOptions>(101), nullptr);
  menu->OnClick("btnExit");
  EXPECT_NE(DialogOf<Wexo::CDialogExit>(100), nullptr);
  menu->OnClick("btnScore");
  auto* scores = DialogOf<Wexo::CDialogHighscore>(102);
  ASSERT_NE(scores, nullptr);
  // Opened from the menu, the score table has no fresh result to point out, so no rank is
  // highlighted.
  EXPECT_FALSE(scores->highlightRank);
  EXPECT_EQ(scores->rank, 0);
  menu->OnClick("btnUnknown");
  EXPECT_EQ(FadeRequest(), "");

  menu->OnClick("btnShop");
  EXPECT_EQ(FadeRequest(), "2 -> 12");
  // The shop scene exists only after the change of screens, and 120 passes are enough for that.
  Updates(120);
  auto* shop = dynamic_cast<Wexo::CShopMenu*>(app.app->GetScene(Wexo::SCREEN_SHOP));
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->fromGame);
}

TEST_F(MainMenuTest, LaterMouseMovesStirOnlyTheDecorationsOnTheScreenItself) {
  NewProfile("Tom");
  // Three decorations sit directly on the root and one skew sprite sits inside a holder, so that
  // the depth rule can be told apart from the type rule.
  CMainMenu* menu = Open([](Wexo::LayoutNodeBuilder& root) {
    root.Child("horde", 3, 7);
    root.Child("skew", 3, 10)
        .Prop("_keyImg", "pic")
        .Prop("_intWidth", "100")
        .Prop("_intHeight", "50")
        .Prop("_intSide", "2");
    root.Child("area", 3, 12);
    // Nested in another object: left alone.
    root.Child("holder", 3, 0)
        .Child("innerSkew", 3, 10)
        .Prop("_keyImg", "pic")
        .Prop("_intWidth", "100")
        .Prop("_intHeight", "50")
        .Prop("_intSide", "2");
  });
  // FindObject also reaches nested objects, which is how the inner sprite can be checked for
  // staying still.
  auto* horde = dynamic_cast<Wexo::sSpriteHorde*>(Wexo::FindObject("horde", menu->mObjects));
  auto* skew = dynamic_cast<Wexo::sSpriteSkew*>(Wexo::FindObject("skew", menu->mObjects));
  auto* inner = dynamic_cast<Wexo::sSpriteSkew*>(Wexo::FindObject("innerSkew", menu->mObjects));
  auto* area = dynamic_cast<Wexo::cFishArea*>(Wexo::FindObject("area", menu->mObjects));
  ASSERT_TRUE(horde && skew && inner && area);

  // One fish in each school, 10 pixels right of the mouse, swimming down.
  auto& swarm = horde->mSwarm;
  // Each count has to match the length of the array allocated with it, because the schools are
  // walked by these counts.
  swarm.mSquadCount = 1;
  swarm.mSquads = std::make_unique<Wexo::SwarmSquad[]>(1);
  swarm.mSquads[0].mFishCount = 1;
  swarm.mSquads[0].mFish = std::make_unique<Wexo::SwarmFish[]>(1);
  Wexo::SwarmFish& fish = swarm.mSquads[0].mFish[0];
  fish.mX = 40;
  fish.mY = 20;
  fish.mVY = 1;
  area->mFishCount = 1;
  area->mFish = std::make_unique<Wexo::AreaFish[]>(1);
  Wexo::AreaFish& areaFish = area->mFish[0];
  areaFish.mAlive = true;
  areaFish.mWidth = 40;
  areaFish.mHeight = 20;
  areaFish.mX = 30;
  areaFish.mY = 20;

  // The first move has no earlier position to compare with, so it is only remembered and pushes
  // nothing.
  menu->MouseMove(20, 10);
  EXPECT_EQ(skew->mPushX, 0.0f);
  EXPECT_EQ(fish.mTurnSpeed, 0.0f);
  EXPECT_EQ(areaFish.mDashTimer, 0);

  // The push is the difference from the remembered point: from (20, 10) to (30, 20) gives 10 and
  // 10. The fish turns and the area fish starts its dash timer.
  menu->MouseMove(30, 20);
  EXPECT_EQ(skew->mPushX, 10.0f);
  EXPECT_EQ(skew->mPushY, 10.0f);
  EXPECT_NE(fish.mTurnSpeed, 0.0f);
  EXPECT_EQ(areaFish.mDashTimer, 1500);
  EXPECT_EQ(inner->mPushX, 0.0f);

  // Pushes add up until an update uses them: 10 + 5 gives 15 across and 10 + 2 gives 12 down.
  menu->MouseMove(35, 22);
  EXPECT_EQ(skew->mPushX, 15.0f);
  EXPECT_EQ(skew->mPushY, 12.0f);
}

}  // namespace

/*
 * Greets the current profile, leads from the buttons to dialogs and screens, and lets the mouse
 * stir the decorations. While no profile exists, Update opens the name dialog, with
 * nameDialogOpened keeping it to one at a time; ShowWelcome clears that flag, and the profile
 * dialogs reach it through FindMainMenu. RegisterMenuScreens supplies the functions that build
 * this screen and the shop.
 */
#include "game/screens/menus/CMainMenu.h"

#include <cstring>

#include "game/screens/menus/ScreenHost.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "game/screens/menus/CDialogOptions.h"
#include "game/screens/menus/CDialogPlayer.h"
#include "game/screens/menus/CFade.h"
#include "game/screens/menus/CShopMenu.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteSkew.h"

namespace Wexo {

namespace {

constexpr int kEnterKey = 13;
constexpr int kSpaceKey = 32;

// No host or no fade also counts as at rest, so a caller that needs the host tests for it
// separately, as Update does.
bool FadeAtRest() {
  const CFade* fade = gScreenHost != nullptr ? gScreenHost->SceneFade() : nullptr;
  return fade == nullptr || fade->IsIdle();
}

void FadeTo(int to) {
  if (gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_MAIN_MENU, to);
}

}  // namespace

CMainMenu::CMainMenu(const std::string& sectionName) : CBaseMenu(sectionName) {
  if (gScreenHost != nullptr) gScreenHost->SwitchMusicTrack(0);
  ShowWelcome();
}

CMainMenu::~CMainMenu() = default;

void CMainMenu::ShowWelcome() {
  // Lets Update ask for a name again, as is needed once the last profile has been deleted.
  nameDialogOpened = false;
  auto* text = dynamic_cast<sText*>(FindObject("welcome_txt", mObjects));
  if (text == nullptr) return;
  // The text is overwritten below, so the layout's words are kept from the first call; otherwise
  // each later call would add another name in front.
  if (welcomeTemplate.empty()) welcomeTemplate = text->mText;
  if (const PlayerProfile* profile = CurrentProfile()) {
    text->mText = std::string(profile->name, strnlen(profile->name, sizeof(profile->name))) + " " +
                  welcomeTemplate;
  } else {
    // The template greets a name: without one there is no one to greet yet.
    text->mText.clear();
  }
}

void CMainMenu::OnAttached(WidgetManager* manager) {
  CBaseMenu::OnAttached(manager);
  ShowWelcome();
}

void CMainMenu::Update() {
  CBaseMenu::Update();
  // Waits for the screen fade to finish, so that the dialog does not open in the middle of a
  // change.
  if (!nameDialogOpened && CurrentProfile() == nullptr && FadeAtRest() && gScreenHost != nullptr) {
    (new CDialogName("dlgName", 103, nullptr))->Show();
    nameDialogOpened = true;
  }
}

void CMainMenu::OnClick(std::string name) {
  // Until a profile exists only leaving and looking at the table need none.
  const bool noProfile = CurrentProfile() == nullptr;
  if (name == "btnExit") {
    (new CDialogExit("dlgExit", 100, nullptr))->Show();
  } else if (name == "btnScore") {
    OpenHighScoreDialog(0, false);
  } else if (noProfile) {
    return;
  } else if (name == "btnStart") {
    StartGame();
  } else if (name == "btnOptions") {
    (new CDialogOptions("dlgOptions", 101))->Show();
  } else if (name == "btnWelcome") {
    (new CDialogPlayer("dlgPlayer", 106))->Show();
    // Keeps Update from opening a name dialog over the player list when its last profile is
    // deleted; closing the list clears the flag through ShowWelcome.
    nameDialogOpened = true;
  } else if (name == "btnShop") {
    FadeTo(SCREEN_SHOP);
  }
}

void CMainMenu::KeyUp(int key) {
  // StartGame does its own check for a profile, so the keys need none here.
  if (key == kEnterKey || key == kSpaceKey) StartGame();
}

void CMainMenu::StartGame() {
  PlayerProfile* profile = CurrentProfile();
  if (profile == nullptr) return;
  if (BeginsNewGame(*profile)) {
    // Reset as a whole first, so that nothing of an earlier request remains beside the two fields
    // set below.
    gLevelRequest = LevelRequest();
    gLevelRequest.mapPath = "DATA\\MAPS\\map1-1.map";
    gLevelRequest.tutorialName = "tu_jump";
    FadeTo(SCREEN_STORY_INTRO);
    StartNewGame(*profile);
  } else {
    // A game already under way goes on from the map, with the level request left untouched.
    FadeTo(SCREEN_MAP);
  }
}

void CMainMenu::MouseMove(int x, int y) {
  CBaseMenu::MouseMove(x, y);
  // The first move has no earlier position to measure from, so it is only recorded.
  if (!mouseSeen) {
    mouseSeen = true;
  } else if (!mObjects.empty()) {
    const sObject* section = mObjects.front();
    const FPoint point{static_cast<float>(x), static_cast<float>(y)};
    // From (100, 50) to (108, 47) this gives (8, -3); only the skewed sprites use it, while the
    // others react to the position alone.
    const FPoint movement{static_cast<float>(x - lastMouseX), static_cast<float>(y - lastMouseY)};
    for (sObject* object : mObjects) {
      // The decorations placed on the screen itself; those nested in others are left alone.
      if (object->mParent != section || object->mType != 3) continue;
      // The subtype chooses the reaction and the cast confirms the class, so an object that fails
      // either is passed over.
      if (object->mSubtype == 7) {
        if (auto* horde = dynamic_cast<sSpriteHorde*>(object)) horde->mSwarm.AvoidPoint(point);
      } else if (object->mSubtype == 10) {
        if (auto* skew = dynamic_cast<sSpriteSkew*>(object)) skew->Push(point, movement);
      } else if (object->mSubtype == 12) {
        if (auto* area = dynamic_cast<cFishArea*>(object)) area->Scare(point);
      }
    }
  }
  // Recorded on every move, even with no objects, so the next difference spans a single move.
  lastMouseX = x;
  lastMouseY = y;
}

CMainMenu* FindMainMenu() {
  if (gScreenHost == nullptr) return nullptr;
  // Also null when that slot holds no main menu, so callers test the result.
  return dynamic_cast<CMainMenu*>(gScreenHost->GetScene(SCREEN_MAIN_MENU));
}

void RegisterMenuScreens() {
  RegisterScreenClass(SCREEN_MAIN_MENU,
                      [](const ScreenArgs& args) -> CBaseMenu* { return new CMainMenu(args.layout); });
  RegisterScreenClass(SCREEN_SHOP, [](const ScreenArgs& args) -> CBaseMenu* {
    return new CShopMenu(args.layout, args.fromElsewhere);
  });
}

}  // namespace Wexo

#include "game/screens/menus/CDialogGameMenu.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/screens/menus/CDialogOptions.h"

namespace Wexo {

namespace {

constexpr int kKeyEscape = 27;
// What a close by the key reports, as a click reports its button's name.
constexpr char kEscapeName[] = "Escape";

}  // namespace

CDialogGameMenu::CDialogGameMenu(const std::string& sectionName, int id, Widget* caller, int fromScene)
    : CBaseDialog(sectionName, id, caller), mFromScene(fromScene) {
  gGamePaused = 1;
  mPressGate.Open();
}

CDialogGameMenu::~CDialogGameMenu() { EndPause(); }

void CDialogGameMenu::EndPause() {
  // Once ended here the pause may be another menu's: one opened while this one faded out.
  if (mDone) return;
  mDone = true;
  gGamePaused = 0;
}

void CDialogGameMenu::OnClick(std::string name) {
  if (name == "btnRestart") return;
  if (name == "btnOptions") {
    auto* options = new CDialogOptions("dlgOptions", kOptionsDialogId);
    options->Show();
    return;
  }
  if (!mClickedName.empty()) return;
  if (name == "btnMenu") {
    if (gScreenHost != nullptr) {
      gScreenHost->SwitchMusicTrack(0);
      gScreenHost->FadeToScene(mFromScene, SCREEN_MAIN_MENU);
    }
  } else {
    // A press made while the menu fades out is the game's, not lost on a menu on its way out.
    EndPause();
    HandBackInput();
  }
  CBaseDialog::OnClick(name);
}

void CDialogGameMenu::KeyDown(int key, bool repeat) {
  if (key == kKeyEscape) {
    OnClick(kEscapeName);
    return;
  }
  CBaseDialog::KeyDown(key, repeat);
}

void CDialogGameMenu::OnDone(std::string name) {
  EndPause();
  CBaseDialog::OnDone(name);
}

void OpenGameMenu(Widget* caller, int fromScene) {
  if (gScreenHost != nullptr) gScreenHost->ChoosePointer(0);
  auto* menu = new CDialogGameMenu("dlgGame", kGameMenuDialogId, caller, fromScene);
  menu->Show();
}

}  // namespace Wexo

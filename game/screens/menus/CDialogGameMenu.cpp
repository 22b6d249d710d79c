#include "game/screens/menus/CDialogGameMenu.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/screens/menus/CDialogOptions.h"

namespace Wexo {

CDialogGameMenu::CDialogGameMenu(const std::string& sectionName, int id, Widget* caller, int fromScene)
    : CBaseDialog(sectionName, id, caller), mFromScene(fromScene) {
  gGamePaused = 1;
}

CDialogGameMenu::~CDialogGameMenu() {
  if (!mDone) gGamePaused = 0;
}

void CDialogGameMenu::OnClick(std::string name) {
  if (name == "btnRestart") return;
  if (name == "btnOptions") {
    auto* options = new CDialogOptions("dlgOptions", kOptionsDialogId);
    options->Show();
    return;
  }
  if (name == "btnMenu" && mClickedName.empty() && gScreenHost != nullptr) {
    gScreenHost->SwitchMusicTrack(0);
    gScreenHost->FadeToScene(mFromScene, SCREEN_MAIN_MENU);
  }
  CBaseDialog::OnClick(name);
}

void CDialogGameMenu::OnDone(std::string name) {
  mDone = true;
  gGamePaused = 0;
  CBaseDialog::OnDone(name);
}

void OpenGameMenu(Widget* caller, int fromScene) {
  if (gWexoApp != nullptr) gWexoApp->SetCursor(0);
  auto* menu = new CDialogGameMenu("dlgGame", kGameMenuDialogId, caller, fromScene);
  menu->Show();
}

}  // namespace Wexo

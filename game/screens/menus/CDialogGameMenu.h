#pragma once
// The in-game menu ("dlgGame", id 107): opened over a level, a result dialog, a story slide or
// the shop. While it is open the level stands still (gGamePaused).

#include <string>

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

constexpr int kGameMenuDialogId = 107;

class CDialogGameMenu : public CBaseDialog {
 public:
  // Sets gGamePaused. The player opened it on purpose: it takes a press at once.
  CDialogGameMenu(const std::string& sectionName, int id, Widget* caller, int fromScene);
  // Clears gGamePaused when it is still this menu's, so the pause cannot outlive the menu.
  ~CDialogGameMenu() override;

  // "btnMenu": menu music and a fade from fromScene to the main menu, then the closing fade;
  // "btnRestart": nothing; "btnOptions": the options dialog over the menu; others: play goes
  // on at once, and the menu fades out over what it covered, which has the input already.
  void OnClick(std::string name) override;
  // Escape plays on, as the key that opened the menu; other keys as the base.
  void KeyDown(int key, bool repeat) override;
  // Clears the pause and closes.
  void OnDone(std::string name) override;

  int mFromScene = 0;
  bool mDone = false;

 private:
  void EndPause();
};

// Opens the in-game menu over `caller`; leaving it to the main menu fades from `fromScene`.
void OpenGameMenu(Widget* caller, int fromScene);

}  // namespace Wexo

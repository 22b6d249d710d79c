#pragma once
// The main menu: greets the current player, starts the game, opens the options, player,
// high-score and exit dialogs, leads to the shop, and lets the mouse stir its decorations. On
// the first start, with no profile, it opens the name dialog by itself.

#include <string>

#include "game/screens/menus/CBaseMenu.h"

namespace Wexo {

class CMainMenu : public CBaseMenu {
 public:
  explicit CMainMenu(const std::string& sectionName);
  ~CMainMenu() override;

  // Rewrites "welcome_txt" as the current profile's name, a space and the template taken at the
  // first refresh.
  void ShowWelcome();
  void OnAttached(WidgetManager* manager) override;
  void Update() override;
  void OnClick(std::string name) override;
  void MouseMove(int x, int y) override;
  void KeyUp(int key) override;
  void StartGame();

  int lastMouseX = 0;
  int lastMouseY = 0;
  bool mouseSeen = false;
  // The name dialog (or the player dialog) is open; cleared by every welcome refresh.
  bool nameDialogOpened = false;
  std::string welcomeTemplate;
};

// The main menu while it is the screen of its slot; null otherwise.
CMainMenu* FindMainMenu();

// Registers the main menu and the shop in the screen table.
void RegisterMenuScreens();

}  // namespace Wexo

/*
 * Passes the main menu's attach, update and mouse-move events to CBaseMenu; clicks and key
 * releases stop here and have no effect.
 */
#include "game/screens/CMainMenu.h"

namespace Wexo {

CMainMenu::CMainMenu(const std::string& sectionName) : CBaseMenu(sectionName) {}
CMainMenu::~CMainMenu() = default;
void CMainMenu::ShowWelcome() {}
void CMainMenu::OnAttached(WidgetManager* manager) { CBaseMenu::OnAttached(manager); }
void CMainMenu::Update() { CBaseMenu::Update(); }
void CMainMenu::OnClick(std::string) {}
void CMainMenu::MouseMove(int x, int y) { CBaseMenu::MouseMove(x, y); }
void CMainMenu::KeyUp(int) {}
void CMainMenu::StartGame() {}
// Always null, so callers must test the result.
CMainMenu* FindMainMenu() { return nullptr; }
void RegisterMenuScreens() {}

}  // namespace Wexo

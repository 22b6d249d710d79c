/*
 * Turns the two buttons of the game-over screen into fades to level loading or to the map, ignores
 * other names, and registers the function that creates the screen from its layout section.
 */
#include "game/screens/level/CGameOver.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/ScreenTable.h"

namespace Wexo {

CGameOver::CGameOver(const std::string& sectionName) : CBaseMenu(sectionName) {}

void CGameOver::OnClick(std::string name) {
  if (gScreenHost == nullptr) return;
  if (name == "btnYes") {
    gScreenHost->FadeToScene(SCREEN_GAME_OVER, SCREEN_LOAD_LEVEL);
  } else if (name == "btnNo") {
    gScreenHost->FadeToScene(SCREEN_GAME_OVER, SCREEN_MAP);
  }
}

void RegisterLevelPlayScreens() {
  RegisterScreenClass(SCREEN_GAME_OVER, [](const ScreenArgs& args) -> CBaseMenu* { return new CGameOver(args.layout); });
}

}  // namespace Wexo

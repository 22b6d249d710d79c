#pragma once
// The game-over screen (id 10, "mnGameOver"): play the level again, or go to the world map.

#include <string>

#include "game/screens/menus/CBaseMenu.h"

namespace Wexo {

class CGameOver : public CBaseMenu {
 public:
  explicit CGameOver(const std::string& sectionName);

  // "btnYes": fade 10 -> 14 (the level loads again); "btnNo": fade 10 -> 13.
  void OnClick(std::string name) override;
};

// Registers CGameOver for screen 10 and the level play screen's other screen classes.
void RegisterLevelPlayScreens();

}  // namespace Wexo

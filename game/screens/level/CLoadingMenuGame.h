#pragma once
// The first loading screen: its bar follows the start-up loading thread; once the resources
// are in it offers to go on, to the main menu or, in test mode, straight into the test map.

#include <string>

#include "game/screens/menus/CBaseMenu.h"

namespace Wexo {

struct sObjectBar;
struct sObjButton;

class CLoadingMenuGame : public CBaseMenu {
 public:
  explicit CLoadingMenuGame(const std::string& sectionName);

  void Update() override;
  void KeyUp(int key) override;
  void OnClick(std::string name) override;

  // Leaves the screen: into the test map's level, else to the main menu. Runs once.
  void StartPending();

  // Layout objects, not owned; null when the section lacks them.
  sObjectBar* mBar = nullptr;
  sObjButton* mContinue = nullptr;
  bool mStarted = false;
};

void RegisterLoadingScreens();

}  // namespace Wexo

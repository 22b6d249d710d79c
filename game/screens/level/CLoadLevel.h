#pragma once
// The screen before every level: after its fade-in it builds the level play screen in one
// update, drawing and presenting itself after each progress report of the loading level, then
// waits for the player to start. It shows the current track's picture and the level's tip.

#include <string>

#include "game/screens/level/TutorialPlate.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/world/LoadProgress.h"

namespace Wexo {

class cGame;
struct LevelRequest;
struct sObjectBar;

// The level play screen built for play; null until a loading screen built one. Not owned: the
// application keeps it as screen 15.
extern cGame* gCurrentGame;

// The level play screen on "mnGame" for the request; the level loads before it returns. The
// one place where the loading screens build it.
cGame* BuildGameScreen(const LevelRequest& request);

class CLoadLevel : public CBaseMenu, public LoadProgressListener {
 public:
  enum LoadState { LOAD_WAITING = 0, LOAD_BUILDING = 1, LOAD_DONE = 2, LOAD_LEAVING = 3 };

  explicit CLoadLevel(const std::string& sectionName);
  ~CLoadLevel() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void KeyUp(int key) override;
  void OnClick(std::string name) override;
  void OnLoadProgress(int percent) override;

  // Hands the built level screen to the application and fades over to it; once only.
  void StartGame();

  sObjectBar* mBar = nullptr;
  int mLoadState = LOAD_WAITING;
  TutorialPage mPage;
  TutorialPlate mPlate;
};

}  // namespace Wexo

#include "game/screens/menus/LevelRequest.h"

#include <new>

#include "game/app/GameApp.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CFade.h"

namespace Wexo {

LevelRequest gLevelRequest;
cGame* gCurrentGame = nullptr;

cGame* BuildGameScreen(const LevelRequest& request) {
  return new (std::nothrow) cGame("mnGame", request.lastLevelOfGame, request.lastLevelOfTrack,
                                  request.mapPath, request.bonusLevel);
}

bool SceneFadeIsIdle() {
  return gGameApp == nullptr || gGameApp->fade == nullptr || gGameApp->fade->IsIdle();
}

}  // namespace Wexo

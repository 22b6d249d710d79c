#include "game/screens/LevelRequest.h"

#include "game/app/GameApp.h"
#include "game/screens/CFade.h"
#include "game/screens/cGame.h"

namespace Wexo {

LevelRequest gLevelRequest;
cGame* gCurrentGame = nullptr;

cGame* BuildGameScreen(const LevelRequest& /*request*/) { return nullptr; }

bool SceneFadeIsIdle() {
  return gGameApp == nullptr || gGameApp->fade == nullptr || gGameApp->fade->IsIdle();
}

}  // namespace Wexo

#include "game/screens/menus/LevelRequest.h"

#include "game/app/GameApp.h"
#include "game/screens/menus/CFade.h"

namespace Wexo {

LevelRequest gLevelRequest;

bool SceneFadeIsIdle() {
  return gGameApp == nullptr || gGameApp->fade == nullptr || gGameApp->fade->IsIdle();
}

}  // namespace Wexo

/*
 * Holds the one shared level request and answers whether the scene fade is at rest.
 */
#include "game/screens/menus/LevelRequest.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/CFade.h"

namespace Wexo {

LevelRequest gLevelRequest;

bool SceneFadeIsIdle() {
  return gScreenHost == nullptr || gScreenHost->SceneFade() == nullptr || gScreenHost->SceneFade()->IsIdle();
}

}  // namespace Wexo

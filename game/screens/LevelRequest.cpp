/*
 * Holds the one shared level request and the current game pointer, null at start.
 */
#include "game/screens/LevelRequest.h"

namespace Wexo {

LevelRequest gLevelRequest;
cGame* gCurrentGame = nullptr;

cGame* BuildGameScreen(const LevelRequest& /*request*/) { return nullptr; }

}  // namespace Wexo

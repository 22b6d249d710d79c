/*
 * Gives the shared values their start: no music track and a fully black fade.
 */
#include "game/screens/menus/GameGlobals.h"

namespace Wexo {

int gLoadingDone = 0;
std::uint8_t gGamePaused = 0;
std::uint8_t gSavedPause = 0;
int gCurrentTrack = -1;
int gPreviousTrack = -1;
int gCursorImageIndex = 1;
int gFadeLevel = 255;
std::string gTestMapPath;

}  // namespace Wexo

#pragma once
// Program-wide values the shell shares with the game screens.

#include <cstdint>
#include <string>

namespace Wexo {

// 0 while the start-up loading runs, 1 after the hand-over, 2 once the loading screen offered
// to go on. Written on the main thread only.
extern int gLoadingDone;
extern std::uint8_t gGamePaused;
extern std::uint8_t gSavedPause;
// Music tracks: 0 menu, 1-5 themes, 6 bonus; -1 none.
extern int gCurrentTrack;
extern int gPreviousTrack;
// The cursor picture in use (1 until the loaded one is set).
extern int gCursorImageIndex;
// How dark the scene fade is: 0 clear to 255 black.
extern int gFadeLevel;
// "test.map" when that file could be opened at start (test mode), else empty.
extern std::string gTestMapPath;

}  // namespace Wexo

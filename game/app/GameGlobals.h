#pragma once
// Program-wide values the shell shares with the game screens.

#include <atomic>
#include <cstdint>

namespace Wexo {

// The game's one random generator: never reseeded, so a run's draws follow from its inputs.
class GameRandom {
 public:
  static constexpr std::uint32_t kInitialState = 125423;

  // 0 to 32767.
  int Next() {
    mState = mState * 214013u + 2531011u;
    return static_cast<int>((mState >> 16) & 0x7FFF);
  }

  std::uint32_t mState = kInitialState;
};

extern GameRandom gGameRandom;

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

}  // namespace Wexo

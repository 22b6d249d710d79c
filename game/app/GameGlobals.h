#pragma once
// Program-wide values the shell shares with the game screens.

#include <atomic>
#include <cstdint>
#include <string>

namespace Wexo {

// The game's one random generator: never reseeded, so a run's draws follow from its inputs.
class GameRandom {
 public:
  static constexpr std::uint32_t kInitialState = 125423;

  // 0 to 32767.
  int Next() {
    Step();
    return static_cast<int>((mState >> 16) & 0x7FFF);
  }
  // -32768 to 32767: the new state read as a signed word, shifted with its sign.
  int NextSigned() {
    Step();
    return static_cast<std::int32_t>(mState) >> 16;
  }

  std::uint32_t mState = kInitialState;

 private:
  void Step() { mState = mState * 214013u + 2531011u; }
};

// A draw scaled to [0, n): n x Next() / 32768, the product taken in 64 bits; 0 for n = 0.
inline int NextRandomInt(GameRandom& random, int n) {
  return static_cast<int>(static_cast<std::int64_t>(n) * random.Next() / 32768);
}

extern GameRandom gGameRandom;
// The generator of what only drawing jitters: how many frames get drawn depends on timing, so
// drawing never steps gGameRandom, whose draws must follow from the inputs alone.
extern GameRandom gDrawRandom;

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

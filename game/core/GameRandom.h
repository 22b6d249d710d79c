#pragma once
// The game's random generators, shared by every game folder.

#include <cstdint>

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

}  // namespace Wexo

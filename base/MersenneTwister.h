#pragma once
// The framework's random generator: MT19937 with seed 0 taken as 4357 and every output cut to
// 31 bits. gGlobalRandom is the process-wide instance the game draws from; it is re-seeded at
// start-up and by demo files, so that a demo replays the recorded run.

#include <cstdint>

namespace Wexo {

class MersenneTwister {
 public:
  MersenneTwister();

  void Seed(std::uint32_t seed);
  // 0 to 0x7FFFFFFF.
  std::uint32_t Next();
  // Next() modulo n. For n <= 0 (a bad count from a data file) one number is still drawn, so the
  // sequence stays in step, and the result is 0.
  int NextBelow(int n);

 private:
  static constexpr int kStateSize = 624;
  void Regenerate();

  std::uint32_t mState[kStateSize];
  int mPosition;
};

extern MersenneTwister gGlobalRandom;

// Seeds gGlobalRandom with 4357, the seed it has when the process starts.
void InitGlobalRandom();
void SeedGlobalRandom(std::uint32_t seed);
std::uint32_t GlobalRandom();
int GlobalRandomBelow(int n);

}  // namespace Wexo

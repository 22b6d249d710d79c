/*
 * Produces pseudo-random numbers with the Mersenne Twister. Seed fills the state array, Regenerate
 * renews it as a block, and Next hands out one mixed element per call. The free functions share
 * gGlobalRandom without a lock, so their callers draw from one common sequence.
 */
#include "base/MersenneTwister.h"

namespace Wexo {
namespace {

constexpr std::uint32_t kDefaultSeed = 4357;
constexpr int kMiddle = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;

}  // namespace

MersenneTwister gGlobalRandom;

MersenneTwister::MersenneTwister() { Seed(kDefaultSeed); }

void MersenneTwister::Seed(std::uint32_t seed) {
  // Seed 0 gives the same sequence as the default seed.
  mState[0] = seed == 0 ? kDefaultSeed : seed;
  for (int i = 1; i < kStateSize; ++i) {
    const std::uint32_t previous = mState[i - 1];
    mState[i] = static_cast<std::uint32_t>(i) + 1812433253u * (previous ^ (previous >> 30));
  }
  // Marks the state as used up, so the first Next regenerates it.
  mPosition = kStateSize;
}

void MersenneTwister::Regenerate() {
  auto twist = [this](int i, int next, int middle) {
    const std::uint32_t y = (mState[i] & kUpperMask) | (mState[next] & kLowerMask);
    mState[i] = mState[middle] ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrix : 0u);
  };
  int i = 0;
  for (; i < kStateSize - kMiddle; ++i) twist(i, i + 1, i + kMiddle);
  // From here i + kMiddle would pass the end of the array, so the index wraps round.
  for (; i < kStateSize - 1; ++i) twist(i, i + 1, i + kMiddle - kStateSize);
  twist(kStateSize - 1, 0, kMiddle - 1);
  mPosition = 0;
}

std::uint32_t MersenneTwister::Next() {
  if (mPosition >= kStateSize) Regenerate();
  std::uint32_t y = mState[mPosition++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y & 0x7FFFFFFFu;
}

int MersenneTwister::NextBelow(int n) {
  // Drawn before the check, so the sequence advances even when n is not positive.
  const std::uint32_t value = Next();
  if (n <= 0) return 0;
  return static_cast<int>(value % static_cast<std::uint32_t>(n));
}

void InitGlobalRandom() { gGlobalRandom.Seed(kDefaultSeed); }

void SeedGlobalRandom(std::uint32_t seed) { gGlobalRandom.Seed(seed); }

std::uint32_t GlobalRandom() { return gGlobalRandom.Next(); }

int GlobalRandomBelow(int n) { return gGlobalRandom.NextBelow(n); }

}  // namespace Wexo

#pragma once
// Angle steps shared by the level's objects and the effects; radians throughout.

#include <cmath>

namespace Wexo {

constexpr float kPiF = 3.14159265f;
constexpr float kTwoPiF = 6.2831855f;

// a - b brought once into about (-pi, pi]: unchanged when its size is below pi, else moved by
// one full turn towards zero (down when a > b). Inputs more than a turn apart stay outside.
inline float AngleDifference(float a, float b) {
  const float d = a - b;
  if (d < kPiF && d > -kPiF) return d;
  return a > b ? d - kTwoPiF : d + kTwoPiF;
}

// std::fmod(a, kTwoPiF), the very same float, without the library call for 0 <= a < 4 turns
// (the usual angle plus a turn or two): taking off one or two turns there is exact, as each
// subtraction's operands lie within a factor of two of each other.
inline float WrapTurn(float a) {
  if (!(a >= 0 && a < 4 * kTwoPiF)) return std::fmod(a, kTwoPiF);
  if (a >= 2 * kTwoPiF) a -= 2 * kTwoPiF;
  return a >= kTwoPiF ? a - kTwoPiF : a;
}

}  // namespace Wexo

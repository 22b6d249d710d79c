#pragma once
// Angle steps shared by the level's objects and the effects; radians throughout.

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

}  // namespace Wexo

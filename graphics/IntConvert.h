#pragma once
// The float-to-int steps of the drawing code and the game: truncation toward zero, refusing
// values that are not finite or do not fit, so that a wild coordinate skips a draw instead of
// wrapping; and the one rounding to nearest.

#include <cmath>

namespace Wexo {

inline bool TruncToInt(double value, int& out) {
  // Written so that NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int>(value);
  return true;
}

// Round to the nearest integer, ties to even (the default floating-point rounding mode).
// Values that are not finite or out of range give an unspecified number, never undefined
// behaviour; callers combine the result in unsigned arithmetic or limit the value first.
inline long RoundHalfEven(double value) { return std::lrint(value); }

}  // namespace Wexo

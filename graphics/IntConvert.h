#pragma once
// The float-to-int steps of the drawing code and the game: truncation toward zero, refusing
// values that are not finite or do not fit, so that a wild coordinate skips a draw instead of
// wrapping; and the one rounding to nearest (from base/, which the sound code shares).

#include <cmath>
#include <cstdint>

#include "base/Rounding.h"

namespace Wexo {

inline bool TruncToInt(double value, int& out) {
  // Written so that NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int>(value);
  return true;
}

// The value limited to the int32 range.
inline std::int32_t SaturateToInt32(std::int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}

// |value|; the one value whose negation does not fit gives INT32_MAX.
inline std::int32_t SaturatingAbs(std::int32_t value) {
  return value < 0 ? (value == INT32_MIN ? INT32_MAX : -value) : value;
}

}  // namespace Wexo

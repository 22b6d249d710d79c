#pragma once
// Truncation of a double toward zero that stays defined for every value: NaN gives 0, values
// beyond the int range give its ends.

#include <cstdint>

namespace Wexo {

inline int TruncateToInt(double v) {
  if (!(v > -2147483648.0)) return v < 0 ? INT32_MIN : 0;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return static_cast<int>(v);
}

}  // namespace Wexo

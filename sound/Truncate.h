#pragma once
// Truncation of a double toward zero that stays defined for every value: NaN gives 0, values
// beyond the int range give its ends; and a volume as a whole percent.

#include <cstdint>

#include "base/Rounding.h"

namespace Wexo {

inline int TruncateToInt(double v) {
  if (!(v > -2147483648.0)) return v < 0 ? INT32_MIN : 0;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return static_cast<int>(v);
}

// A volume (1 = full) in whole percent, rounded to the nearest: 0.7 is 70, though 0.7 x 100 is
// a hair below 70. NaN gives 0, values beyond the int range give its ends.
inline int VolumePercent(double volume) {
  const double percent = volume * 100;
  if (!(percent > -2147483648.0)) return percent < 0 ? INT32_MIN : 0;
  if (!(percent < 2147483647.5)) return INT32_MAX;
  return static_cast<int>(RoundHalfEven(percent));
}

}  // namespace Wexo

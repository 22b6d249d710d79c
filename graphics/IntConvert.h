#pragma once
// The one float-to-int step of the drawing code: truncation toward zero, refusing values that
// are not finite or do not fit, so that a wild coordinate skips a draw instead of wrapping.

namespace Wexo {

inline bool TruncToInt(double value, int& out) {
  // Written so that NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace Wexo

/*
 * Reduces a fraction by the greatest common divisor that Euclid's algorithm finds, after storing
 * the two zero cases directly.
 */
#include "base/ReducedFraction.h"

#include <cstdint>

namespace Wexo {

void ReducedFraction::Set(int numerator, int denominator) {
  if (numerator == 0) {
    mNumerator = 0;
    mDenominator = 1;
    return;
  }
  if (denominator == 0) {
    mNumerator = 1;
    mDenominator = 0;
    return;
  }
  // 64-bit steps: INT_MIN % -1 and INT_MIN / -1 overflow an int.
  std::int64_t a = numerator;
  std::int64_t b = denominator;
  // For 640 and 480, a runs through 640, 480 and 160, which leaves 4/3.
  while (b != 0) {
    const std::int64_t rest = a % b;
    a = b;
    b = rest;
  }
  mNumerator = static_cast<int>(numerator / a);
  mDenominator = static_cast<int>(denominator / a);
}

}  // namespace Wexo

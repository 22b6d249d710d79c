#pragma once
// A fraction kept in lowest terms, used for display aspect ratios (640 x 480 is 4/3).

namespace Wexo {

class ReducedFraction {
 public:
  ReducedFraction() = default;
  ReducedFraction(int numerator, int denominator) { Set(numerator, denominator); }

  // Stores numerator / denominator divided by their greatest common divisor. A zero
  // denominator stores 1/0 and a zero numerator 0/1 (0/0 included).
  void Set(int numerator, int denominator);

  int mNumerator = 1;
  int mDenominator = 1;
};

}  // namespace Wexo

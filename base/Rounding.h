#pragma once
// The one rounding to the nearest integer of the program.

#include <cmath>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo {

// Round to the nearest integer, ties to even (the default floating-point rounding mode).
// Values that are not finite or out of range give an unspecified number, never undefined
// behaviour; callers combine the result in unsigned arithmetic or limit the value first.
inline long RoundHalfEven(double value) {
#if defined(__x86_64__) && defined(__SSE2__)
  // The one instruction the C library's lrint is made of, without the call: the same result for
  // every input, the out-of-range "integer indefinite" included.
  return _mm_cvtsd_si64(_mm_set_sd(value));
#else
  return std::lrint(value);
#endif
}

}  // namespace Wexo

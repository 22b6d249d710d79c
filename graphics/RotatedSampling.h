#pragma once
// The arithmetic a rotated paint shares between memory images and display surfaces: where a
// destination row starts in the source, which of its columns keep their 2 x 2 sample block
// inside the source rectangle, and the share each of the four block pixels gets. Both paths
// use these, so they draw the same area from the same samples.

#include <algorithm>
#include <cstdint>

#include "graphics/IntConvert.h"

namespace Wexo {

// The 16.16 source position of a row's first column: the destination offset (dx, dy) from the
// centre turned by the angle (cosine c, sine s) and moved back by the centre. False when it
// does not fit.
inline bool RotatedRowStart(float dx, float dy, double c, double s, float centerX,
                            float centerY, int& u, int& v) {
  const double x = static_cast<double>(dx);
  const double y = static_cast<double>(dy);
  return TruncToInt(65536.0 * (x * c - y * s + static_cast<double>(centerX)), u) &&
         TruncToInt(65536.0 * (x * s + y * c + static_cast<double>(centerY)), v);
}

// A 16.16 position p moves by its step once per column; the 2 x 2 sample block must stay inside
// a source side of n pixels. Narrows [start, end] to the columns where it does, or answers
// false when the row has none. The vertical axis ends its backward steps one column later.
inline bool TrimRotatedRow(std::int64_t p, std::int64_t step, std::int64_t n, bool vertical,
                           std::int64_t& start, std::int64_t& end) {
  const std::int64_t size = n << 16;
  if (step < 0) {
    if ((p >> 16) < 0) return false;
    const std::int64_t t = (size - p - 0x27FFF) / step;
    const std::int64_t e = vertical ? -(p / step) : (0x7FFF - p) / step;
    start = std::max(start, t);
    end = std::min(end, e);
  } else if (step > 0) {
    if ((p >> 16) >= n - 1) return false;
    start = std::max(start, (0x10000 - p) / step);
    end = std::min(end, (size - p - 0x17FFF) / step);
  } else if (p < 0 || p >= size - 0x10000) {
    return false;
  }
  return true;
}

// The shares (0 .. 254 each, 254 at most together) of the block pixels at the 16.16 position
// (u, v), each its bilinear weight times its own alpha. The lowest fraction bit is forced to 1,
// so no pixel ever takes the whole weight.
struct BilinearShares {
  std::uint32_t q00, q10, q01, q11;
};

inline BilinearShares SampleShares(std::uint32_t u, std::uint32_t v, std::uint32_t a00,
                                   std::uint32_t a10, std::uint32_t a01, std::uint32_t a11) {
  const std::uint32_t fu = (u & 0xFFFEu) + 1u;
  const std::uint32_t fv = (v & 0xFFFEu) + 1u;
  const std::uint32_t gu = 0x10000u - fu;
  const std::uint32_t gv = 0x10000u - fv;
  return {(((gu * gv) >> 16) * a00) >> 16, (((fu * gv) >> 16) * a10) >> 16,
          (((gu * fv) >> 16) * a01) >> 16, (((fu * fv) >> 16) * a11) >> 16};
}

}  // namespace Wexo

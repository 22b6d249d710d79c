#pragma once
// Axis-aligned rectangles: x, y is the top-left corner and the rectangle covers
// x .. x + width - 1 and y .. y + height - 1. Integer, float and double forms share one
// definition.

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace Wexo {

template <typename T>
struct TRect {
  T mX = 0;
  T mY = 0;
  T mWidth = 0;
  T mHeight = 0;

  constexpr TRect() = default;
  constexpr TRect(T x, T y, T width, T height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

  constexpr bool operator==(const TRect& other) const = default;

  // Rectangles that only touch give an empty rectangle on the shared edge (width or height 0
  // at its position); rectangles apart give all zeros.
  static constexpr TRect Intersection(const TRect& a, const TRect& b) {
    // Integer edges are summed in 64 bits so that no corner plus size can overflow; the
    // results always fit back, as each lies between an input position and position + size.
    using Wide = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
    Wide left = std::max<Wide>(a.mX, b.mX);
    Wide right = std::min<Wide>(static_cast<Wide>(a.mX) + a.mWidth,
                                static_cast<Wide>(b.mX) + b.mWidth);
    Wide width = right - left;
    if (width < 0) return TRect();
    Wide top = std::max<Wide>(a.mY, b.mY);
    Wide bottom = std::min<Wide>(static_cast<Wide>(a.mY) + a.mHeight,
                                 static_cast<Wide>(b.mY) + b.mHeight);
    Wide height = bottom - top;
    if (height < 0) return TRect();
    return TRect(static_cast<T>(left), static_cast<T>(top), static_cast<T>(width),
                 static_cast<T>(height));
  }

  constexpr TRect Intersection(const TRect& other) const { return Intersection(*this, other); }
};

using Rect = TRect<int>;
using FloatRect = TRect<float>;
using DoubleRect = TRect<double>;

}  // namespace Wexo

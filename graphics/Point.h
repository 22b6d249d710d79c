#pragma once

namespace Wexo {

struct Point {
  int mX = 0;
  int mY = 0;
};

struct FPoint {
  float mX = 0;
  float mY = 0;
};

// One horizontal run of pixels for the span fills.
struct Span {
  int mY = 0;
  int mX = 0;
  int mWidth = 0;
};

}  // namespace Wexo

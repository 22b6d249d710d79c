#pragma once
// An image that has a size and no pixels: draws into it or from it do nothing, so a benchmark or
// the instruction counter measures the caller's work, not rasterizing.

#include "graphics/Image.h"

namespace wexo_bench {

class SizedImage : public Wexo::Image {
 public:
  SizedImage(int width, int height) {
    mWidth = width;
    mHeight = height;
  }
};

}  // namespace wexo_bench

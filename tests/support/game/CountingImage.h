#pragma once
// A destination that paints nothing and only counts the paints it is handed: for checks and
// benchmarks of drawing code where the pixels do not matter. Header-only, so benchmarks and
// fuzz targets can use it without the test libraries.

#include "graphics/Image.h"

namespace Wexo::testing {

class CountingImage : public Image {
 public:
  CountingImage(int width, int height) {
    mWidth = width;
    mHeight = height;
  }

  long mPaints = 0;

  void Paint(Image*, int, int, const Rect&, const Color&, int) override { ++mPaints; }
  void PaintSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&,
                     int) override {
    ++mPaints;
  }
  void PaintRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                    float, float) override {
    ++mPaints;
  }
  void PaintScaled(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                   bool) override {
    ++mPaints;
  }
  void PaintWithMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int,
                       const Rect&, bool) override {
    ++mPaints;
  }
  void PaintTriangles(Image*, const TriangleVertex*, int, const Rect&, const Color&, int, float,
                      float, bool) override {
    ++mPaints;
  }
  void PaintColoredTriangles(Image*, const QuadVertex*, int, const Rect&, const Color&, int,
                             float, float, bool) override {
    ++mPaints;
  }
};

}  // namespace Wexo::testing

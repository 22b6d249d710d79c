#include "graphics/Image.h"

#include "graphics/Graphics.h"
#include "graphics/ImageAnimation.h"

namespace Wexo {

Image::Image() = default;

Image::Image(const Image& other)
    : mWidth(other.mWidth),
      mHeight(other.mHeight),
      mRows(other.mRows),
      mColumns(other.mColumns),
      mAnimation(other.mAnimation ? new ImageAnimation(*other.mAnimation) : nullptr) {}

Image::~Image() { delete mAnimation; }

bool Image::FillPoly(const Point*, int, const Rect&, const Color&, int, int, int, bool) {
  return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode) {
  // Callers hand in outlines that fit on an image, so the +1 cannot overflow in practice;
  // it is still done on unsigned words to stay defined for any input.
  const int w1 = static_cast<int>(static_cast<unsigned>(rect.mWidth) + 1u);
  const int hm1 = static_cast<int>(static_cast<unsigned>(rect.mHeight) - 1u);
  const int bottom = static_cast<int>(static_cast<unsigned>(rect.mY) + static_cast<unsigned>(rect.mHeight));
  const int right = static_cast<int>(static_cast<unsigned>(rect.mX) + static_cast<unsigned>(rect.mWidth));
  const int y1 = static_cast<int>(static_cast<unsigned>(rect.mY) + 1u);
  FillRect(Rect(rect.mX, rect.mY, w1, 1), color, drawMode);
  FillRect(Rect(rect.mX, bottom, w1, 1), color, drawMode);
  FillRect(Rect(rect.mX, y1, 1, hm1), color, drawMode);
  FillRect(Rect(right, y1, 1, hm1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, int drawMode) {
  if (spans == nullptr) return;
  for (int i = 0; i < count; ++i)
    FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillCoverageSpans(const Span*, int, const Color&, int, const unsigned char*, int, int,
                              int, int) {}

void Image::Paint(Image*, int, int, const Rect&, const Color&, int) {}

void Image::PaintSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::PaintRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int,
                         double, float, float) {}

void Image::PaintScaled(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::PaintWithMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&,
                            int, const Rect&, bool) {}

void Image::PaintTriangles(Image*, const TriangleVertex*, int, const Rect&, const Color&, int,
                           float, float, bool) {}

void Image::PaintFlipped(Image*, int, int, const Rect&, const Color&, int) {}

void Image::PaintScaledFlipped(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                               bool) {}

void Image::PaintMasked(Image*, float, float, float, float, const Rect&, const Color&, int,
                        Image*, float, float, float, float, int) {}

void Image::PaintTexRect(Image*, float, float, float, float, const Color&, int, bool, float,
                         float, float, float) {}

void Image::PaintColoredTriangles(Image*, const QuadVertex*, int, const Rect&, const Color&, int,
                                  float, float, bool) {}

void Image::PaintColoredTrianglesMasked(Image*, const QuadVertex2*, int, const Rect&,
                                        const Color&, int, float, float, bool, Image*, int) {}

void Image::CopyLayoutFrom(const Image& other) {
  if (&other == this) return;
  mRows = other.mRows;
  mColumns = other.mColumns;
  delete mAnimation;
  mAnimation = other.mAnimation ? new ImageAnimation(*other.mAnimation) : nullptr;
}

Graphics* Image::CreateGraphics() { return new Graphics(this); }

Image* GetEmptyImage() {
  static Image empty;
  return &empty;
}

}  // namespace Wexo

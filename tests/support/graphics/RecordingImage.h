/*
 * Lets a test see drawing as text: each drawing call adds a line to mCalls, in call order, and the
 * test compares that list with what it expects. The mLast fields keep the array pointers and the
 * matrix themselves, so a later call of the same kind replaces the earlier value. NamedImage
 * supplies sources for these calls: it sets only a size and a file path, and the path is what
 * identifies the source in a logged line.
 */
#pragma once
// An image that logs every drawing operation with its arguments, one line per call, so tests
// can compare what a Graphics handed to its destination. Source images are named by their
// file path ("?" when empty); rectangles print as [x y w h], colours as 8 hex digits AARRGGBB.

#include <string>
#include <vector>

#include "graphics/Image.h"

namespace Wexo::testing {

class RecordingImage : public Image {
 public:
  RecordingImage(int width, int height);

  // Public and growing with the calls, so a test can clear it between steps to look at one step
  // alone.
  std::vector<std::string> mCalls;
  // The arrays and matrix of the last triangle and matrix calls, for pass-through checks.
  const TriangleVertex* mLastTriangles = nullptr;
  // Borrowed like the other two pointers: nothing here frees them, and they may be followed only
  // while the caller's array exists. The vertex type pairs field and call: QuadVertex belongs to
  // PaintColoredTriangles, QuadVertex2 to PaintColoredTrianglesMasked.
  const QuadVertex* mLastQuads = nullptr;
  const QuadVertex2* mLastQuads2 = nullptr;
  // Held by value, unlike the pointers, so it can still be read once the caller's matrix is gone.
  Matrix3x3 mLastMatrix;

  // The override marks matter: if a signature in Image changes, the build stops here instead of
  // leaving an unrelated overload that calls through Image would bypass, unlogged.
  bool FillPoly(const Point* points, int count, const Rect& clip, const Color& color,
                int drawMode, int tx, int ty, bool flag) override;
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void DrawRect(const Rect& rect, const Color& color, int drawMode) override;
  void ClearRect(const Rect& rect) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                int drawMode) override;
  void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                      int drawMode) override;
  void FillSpans(const Span* spans, int count, const Color& color, int drawMode) override;
  void FillCoverageSpans(const Span* spans, int count, const Color& color, int drawMode,
                         const unsigned char* coverage, int coverX, int coverY,
                         int coverRowLength, int extra) override;
  void Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
             int drawMode) override;
  void PaintSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                     const Color& color, int drawMode) override;
  void PaintRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                    const Color& color, int drawMode, double angle, float centerX,
                    float centerY) override;
  void PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                   const Color& color, int drawMode, bool fastStretch) override;
  // Here clip comes before srcRect, the reverse of PaintSubpixel and PaintScaled; both are Rect,
  // so swapped arguments would still compile.
  void PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                       const Color& color, int drawMode, const Rect& srcRect,
                       bool linearBlend) override;
  void PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                      const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                      bool linearBlend) override;
  void PaintFlipped(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                    int drawMode) override;
  void PaintScaledFlipped(Image* src, const Rect& destRect, const Rect& srcRect,
                          const Rect& clip, const Color& color, int drawMode,
                          bool fastStretch) override;
  void PaintMasked(Image* src, float x, float y, float width, float height, const Rect& srcRect,
                   const Color& color, int drawMode, Image* mask, float maskLeft, float maskTop,
                   float maskRight, float maskBottom, int maskMode) override;
  void PaintTexRect(Image* src, float x, float y, float width, float height, const Color& color,
                    int drawMode, bool linearBlend, float texLeft, float texTop, float texRight,
                    float texBottom) override;
  void PaintColoredTriangles(Image* src, const QuadVertex* vertices, int triangleCount,
                             const Rect& clip, const Color& color, int drawMode, float tx,
                             float ty, bool linearBlend) override;
  void PaintColoredTrianglesMasked(Image* src, const QuadVertex2* vertices, int triangleCount,
                                   const Rect& clip, const Color& color, int drawMode, float tx,
                                   float ty, bool linearBlend, Image* second,
                                   int combine) override;
};

// A plain image of a given size and name for use as a source.
class NamedImage : public Image {
 public:
  // Writes the inherited fields directly and sets no pixels. An empty name is logged as "?", so
  // give sources distinct names when a test must tell them apart.
  NamedImage(int width, int height, const std::string& name) {
    mWidth = width;
    mHeight = height;
    mFilePath = name;
  }
};

}  // namespace Wexo::testing

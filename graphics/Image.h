#pragma once
// The abstract picture: a size, a grid of equal tiles, the file it came from, optional
// animation, and the drawing operations through which a Graphics draws onto it. The base
// operations draw nothing (DrawRect and FillSpans fall back to FillRect); memory and display
// images implement what they can draw. Coordinates reaching these operations already carry
// the drawing context's translation, except in the triangle operations, which get it apart.

#include <string>

#include "graphics/Color.h"
#include "graphics/Matrix3x3.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class Graphics;
class ImageAnimation;
class ImageSurface;

class Image {
 public:
  std::string mFilePath;
  int mWidth = 0;
  int mHeight = 0;
  int mRows = 1;
  int mColumns = 1;
  ImageAnimation* mAnimation = nullptr;  // owned
  // Set by every paint that reads this image as its source.
  bool mDrawn = false;

  Image();
  // Takes size, tile layout and a copy of the animation; the copy has no file path and has
  // not been drawn.
  Image(const Image& other);
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  // True when drawn; the base draws nothing.
  virtual bool FillPoly(const Point* points, int count, const Rect& clip, const Color& color,
                        int drawMode, int tx, int ty, bool flag);
  virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
  // An outline of width + 1 by height + 1 pixels.
  virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
  virtual void ClearRect(const Rect& rect);
  virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                        int drawMode);
  virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                              int drawMode);
  virtual void FillSpans(const Span* spans, int count, const Color& color, int drawMode);
  virtual void FillCoverageSpans(const Span* spans, int count, const Color& color, int drawMode,
                                 const unsigned char* coverage, int coverX, int coverY,
                                 int coverRowLength, int extra);
  // srcRect is already clipped so that it lands wholly inside this image.
  virtual void Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                     int drawMode);
  virtual void PaintSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode);
  virtual void PaintRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, double angle, float centerX,
                            float centerY);
  virtual void PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect,
                           const Rect& clip, const Color& color, int drawMode, bool fastStretch);
  virtual void PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix,
                               const Rect& clip, const Color& color, int drawMode,
                               const Rect& srcRect, bool linearBlend);
  virtual void PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                              const Rect& clip, const Color& color, int drawMode, float tx,
                              float ty, bool linearBlend);
  virtual void PaintFlipped(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                            int drawMode);
  virtual void PaintScaledFlipped(Image* src, const Rect& destRect, const Rect& srcRect,
                                  const Rect& clip, const Color& color, int drawMode,
                                  bool fastStretch);
  virtual void PaintMasked(Image* src, float x, float y, float width, float height,
                           const Rect& srcRect, const Color& color, int drawMode, Image* mask,
                           float maskLeft, float maskTop, float maskRight, float maskBottom,
                           int maskMode);
  virtual void PaintTexRect(Image* src, float x, float y, float width, float height,
                            const Color& color, int drawMode, bool linearBlend, float texLeft,
                            float texTop, float texRight, float texBottom);
  virtual void PaintColoredTriangles(Image* src, const QuadVertex* vertices, int triangleCount,
                                     const Rect& clip, const Color& color, int drawMode,
                                     float tx, float ty, bool linearBlend);
  virtual void PaintColoredTrianglesMasked(Image* src, const QuadVertex2* vertices,
                                           int triangleCount, const Rect& clip,
                                           const Color& color, int drawMode, float tx, float ty,
                                           bool linearBlend, Image* second, int combine);

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetRows() const { return mRows; }
  int GetColumns() const { return mColumns; }
  // Rows and columns come from data files; a count below 1 is kept, and the tile size is
  // then 0.
  void SetRows(int rows) { mRows = rows; }
  void SetColumns(int columns) { mColumns = columns; }
  int GetTileWidth() const { return mColumns >= 1 ? mWidth / mColumns : 0; }
  int GetTileHeight() const { return mRows >= 1 ? mHeight / mRows : 0; }

  // Takes the other's rows, columns and animation; size and pixels stay.
  void CopyLayoutFrom(const Image& other);
  // A new Graphics drawing on this image; the caller deletes it.
  Graphics* CreateGraphics();

  // The display surface behind this image, or null for an image that has none.
  virtual ImageSurface* GetImageSurface() { return nullptr; }
};

// Stands in for a missing destination: size 0 x 0, base behaviour only.
Image* GetEmptyImage();

}  // namespace Wexo

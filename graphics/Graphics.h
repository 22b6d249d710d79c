#pragma once
// The drawing context every widget, screen, font and game object draws through. It works in
// the caller's coordinates: adds the translation, clips where the destination cannot clip by
// itself, picks the colour to pass and hands the work to one operation of the destination
// image or to the current font. It never touches pixels itself.

#include <list>
#include <string>

#include "graphics/GraphicsState.h"
#include "graphics/ImageTransform.h"
#include "graphics/Matrix3x3.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class Image;

class Graphics : public GraphicsState {
 public:
  // A null image draws on an empty 0 x 0 image, so every call draws nothing.
  explicit Graphics(Image* destImage);
  // The other's current state with an empty stack.
  Graphics(const Graphics& other);
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics();

  Graphics* Create();

  void PushState();
  void PopState();

  void SetFont(Font* font) { mFont = font; }
  Font* GetFont() const { return mFont; }
  void SetColor(const Color& color) { mColor = color; }
  const Color& GetColor() const { return mColor; }
  void SetDrawMode(int mode) { mDrawMode = mode; }
  int GetDrawMode() const { return mDrawMode; }
  void SetTintImages(bool tint) { mTintImages = tint; }
  bool GetTintImages() const { return mTintImages; }
  void SetNearestScaling(bool nearest) { mFastStretch = nearest; }
  bool GetNearestScaling() const { return mFastStretch; }
  void SetBilinearFiltering(bool linear) { mLinearBlend = linear; }

  void SetScale(float scaleX, float scaleY, float originX, float originY);
  float GetScaleX() const { return mScaleX; }
  float GetScaleY() const { return mScaleY; }
  float GetScaleOriginX() const { return mScaleOrigX; }
  float GetScaleOriginY() const { return mScaleOrigY; }

  void Translate(int dx, int dy);
  void ResetClip();
  void IntersectClip(int x, int y, int width, int height);

  // Clips a translated line to the clip rectangle (right and bottom limits inclusive); false
  // when nothing is left. The end points may come back swapped.
  bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

  void FillRect(int x, int y, int width, int height);
  // Covers width + 1 by height + 1 pixels.
  void DrawRect(int x, int y, int width, int height);
  void DrawRect(const Rect& rect);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawString(const std::string& text, int x, int y);

  // Text with colour codes, justified in a width (-1 left, 0 centred, 1 right; only when
  // drawing); the baseline is at y. `length` < 0 runs to the end; `oldColour` -1 is the
  // current colour. Returns the width of the processed text.
  int DrawColorMarkupText(const std::string& text, int x, int y, int width, int justification,
                          bool draw, int start, int length, int oldColour);
  // -1, drawing nothing, when the range holds no text.
  int DrawFlowedLine(const std::string& text, int offset, int length, int x, int y, int width,
                     int justification, int oldColour);
  // Word-wrapped into the rectangle; returns the height used from its top. `lineSpacing` -1
  // takes the font's.
  int DrawFlowedText(const std::string& text, const Rect& rect, int lineSpacing,
                     int justification);
  int MeasureFlowedText(const std::string& text, int width, int lineSpacing);

  void DrawImage(Image* image, int x, int y);
  void DrawImage(Image* image, int x, int y, const Rect& srcRect);
  void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
  void DrawFlipped(Image* image, int x, int y, const Rect& srcRect);
  void DrawFlipped(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror);
  void DrawImageSubpixel(Image* image, float x, float y);
  void DrawImageSubpixel(Image* image, float x, float y, const Rect& srcRect);
  // The centre is measured from the drawn rectangle's top-left corner; a null source draws the
  // whole image.
  void DrawRotatedSubpixel(Image* image, float x, float y, double angle, float centerX,
                           float centerY, const Rect* srcRect = nullptr);
  void DrawRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                   const Rect* srcRect = nullptr);
  void DrawWithMatrix(Image* image, const Matrix3x3& matrix, float x, float y);
  void DrawWithMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect, float x,
                      float y);
  // The image's (or the source's) centre is placed at x, y.
  void DrawWithTransform(Image* image, const ImageTransform& transform, int x, int y);
  void DrawWithTransformSubpixel(Image* image, const ImageTransform& transform, float x,
                                 float y);
  void DrawWithTransformSubpixel(Image* image, const ImageTransform& transform,
                                 const Rect& srcRect, float x, float y);
  void DrawTexturedTriangles(Image* image, const TriangleVertex* vertices, int triangleCount);
  void DrawImageMasked(Image* image, int x, int y, Image* mask, float maskLeft, float maskTop,
                       float maskRight, float maskBottom);
  void DrawImageRectTex(Image* image, float x, float y, float width, float height,
                        float texLeft, float texTop, float texRight, float texBottom);
  // Two triangles through the current game Graphics; nothing while there is none.
  static void DrawQuadTexColored(Image* image, const QuadVertex* vertices);
  static void DrawQuadTexColoredMasked(Image* image, const QuadVertex2* vertices, Image* second,
                                       int combine);
  void DrawNineSlice(Image* image, const Rect& destRect);
  void DrawNineSlice(Image* image, const Rect& srcRect, const Rect& destRect);
  void DrawTile(Image* image, int x, int y, int tile);
  void DrawTile(Image* image, int x, int y, int column, int row);
  void DrawTile(Image* image, const Rect& destRect, int tile);
  void DrawTile(Image* image, const Rect& destRect, int column, int row);
  void DrawTileSubpixel(Image* image, int row, float x, float y);
  void DrawTileRotated(Image* image, int row, float x, float y, double angle, int centerX,
                       int centerY);
  void DrawTileWithTransform(Image* image, int row, const ImageTransform& transform, float x,
                             float y);

 private:
  // The colour image operations get: the state colour while tinting, else white.
  const Color& ImageColor() const { return mTintImages ? mColor : Color::White; }
  bool TranslatedPoint(int x, int y, int& outX, int& outY) const;
  // The stretched draw of both public forms; a negative destination width is mirrored here.
  void DrawStretched(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror);
  void DrawTransformed(Image* image, const ImageTransform& transform, const Rect& srcRect,
                       float x, float y, bool subpixel);
  bool TileSource(Image* image, int column, int row, Rect& srcRect) const;
  bool RowTileSource(Image* image, int row, Rect& srcRect) const;

  std::list<GraphicsState> mStateStack;
};

// The Graphics the game draws its level objects through; null until the game sets it.
extern Graphics* gLevelGraphics;

}  // namespace Wexo

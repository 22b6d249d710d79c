#pragma once
// An image whose pixels live in memory: 32-bit ARGB words with a guard word after the last
// pixel, or an exact 256-colour palette form, or only a premultiplied copy in the display's
// format, or only the renderer's texture pieces. GetPixels rebuilds the 32-bit buffer from
// whichever form exists. The tables the blitters need (native copy, alpha runs, additive runs,
// transparency flags) are derived lazily and dropped by every pixel change.

#include <cstdint>

#include "graphics/Image.h"
#include "graphics/ImageLimits.h"

namespace Wexo {

class ImageHost;
class NativeDisplay;
class TextureGrid;

// Texture format hints read by the renderer.
constexpr int TEXTUREFLAG_MIN_SUBDIVIDE = 1;
constexpr int TEXTUREFLAG_A4R4G4B4 = 4;
constexpr int TEXTUREFLAG_A8R8G8B8 = 8;

constexpr std::uint32_t kPixelGuardWord = 0x4beefade;

class MemoryImage : public Image {
 public:
  std::uint32_t* mBits = nullptr;  // width x height words + guard word
  int mChangeCount = 0;
  TextureGrid* mTextureGrid = nullptr;  // owned by the renderer
  int mTextureFlags = 0;
  std::uint32_t* mPalette = nullptr;       // 256 entries in the palette form
  std::uint8_t* mPaletteIndices = nullptr;  // one per pixel in the palette form
  bool mAlphaFlagsForced = false;
  // Some pixel or palette entry has alpha 0, or there is no pixel data at all.
  bool mHasClearPixels = false;
  // Some pixel or palette entry has an alpha strictly between 0 and 255.
  bool mHasPartialAlpha = false;
  bool mTransient = false;
  bool mPurgeBits = false;
  bool mWantPalette = false;
  // Premultiplied copy in the display's format: 256 entries while the palette form exists,
  // else one per pixel.
  std::uint32_t* mNativePixels = nullptr;
  std::uint8_t* mAlphaRuns = nullptr;
  std::uint8_t* mAdditiveRuns = nullptr;
  // The pixels changed since the transparency flags were computed.
  bool mBitsChanged = false;
  ImageHost* mApp = nullptr;

  // Registers with gImageHost.
  MemoryImage();
  explicit MemoryImage(ImageHost* app);
  MemoryImage(const MemoryImage& other);
  MemoryImage& operator=(const MemoryImage&) = delete;
  ~MemoryImage() override;

  // Null for a null display.
  virtual std::uint32_t* GetNativePixels(NativeDisplay* display);
  // This class's ScanAlphaUsage followed by its GetNativePixels, the scan done in the same
  // pass over the pixels as the conversion: the same flags and table. Null for a null
  // display, which scans nothing.
  std::uint32_t* ScanAndGetNativePixels(NativeDisplay* display);
  virtual std::uint8_t* GetAlphaRuns();
  // Null for a null display.
  virtual std::uint8_t* GetAdditiveRuns(NativeDisplay* display);
  virtual void ReleasePixels();
  virtual void FreeSoftwareTables();
  virtual void FreeTextureData();
  virtual void FreeDerivedData();
  virtual void Regenerate();
  virtual void OnPixelsChanged();
  virtual void ScanAlphaUsage();
  virtual void DropDisplayCopies();
  virtual void Clear();
  // Copies width x height words in. Sizes outside the limits leave the image 0 x 0 without
  // pixels; the image's own buffer changes nothing.
  virtual void SetPixels(const std::uint32_t* bits, int width, int height, bool commit = true);
  // Sizes outside the limits leave the image 0 x 0 without pixels.
  virtual void Create(int width, int height);
  // Never null unless memory ran out; a 0 x 0 image gets a buffer holding the guard word.
  virtual std::uint32_t* GetPixels();
  virtual void SetTransparencyFlags(bool hasClearPixels, bool hasPartialAlpha);
  virtual void SetTransient(bool transient);
  virtual bool ConvertToPalette();

  // Software drawing into the 32-bit pixels. Each ends with OnPixelsChanged; rectangles,
  // lines and spans reaching past the image are cut to it, and a Paint whose destination
  // does not lie inside the image draws nothing. The flipped, masked, textured-rectangle and
  // coloured-triangle operations keep the base behaviour.
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void ClearRect(const Rect& rect) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                int drawMode) override;
  void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                      int drawMode) override;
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
  void PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                       const Color& color, int drawMode, const Rect& srcRect,
                       bool linearBlend) override;
  void PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                      const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                      bool linearBlend) override;

  // The pieces the display's own blitters share with the memory images.
  //
  // The destination rectangle of a rotated paint: the bounding box of the source rectangle
  // turned by the angle (rounded to float) about the centre and placed at x, y, cut by the
  // clip. False, writing nothing, when nothing of it is left or an input is not finite.
  static bool ClipRotatedPaint(const Rect& clip, const Rect& srcRect, float x, float y,
                               float centerX, float centerY, double angle, double& left,
                               double& top, double& width, double& height);
  // The clipped destination of a stretch and the part of the source that lands there. False
  // when either has no width or height left.
  static bool ClipScaledPaint(const Rect& destRect, Rect& clippedDest, const Rect& srcRect,
                              const Rect& clip, double& srcX, double& srcY, double& srcWidth,
                              double& srcHeight);
  // The same for a mirrored stretch: what the clip cuts on the right of the destination is
  // taken from the left of the source.
  static bool ClipScaledFlippedPaint(const Rect& destRect, Rect& clippedDest,
                                     const Rect& srcRect, const Rect& clip, double& srcX,
                                     double& srcY, double& srcWidth, double& srcHeight);
  // Area-weighted (shrinking) or linear (enlarging) resampling of the source region onto
  // destRect of dest, blended over it. Takes no colour and no draw mode.
  static void PaintScaledFiltered(MemoryImage& dest, Image* src, const Rect& destRect,
                                  double srcX, double srcY, double srcWidth, double srcHeight);
  // Nearest-pixel stretch; draws only with Color::White.
  static void PaintScaledNearest(MemoryImage& dest, Image* src, const Rect& destRect,
                                 double srcX, double srcY, double srcWidth, double srcHeight,
                                 const Color& color);
  // Matrix and triangle paints into any pixel buffer through the installed strip function;
  // format is one of the kPixelFormat codes. A source that is not a memory image goes as no
  // texture. The clip must lie inside the buffer.
  static void PaintWithMatrixImpl(Image* src, const Rect& srcRect, float x, float y,
                                  const Matrix3x3& matrix, const Rect& clip, const Color& color,
                                  void* bits, int pitch, int format, bool linearBlend);
  static void PaintTrianglesImpl(Image* src, const TriangleVertex* vertices, int triangleCount,
                                 const Rect& clip, const Color& color, void* bits, int pitch,
                                 int format, float tx, float ty, bool linearBlend);

  // True when the pixels hold at most 256 distinct colours; indices get one byte per pixel
  // and the palette the colours in order of first appearance.
  static bool BuildExactPalette(const std::uint32_t* pixels, std::uint8_t* indices, int width,
                                int height, std::uint32_t* palette);

  static bool IsValidSize(int width, int height);

 protected:
  std::size_t PixelCount() const;
  // The format code the triangle paints hand over for this image's own pixels.
  int TriangleFormat() const;
  void FreeBits();
  // Also drops the native table, which is indexed through the palette while one exists.
  void FreePaletteForm();
  void FreeNativePixels();
  void FreeRuns();
};

}  // namespace Wexo

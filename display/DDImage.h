#pragma once
// The display's image: a memory image that can also keep its pixels on a DirectDraw surface of
// its display. The pixels live in memory only (new images, images with partly transparent
// pixels), in memory and on the surface (after the surface is made from the bits), or on the
// surface only (after drawing into it, and for surfaces the display hands in). Fully clear
// pixels are held on the surface through its source colour key.

#include <cstdint>

#include "graphics/ImageSurface.h"
#include "graphics/MemoryImage.h"
#include "platform/dx/ddraw.h"

namespace Wexo {

class D3DInterface;
class DDInterface;
struct SoftSurface;

class DDImage : public MemoryImage, public ImageSurface {
 public:
  explicit DDImage(DDInterface* display);
  ~DDImage() override;
  DDImage(const DDImage&) = delete;
  DDImage& operator=(const DDImage&) = delete;

  void ReleasePixels() override;
  void FreeDerivedData() override;
  void Regenerate() override;
  void OnPixelsChanged() override;
  void ScanAlphaUsage() override;
  void DropDisplayCopies() override;
  // Unlike a memory image's, keeps the alpha flags as they were.
  void Create(int width, int height) override;
  // Null when the pixels live only on a surface that cannot be read.
  std::uint32_t* GetPixels() override;
  bool ConvertToPalette() override;

  // Each drawing operation takes one of three routes: the renderer when the image is the 3D
  // screen; software straight into the surface when the image can live there without a
  // colour key (3D off, or a cursor area); otherwise the memory pixels. The four operations
  // only the renderer draws do nothing off the 3D screen.
  bool FillPoly(const Point* points, int count, const Rect& clip, const Color& color,
                int drawMode, int tx, int ty, bool flag) override;
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  // Off the 3D screen as a memory image does; an image on a surface the display handed in is
  // cleared on the surface, which it keeps.
  void ClearRect(const Rect& rect) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                int drawMode) override;
  void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                      int drawMode) override;

  void FillCoverageSpans(const Span* spans, int count, const Color& color, int drawMode,
                         const unsigned char* coverage, int coverX, int coverY,
                         int coverRowLength, int coverHeight) override;

  void Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
             int drawMode) override;
  void PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                       const Color& color, int drawMode, const Rect& srcRect,
                       bool linearBlend) override;
  void PaintTriangles(Image* src, const TriangleVertex* vertices, int triangleCount,
                      const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                      bool linearBlend) override;
  void PaintFlipped(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                    int drawMode) override;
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

  // Fractional positions, rotations and stretches: the 3D screen through the renderer, an
  // image a surface cannot hold (or any with 3D on) mostly through the memory pixels, the
  // others in software straight into the surface.
  void PaintSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                     const Color& color, int drawMode) override;
  void PaintRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                    const Color& color, int drawMode, double angle, float centerX,
                    float centerY) override;
  void PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                   const Color& color, int drawMode, bool fastStretch) override;
  void PaintScaledFlipped(Image* src, const Rect& destRect, const Rect& srcRect,
                          const Rect& clip, const Color& color, int drawMode,
                          bool fastStretch) override;

  // Software drawing into the locked surface. The caller clips to the image.
  virtual void SoftFillRect(const Rect& rect, const Color& color);
  virtual void SoftFillRectAdditive(const Rect& rect, const Color& color);
  // Copies srcRect of the source with its corner on (x, y), tinted by a colour other than
  // white: a DirectDraw blit between surfaces when nothing needs blending, else the source's
  // native pixels walked by its alpha runs (or taken as they are).
  virtual void SoftPaint(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  // Adds the source's colours channel by channel, saturating.
  virtual void SoftPaintAdditive(Image* src, int x, int y, const Rect& srcRect,
                                 const Color& color);
  virtual void SoftDrawLine(double x1, double y1, double x2, double y2, const Color& color);
  virtual void SoftDrawLineAdditive(double x1, double y1, double x2, double y2,
                                    const Color& color);
  virtual void SoftDrawLineSmooth(double x1, double y1, double x2, double y2,
                                  const Color& color);
  // An anti-aliased additive line draws nothing in software.
  virtual void SoftDrawLineSmoothAdditive(double, double, double, double, const Color&) {}
  // The same copies mirrored left to right into the same destination rectangle.
  virtual void SoftPaintFlipped(Image* src, int x, int y, const Rect& srcRect,
                                const Color& color);
  virtual void SoftPaintFlippedAdditive(Image* src, int x, int y, const Rect& srcRect,
                                        const Color& color);

  void SetPreferVideoMemory(bool prefer);
  bool ApplyColorKey();

  // Counted: only the outermost lock locks the surface (made first when needed). False for
  // the 3D screen image, which is never locked, and when there is no surface to lock.
  bool LockSurface() override;
  bool UnlockSurface() override;
  // Adopts a surface made by someone else (one reference taken); the image takes its size.
  w32::HRESULT SetSurface(w32::IDirectDrawSurface* surface);

  // The surface, made from the pixels first when there is none; null when none can be made.
  w32::IDirectDrawSurface* GetSurface();
  bool BuildSurface();
  // Releases the surface, reading the pixels back first when it holds the only copy.
  void DeleteSurface();
  // Drops the memory forms after drawing into the surface; an only copy is never dropped.
  void FreeMemoryBits() override;
  bool IsScreenSurface() const;
  // Memory drawing into an image on an adopted surface (the screen, the cursor areas) leaves
  // the surface behind until this copies the memory pixels onto it; the surface is read
  // through a lock, a DC or a blit, each of which brings it up to date first.
  void FlushToSurface();

  // The rest of what text drawing and the screen lock ask of a surface image.
  ImageSurface* GetImageSurface() override { return this; }
  bool HasSurface() override;
  int GetLockCount() const override { return mLockCount; }
  bool UnlockRaw() override;
  w32::HRESULT LockRaw() override;
  // A DirectDraw blit onto this image's surface `to`, also while the caller holds it locked;
  // false when the lock held did not come back.
  bool BltKeepingLock(w32::IDirectDrawSurface* to, w32::RECT dest, w32::IDirectDrawSurface* from,
                      w32::RECT source, w32::DWORD flags);
  w32::HDC GetSurfaceDC() override;
  void ReleaseSurfaceDC(w32::HDC dc) override;

  DDInterface* mDDInterface;
  w32::IDirectDrawSurface* mSurface = nullptr;
  bool mSurfaceSet = false;
  bool mNoSoftwareDraw = false;
  bool mPreferVideoMemory = false;
  bool mWantDDSurface = false;
  int mLockCount = 0;
  w32::DDSURFACEDESC mLockedSurfaceDesc{};
  // The source colour key BuildSurface gave the surface: pixels of that colour are clear, and
  // read back as such.
  bool mHasColorKey = false;
  std::uint32_t mColorKey = 0;
  // The memory pixels of an adopted surface changed since they were last copied onto it.
  bool mSurfaceStale = false;

 private:
  // The last software draw reached the locked surface; the memory forms go only then.
  bool mSoftDrew = false;
  // The image may be drawn on its surface in software now.
  bool CanDrawOnSurface();
  // The 3D screen's coverage fill: into a memory image of the spans' box, then painted.
  void FillCoverageThroughImage(const Span* spans, int count, const Color& color, int drawMode,
                                const unsigned char* coverage, int coverX, int coverY,
                                int coverRowLength, int coverHeight);
  // One of the display's two cursor-area images.
  bool IsCursorArea() const;
  // The renderer of the 3D screen; null when there is none.
  D3DInterface* Renderer() const;
  // The matrix and triangle paints into the locked surface through the software rasterizer.
  template <typename Draw>
  void RasterizeIntoSurface(const Rect& clip, Draw draw);
  // Makes and locks the surface for a software draw; false when nothing may be drawn.
  bool BeginSoftDraw(bool honourNoSoftwareDraw);
  void SoftLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode,
                bool smooth);
  // Checks the rectangles, makes and locks the surface for a blit and opens its pixels; false,
  // holding no lock, when nothing may be drawn.
  bool BeginSoftBlit(const Image& source, int x, int y, const Rect& srcRect, SoftSurface& s);
  // The run walk behind the normal blits and the additive walk behind the additive ones.
  void SoftBlitRuns(MemoryImage& source, int x, int y, const Rect& srcRect, const Color& color,
                    bool mirror);
  void SoftBlitAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                        bool mirror);
  void SoftBlitKeyed(MemoryImage& source, int x, int y, const Rect& srcRect);
  void SoftBlitTransient(MemoryImage& source, int x, int y, const Rect& srcRect);
  // The DirectDraw copy between two surfaces; a lock the caller holds is given up around it.
  void BlitSurfaces(DDImage& source, int x, int y, const Rect& srcRect, bool keyed);
  void ReleaseSurface();
  // Fills the freshly locked surface from the 32-bit pixels; false when no key can be found.
  bool FillSurface();
  // Copies the memory pixels onto the locked surface, converted, without a key.
  void WriteLockedSurface();
  // A memory form other than the surface holds the picture.
  bool HasMemoryCopy() const;
};

// The image is the surface the 3D renderer draws the frame on.
bool IsScreenSurfaceImage(const Image* image);

}  // namespace Wexo

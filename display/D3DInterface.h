#pragma once
// The display's Direct3D 7 renderer. It draws the frame into the display's draw surface through
// a HAL device: every frame is one scene, opened by the first drawing operation and closed by
// the presentation. Images reach the device as grids of power-of-two texture pieces
// (TextureGrid). Every device call whose result matters goes through CheckResult, which keeps
// the failure's text in gD3DLastError; the next presentation then leaves 3D.

#include <cstdint>
#include <set>
#include <string>

#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"
#include "platform/dx/d3d7.h"
#include "platform/dx/ddraw.h"

namespace Wexo {

class DDInterface;
class MemoryImage;
class TextureGrid;

// Texture formats, as bits so that a set of them is one integer; 0 is no format.
enum TextureFormat : int {
  TEXFMT_A8R8G8B8 = 1,
  TEXFMT_A4R4G4B4 = 2,
  TEXFMT_R5G6B5 = 4,
  TEXFMT_PALETTE8 = 8,
};

// The image's texture hints (MemoryImage::mTextureFlags).
constexpr int TEXFLAG_MINSUBDIVIDE = TEXTUREFLAG_MIN_SUBDIVIDE;
constexpr int TEXFLAG_A4R4G4B4 = TEXTUREFLAG_A4R4G4B4;
constexpr int TEXFLAG_A8R8G8B8 = TEXTUREFLAG_A8R8G8B8;

// The device's texture limits and formats, as the last set-up found them.
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMaxTextureAspectRatio;
extern int gSupportedTextureFormats;
// "step: error name" of the last failed Direct3D call; empty while none failed.
extern std::string gD3DLastError;

// The TextureFormat a pixel format matches exactly, else 0.
int ClassifyTextureFormat(const w32::DDPIXELFORMAT& format);
// The pixel format of a TextureFormat; a value that is no format leaves only the size tag.
void MakeTexturePixelFormat(w32::DDPIXELFORMAT& format, int textureFormat);
// The packed ARGB word the device takes for a colour.
std::uint32_t PackD3DColor(const Color& color);

class D3DInterface {
 public:
  // The renderer of `display`, which makes exactly one.
  explicit D3DInterface(DDInterface* display);
  virtual ~D3DInterface();
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;

  // Set-up from the display's objects; true when the device is ready.
  bool InitFromDisplay();
  // Opens the frame's scene unless one is open; true when a scene is open afterwards.
  bool BeginScene();
  void EndScene();
  // The blend of a draw mode; any other mode keeps the previous blend.
  void SetBlendMode(int drawMode);
  // Makes or refreshes the image's texture grid; true when the grid can be drawn.
  bool PrepareImage(MemoryImage* image);
  void ReleaseImageTextures(MemoryImage* image);
  // Fills the image's (just allocated) pixels from its textures; false when they are stale or
  // cannot be read.
  bool CopyTexturesToBits(MemoryImage* image);
  void Cleanup();
  // False for a success; otherwise records "step: error name" and answers true.
  static bool CheckResult(const char* step, w32::HRESULT result);

  // Image painting. Each draws nothing when no scene can be opened or the image cannot be
  // prepared, and nothing when the source rectangle does not lie inside the image.
  void Paint(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
             int drawMode);
  void PaintSubpixel(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect& clip,
                     const Color& color, int drawMode);
  void PaintFlipped(MemoryImage* image, float x, float y, const Rect& srcRect,
                    const Color& color, int drawMode);
  void PaintScaled(MemoryImage* image, const Rect& destRect, const Rect& srcRect,
                   const Rect& clip, const Color& color, int drawMode, bool mirror);
  void PaintRotated(MemoryImage* image, float x, float y, const Rect& clip, const Color& color,
                    int drawMode, float centerX, float centerY, const Rect& srcRect,
                    double angle);
  // clip null: no clip. Centred places the source's middle on (x, y), without the half-pixel
  // offset of the other paints.
  void PaintTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode,
                        const Rect& srcRect, const Matrix3x3& matrix, float x, float y,
                        bool centered);

  // Shapes and vertex lists. Each draws nothing when no scene can be opened or an image cannot
  // be prepared; the draw mode is set before any vertex is sent.
  void DrawLine(const Color& color, int drawMode, double x1, double y1, double x2, double y2);
  void FillRect(const Rect& rect, const Color& color, int drawMode);
  // Fewer than 3 points: no device call at all. clip null: drawn as it stands.
  void FillPoly(const Color& color, const Point* points, int count, const Rect* clip,
                int drawMode, int tx, int ty);
  void PaintTriangles(MemoryImage* image, const TriangleVertex* triangles, int triangleCount,
                      const Color& color, int drawMode, float tx, float ty);
  // Texture coordinates in units of the image's first piece, which wraps.
  void DrawQuadRect(MemoryImage* image, float x, float y, float width, float height,
                    const Color& color, int drawMode, float tu0, float tv0, float tu1, float tv1);
  void DrawQuadEx(MemoryImage* image, MemoryImage* mask, float x, float y, const Rect& srcRect,
                  const Color& color, int drawMode, float mu0, float mv0, float mu1, float mv1,
                  int combineMode);
  // True when a scene was open and the image prepared.
  bool DrawVertexQuad(MemoryImage* image, const QuadVertex* triangles, int triangleCount,
                      const Color& color, int drawMode, float tx, float ty);
  void DrawVertexQuad2(MemoryImage* image, MemoryImage* second, const QuadVertex2* triangles,
                       int triangleCount, const Color& color, int drawMode, float tx, float ty,
                       int combineMode);

  DDInterface* mDDInterface;
  w32::HWND mHWnd = nullptr;
  int mWidth = 640;
  int mHeight = 480;
  // Borrowed from the display.
  w32::IDirectDraw7* mDD = nullptr;
  w32::IDirectDrawSurface7* mDrawSurface = nullptr;
  w32::IDirect3D7* mD3D = nullptr;
  w32::IDirect3DDevice7* mD3DDevice = nullptr;
  w32::D3DVIEWPORT7 mViewport{};
  bool mSceneBegun = false;
  // Every image owning a texture grid; changed only under the display lock.
  std::set<MemoryImage*> mTexturedImages;

 private:
  bool InitD3D();
  void SetViewportFromWindow();
  // Deletes the image's grid; the caller takes care of mTexturedImages.
  static void DeleteGrid(MemoryImage* image);
  // The image's grid ready to draw from, or null; also null when srcRect leaves the image.
  TextureGrid* PrepareSource(MemoryImage* image, const Rect& srcRect, int drawMode);
  // Bodies of the shape operations, on a prepared grid.
  static void DrawQuadRectPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                 std::uint32_t color, float x, float y, float width,
                                 float height, float tu0, float tv0, float tu1, float tv1);
  static void DrawQuadExPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                               const TextureGrid& mask, std::uint32_t color, float x, float y,
                               const Rect& srcRect, float mu0, float mv0, float mu1, float mv1,
                               int combineMode);
  static void DrawVertexQuadPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                   std::uint32_t color, const QuadVertex* triangles,
                                   int triangleCount, float tx, float ty);
  static void DrawVertexQuad2Pieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                    const TextureGrid& second, std::uint32_t color,
                                    const QuadVertex2* triangles, int triangleCount, float tx,
                                    float ty, int combineMode);
};

}  // namespace Wexo

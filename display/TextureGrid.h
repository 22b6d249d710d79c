#pragma once
// An image cut into a grid of power-of-two texture pieces within the device's limits, so that
// an image larger than one texture draws seamlessly from several. Each piece carries one
// column and one row beyond its part of the image that repeat the image's edge, so bilinear
// taps at a border never read unwritten texels.

#include <cstdint>
#include <vector>

#include "display/D3DInterface.h"

namespace Wexo {

struct TexturePiece {
  w32::IDirectDrawSurface7* mTexture = nullptr;  // owned
  // The texture's sides, which may exceed the part of the image the piece carries.
  int mWidth = 0;
  int mHeight = 0;
};

class TextureGrid {
 public:
  TextureGrid() = default;
  ~TextureGrid();
  TextureGrid(const TextureGrid&) = delete;
  TextureGrid& operator=(const TextureGrid&) = delete;

  // Refreshes the grid unless it still matches the image. Both answer whether the textures now
  // hold every pixel of the image, which is what lets the image drop its own copy.
  bool Update(MemoryImage* image, w32::IDirect3DDevice7* device, w32::IDirectDraw7* dd);
  bool Create(MemoryImage* image, w32::IDirect3DDevice7* device, w32::IDirectDraw7* dd);
  void LayoutPieces(MemoryImage* image);
  void ReleasePieces();
  static w32::IDirectDrawSurface7* CreatePieceSurface(w32::IDirectDraw7* dd,
                                                      w32::IDirect3DDevice7* device, int width,
                                                      int height, int format);
  // False when the piece could not be written.
  bool FillPiece(MemoryImage* image, w32::IDirectDrawSurface7* texture, int x, int y,
                 int pieceWidth, int pieceHeight, int format);
  // The piece holding image point (x, y): cuts the wanted span (width x height, both not
  // negative) at the piece's texture edge and gives the span's texture coordinates. The point
  // must lie inside the image.
  w32::IDirectDrawSurface7* GetPieceCoords(int x, int y, int& width, int& height, float& uL,
                                           float& vT, float& uR, float& vB) const;
  // Reads the textures back into `pixels` (the image's size, row length its width); false at a
  // piece that cannot be read.
  bool CopyToBits(std::uint32_t* pixels) const;

  // Painting (each piece of srcRect as one textured quad).
  void DrawPieces(w32::IDirect3DDevice7* device, const Rect& srcRect, std::uint32_t color,
                  float x, float y) const;
  void DrawTransformed(w32::IDirect3DDevice7* device, const Matrix3x3& matrix, const Rect* clip,
                       float x, float y, bool centered, const Rect& srcRect,
                       std::uint32_t color) const;
  void DrawTriangles(w32::IDirect3DDevice7* device, const TriangleVertex* vertices,
                     int triangleCount, std::uint32_t defaultColor, float tx, float ty) const;

  std::vector<TexturePiece> mPieces;  // mColumns x mRows, row after row
  w32::IDirectDrawPalette* mPalette = nullptr;  // owned; Palette8 grids only
  int mImageWidth = 0;
  int mImageHeight = 0;
  int mColumns = 0;
  int mRows = 0;
  int mPieceWidth = 64;
  int mPieceHeight = 64;
  int mChangeCount = 0;
  int mTextureBytes = 0;
  float mMaxU = 0;
  float mMaxV = 0;
  int mFormat = 0;  // 0 while the grid is unusable
  int mTextureFlags = 0;
};

// The texture side for each image side below 1024: the waste of a piece stays at most 64 texels,
// or the side is cut into pieces whose remainder is small or itself a power of two.
extern int gGoodTextureSizes[1024];
// The piece size for an image (or edge) of width x height, in place.
void GetBestTextureSize(int& width, int& height, bool edgePiece, int textureFlags);
int NextPowerOfTwo(int value);
bool IsPowerOfTwo(int value);

// Converters between the image's ARGB words and the texture formats.
std::uint16_t ToA4R4G4B4(std::uint32_t argb);
std::uint16_t ToR5G6B5(std::uint32_t argb);
std::uint32_t FromA4R4G4B4(std::uint16_t texel);
std::uint32_t FromR5G6B5(std::uint16_t texel);

// The texture memory an image holds through the renderer and the format of its pieces. An image
// without a grid holds none; a grid whose last build failed keeps the bytes of the pieces it made
// but has no format. The grid may be deleted on the loading thread: read it under the display
// lock.
struct TextureUse {
  int bytes = 0;
  int format = 0;
};
inline TextureUse TextureUseOf(const MemoryImage& image) {
  const TextureGrid* grid = image.mTextureGrid;
  if (grid == nullptr) return {};
  return {grid->mTextureBytes, grid->mFormat};
}

}  // namespace Wexo

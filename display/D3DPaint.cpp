// Painting images through the device: every piece of the texture grid that the source
// rectangle touches becomes one textured quad, so images larger than one texture draw from
// several without a seam.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/D3DClip.h"
#include "display/D3DInterface.h"
#include "display/TextureGrid.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

namespace {

// Stage 1 is cleared with every piece because DrawQuadEx and DrawVertexQuad2 leave their second
// texture bound there; it would otherwise carry over into a draw that has only one image.
void SetPieceTexture(w32::IDirect3DDevice7* device, w32::IDirectDrawSurface7* texture) {
  D3DInterface::CheckResult("SetTexture gTexture", device->SetTexture(0, texture));
  D3DInterface::CheckResult("SetTexture2 0", device->SetTexture(1, nullptr));
}

// The position is already in screen pixels: depth 0 and reciprocal w 1 mean no perspective, and
// the specular word stays 0.
TLVertex Vertex(float x, float y, std::uint32_t color, float tu, float tv) {
  return TLVertex{x, y, 0.0f, 1.0f, color, 0, tu, tv};
}

// Calls `quad` for every piece part of srcRect, row by row, with the part's size, texture
// coordinates and its place (left, top) relative to the rectangle's origin.
template <typename Quad>
void WalkPieces(const TextureGrid& grid, const Rect& srcRect, Quad&& quad) {
  // PrepareSource lets empty and negative sizes through, since they do not reach outside the
  // image, so they end here with nothing drawn.
  if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0) return;
  const int endX = srcRect.mX + srcRect.mWidth;
  const int endY = srcRect.mY + srcRect.mHeight;
  float top = 0;
  for (int sy = srcRect.mY; sy < endY;) {
    float left = 0;
    int rowHeight = 0;
    for (int sx = srcRect.mX; sx < endX;) {
      int pw = endX - sx;
      int ph = endY - sy;
      float uL, vT, uR, vB;
      // pw and ph go in as what is left of the rectangle and come back cut to the piece at (sx,
      // sy). If 300 columns remain at column 0 and the piece ends at 256, the first part is 256
      // wide and the next starts at 256 with 44 left.
      w32::IDirectDrawSurface7* texture = grid.GetPieceCoords(sx, sy, pw, ph, uL, vT, uR, vB);
      // A part without size would leave sx where it is and the loop would never end, so the whole
      // walk stops.
      if (pw <= 0 || ph <= 0) return;
      quad(texture, left, top, pw, ph, uL, vT, uR, vB);
      left += static_cast<float>(pw);
      sx += pw;
      // All parts of a row share one height, so the last one tells how far to step down. The inner
      // loop has run at least once with a positive ph, so sy always advances.
      rowHeight = ph;
    }
    top += static_cast<float>(rowHeight);
    sy += rowHeight;
  }
}

}  // namespace

// The rectangle is tested before anything else, so a bad one neither opens a scene nor builds
// textures. Callers only have to test the returned grid for null.
TextureGrid* D3DInterface::PrepareSource(MemoryImage* image, const Rect& srcRect, int drawMode) {
  if (image == nullptr) return nullptr;
  // Frame rectangles come from data: one reaching outside the image would index past the grid.
  const long long right = static_cast<long long>(srcRect.mX) + srcRect.mWidth;
  // The sums are made in long long: in int, a large mX plus mWidth could overflow and slip past
  // the comparison.
  const long long bottom = static_cast<long long>(srcRect.mY) + srcRect.mHeight;
  if (srcRect.mX < 0 || srcRect.mY < 0 || right > image->GetWidth() ||
      bottom > image->GetHeight()) {
    return nullptr;
  }
  // The scene comes first, and the grid pointer is read only after PrepareImage, which may have
  // just made or replaced it.
  if (!BeginScene() || !PrepareImage(image)) return nullptr;
  SetBlendMode(drawMode);
  return image->mTextureGrid;
}

void D3DInterface::Paint(MemoryImage* image, float x, float y, const Rect& srcRect,
                         const Color& color, int drawMode) {
  TextureGrid* grid = PrepareSource(image, srcRect, drawMode);
  if (grid != nullptr) grid->DrawPieces(mD3DDevice, srcRect, PackD3DColor(color), x, y);
}

// The position goes into the matrix and the trailing x and y stay 0; passing it in both places
// would move the image twice.
void D3DInterface::PaintSubpixel(MemoryImage* image, float x, float y, const Rect& srcRect,
                                 const Rect& clip, const Color& color, int drawMode) {
  Matrix3x3 matrix;
  matrix.Translate(x, y);
  PaintTransformed(image, &clip, color, drawMode, srcRect, matrix, 0, 0, false);
}

// Steps apply in the order written: the image moves left by its width, is mirrored about x = 0
// back into its old span, then goes to its place. With width 32 and x 100, source column 0 lands
// at 132 and column 32 at 100.
void D3DInterface::PaintFlipped(MemoryImage* image, float x, float y, const Rect& srcRect,
                                const Color& color, int drawMode) {
  Matrix3x3 matrix;
  matrix.Translate(-static_cast<float>(srcRect.mWidth), 0);
  matrix.Scale(-1, 1);
  matrix.Translate(x, y);
  PaintTransformed(image, nullptr, color, drawMode, srcRect, matrix, 0, 0, false);
}

void D3DInterface::PaintScaled(MemoryImage* image, const Rect& destRect, const Rect& srcRect,
                               const Rect& clip, const Color& color, int drawMode, bool mirror) {
  // Keeps the two divisions below from dividing by zero.
  if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0) return;
  const float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(srcRect.mWidth);
  const float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(srcRect.mHeight);
  Matrix3x3 matrix;
  // Mirroring works as in PaintFlipped, with the scale folded in. For a 32-wide source drawn 64
  // wide at 10, sx is 2: column 0 goes to -32, then 64, then 74, while column 32 ends at 10.
  if (mirror) {
    matrix.Translate(-static_cast<float>(srcRect.mWidth), 0);
    matrix.Scale(-sx, sy);
  } else {
    matrix.Scale(sx, sy);
  }
  matrix.Translate(static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
  PaintTransformed(image, &clip, color, drawMode, srcRect, matrix, 0, 0, false);
}

void D3DInterface::PaintRotated(MemoryImage* image, float x, float y, const Rect& clip,
                                const Color& color, int drawMode, float centerX, float centerY,
                                const Rect& srcRect, double angle) {
  Matrix3x3 matrix;
  // The centre is measured from the image's top left corner. It is moved to the origin, turned
  // about and moved back, so that point stays at (x + centerX, y + centerY) for every angle.
  matrix.Translate(-centerX, -centerY);
  matrix.Rotate(static_cast<float>(angle));
  matrix.Translate(x + centerX, y + centerY);
  PaintTransformed(image, &clip, color, drawMode, srcRect, matrix, 0, 0, false);
}

void D3DInterface::PaintTransformed(MemoryImage* image, const Rect* clip, const Color& color,
                                    int drawMode, const Rect& srcRect, const Matrix3x3& matrix,
                                    float x, float y, bool centered) {
  TextureGrid* grid = PrepareSource(image, srcRect, drawMode);
  if (grid != nullptr) {
    grid->DrawTransformed(mD3DDevice, matrix, clip, x, y, centered, srcRect, PackD3DColor(color));
  }
}

void TextureGrid::DrawPieces(w32::IDirect3DDevice7* device, const Rect& srcRect,
                             std::uint32_t color, float x, float y) const {
  // Direct3D 7 puts pixel centres at whole coordinates, so quads start half a pixel early to line
  // texels up with pixels. A 32-wide part at x 10 spans 9.5 to 41.5 and covers pixels 10 to 41.
  const float x0 = x - 0.5f;
  const float y0 = y - 0.5f;
  WalkPieces(*this, srcRect,
             [&](w32::IDirectDrawSurface7* texture, float left, float top, int pw, int ph,
                 float uL, float vT, float uR, float vB) {
               const float l = x0 + left;
               const float t = y0 + top;
               const float r = l + static_cast<float>(pw);
               const float b = t + static_cast<float>(ph);
               // Strip order: top left, bottom left, top right, bottom right.
               TLVertex quad[4] = {Vertex(l, t, color, uL, vT), Vertex(l, b, color, uL, vB),
                                   Vertex(r, t, color, uR, vT), Vertex(r, b, color, uR, vB)};
               SetPieceTexture(device, texture);
               D3DInterface::CheckResult(
                   "DrawPrimitive (Tri) 1",
                   device->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertex, quad, 4, 0));
             });
}

void TextureGrid::DrawTransformed(w32::IDirect3DDevice7* device, const Matrix3x3& matrix,
                                  const Rect* clip, float x, float y, bool centered,
                                  const Rect& srcRect, std::uint32_t color) const {
  const float originX = centered ? -static_cast<float>(srcRect.mWidth) * 0.5f : 0.0f;
  const float originY = centered ? -static_cast<float>(srcRect.mHeight) * 0.5f : 0.0f;
  const float offset = centered ? 0.0f : 0.5f;
  float clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
  if (clip != nullptr) {
    clipLeft = static_cast<float>(clip->mX);
    clipTop = static_cast<float>(clip->mY);
    // Added in long long so that a clip with a very large width or height does not overflow before
    // it becomes a float.
    clipRight = static_cast<float>(static_cast<long long>(clip->mX) + clip->mWidth);
    clipBottom = static_cast<float>(static_cast<long long>(clip->mY) + clip->mHeight);
  }
  WalkPieces(*this, srcRect,
             [&](w32::IDirectDrawSurface7* texture, float left, float top, int pw, int ph,
                 float uL, float vT, float uR, float vB) {
               const float l = originX + left;
               const float t = originY + top;
               const float r = l + static_cast<float>(pw);
               const float b = t + static_cast<float>(ph);
               auto place = [&](float px, float py, float tu, float tv) {
                 const FPoint p = matrix.TransformPoint(FPoint{px, py});
                 // The offset and (x, y) are applied after the matrix, so they are in screen
                 // pixels and are neither scaled nor rotated.
                 return Vertex(p.mX + x - offset, p.mY + y - offset, color, tu, tv);
               };
               TLVertex quad[4] = {place(l, t, uL, vT), place(l, b, uL, vB), place(r, t, uR, vT),
                                   place(r, b, uR, vB)};
               SetPieceTexture(device, texture);
               bool outside = false;
               if (clip != nullptr) {
                 for (const TLVertex& v : quad) {
                   // The right and bottom edges count as outside. With a clip from 0 to 640, a
                   // corner at 639.5 passes and one at 640 sends the quad through the clipper.
                   if (v.mX < clipLeft || v.mX >= clipRight || v.mY < clipTop ||
                       v.mY >= clipBottom) {
                     outside = true;
                   }
                 }
               }
               if (outside) {
                 TLVertexList polygon;
                 // The strip order zigzags, while a polygon needs its corners around the outline:
                 // top left, bottom left, bottom right, top right. Appending 0, 1, 2, 3 would give
                 // a shape that crosses itself.
                 for (int i : {0, 1, 3, 2}) polygon.Append(quad[i]);
                 ClipAndDrawPolygon(*clip, polygon, device);
                 return;
               }
               D3DInterface::CheckResult(
                   "DrawPrimitive (Tri) 3",
                   device->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertex, quad, 4, 0));
             });
}

void TextureGrid::DrawTriangles(w32::IDirect3DDevice7* device, const TriangleVertex* vertices,
                                int triangleCount, std::uint32_t defaultColor, float tx,
                                float ty) const {
  if (mPieces.empty()) return;
  // A vertex colour of 0 means the call's colour. Coordinates run over the whole image and are
  // rescaled to units of the first piece: with mMaxU 0.75, u 1 becomes 0.75; with mMaxU 2.5 it
  // becomes 2.5, past the first piece.
  auto make = [&](const TriangleVertex& v) {
    return Vertex(v.mX + tx, v.mY + ty, v.mColor != 0 ? v.mColor : defaultColor, v.mU * mMaxU,
                  v.mV * mMaxV);
  };
  // When no coordinate limit exceeds 1, one texture serves all triangles, so it is set once and
  // the vertices go out in batches.
  if (mMaxU <= 1.0f && mMaxV <= 1.0f) {
    SetPieceTexture(device, mPieces[0].mTexture);
    BatchTriangles<TLVertex>(
        triangleCount, [&](int t, int k) { return make(vertices[3 * t + k]); },
        [&](TLVertex* batch, int count) {
          D3DInterface::CheckResult(
              "DrawPrimitive (TriList)",
              device->DrawPrimitive(w32::D3DPT_TRIANGLELIST, kFvfTLVertex, batch,
                                    static_cast<w32::DWORD>(count), 0));
        });
    return;
  }
  // Here a triangle may cover several pieces, each with its own texture. It is cut along the piece
  // borders and each resulting part is drawn as a fan, with the texture changed before it.
  for (int i = 0; i < triangleCount; ++i) {
    const TLVertex corners[3] = {make(vertices[3 * i]), make(vertices[3 * i + 1]),
                                 make(vertices[3 * i + 2])};
    CutTriangleToPieces(*this, corners, [&](const TexturePiece& piece, TLVertexList& fan) {
      SetPieceTexture(device, piece.mTexture);
      D3DInterface::CheckResult(
          "DrawPrimitive (Tri) 4",
          device->DrawPrimitive(w32::D3DPT_TRIANGLEFAN, kFvfTLVertex, fan.mData,
                                static_cast<w32::DWORD>(fan.mCount), 0));
    });
  }
}

}  // namespace Wexo

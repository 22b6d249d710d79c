// The renderer's operations that are not plain image copies: lines, filled rectangles and
// polygons, textured triangles, wrapping and masked rectangles, and coloured triangle lists
// with one or two textures.

#include <cstdint>

#include "display/D3DClip.h"
#include "display/D3DInterface.h"
#include "display/TextureGrid.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

namespace {

using w32::D3DTSS_ADDRESSU;
using w32::D3DTSS_ADDRESSV;
using w32::D3DTSS_ALPHAOP;
using w32::D3DTSS_COLOROP;
using w32::D3DTSS_TEXCOORDINDEX;

// The coordinates default to 0 for the untextured shapes, which draw with both stages empty.
TLVertex MakeVertex(float x, float y, std::uint32_t diffuse, float tu = 0, float tv = 0) {
  return TLVertex{x, y, 0.0f, 1.0f, diffuse, 0, tu, tv};
}

// Lines, rectangles and polygons must show their colour alone; a texture left bound by an earlier
// image would be drawn over them.
void SetNoTextures(w32::IDirect3DDevice7* device) {
  D3DInterface::CheckResult("SetTexture NULL", device->SetTexture(0, nullptr));
  D3DInterface::CheckResult("SetTexture NULL", device->SetTexture(1, nullptr));
}

// An empty grid gives null, which SetTexture takes as no texture, instead of an index past the
// end.
w32::IDirectDrawSurface7* FirstTexture(const TextureGrid& grid) {
  return grid.mPieces.empty() ? nullptr : grid.mPieces[0].mTexture;
}

// Stage 1 of the two-texture operations: how the second texture joins the first.
void SetCombineMode(w32::IDirect3DDevice7* device, int combineMode) {
  // Mode 0 passes the stage's first colour argument through and multiplies the alphas, mode 2
  // multiplies the colours, and every other value adds them. Only mode 0 writes the alpha
  // operation; the others leave it as it stands.
  switch (combineMode) {
    case 0:
      device->SetTextureStageState(1, D3DTSS_COLOROP, w32::D3DTOP_SELECTARG1);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, w32::D3DTOP_MODULATE);
      break;
    case 2:
      device->SetTextureStageState(1, D3DTSS_COLOROP, w32::D3DTOP_MODULATE);
      break;
    default:
      device->SetTextureStageState(1, D3DTSS_COLOROP, w32::D3DTOP_ADD);
      break;
  }
}

// A grid whose image lies wholly in its first piece draws without any cutting.
bool SinglePiece(const TextureGrid& grid) { return grid.mMaxU <= 1.0f && grid.mMaxV <= 1.0f; }

// A source rectangle must lie inside the image: the piece lookup indexes the grid with it.
bool InsideImage(const Rect& r, const MemoryImage* image) {
  // The size is compared with the room left, not added to the origin, because mX + mWidth could
  // overflow. mX is known to be non-negative by then, so the subtraction cannot. For an image 256
  // wide and mX 200, a width of 56 passes and 57 fails. Negative sizes pass too; DrawQuadExPieces
  // drops them.
  return r.mX >= 0 && r.mY >= 0 && r.mWidth <= image->GetWidth() - r.mX &&
         r.mHeight <= image->GetHeight() - r.mY;
}

// 0 stands for no colour of its own, so a vertex cannot ask for fully transparent black when the
// call's colour is something else.
std::uint32_t VertexColor(std::uint32_t own, std::uint32_t callColor) {
  return own != 0 ? own : callColor;
}

// mU and mV span the whole image; multiplying by the grid's limits turns them into units of its
// first piece, the form that both SinglePiece and CutTriangleToPieces work with. The specular word
// is passed on unchanged.
TLVertex ToTLVertex(const QuadVertex& q, const TextureGrid& grid, std::uint32_t color, float tx,
                    float ty) {
  return TLVertex{q.mX + tx, q.mY + ty, 0.0f, 1.0f, VertexColor(q.mColor, color),
                  q.mSpecular, q.mU * grid.mMaxU, q.mV * grid.mMaxV};
}

// Only the first coordinate pair is rescaled. The second image is drawn from its first piece
// alone, so its pair is already in that texture's own units.
TLVertex2 ToTLVertex2(const QuadVertex2& q, const TextureGrid& grid, std::uint32_t color,
                      float tx, float ty) {
  TLVertex2 v;
  v.mX = q.mX + tx;
  v.mY = q.mY + ty;
  v.mZ = 0.0f;
  v.mRhw = 1.0f;
  v.mDiffuse = VertexColor(q.mColor, color);
  v.mSpecular = q.mSpecular;
  v.mTu = q.mU * grid.mMaxU;
  v.mTv = q.mV * grid.mMaxV;
  // The second image's coordinates are used as given.
  v.mTu2 = q.mSU;
  v.mTv2 = q.mSV;
  return v;
}

}  // namespace

// The strip has three points and so two segments: the line itself and a half-pixel tail. A line to
// (10, 10) gets a third point at (10.5, 10.5), so pixel (10, 10) is no longer the last one and is
// drawn. Whole coordinates are pixel centres, so the ends need no shift.
void D3DInterface::DrawLine(const Color& color, int drawMode, double x1, double y1, double x2,
                            double y2) {
  if (!BeginScene()) return;
  SetBlendMode(drawMode);
  const std::uint32_t c = PackD3DColor(color);
  const float ex = static_cast<float>(x2);
  const float ey = static_cast<float>(y2);
  // The third point carries the line past its end pixel, which the last-pixel rule would
  // leave out.
  TLVertex v[3] = {MakeVertex(static_cast<float>(x1), static_cast<float>(y1), c),
                   MakeVertex(ex, ey, c), MakeVertex(ex + 0.5f, ey + 0.5f, c)};
  SetNoTextures(mD3DDevice);
  CheckResult("DrawPrimitive (Line)",
              mD3DDevice->DrawPrimitive(w32::D3DPT_LINESTRIP, kFvfTLVertex, v, 3, 0));
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (!BeginScene()) return;
  SetBlendMode(drawMode);
  const std::uint32_t c = PackD3DColor(color);
  // The edges move half a pixel up and left so that they fall between pixel centres. A rectangle
  // at x 10 with width 30 spans 9.5 to 39.5 and fills pixels 10 to 39, exactly 30 columns.
  const float left = static_cast<float>(rect.mX) - 0.5f;
  const float top = static_cast<float>(rect.mY) - 0.5f;
  const float right = left + static_cast<float>(rect.mWidth);
  const float bottom = top + static_cast<float>(rect.mHeight);
  TLVertex v[4] = {MakeVertex(left, top, c), MakeVertex(left, bottom, c),
                   MakeVertex(right, top, c), MakeVertex(right, bottom, c)};
  SetNoTextures(mD3DDevice);
  CheckResult("DrawPrimitive (Rect)",
              mD3DDevice->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertex, v, 4, 0));
}

void D3DInterface::FillPoly(const Color& color, const Point* points, int count, const Rect* clip,
                            int drawMode, int tx, int ty) {
  // Tested before BeginScene, so a shape with no area does not open a scene either.
  if (points == nullptr || count < 3) return;
  if (!BeginScene()) return;
  SetBlendMode(drawMode);
  SetNoTextures(mD3DDevice);
  const std::uint32_t c = PackD3DColor(color);
  TLVertexList list;
  list.Reserve(count);
  for (int i = 0; i < count; ++i) {
    // Summed wide: a translation near the int range must not overflow.
    const std::int64_t x = static_cast<std::int64_t>(points[i].mX) + tx;
    const std::int64_t y = static_cast<std::int64_t>(points[i].mY) + ty;
    // The points are used at whole coordinates, without the half-pixel shift that FillRect
    // applies.
    list.Append(MakeVertex(static_cast<float>(x), static_cast<float>(y), c));
  }
  // Blend and textures are already set by now, as the clipper is given only the rectangle, the
  // vertices and the device.
  if (clip != nullptr) {
    ClipAndDrawPolygon(*clip, list, mD3DDevice);
    return;
  }
  // The fan joins every triangle to the first point, so 5 points give 3 triangles. This fills the
  // outline correctly when the whole shape can be seen from that point, as with any convex
  // polygon; other shapes would spill over their edges.
  CheckResult("DrawPrimitive (FillPoly)",
              mD3DDevice->DrawPrimitive(w32::D3DPT_TRIANGLEFAN, kFvfTLVertex, list.mData,
                                        static_cast<w32::DWORD>(list.mCount), 0));
}

void D3DInterface::PaintTriangles(MemoryImage* image, const TriangleVertex* triangles,
                                  int triangleCount, const Color& color, int drawMode, float tx,
                                  float ty) {
  if (!BeginScene() || !PrepareImage(image)) return;
  SetBlendMode(drawMode);
  // A null list or a negative count becomes zero triangles. The scene is still opened and the
  // blend still set, as for any other call.
  if (triangles == nullptr || triangleCount < 0) triangleCount = 0;
  image->mTextureGrid->DrawTriangles(mD3DDevice, triangles, triangleCount, PackD3DColor(color),
                                     tx, ty);
}

void D3DInterface::DrawQuadRect(MemoryImage* image, float x, float y, float width, float height,
                                const Color& color, int drawMode, float tu0, float tv0,
                                float tu1, float tv1) {
  // The order matters: the grid is dereferenced below and may exist only once PrepareImage has
  // succeeded.
  if (!BeginScene() || !PrepareImage(image)) return;
  SetBlendMode(drawMode);
  DrawQuadRectPieces(mD3DDevice, *image->mTextureGrid, PackD3DColor(color), x, y, width, height,
                     tu0, tv0, tu1, tv1);
}

void D3DInterface::DrawQuadRectPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                      std::uint32_t color, float x, float y, float width,
                                      float height, float tu0, float tv0, float tu1, float tv1) {
  // The same half-pixel shift as in FillRect; width and height are the size on screen and are
  // independent of the image's own size.
  const float x0 = x - 0.5f;
  const float y0 = y - 0.5f;
  const float x1 = x0 + width;
  const float y1 = y0 + height;
  TLVertex v[4] = {MakeVertex(x0, y0, color, tu0, tv0), MakeVertex(x0, y1, color, tu0, tv1),
                   MakeVertex(x1, y0, color, tu1, tv0), MakeVertex(x1, y1, color, tu1, tv1)};
  // Only the first piece is used: coordinates past 1 repeat it.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, w32::D3DTADDRESS_WRAP);
  // With tu0 0 and tu1 3 the piece appears three times across the rectangle. It is the whole
  // texture that repeats, so an image that does not fill its piece repeats together with the
  // unused part.
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, w32::D3DTADDRESS_WRAP);
  CheckResult("SetTexture gTexture", device->SetTexture(0, FirstTexture(grid)));
  CheckResult("SetTexture2 0", device->SetTexture(1, nullptr));
  CheckResult("DrawPrimitive (Tri) 1",
              device->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertex, v, 4, 0));
  // Stage 0 is shared with the other draws, so clamping is put back. With wrapping left on,
  // filtering at the border of a piece would mix in texels from its opposite side.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, w32::D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, w32::D3DTADDRESS_CLAMP);
}

void D3DInterface::DrawQuadEx(MemoryImage* image, MemoryImage* mask, float x, float y,
                              const Rect& srcRect, const Color& color, int drawMode, float mu0,
                              float mv0, float mu1, float mv1, int combineMode) {
  // Both grids are dereferenced below, so both images must be prepared first; a failure of either
  // one draws nothing.
  if (!BeginScene() || !PrepareImage(image) || !PrepareImage(mask)) return;
  SetBlendMode(drawMode);
  // This must come before the piece loop, which looks up the grid with these coordinates. The
  // scene and blend are already set at this point, and a rejected rectangle leaves them so.
  if (!InsideImage(srcRect, image)) return;
  DrawQuadExPieces(mD3DDevice, *image->mTextureGrid, *mask->mTextureGrid, PackD3DColor(color), x,
                   y, srcRect, mu0, mv0, mu1, mv1, combineMode);
}

// Walks the source rectangle piece by piece, row by row. Each part becomes one quad with two
// coordinate pairs: the first inside its own piece, the second inside the mask's first texture.
void D3DInterface::DrawQuadExPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                    const TextureGrid& mask, std::uint32_t color, float x,
                                    float y, const Rect& srcRect, float mu0, float mv0, float mu1,
                                    float mv1, int combineMode) {
  const int sx0 = srcRect.mX;
  const int sy0 = srcRect.mY;
  // These sums stay within int because InsideImage has already bounded them by the image's size.
  const int sxEnd = sx0 + srcRect.mWidth;
  const int syEnd = sy0 + srcRect.mHeight;
  // Also keeps a zero width or height from reaching the divisions in maskU and maskV.
  if (sx0 >= sxEnd || sy0 >= syEnd) return;
  w32::IDirectDrawSurface7* maskTexture = FirstTexture(mask);
  // The mask spans the source rectangle; a piece edge at absolute source column sx sits at
  // mu0 + (mu1 - mu0) * sx / width, and rows likewise.
  const float w = static_cast<float>(srcRect.mWidth);
  const float h = static_cast<float>(srcRect.mHeight);
  // Neighbouring quads compute their common edge from the same column, so the mask continues
  // across it without a jump. For a rectangle starting at column 0, 128 wide, with mu0 0 and mu1
  // 1, a piece edge at column 64 gets 0.5 from both sides.
  auto maskU = [&](int sx) { return mu0 + (mu1 - mu0) * static_cast<float>(sx) / w; };
  auto maskV = [&](int sy) { return mv0 + (mv1 - mv0) * static_cast<float>(sy) / h; };

  float bandY = y;
  for (int sy = sy0; sy < syEnd;) {
    float partX = x;
    int ph = 0;
    for (int sx = sx0; sx < sxEnd;) {
      int pw = sxEnd - sx;
      // Set afresh for each part because the lookup cuts it to the piece. It is declared outside
      // the inner loop so that the row step below can use the cut height.
      ph = syEnd - sy;
      float uL = 0, vT = 0, uR = 0, vB = 0;
      w32::IDirectDrawSurface7* texture = grid.GetPieceCoords(sx, sy, pw, ph, uL, vT, uR, vB);
      if (pw <= 0 || ph <= 0) return;  // outside the grid: nothing more to draw
      const float x0 = partX - 0.5f;
      const float y0 = bandY - 0.5f;
      const float x1 = x0 + static_cast<float>(pw);
      const float y1 = y0 + static_cast<float>(ph);
      const float muL = maskU(sx);
      const float muR = maskU(sx + pw);
      const float mvT = maskV(sy);
      const float mvB = maskV(sy + ph);
      // This vertex has no specular word, unlike TLVertex, so the draw call must name the matching
      // format, kFvfTLVertexMask. The corners are in strip order.
      TLVertexMask v[4] = {{x0, y0, 0.0f, 1.0f, color, uL, vT, muL, mvT},
                           {x0, y1, 0.0f, 1.0f, color, uL, vB, muL, mvB},
                           {x1, y0, 0.0f, 1.0f, color, uR, vT, muR, mvT},
                           {x1, y1, 0.0f, 1.0f, color, uR, vB, muR, mvB}};
      CheckResult("SetTexture gTexture", device->SetTexture(0, texture));
      // Stage 0 reads the first coordinate pair and stage 1, set below, the second. Without this
      // the mask could be sampled with the image's coordinates.
      device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
      SetCombineMode(device, combineMode);
      CheckResult("SetTexture gTexture", device->SetTexture(1, maskTexture));
      device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
      CheckResult("DrawPrimitive (Tri) 1",
                  device->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertexMask, v, 4, 0));
      partX += static_cast<float>(pw);
      sx += pw;
    }
    // The inner loop has run at least once and returned on any ph that is not positive, so this
    // always moves down.
    sy += ph;
    bandY += static_cast<float>(ph);
  }
}

bool D3DInterface::DrawVertexQuad(MemoryImage* image, const QuadVertex* triangles,
                                  int triangleCount, const Color& color, int drawMode, float tx,
                                  float ty) {
  if (!BeginScene() || !PrepareImage(image)) return false;
  SetBlendMode(drawMode);
  // With no list there is nothing to read, yet the call still answers true: the result tells only
  // that the scene and the image were ready, not that something was drawn.
  if (triangles == nullptr) triangleCount = 0;
  DrawVertexQuadPieces(mD3DDevice, *image->mTextureGrid, PackD3DColor(color), triangles,
                       triangleCount, tx, ty);
  return true;
}

void D3DInterface::DrawVertexQuadPieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                        std::uint32_t color, const QuadVertex* triangles,
                                        int triangleCount, float tx, float ty) {
  // With one piece the texture is set once and the triangles go out as lists in batches, which
  // saves a device call for each triangle.
  if (SinglePiece(grid)) {
    CheckResult("SetTexture gTexture", device->SetTexture(0, FirstTexture(grid)));
    CheckResult("SetTexture2 0", device->SetTexture(1, nullptr));
    BatchTriangles<TLVertex>(
        triangleCount,
        [&](int t, int k) { return ToTLVertex(triangles[3 * t + k], grid, color, tx, ty); },
        [&](TLVertex* batch, int count) {
          CheckResult("DrawPrimitive (TriList)",
                      device->DrawPrimitive(w32::D3DPT_TRIANGLELIST, kFvfTLVertex, batch,
                                            static_cast<w32::DWORD>(count), 0));
        });
    return;
  }
  // The triangles are converted one at a time, since each may need cutting and several texture
  // changes.
  for (int t = 0; t < triangleCount; ++t) {
    TLVertex triangle[3];
    for (int k = 0; k < 3; ++k) triangle[k] = ToTLVertex(triangles[3 * t + k], grid, color, tx, ty);
    // Both stages are set for each part: stage 0 gets the piece that the fan lies in, and stage 1
    // is emptied so that no second texture from an earlier call joins in.
    CutTriangleToPieces(grid, triangle, [&](const TexturePiece& piece, TLVertexList& fan) {
      CheckResult("SetTexture gTexture", device->SetTexture(0, piece.mTexture));
      CheckResult("SetTexture2 0", device->SetTexture(1, nullptr));
      CheckResult("DrawPrimitive (Tri) 4",
                  device->DrawPrimitive(w32::D3DPT_TRIANGLEFAN, kFvfTLVertex, fan.mData,
                                        static_cast<w32::DWORD>(fan.mCount), 0));
    });
  }
}

void D3DInterface::DrawVertexQuad2(MemoryImage* image, MemoryImage* second,
                                   const QuadVertex2* triangles, int triangleCount,
                                   const Color& color, int drawMode, float tx, float ty,
                                   int combineMode) {
  // Both images must be ready before either grid is dereferenced.
  if (!BeginScene() || !PrepareImage(second) || !PrepareImage(image)) return;
  SetBlendMode(drawMode);
  if (triangles == nullptr) triangleCount = 0;
  DrawVertexQuad2Pieces(mD3DDevice, *image->mTextureGrid, *second->mTextureGrid,
                        PackD3DColor(color), triangles, triangleCount, tx, ty, combineMode);
}

void D3DInterface::DrawVertexQuad2Pieces(w32::IDirect3DDevice7* device, const TextureGrid& grid,
                                         const TextureGrid& second, std::uint32_t color,
                                         const QuadVertex2* triangles, int triangleCount,
                                         float tx, float ty, int combineMode) {
  // Stage 1 keeps the second image for every piece; these states outlive the call until the
  // scene ends.
  SetCombineMode(device, combineMode);
  // Bound once, ahead of both paths. Unlike in DrawVertexQuadPieces, the code below must not clear
  // stage 1, or the second image would be missing from everything after the first piece.
  CheckResult("SetTexture gTexture", device->SetTexture(1, FirstTexture(second)));
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);

  if (SinglePiece(grid)) {
    CheckResult("SetTexture gTexture", device->SetTexture(0, FirstTexture(grid)));
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // The batches hold TLVertex2, which carries both coordinate pairs, so the draw names
    // kFvfTLVertex2; the format and the vertex type have to change together.
    BatchTriangles<TLVertex2>(
        triangleCount,
        [&](int t, int k) { return ToTLVertex2(triangles[3 * t + k], grid, color, tx, ty); },
        [&](TLVertex2* batch, int count) {
          CheckResult("DrawPrimitive (TriList)",
                      device->DrawPrimitive(w32::D3DPT_TRIANGLELIST, kFvfTLVertex2, batch,
                                            static_cast<w32::DWORD>(count), 0));
        });
    return;
  }
  for (int t = 0; t < triangleCount; ++t) {
    TLVertex2 triangle[3];
    for (int k = 0; k < 3; ++k) {
      triangle[k] = ToTLVertex2(triangles[3 * t + k], grid, color, tx, ty);
    }
    // The cut follows the first image's pieces only. The fans are made of TLVertex2 as well, so
    // each part keeps a second coordinate pair for stage 1, and just the stage 0 texture changes
    // between parts.
    CutTriangleToPieces(grid, triangle, [&](const TexturePiece& piece, TLVertexList2& fan) {
      CheckResult("SetTexture gTexture", device->SetTexture(0, piece.mTexture));
      CheckResult("DrawPrimitive (Tri) 4",
                  device->DrawPrimitive(w32::D3DPT_TRIANGLEFAN, kFvfTLVertex2, fan.mData,
                                        static_cast<w32::DWORD>(fan.mCount), 0));
    });
  }
}

}  // namespace Wexo

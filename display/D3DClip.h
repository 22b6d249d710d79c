#pragma once
// Screen-space vertices of the Direct3D renderer, the small vertex lists it builds them in, and
// the polygon clipper that cuts them against one axis-aligned limit at a time (position against
// a clip rectangle, texture coordinates against one texture piece).
//
// The vertex layouts are the device's pre-transformed formats, so their sizes and field order
// are fixed; they carry no default member values, so a list's inline room costs nothing until
// it is written.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/Rect.h"
#include "platform/dx/d3d7.h"

namespace Wexo {

// Format 0x1C4: position, diffuse and specular ARGB, one texture coordinate pair.
struct TLVertex {
  float mX;
  float mY;
  float mZ;
  float mRhw;
  std::uint32_t mDiffuse;
  std::uint32_t mSpecular;
  float mTu;
  float mTv;
};

// Format 0x2C4: TLVertex with the coordinates of texture stage 1.
struct TLVertex2 {
  float mX;
  float mY;
  float mZ;
  float mRhw;
  std::uint32_t mDiffuse;
  std::uint32_t mSpecular;
  float mTu;
  float mTv;
  float mTu2;
  float mTv2;
};

// Format 0x244: no specular colour; two coordinate pairs (image, then mask).
struct TLVertexMask {
  float mX;
  float mY;
  float mZ;
  float mRhw;
  std::uint32_t mDiffuse;
  float mTu;
  float mTv;
  float mTu2;
  float mTv2;
};

static_assert(sizeof(TLVertex) == 32 && offsetof(TLVertex, mDiffuse) == 16 &&
              offsetof(TLVertex, mTu) == 24);
static_assert(sizeof(TLVertex2) == 40 && offsetof(TLVertex2, mTu2) == 32);
static_assert(sizeof(TLVertexMask) == 36 && offsetof(TLVertexMask, mTu) == 20 &&
              offsetof(TLVertexMask, mTu2) == 28);

inline constexpr w32::DWORD kFvfTLVertex = w32::D3DFVF_TLVERTEX;        // 0x1C4
inline constexpr w32::DWORD kFvfTLVertex2 = w32::D3DFVF_TLVERTEX2;      // 0x2C4
inline constexpr w32::DWORD kFvfTLVertexMask = w32::D3DFVF_TLVERTEXMASK;  // 0x244
static_assert(kFvfTLVertex == 0x1C4 && kFvfTLVertex2 == 0x2C4 && kFvfTLVertexMask == 0x244);

// A growable array that holds its first 100 vertices inside itself, so that clipping an
// ordinary polygon allocates nothing. Users empty it by setting mCount to 0; it never shrinks.
// Not copyable: mData may point into the list itself.
template <typename Vertex>
class VertexList {
 public:
  static constexpr int kInlineCount = 100;

  VertexList() = default;
  ~VertexList() {
    if (mData != mInline) delete[] mData;
  }
  VertexList(const VertexList&) = delete;
  VertexList& operator=(const VertexList&) = delete;

  void Append(const Vertex& vertex) {
    if (mCount == mCapacity) Reserve(2 * mCapacity);
    mData[mCount++] = vertex;
  }

  void Reserve(int n) {
    if (mCapacity >= n) return;
    Vertex* block = new Vertex[static_cast<std::size_t>(n)];
    if (mCount > 0) std::memcpy(block, mData, static_cast<std::size_t>(mCount) * sizeof(Vertex));
    if (mData != mInline) delete[] mData;
    mData = block;
    mCapacity = n;
  }

  Vertex& operator[](int i) { return mData[i]; }
  const Vertex& operator[](int i) const { return mData[i]; }

  Vertex mInline[kInlineCount];
  Vertex* mData = mInline;
  int mCount = 0;
  int mCapacity = kInlineCount;
};

using TLVertexList = VertexList<TLVertex>;
using TLVertexList2 = VertexList<TLVertex2>;

// Clip components: the value a limit is compared with. For TLVertex2 the texture components
// name the first coordinate pair; any other index reads 0 for every vertex.
enum ClipComponent : int {
  CLIP_X = 0,
  CLIP_Y = 1,
  CLIP_Z = 2,
  CLIP_TU = 3,
  CLIP_TV = 4,
};

// The point at t on the edge from b (t = 0) to a (t = 1), written into out; z and rhw stay b's.
// Colour channels round half to even; equal colour words are kept as they are, and a blended
// specular colour gets alpha 0xFF.
TLVertex& LerpTLVertex(const TLVertex& a, const TLVertex& b, TLVertex& out, float t);
TLVertex2& LerpTLVertex2(const TLVertex2& a, const TLVertex2& b, TLVertex2& out, float t);

// One edge from s to e against component >= limit (Min) or component < limit (Max): appends e
// when it is inside, and the crossing point first when the edge crosses the limit. A value that
// does not compare counts as inside.
void ClipEdgeMin(TLVertexList& out, int component, const TLVertex& s, const TLVertex& e,
                 float limit);
void ClipEdgeMax(TLVertexList& out, int component, const TLVertex& s, const TLVertex& e,
                 float limit);
void ClipEdgeMin2(TLVertexList2& out, int component, const TLVertex2& s, const TLVertex2& e,
                  float limit);
void ClipEdgeMax2(TLVertexList2& out, int component, const TLVertex2& s, const TLVertex2& e,
                  float limit);

// Appends to out (not emptied first) the closed polygon `in` clipped against one limit; the
// closing edge comes first. Fewer than 2 vertices append nothing.
void ClipPolygonMin(const TLVertexList& in, int component, float limit, TLVertexList& out);
void ClipPolygonMax(const TLVertexList& in, int component, float limit, TLVertexList& out);
void ClipPolygonMin2(const TLVertexList2& in, int component, float limit, TLVertexList2& out);
void ClipPolygonMax2(const TLVertexList2& in, int component, float limit, TLVertexList2& out);

// Clips in place to 0 <= tu < 1 and 0 <= tv < 1 (the first pair for TLVertex2).
void ClipPolygonToUnitUV(TLVertexList& list);
void ClipPolygonToUnitUV2(TLVertexList2& list);

// Clips the polygon to left <= x < right and top <= y < bottom of clipRect and draws what
// remains of at least 3 vertices as one triangle fan; the device's answer is recorded by the
// renderer. The caller's list is not changed.
void ClipAndDrawPolygon(const Rect& clipRect, const TLVertexList& list,
                        w32::IDirect3DDevice7* device);

// A float grid index limited to [lo, hi]; values that are not finite or do not compare end at
// the nearer limit (NaN at lo), so no conversion leaves the int range.
inline int ClampGridIndex(float value, int lo, int hi) {
  if (!(value > static_cast<float>(lo))) return lo;
  if (!(value < static_cast<float>(hi))) return hi;
  return static_cast<int>(value);
}

// The most triangles one list primitive carries.
inline constexpr int kBatchTriangles = 100;

// Sends triangleCount triangles in lists of at most kBatchTriangles, gathered on the stack:
// vertex k of triangle t is make(t, k), and each full or final list goes to
// send(vertices, vertexCount). A count of 0 or less sends nothing.
template <typename Vertex, typename Make, typename Send>
void BatchTriangles(int triangleCount, Make&& make, Send&& send) {
  Vertex batch[3 * kBatchTriangles];
  int gathered = 0;
  for (int t = 0; t < triangleCount; ++t) {
    for (int k = 0; k < 3; ++k) batch[3 * gathered + k] = make(t, k);
    if (++gathered == kBatchTriangles || t == triangleCount - 1) {
      send(batch, 3 * gathered);
      gathered = 0;
    }
  }
}

// Cuts one triangle, whose tu and tv are in piece units across the whole grid, to every piece
// of its bounding range: each copy is shifted into the piece, rescaled for the smaller
// textures of the last column and row, clipped to the piece's coordinate square, and handed
// with at least 3 vertices to draw(piece, list). Grid is a TextureGrid (mPieces, mColumns,
// mRows, mMaxU, mMaxV); Vertex is TLVertex or TLVertex2 (only the first pair is moved).
template <typename Grid, typename Vertex, typename Draw>
void CutTriangleToPieces(const Grid& grid, const Vertex* triangle, Draw&& draw) {
  float minU = grid.mMaxU;
  float maxU = 0.0f;
  float minV = grid.mMaxV;
  float maxV = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (triangle[k].mTu < minU) minU = triangle[k].mTu;
    if (triangle[k].mTu > maxU) maxU = triangle[k].mTu;
    if (triangle[k].mTv < minV) minV = triangle[k].mTv;
    if (triangle[k].mTv > maxV) maxV = triangle[k].mTv;
  }
  const int firstColumn = ClampGridIndex(std::floor(minU), 0, grid.mColumns);
  const int endColumn = ClampGridIndex(std::ceil(maxU), 0, grid.mColumns);
  const int firstRow = ClampGridIndex(std::floor(minV), 0, grid.mRows);
  const int endRow = ClampGridIndex(std::ceil(maxV), 0, grid.mRows);
  if (grid.mPieces.empty()) return;
  const auto& first = grid.mPieces[0];
  for (int row = firstRow; row < endRow; ++row) {
    for (int column = firstColumn; column < endColumn; ++column) {
      const auto& piece = grid.mPieces[static_cast<std::size_t>(row) * grid.mColumns + column];
      // Edge pieces have textures of other sizes than the interior ones.
      const bool lastRow = row == grid.mRows - 1;
      const bool lastColumn = column == grid.mColumns - 1;
      const float scaleV =
          lastRow ? static_cast<float>(first.mHeight) / static_cast<float>(piece.mHeight) : 1.0f;
      const float scaleU =
          lastColumn ? static_cast<float>(first.mWidth) / static_cast<float>(piece.mWidth) : 1.0f;
      VertexList<Vertex> list;
      for (int k = 0; k < 3; ++k) {
        Vertex v = triangle[k];
        v.mTu -= static_cast<float>(column);
        v.mTv -= static_cast<float>(row);
        if (lastRow) v.mTv *= scaleV;
        if (lastColumn) v.mTu *= scaleU;
        list.Append(v);
      }
      if constexpr (std::is_same_v<Vertex, TLVertex2>) {
        ClipPolygonToUnitUV2(list);
      } else {
        ClipPolygonToUnitUV(list);
      }
      if (list.mCount >= 3) draw(piece, list);
    }
  }
}

}  // namespace Wexo

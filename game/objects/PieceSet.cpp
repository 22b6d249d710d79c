#include "game/objects/PieceSet.h"

#include <algorithm>
#include <cstddef>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/core/GameRandom.h"
#include "game/core/QuadDrawing.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr float kJitter = 0.3f;
constexpr std::int32_t kTickMs = 10;
constexpr int kVerticesPerPiece = 6;

// A coordinate over a box side of `size`: 0 for a side without extent, so no NaN reaches a vertex.
float TextureCoordinate(float value, float size) { return size > 0 ? value / size : 0.0f; }

float ClampToSide(float value, float size) { return std::max(0.0f, std::min(value, size)); }

}  // namespace

void Piece::Init(const PieceSet* set, const FPoint (&corners)[4], const FPoint (&texture)[4]) {
  mSet = set;
  FPoint centre{0, 0};
  for (const FPoint& corner : corners) centre = {centre.mX + corner.mX, centre.mY + corner.mY};
  mCentre = {centre.mX / 4, centre.mY / 4};
  for (int k = 0; k < 4; ++k) {
    mCorners[k] = {corners[k].mX - mCentre.mX, corners[k].mY - mCentre.mY, texture[k].mX, texture[k].mY, 0xFFFFFFFFu};
  }
  mFadeTimer = kFadeTime;
  mAlive = true;
  mFalling = false;
}

void PieceSet::Build(Image* image, int columns, int rows, FPoint boxSize, FPoint origin) {
  mImage = image;
  mOrigin = origin;
  mBoxSize = boxSize;
  mColumns = 0;
  mRows = 0;
  mCount = 0;
  mLiveFalling = 0;
  mPieces.reset();
  mGrid.reset();
  mVertices.reset();
  if (columns < 1 || rows < 1) return;
  const std::size_t stride = static_cast<std::size_t>(columns) + 1;
  mGrid.reset(new (std::nothrow) FPoint[stride * (static_cast<std::size_t>(rows) + 1)]);
  if (!mGrid) return;
  mColumns = columns;
  mRows = rows;
  mCount = static_cast<std::int32_t>(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  mLiveFalling = mCount;
  const float cellW = boxSize.mX / static_cast<float>(columns);
  const float cellH = boxSize.mY / static_cast<float>(rows);
  for (int i = 0; i <= rows; ++i) {
    for (int j = 0; j <= columns; ++j) {
      const float r1 = static_cast<float>(gGameRandom.NextSigned()) / 32768.0f;
      const float r2 = static_cast<float>(gGameRandom.NextSigned()) / 32768.0f;
      const float x = static_cast<float>(j) * cellW + kJitter * cellW * r1;
      const float y = static_cast<float>(i) * cellH + kJitter * cellH * r2;
      mGrid[static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(j)] = {ClampToSide(x, boxSize.mX),
                                                                                   ClampToSide(y, boxSize.mY)};
    }
  }
}

bool PieceSet::CutPieces() const {
  if (mPieces) return true;
  if (mCount == 0) return false;
  const std::size_t stride = static_cast<std::size_t>(mColumns) + 1;
  const std::size_t points = stride * (static_cast<std::size_t>(mRows) + 1);
  std::unique_ptr<Piece[]> pieces(new (std::nothrow) Piece[static_cast<std::size_t>(mCount)]);
  // Each grid point's texture coordinates, worked out once for the four pieces that share it.
  const std::unique_ptr<FPoint[]> texture(new (std::nothrow) FPoint[points]);
  if (!pieces || !texture) return false;
  for (std::size_t k = 0; k < points; ++k) {
    texture[k] = {TextureCoordinate(mGrid[k].mX, mBoxSize.mX), TextureCoordinate(mGrid[k].mY, mBoxSize.mY)};
  }
  Piece* piece = pieces.get();
  for (std::size_t i = 0; i < static_cast<std::size_t>(mRows); ++i) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(mColumns); ++j) {
      const std::size_t top = i * stride + j;
      // Top-left, top-right, bottom-right, bottom-left.
      const std::size_t at[4] = {top, top + 1, top + stride + 1, top + stride};
      const FPoint corners[4] = {mGrid[at[0]], mGrid[at[1]], mGrid[at[2]], mGrid[at[3]]};
      const FPoint coordinates[4] = {texture[at[0]], texture[at[1]], texture[at[2]], texture[at[3]]};
      (piece++)->Init(this, corners, coordinates);
    }
  }
  mPieces = std::move(pieces);
  return true;
}

void PieceSet::Update() {
  mLiveFalling = 0;
  // Pieces not cut yet all stand in place.
  if (!mPieces) return;
  for (std::int32_t k = 0; k < mCount; ++k) {
    Piece& piece = mPieces[k];
    if (!piece.mAlive || !piece.mFalling) continue;
    piece.mFadeTimer -= kTickMs;
    if (piece.mFadeTimer <= 0) piece.mAlive = false;
    ++mLiveFalling;
  }
}

void PieceSet::Draw() {
  Graphics* g = gLevelGraphics;
  if (g == nullptr || mImage == nullptr || !CutPieces()) return;
  // Only a breaking gate draws its pieces, so the batch is made then, not for every gate loaded.
  if (!mVertices) {
    mVertices.reset(new (std::nothrow) TriangleVertex[static_cast<std::size_t>(mCount) * kVerticesPerPiece]);
    if (!mVertices) return;
  }
  const FPoint parallax{1, 1};
  // A local copy: the vertex stores could alias the global, which would reload it every vertex.
  const LevelDrawTransform transform = gLevelDrawTransform;
  // The same for the set's own fields: float and word stores may alias them.
  const FPoint origin = mOrigin;
  const std::int32_t count = mCount;
  const Piece* pieces = mPieces.get();
  TriangleVertex* out = mVertices.get();
  // The two triangles: corners 0, 1, 2 and 2, 3, 0.
  constexpr int kOrder[kVerticesPerPiece] = {0, 1, 2, 2, 3, 0};
#if defined(__SSE2__)
  // A corner's x, y, u, v in one register, moved to the screen as the draw transform does it,
  // (offset + half screen) + ((base + corner) - parallax x camera), one operation for both axes.
  // The u, v lanes meet -0 in the sums and +0 in the difference, which leave every value as it is.
  static_assert(offsetof(PieceCorner, mY) == 4 && offsetof(PieceCorner, mU) == 8 && offsetof(PieceCorner, mV) == 12);
  static_assert(offsetof(TriangleVertex, mY) == 4 && offsetof(TriangleVertex, mU) == 8 &&
                offsetof(TriangleVertex, mV) == 12);
  const __m128 shift = _mm_setr_ps(transform.mScreenOffset.mX + transform.mHalfScreenSize.mX,
                                   transform.mScreenOffset.mY + transform.mHalfScreenSize.mY, -0.0f, -0.0f);
  const __m128 camera =
      _mm_setr_ps(parallax.mX * transform.mCameraCenter.mX, parallax.mY * transform.mCameraCenter.mY, 0.0f, 0.0f);
#endif
  int alive = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    const Piece& piece = pieces[k];
    if (!piece.mAlive) continue;
    // A live piece's timer lies in 1..250, so the alpha needs no limits.
    const auto alpha = static_cast<std::uint32_t>(piece.mFadeTimer * 255 / Piece::kFadeTime);
    const std::uint32_t color = (alpha << 24) | 0x00FFFFFFu;
    const FPoint base{origin.mX + piece.mCentre.mX, origin.mY + piece.mCentre.mY};
#if defined(__SSE2__)
    const __m128 baseLanes = _mm_setr_ps(base.mX, base.mY, -0.0f, -0.0f);
    __m128 corners[4];
    for (int corner = 0; corner < 4; ++corner) {
      const __m128 world = _mm_add_ps(_mm_loadu_ps(&piece.mCorners[corner].mX), baseLanes);
      corners[corner] = _mm_add_ps(shift, _mm_sub_ps(world, camera));
    }
    // Each vertex in two stores: x, y, u, v, then the colour.
    for (int i = 0; i < kVerticesPerPiece; ++i) {
      _mm_storeu_ps(&out[i].mX, corners[kOrder[i]]);
      out[i].mColor = color;
    }
#else
    // Each corner's screen point once; every vertex is then written field by field, as a whole
    // vertex copied right after its fields were stored one by one would wait for those stores.
    float x[4];
    float y[4];
    for (int corner = 0; corner < 4; ++corner) {
      const PieceCorner& c = piece.mCorners[corner];
      const FPoint screen = transform.ToScreen({base.mX + c.mX, base.mY + c.mY}, parallax);
      x[corner] = screen.mX;
      y[corner] = screen.mY;
    }
    for (int i = 0; i < kVerticesPerPiece; ++i) {
      const int corner = kOrder[i];
      TriangleVertex& vertex = out[i];
      vertex.mX = x[corner];
      vertex.mY = y[corner];
      vertex.mU = piece.mCorners[corner].mU;
      vertex.mV = piece.mCorners[corner].mV;
      vertex.mColor = color;
    }
#endif
    out += kVerticesPerPiece;
    ++alive;
  }
  if (alive > 0) g->DrawTexturedTriangles(mImage, mVertices.get(), 2 * alive);
}

Piece* PieceSet::At(int row, int column) {
  if (row < 0 || row >= mRows || column < 0 || column >= mColumns || !CutPieces()) return nullptr;
  return &mPieces[static_cast<std::size_t>(row) * mColumns + column];
}

const Piece* PieceSet::At(int row, int column) const {
  if (row < 0 || row >= mRows || column < 0 || column >= mColumns || !CutPieces()) return nullptr;
  return &mPieces[static_cast<std::size_t>(row) * mColumns + column];
}

FPoint PieceSet::GridPoint(int row, int column) const {
  if (!mGrid || row < 0 || row > mRows || column < 0 || column > mColumns) return {};
  return mGrid[static_cast<std::size_t>(row) * (mColumns + 1) + column];
}

}  // namespace Wexo

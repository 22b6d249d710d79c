#pragma once
// The break-up grid of the exit gate's face: a grid of quads with jittered corners, each a piece
// that fades out in place once released. All live pieces are drawn in one batch of textured
// triangles. The corners are drawn when the set is built; the pieces are cut from them when one
// is first wanted, as most gates never break.

#include <cstdint>
#include <memory>

#include "graphics/Point.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class Image;
class PieceSet;

struct PieceCorner {
  float mX = 0;
  float mY = 0;
  float mU = 0;
  float mV = 0;
  std::uint32_t mColor = 0xFFFFFFFFu;
};

struct Piece {
  static constexpr std::int32_t kFadeTime = 250;

  // Top-left, top-right, bottom-right, bottom-left, relative to the centre.
  PieceCorner mCorners[4];
  const PieceSet* mSet = nullptr;
  // Relative to the set's origin.
  FPoint mCentre;
  std::int32_t mFadeTimer = kFadeTime;
  bool mAlive = true;
  bool mFalling = false;

  // The corners are box-relative points, `texture` their texture coordinates.
  void Init(const PieceSet* set, const FPoint (&corners)[4], const FPoint (&texture)[4]);
};

class PieceSet {
 public:
  PieceSet() = default;
  PieceSet(const PieceSet&) = delete;
  PieceSet& operator=(const PieceSet&) = delete;

  // Cuts a box of `boxSize` whose top-left world corner is `origin` into columns x rows pieces
  // of `image`. A grid size below 1 builds nothing.
  void Build(Image* image, int columns, int rows, FPoint boxSize, FPoint origin);
  // Fades the falling pieces; afterwards LiveFallingCount() tells how many were alive and
  // falling when the pass began.
  void Update();
  // Draws every live piece through the level's draw transform.
  void Draw();

  Piece* At(int row, int column);
  const Piece* At(int row, int column) const;
  FPoint GridPoint(int row, int column) const;
  int Columns() const { return mColumns; }
  int Rows() const { return mRows; }
  int Count() const { return mCount; }
  std::int32_t LiveFallingCount() const { return mLiveFalling; }
  Image* GetImage() const { return mImage; }
  FPoint Origin() const { return mOrigin; }

 private:
  // Makes the pieces from the grid unless they are made; false when there are none or memory
  // runs out.
  bool CutPieces() const;

  Image* mImage = nullptr;
  std::int32_t mColumns = 0;
  std::int32_t mRows = 0;
  std::int32_t mCount = 0;
  // Cut from the grid when first wanted, also through a const set.
  mutable std::unique_ptr<Piece[]> mPieces;
  std::unique_ptr<FPoint[]> mGrid;
  std::unique_ptr<TriangleVertex[]> mVertices;
  FPoint mOrigin;
  FPoint mBoxSize;
  std::int32_t mLiveFalling = 0;
};

}  // namespace Wexo

#pragma once
// The streaming grid of one parallax pair: static objects are filed once into the cells their
// world box covers, and the camera's visible range of cells decides which of them the layers
// draw. The grid is centred on the world origin; coordinates outside it fall into the border
// cells.

#include <cstdint>
#include <memory>

#include "graphics/Point.h"

namespace Wexo {

class cInstance;
class cLevel;

// First column, first row, last column, last row.
using CellRange = std::uint8_t[4];

class CellGrid {
 public:
  struct Cell {
    // Counted while the level is prepared.
    std::uint32_t mCapacity = 0;
    std::uint32_t mCount = 0;
    // Index of the cell's slice in the grid's entry array.
    std::uint32_t mStart = 0;
  };

  // Levels larger than this count as this large: 256 cells of 256 px, the reach of a byte
  // column index.
  static constexpr std::int32_t kMaxLevelSize = 65280;

  CellGrid(cLevel* level, std::int32_t levelWidth, std::int32_t levelHeight, float parallaxX, float parallaxY);
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // The parallax a grid is made for: 0 to 64, a value that is no number taken as 1.
  static float ClampParallax(float parallax);
  bool Matches(float parallaxX, float parallaxY) const {
    return mParallaxX == ClampParallax(parallaxX) && mParallaxY == ClampParallax(parallaxY);
  }

  // The cell of a coordinate; outside the grid (or not a number) the border cell.
  int Column(double x) const;
  int Row(double y) const;
  // The cells the object's world box covers: floor of the minimum, ceiling of the maximum.
  void ComputeRange(const cInstance& object, CellRange& range) const;
  // The same for a world box already known. Inline, as Count and Enter: all three run once per
  // object of every load.
  void RangeOfBox(FPoint min, FPoint max, CellRange& range) const {
    range[0] = static_cast<std::uint8_t>(mColumnEdges.FloorCell(min.mX));
    range[1] = static_cast<std::uint8_t>(mRowEdges.FloorCell(min.mY));
    range[2] = static_cast<std::uint8_t>(mColumnEdges.CeilCell(max.mX));
    range[3] = static_cast<std::uint8_t>(mRowEdges.CeilCell(max.mY));
  }
  // First pass: counts the object into every cell of its range.
  void Count(const CellRange& range) {
    ForEachCellOf(range, [](Cell& cell) { ++cell.mCapacity; });
  }
  // Gives every cell its slice of one entry array. A level whose objects would need more
  // entries than a sane map does files none of them: false.
  bool AllocateEntries();
  // Second pass: enters the object into every cell of its range that has room.
  void Enter(cInstance* object, const CellRange& range) {
    cInstance** const entries = mEntries.get();
    ForEachCellOf(range, [entries, object](Cell& cell) {
      if (cell.mCount < cell.mCapacity) entries[cell.mStart + cell.mCount++] = object;
    });
  }
  // The current range becomes the previous one; the new one holds the screen around the
  // camera centre scaled by the parallax.
  void MoveView(FPoint center, std::int32_t screenWidth, std::int32_t screenHeight);
  // Makes the previous range equal to the current one.
  void ForgetPrevious();
  // Objects of the cells of the current range that the previous range did not hold; with
  // `all`, of every cell of the current range.
  template <typename Visit>
  void ForEachNewlyVisible(bool all, Visit&& visit) const;
  bool IsOutsideView(const CellRange& range) const {
    return range[2] < mCurrent[0] || range[0] > mCurrent[2] || range[3] < mCurrent[1] || range[1] > mCurrent[3];
  }

  const Cell& CellAt(int column, int row) const {
    return mCells[static_cast<std::size_t>(row) * static_cast<std::size_t>(mColumns) + static_cast<std::size_t>(column)];
  }

  // The cells of a range, row by row. Everything the loop reads is copied into locals first:
  // a store into a cell may otherwise alias the range's bytes or the grid's fields and make
  // them reload at every step.
  template <typename Visit>
  void ForEachCellOf(const CellRange& range, Visit&& visit) {
    const int width = range[2] - range[0] + 1;
    const int height = range[3] - range[1] + 1;
    if (width <= 0 || height <= 0) return;
    const auto columns = static_cast<std::size_t>(mColumns);
    Cell* const cells = mCells.get();
    std::size_t rowStart = static_cast<std::size_t>(range[1]) * columns + range[0];
    for (int row = 0; row < height; ++row, rowStart += columns) {
      for (int k = 0; k < width; ++k) visit(cells[rowStart + static_cast<std::size_t>(k)]);
    }
  }

  std::int32_t mCellWidth = 256;
  std::int32_t mCellHeight = 256;
  std::int32_t mColumns = 1;
  std::int32_t mRows = 1;
  std::int32_t mTotalWidth = 0;
  std::int32_t mTotalHeight = 0;
  std::int32_t mHalfWidth = 0;
  std::int32_t mHalfHeight = 0;
  float mParallaxX = 1;
  float mParallaxY = 1;
  // One axis as the box edges meet it: the cells of the floor and of the ceiling of an edge,
  // with the cell size as a multiplier and a shift that give the exact quotient of any offset
  // into the grid, without a division per edge.
  //
  // An edge is first clamped, without a branch, to [-half, half - 1] (whole numbers below 2^23,
  // exact as floats; NaN to the low end). That moves only values whose cell is already the
  // first or the last: below -half the floor and the ceiling give offset 0 at most, and from
  // half - 1 on an offset of 2 half - 1 or more, which lies in the last cell as the grid spans
  // 2 half or 2 half + 1 with cells of at least 256.
  struct EdgeCells {
    std::uint64_t mMultiplier = 1;
    int mShift = 0;
    std::int32_t mHalf = 0;
    float mLow = 0;   // -half
    float mHigh = 0;  // half - 1
    int Divide(std::int32_t offset) const {
      return static_cast<int>((static_cast<std::uint64_t>(offset) * mMultiplier) >> mShift);
    }
    // The comparison's order keeps NaN out: it fails `v > mLow` and takes mLow.
    float Clamp(float v) const {
      const float low = v > mLow ? v : mLow;
      return low < mHigh ? low : mHigh;
    }
    int FloorCell(float v) const {
      const float c = Clamp(v);
      int whole = static_cast<int>(c);
      whole -= static_cast<float>(whole) > c ? 1 : 0;
      return Divide(whole + mHalf);
    }
    int CeilCell(float v) const {
      const float c = Clamp(v);
      int whole = static_cast<int>(c);
      whole += static_cast<float>(whole) < c ? 1 : 0;
      return Divide(whole + mHalf);
    }
  };
  EdgeCells mColumnEdges;
  EdgeCells mRowEdges;
  std::int32_t mCellCount = 0;
  std::unique_ptr<Cell[]> mCells;
  std::uint32_t mEntryTotal = 0;
  std::unique_ptr<cInstance*[]> mEntries;
  cLevel* mLevel = nullptr;
  CellRange mPrevious = {};
  CellRange mCurrent = {};
};

template <typename Visit>
void CellGrid::ForEachNewlyVisible(bool all, Visit&& visit) const {
  for (int row = mCurrent[1]; row <= mCurrent[3]; ++row) {
    for (int column = mCurrent[0]; column <= mCurrent[2]; ++column) {
      if (!all && column >= mPrevious[0] && column <= mPrevious[2] && row >= mPrevious[1] &&
          row <= mPrevious[3]) {
        continue;
      }
      const Cell& cell = CellAt(column, row);
      for (std::uint32_t i = 0; i < cell.mCount; ++i) visit(mEntries[cell.mStart + i]);
    }
  }
}

}  // namespace Wexo

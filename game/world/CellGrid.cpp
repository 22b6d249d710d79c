#include "game/world/CellGrid.h"

#include <algorithm>
#include <cmath>

#include "game/world/cInstance.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// Beyond this many cell entries a level's objects are not filed at all: only a map whose
// objects each cover a large part of a huge level gets there.
constexpr std::uint64_t kMaxEntries = std::uint64_t{1} << 22;

std::int32_t CountedSize(std::int32_t size) { return std::clamp(size, 0, CellGrid::kMaxLevelSize); }

// Cell size and count of one axis: cells grow with a parallax above 1 so that a fast layer
// keeps its cell count.
void Axis(std::int32_t levelSize, float parallax, std::int32_t& cellSize, std::int32_t& count) {
  cellSize = parallax > 1 ? static_cast<std::int32_t>(std::ceil(parallax * 256.0f)) : 256;
  const double scaled = std::ceil(static_cast<double>(levelSize) * static_cast<double>(parallax));
  count = static_cast<std::int32_t>(scaled / cellSize) + 1;
}

// Offsets into a grid stay below 2^kOffsetBits: at most the largest level times the largest
// parallax, plus one cell of the largest size.
constexpr int kOffsetBits = 23;
static_assert(std::int64_t{CellGrid::kMaxLevelSize} * 64 + 64 * 256 < (std::int64_t{1} << kOffsetBits));

// With s = kOffsetBits + ceil(log2 size) and the multiplier ceil(2^s / size), the product's top
// bits are the exact quotient of every offset below 2^kOffsetBits (the multiplier overshoots
// 2^s / size by less than 2^(s - kOffsetBits) / size).
CellGrid::EdgeCells EdgesOf(std::int32_t half, std::int32_t size) {
  CellGrid::EdgeCells edges;
  int log = 0;
  while ((std::int64_t{1} << log) < size) ++log;
  edges.mShift = kOffsetBits + log;
  const auto size64 = static_cast<std::uint64_t>(size);
  edges.mMultiplier = ((std::uint64_t{1} << edges.mShift) + size64 - 1) / size64;
  edges.mHalf = half;
  edges.mLow = static_cast<float>(-half);
  edges.mHigh = static_cast<float>(half - 1);
  return edges;
}

// Cell index of v on an axis of `count` cells of `size` centred on 0.
int CellOf(double v, std::int32_t half, std::int32_t size, std::int32_t count) {
  if (!(v >= -half)) return 0;
  if (v < half) return static_cast<int>((std::floor(v) + half) / size);
  return count - 1;
}

// Rounded to nearest; values that are no number stay as they are for CellOf to place.
double Rounded(double v) { return std::isfinite(v) ? static_cast<double>(RoundHalfEven(v)) : v; }

}  // namespace

CellGrid::CellGrid(cLevel* level, std::int32_t levelWidth, std::int32_t levelHeight, float parallaxX,
                   float parallaxY)
    : mParallaxX(ClampParallax(parallaxX)), mParallaxY(ClampParallax(parallaxY)), mLevel(level) {
  Axis(CountedSize(levelWidth), mParallaxX, mCellWidth, mColumns);
  Axis(CountedSize(levelHeight), mParallaxY, mCellHeight, mRows);
  mTotalWidth = mColumns * mCellWidth;
  mTotalHeight = mRows * mCellHeight;
  mHalfWidth = mTotalWidth / 2;
  mHalfHeight = mTotalHeight / 2;
  mColumnEdges = EdgesOf(mHalfWidth, mCellWidth);
  mRowEdges = EdgesOf(mHalfHeight, mCellHeight);
  mCellCount = mColumns * mRows;
  mCells = std::make_unique<Cell[]>(static_cast<std::size_t>(mCellCount));
}

float CellGrid::ClampParallax(float parallax) {
  if (!std::isfinite(parallax)) return 1.0f;
  return std::clamp(parallax, 0.0f, 64.0f);
}

int CellGrid::Column(double x) const { return CellOf(x, mHalfWidth, mCellWidth, mColumns); }

int CellGrid::Row(double y) const { return CellOf(y, mHalfHeight, mCellHeight, mRows); }

void CellGrid::ComputeRange(const cInstance& object, CellRange& range) const {
  FPoint min;
  FPoint max;
  object.GetWorldBox(min, max);
  RangeOfBox(min, max, range);
}

bool CellGrid::AllocateEntries() {
  std::uint64_t total = 0;
  for (std::int32_t i = 0; i < mCellCount; ++i) total += mCells[static_cast<std::size_t>(i)].mCapacity;
  if (total > kMaxEntries) {
    for (std::int32_t i = 0; i < mCellCount; ++i) mCells[static_cast<std::size_t>(i)] = Cell{};
    total = 0;
  }
  // Left unset: Enter writes a slot before any count reaches it.
  mEntries = std::make_unique_for_overwrite<cInstance*[]>(static_cast<std::size_t>(total));
  mEntryTotal = static_cast<std::uint32_t>(total);
  std::uint32_t start = 0;
  for (std::int32_t i = 0; i < mCellCount; ++i) {
    Cell& cell = mCells[static_cast<std::size_t>(i)];
    cell.mStart = start;
    cell.mCount = 0;
    start += cell.mCapacity;
  }
  return total == mEntryTotal;
}

void CellGrid::MoveView(FPoint center, std::int32_t screenWidth, std::int32_t screenHeight) {
  for (int k = 0; k < 4; ++k) mPrevious[k] = mCurrent[k];
  const double cx = Rounded(static_cast<double>(mParallaxX) * center.mX);
  const double cy = Rounded(static_cast<double>(mParallaxY) * center.mY);
  const int halfWidth = screenWidth / 2;
  const int halfHeight = screenHeight / 2;
  mCurrent[0] = static_cast<std::uint8_t>(Column(cx - halfWidth));
  mCurrent[1] = static_cast<std::uint8_t>(Row(cy - halfHeight));
  mCurrent[2] = static_cast<std::uint8_t>(Column(cx + halfWidth));
  mCurrent[3] = static_cast<std::uint8_t>(Row(cy + halfHeight));
}

void CellGrid::ForgetPrevious() {
  for (int k = 0; k < 4; ++k) mPrevious[k] = mCurrent[k];
}

}  // namespace Wexo

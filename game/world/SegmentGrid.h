#pragma once
// The level's walls: straight segments read from the ".wrf" cache beside the map, listed in a
// uniform grid of 256 x 256 pixel cells centred on the level's origin. Collision probes, the
// switching of object edges and the shadows find segments through the box query, which visits
// each segment once however many cells it spans.
//
// Limits that hold whatever a map or a cache holds: level sizes count as 0 when negative and
// at most kMaxGridLevelSize (256 cells per axis); coordinates outside the grid fall into the
// border cells; a cache whose segments would need more than kMaxSegmentCellEntries cell entries
// gives no segments.

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/core/PtrArray.h"

namespace Wexo {

class cInstance;

// Flags of a wall segment.
enum : std::uint8_t {
  // Stops a mover from every side (category 0x20); clear: a one-way platform (category 0x40).
  kSegmentSolid = 0x1,
  // Surface kinds the hero reacts to.
  kSegmentDusty = 0x2,
  kSegmentSlippery = 0x4,
  // Lies on an edge of an object's polygon and is switched off and on with the object.
  kSegmentObjectEdge = 0x8,
  // Switched off: every query skips it.
  kSegmentDisabled = 0x10,
};

struct WallSegment {
  float mX1 = 0;
  float mY1 = 0;
  float mX2 = 0;
  float mY2 = 0;
  // Kept from the file and written back, never interpreted.
  float mReserved = 0;
  std::uint8_t mFlags = 0;
  // The number of the last query that visited the segment.
  std::uint16_t mStamp = 0;
};

// One cell: its segments, in file order, as a slice of the grid's shared entry array.
struct GridCell {
  std::uint32_t mCount = 0;
  WallSegment** mEntries = nullptr;
  std::uint32_t mFirstPassCount = 0;
};

constexpr int kSegmentCellSize = 256;
constexpr std::int32_t kMaxGridLevelSize = 65280;
constexpr std::uint32_t kMaxSegmentCellEntries = 16777216;
// Bytes of the cache's header and of each segment record.
constexpr std::int32_t kWrfHeaderSize = 5;
constexpr std::int32_t kWrfRecordSize = 21;
constexpr std::uint8_t kWrfVersion = 3;
// Every segment takes at least one cell entry, so a cache of more is refused anyway: its count
// bounds what is read of the file.
constexpr std::uint32_t kMaxWrfSegments = kMaxSegmentCellEntries;
// Far beyond any level: a coordinate beyond it, or one that is no number, belongs to no map's
// object or wall.
constexpr float kMaxLevelCoordinate = 16777216.0f;

// The cache's path: the map path with its first ".map" (case as given) turned into ".wrf". A
// path without ".map" comes back unchanged, which Build takes as "no cache".
std::string WrfPathOf(const char* mapPath);

class SegmentGrid {
 public:
  SegmentGrid() = default;
  SegmentGrid(const SegmentGrid&) = delete;
  SegmentGrid& operator=(const SegmentGrid&) = delete;

  // Sizes the grid for the level and fills it from the map's cache. The walls cannot be made
  // again from the map, so the cache must be there and whole: false, with no segments and the
  // file left as it is, when the cache is missing (beside a map that exists), cannot be read, is
  // damaged (see WrfRead::kDamaged), has segments but none inside the grid (another level's
  // walls), or needs more grid entries than can be held. Nothing is ever written. A cache of no
  // segments, or of walls of no length, is taken here (a map without walls, such as the world
  // map's); whether a level can be played without walls is the level's matter (cLevel::Load).
  // A map path without ".map" reads nothing and is taken; so is a missing cache beside a
  // missing map (an empty level).
  bool Build(std::int32_t levelWidth, std::int32_t levelHeight, const char* mapPath);
  // Whether a segment has two different ends: a wall a body can stand on or be stopped by.
  bool AnyWallOfLength() const;
  // Whether a wall of length spans some of [left, right] across and some of [top, bottom] down:
  // ground, or a floor further down but above `bottom`, that a body there could come to stand on.
  bool AnyWallBelow(float left, float right, float top, float bottom) const;
  // Why the last Build refused its cache, as a message ends ("is missing", ...); null after a
  // Build that took it.
  const char* Refusal() const { return mRefusal; }
  // Drops cells, entries and segments.
  void Clear();
  // Empty cells for the level's size; the query stamp restarts at 0.
  void SetSize(std::int32_t levelWidth, std::int32_t levelHeight);

  // What reading the cache found.
  enum class WrfRead {
    kRead,
    // Could not be read, with errno as ReadWholeFileBytes leaves it (ENOENT when nothing
    // exists at the cache's path).
    kUnreadable,
    // Shorter than its header, a count below 0 or above kMaxWrfSegments, a
    // length other than the header and `count` records (cut, or grown past its end), or a wall
    // end that is no number or beyond kMaxLevelCoordinate: a cut, overwritten or foreign cache,
    // whose walls would be lost in part or whole. Nothing past the length the count gives is
    // read.
    kDamaged,
  };
  // Replaces the segment list with the cache's records; the version byte is ignored. Anything
  // but kRead leaves no segments.
  WrfRead ReadWrf(const char* mapPath);
  // The cache's bytes for these segments: version 3, the count, the records.
  static std::vector<std::uint8_t> EncodeWrf(std::span<const WallSegment> segments);

  // The cell of a level coordinate, clamped to the border cells.
  int ColumnOf(float x) const;
  int RowOf(float y) const;

  // Visits every enabled segment listed in the cells under the box (rows from ceil(top) to
  // ceil(bottom), columns from floor(left) to floor(right)) once, in cell order, as
  // visit(WallSegment&).
  template <typename Visit>
  void QueryBox(float left, float top, float right, float bottom, Visit&& visit) {
    VisitBox(left, top, right, bottom, false, visit);
  }

  // Switches off every enabled object-edge segment in the cells under the object's world box
  // that overlaps the box and equals an edge of the object's world polygon (either direction,
  // exact coordinates); EnableSegmentsInBox switches the same kind of segments on again.
  void DisableSegmentsOf(const cInstance& object);
  void EnableSegmentsInBox(const cInstance& object);
  // The first object of the list whose prototype has edge segments (flag 0x8000), whose world
  // box overlaps the segment's box and one of whose polygon edges equals the segment; null
  // when none.
  static cInstance* FindSegmentOwner(const WallSegment& segment, const PtrArray<cInstance>& objects);
  // Whether the segment's box overlaps the object's world box (touching counts) and the segment
  // equals one of the five edges of the object's world polygon, either way round.
  static bool IsEdgeOf(const WallSegment& segment, const cInstance& object);

  std::span<WallSegment> Segments() { return {mSegments.get(), mSegmentCount}; }
  std::span<const WallSegment> Segments() const { return {mSegments.get(), mSegmentCount}; }
  int Columns() const { return mColumns; }
  int Rows() const { return mRows; }
  int GridWidth() const { return mColumns * kSegmentCellSize; }
  int GridHeight() const { return mRows * kSegmentCellSize; }
  const GridCell& Cell(int column, int row) const { return mCells[CellIndex(column, row)]; }
  // Cell entries over all cells.
  std::uint32_t EntryCount() const { return mEntryCount; }
  std::uint16_t QueryStamp() const { return mStamp; }

 private:
  std::size_t CellIndex(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(mColumns) +
           static_cast<std::size_t>(column);
  }
  // The counting pass, the slicing of the shared array and the fill pass.
  // The rectangle of cells spanned by a segment's end points, found once for both passes: the
  // index of its top left cell and its size in cells (1 to 256 each way).
  struct CellSpan {
    std::uint32_t mFirst = 0;
    std::uint16_t mColumns = 0;
    std::uint16_t mRows = 0;
  };
  CellSpan SpanOf(const WallSegment& segment) const;
  bool CountSegment(const CellSpan& span, std::uint64_t& total);
  bool AllocateCells();
  void AddSegment(WallSegment& segment, const CellSpan& span);
  // fn(GridCell&) for every cell of the span.
  template <typename Fn>
  void ForEachCellOf(const CellSpan& span, Fn&& fn);
  void SwitchEdgesOf(const cInstance& object, bool disable);
  // Whether a segment's box meets the grid's area.
  bool AnyWallInGrid() const;
  // The next query's stamp. When it wraps to 0 every segment's stamp is cleared and the count
  // restarts at 1, so that no segment is taken as already visited by an earlier round.
  std::uint16_t NextStamp();

  template <typename Visit>
  void VisitBox(float left, float top, float right, float bottom, bool withDisabled, Visit& visit);

  std::unique_ptr<WallSegment[]> mSegments;
  std::size_t mSegmentCount = 0;
  const char* mRefusal = nullptr;
  int mColumns = 0;
  int mRows = 0;
  int mHalfWidth = 0;
  int mHalfHeight = 0;
  std::unique_ptr<GridCell[]> mCells;
  std::unique_ptr<WallSegment*[]> mEntries;
  std::uint32_t mEntryCount = 0;
  std::uint16_t mStamp = 0;
};

template <typename Visit>
void SegmentGrid::VisitBox(float left, float top, float right, float bottom, bool withDisabled,
                           Visit& visit) {
  if (!mCells) return;
  const std::uint16_t stamp = NextStamp();
  const int row0 = RowOf(std::ceil(top));
  const int row1 = RowOf(std::ceil(bottom));
  const int column0 = ColumnOf(std::floor(left));
  const int column1 = ColumnOf(std::floor(right));
  for (int row = row0; row <= row1; ++row) {
    for (int column = column0; column <= column1; ++column) {
      const GridCell& cell = Cell(column, row);
      for (std::uint32_t i = 0; i < cell.mCount; ++i) {
        WallSegment& segment = *cell.mEntries[i];
        if (segment.mStamp == stamp) continue;
        segment.mStamp = stamp;
        if (!withDisabled && (segment.mFlags & kSegmentDisabled) != 0) continue;
        visit(segment);
      }
    }
  }
}

}  // namespace Wexo

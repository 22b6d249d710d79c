/*
 * Loads a level's walls from the cache file beside its map and files a pointer to each wall in
 * every grid cell its bounding box touches, so that walls can be found by area. Build runs the
 * steps in a fixed order: size the grid, read and check the file, count the entries per cell,
 * carve one shared array into slices, then fill them. The cells point into the wall array, so the
 * two must be replaced together. A refused cache leaves no walls and a reason in mRefusal. Edges
 * that belong to objects are switched on and off by a flag and stay filed.
 */
#include "game/world/SegmentGrid.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "base/FileUtils.h"
#include "game/core/ObjectTypes.h"
#include "game/core/cStream.h"
#include "game/world/cInstance.h"
#include "graphics/IntConvert.h"
#include "platform/w32/crt.h"

namespace Wexo {
namespace {

// The cell along one axis of a grid centred on 0, pixels -half to half - 1, for the coordinate
// rounded to nearest. The coordinate is limited to the grid first: past either border the cell
// is the border one anyway, and inside it every step below is exact.
int CellOf(float coordinate, int half) {
  if (half <= 0) return 0;  // no cells
  const auto lowest = static_cast<float>(-half);
  // The last pixel is half - 1, not half. With half 512, a coordinate of -600 is limited to -512
  // and gives pixel 0, and 700 is limited to 511 and gives pixel 1023.
  const auto highest = static_cast<float>(half - 1);
  // NaN fails the comparison and lands in the first cell.
  const float inside = coordinate >= lowest ? std::min(coordinate, highest) : lowest;
  // Adding half moves the range to start at 0, so the sum is never negative and the unsigned
  // division is exact about which cell it falls in.
  return static_cast<int>(static_cast<unsigned>(RoundHalfEven(inside) + half) / kSegmentCellSize);
}

// A negative size becomes 0, for which SetSize still makes a grid of one cell.
std::int32_t ClampLevelSize(std::int32_t size) { return std::clamp(size, 0, kMaxGridLevelSize); }

bool IsRegularFile(const char* path) {
  struct ::stat info{};
  return plat::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

float FloatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Built byte by byte, so neither the machine's byte order nor the alignment of the record matters.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

// Only the first ".map" is replaced. A path without it comes back unchanged, which Build and
// ReadWrf take to mean that the map has no cache of its own. A null path gives an empty string.
std::string WrfPathOf(const char* mapPath) {
  std::string path = mapPath != nullptr ? mapPath : "";
  if (const std::size_t at = path.find(".map"); at != std::string::npos) path.replace(at, 4, ".wrf");
  return path;
}

void SegmentGrid::Clear() {
  mSegments.reset();
  mSegmentCount = 0;
  mCells.reset();
  mEntries.reset();
  mEntryCount = 0;
  mColumns = 0;
  mRows = 0;
  mHalfWidth = 0;
  mHalfHeight = 0;
  mStamp = 0;
}

// Gives the grid new cells for a level size and forgets what was filed in the old ones. The walls
// themselves are kept, so a caller that wants none must drop them too.
void SegmentGrid::SetSize(std::int32_t levelWidth, std::int32_t levelHeight) {
  mCells.reset();
  mEntries.reset();
  mEntryCount = 0;
  // The extra cell covers the part of the level left over by the whole-number division, and gives
  // a level of size 0 one cell.
  mColumns = ClampLevelSize(levelWidth) / kSegmentCellSize + 1;
  mRows = ClampLevelSize(levelHeight) / kSegmentCellSize + 1;
  mHalfWidth = GridWidth() / 2;
  mHalfHeight = GridHeight() / 2;
  mCells.reset(new (std::nothrow) GridCell[static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows)]);
  if (!mCells) {
    mColumns = 0;
    mRows = 0;
  }
  mStamp = 0;
}

// True does not mean that there are walls: a null path, a path without ".map", an absent map and a
// cache of no records all succeed with none. False means a refusal, with its reason in mRefusal.
bool SegmentGrid::Build(std::int32_t levelWidth, std::int32_t levelHeight, const char* mapPath) {
  Clear();
  SetSize(levelWidth, levelHeight);
  mRefusal = nullptr;
  if (!mCells || mapPath == nullptr) return true;
  const std::string wrfPath = WrfPathOf(mapPath);
  // Without ".map" in its name the map would be read as its own cache, or written over.
  if (wrfPath == mapPath) return true;

  // The walls cannot be made again from the map, and a level without them lets the hero fall
  // through: a cache that is missing, cannot be read or is damaged refuses the map. Only a map
  // that is not there either (an empty level) needs none.
  switch (ReadWrf(mapPath)) {
    case WrfRead::kRead:
      break;
    case WrfRead::kUnreadable: {
      // errno is taken first, because the stat call in IsRegularFile may overwrite it.
      const bool missing = errno == ENOENT;
      if (missing && !IsRegularFile(mapPath)) return true;
      mRefusal = missing ? "is missing" : "cannot be read";
      return false;
    }
    case WrfRead::kDamaged:
      mRefusal = "is damaged";
      return false;
  }
  // A cache of no records is accepted here. Whether the level can be played without walls is
  // decided by cLevel::Load.
  if (mSegmentCount == 0) return true;
  if (!AnyWallInGrid()) {
    // Walls that all lie outside the level are another level's.
    mSegments.reset();
    mSegmentCount = 0;
    mRefusal = "holds only walls outside the level";
    return false;
  }
  // Each span is worked out once and used by both passes, so a wall is filed in exactly the cells
  // that counted it.
  std::unique_ptr<CellSpan[]> spans(new (std::nothrow) CellSpan[mSegmentCount]);
  std::uint64_t total = 0;
  bool fits = spans != nullptr;
  for (std::size_t i = 0; fits && i < mSegmentCount; ++i) {
    spans[i] = SpanOf(mSegments[i]);
    fits = CountSegment(spans[i], total);
  }
  // The total is narrowed only after it has passed the limit check for every wall, and
  // AllocateCells needs it to size the array.
  if (fits) mEntryCount = static_cast<std::uint32_t>(total);
  if (!fits || !AllocateCells()) {
    // Refused whole: a cache that needs this many entries (or more memory than there is) is
    // not one a level can use, and without its walls the hero falls through the level.
    SetSize(levelWidth, levelHeight);
    mSegments.reset();
    mSegmentCount = 0;
    mRefusal = "holds more walls than a level can";
    return false;
  }
  for (std::size_t i = 0; i < mSegmentCount; ++i) AddSegment(mSegments[i], spans[i]);
  return true;
}

SegmentGrid::WrfRead SegmentGrid::ReadWrf(const char* mapPath) {
  mSegments.reset();
  mSegmentCount = 0;
  const std::string wrfPath = WrfPathOf(mapPath);
  if (mapPath == nullptr || wrfPath == mapPath) return WrfRead::kUnreadable;
  // The header first: the count tells the file's whole length, and nothing past it is read.
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  bool longer = false;
  if (!ReadFileHeadBytes(wrfPath.c_str(), kWrfHeaderSize, data, length, longer)) return WrfRead::kUnreadable;
  if (length < kWrfHeaderSize) return WrfRead::kDamaged;
  // The count follows the single version byte, hence the offset of 1.
  const auto count = static_cast<std::int32_t>(LittleEndian32(data.get() + 1));
  // The count is checked before it is multiplied into a length, so a damaged one cannot ask for a
  // huge read.
  if (count < 0 || static_cast<std::uint32_t>(count) > kMaxWrfSegments) return WrfRead::kDamaged;
  // EncodeWrf writes 5 bytes of header and 21 for each wall, so a file of two walls is 5 + 2 * 21
  // = 47 bytes long.
  const std::int32_t whole = kWrfHeaderSize + count * kWrfRecordSize;
  if (!ReadWholeFileBytes(wrfPath.c_str(), data, length, static_cast<std::size_t>(whole))) {
    // The limit passed is the length the header promises, so a file too long for its count is
    // damage and not a read error. One that is too short is caught by the length test below.
    return errno == EFBIG ? WrfRead::kDamaged : WrfRead::kUnreadable;
  }
  if (length != whole) return WrfRead::kDamaged;
  if (count == 0) return WrfRead::kRead;

  // Records are parsed into a local array that is handed over only when all have passed, so damage
  // in the last one still leaves the grid without walls.
  std::unique_ptr<WallSegment[]> segments(new (std::nothrow) WallSegment[static_cast<std::size_t>(count)]);
  if (!segments) return WrfRead::kDamaged;
  const std::uint8_t* record = data.get() + kWrfHeaderSize;
  for (std::int32_t i = 0; i < count; ++i, record += kWrfRecordSize) {
    WallSegment& segment = segments[static_cast<std::size_t>(i)];
    segment.mX1 = FloatFromBits(LittleEndian32(record));
    segment.mY1 = FloatFromBits(LittleEndian32(record + 4));
    segment.mX2 = FloatFromBits(LittleEndian32(record + 8));
    segment.mY2 = FloatFromBits(LittleEndian32(record + 12));
    segment.mReserved = FloatFromBits(LittleEndian32(record + 16));
    segment.mFlags = record[20];
    for (const float end : {segment.mX1, segment.mY1, segment.mX2, segment.mY2}) {
      // Written as a negated comparison so that NaN, which fails every comparison, is refused
      // along with values beyond the limit.
      if (!(std::fabs(end) <= kMaxLevelCoordinate)) return WrfRead::kDamaged;
    }
  }
  mSegments = std::move(segments);
  mSegmentCount = static_cast<std::size_t>(count);
  return WrfRead::kRead;
}

// Compares bounding boxes, with the far borders left out because the last pixel is half - 1. With
// a half width of 512, a wall from x 512 to 600 is outside, while one from -600 to -512 still
// touches the grid.
bool SegmentGrid::AnyWallInGrid() const {
  const auto halfWidth = static_cast<float>(mHalfWidth);
  const auto halfHeight = static_cast<float>(mHalfHeight);
  for (const WallSegment& segment : Segments()) {
    if (std::max(segment.mX1, segment.mX2) >= -halfWidth && std::min(segment.mX1, segment.mX2) < halfWidth &&
        std::max(segment.mY1, segment.mY2) >= -halfHeight && std::min(segment.mY1, segment.mY2) < halfHeight) {
      return true;
    }
  }
  return false;
}

bool SegmentGrid::AnyWallOfLength() const {
  return std::any_of(Segments().begin(), Segments().end(), [](const WallSegment& segment) {
    return segment.mX1 != segment.mX2 || segment.mY1 != segment.mY2;
  });
}

// Y grows downwards, and touching a limit counts. With top 100 and bottom 500, a wall from y 80 to
// 120 counts because its lower end reaches past the top, and one from 510 to 520 does not. The
// wall's bounding box is tested, not its exact line.
bool SegmentGrid::AnyWallBelow(float left, float right, float top, float bottom) const {
  return std::any_of(Segments().begin(), Segments().end(), [&](const WallSegment& segment) {
    const bool ofLength = segment.mX1 != segment.mX2 || segment.mY1 != segment.mY2;
    return ofLength && std::min(segment.mX1, segment.mX2) <= right &&
           std::max(segment.mX1, segment.mX2) >= left && std::max(segment.mY1, segment.mY2) >= top &&
           std::min(segment.mY1, segment.mY2) <= bottom;
  });
}

std::vector<std::uint8_t> SegmentGrid::EncodeWrf(std::span<const WallSegment> segments) {
  cStream stream(5000);
  stream.AppendByte(kWrfVersion);
  stream.AppendInt(static_cast<std::int32_t>(std::min<std::size_t>(segments.size(), INT32_MAX)));
  for (const WallSegment& segment : segments) {
    // The order of the fields must match the offsets at which ReadWrf picks them up.
    for (const float field : {segment.mX1, segment.mY1, segment.mX2, segment.mY2, segment.mReserved}) {
      stream.AppendInt(std::bit_cast<std::int32_t>(field));
    }
    // The flags are stored as they stand, so a wall that is disabled at this moment is also read
    // back as disabled.
    stream.AppendByte(segment.mFlags);
  }
  // An empty result means failure, since even a list of no walls encodes to a header.
  if (stream.Failed()) return {};
  return std::vector<std::uint8_t>(stream.Data(), stream.Data() + stream.Position());
}

int SegmentGrid::ColumnOf(float x) const { return CellOf(x, mHalfWidth); }
int SegmentGrid::RowOf(float y) const { return CellOf(y, mHalfHeight); }

static_assert(kMaxGridLevelSize / kSegmentCellSize + 1 <= 256,
              "a span's size in cells must fit its 16-bit fields");

// The rectangle of cells between a wall's two ends, whichever end comes first. Ends in columns 5
// and 3 of the same row give a span that starts at column 3 and is 3 columns by 1 row. A slanting
// wall therefore also covers cells that its line does not cross.
SegmentGrid::CellSpan SegmentGrid::SpanOf(const WallSegment& segment) const {
  const int ca = ColumnOf(segment.mX1);
  const int cb = ColumnOf(segment.mX2);
  const int ra = RowOf(segment.mY1);
  const int rb = RowOf(segment.mY2);
  return {static_cast<std::uint32_t>(CellIndex(std::min(ca, cb), std::min(ra, rb))),
          static_cast<std::uint16_t>(std::abs(ca - cb) + 1), static_cast<std::uint16_t>(std::abs(ra - rb) + 1)};
}

template <typename Fn>
void SegmentGrid::ForEachCellOf(const CellSpan& span, Fn&& fn) {
  // Cells lie row by row in one array, so adding mColumns moves to the same column of the next
  // row.
  GridCell* row = &mCells[span.mFirst];
  for (unsigned r = 0; r < span.mRows; ++r, row += mColumns) {
    for (unsigned c = 0; c < span.mColumns; ++c) fn(row[c]);
  }
}

// Counts the wall in its cells before testing the limit, so after a false the counts are of no use
// and Build replaces the cells. The 64-bit total cannot wrap, because counting stops at the first
// wall that exceeds the limit.
bool SegmentGrid::CountSegment(const CellSpan& span, std::uint64_t& total) {
  ForEachCellOf(span, [](GridCell& cell) { ++cell.mFirstPassCount; });
  total += std::uint64_t{span.mColumns} * span.mRows;
  return total <= kMaxSegmentCellEntries;
}

// Gives each cell its slice of one shared array. Counts of 2, 0 and 3 make the first slice start
// at entry 0 and the third at entry 2, while the empty cell gets null.
bool SegmentGrid::AllocateCells() {
  mEntries.reset();
  if (mEntryCount > 0) {
    mEntries.reset(new (std::nothrow) WallSegment*[mEntryCount]);
    if (!mEntries) return false;
  }
  WallSegment** next = mEntries.get();
  const std::size_t cells = static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows);
  for (std::size_t i = 0; i < cells; ++i) {
    GridCell& cell = mCells[i];
    // Starts at 0 because AddSegment uses it as the next free place in the slice. It ends equal to
    // the first pass count.
    cell.mCount = 0;
    cell.mEntries = nullptr;
    if (cell.mFirstPassCount > 0) {
      cell.mEntries = next;
      next += cell.mFirstPassCount;
    }
  }
  return true;
}

void SegmentGrid::AddSegment(WallSegment& segment, const CellSpan& span) {
  // No bounds check is needed as long as the span is the one that was counted.
  ForEachCellOf(span, [&](GridCell& cell) { cell.mEntries[cell.mCount++] = &segment; });
}

std::uint16_t SegmentGrid::NextStamp() {
  // When the 16-bit counter wraps, the stamps left on the walls are cleared and counting restarts
  // at 1. Otherwise a wall stamped 65535 rounds ago could look as if it had been met in the
  // current one. Because of this 0 is never handed out.
  if (++mStamp == 0) {
    for (std::size_t i = 0; i < mSegmentCount; ++i) mSegments[i].mStamp = 0;
    mStamp = 1;
  }
  return mStamp;
}

void SegmentGrid::DisableSegmentsOf(const cInstance& object) { SwitchEdgesOf(object, true); }
void SegmentGrid::EnableSegmentsInBox(const cInstance& object) { SwitchEdgesOf(object, false); }

// Finds an object's edges by its present position and polygon, so it must be called while these
// still match the walls: once the object has moved, its old edges are no longer recognised.
void SegmentGrid::SwitchEdgesOf(const cInstance& object, bool disable) {
  FPoint min;
  FPoint max;
  object.GetWorldBox(min, max);
  auto visit = [&](WallSegment& segment) {
    if ((segment.mFlags & kSegmentObjectEdge) == 0) return;
    // A wall already in the wanted state is left out before the costlier polygon comparison.
    if (((segment.mFlags & kSegmentDisabled) != 0) == disable) return;
    if (!IsEdgeOf(segment, object)) return;
    if (disable) {
      segment.mFlags |= kSegmentDisabled;
    } else {
      segment.mFlags &= static_cast<std::uint8_t>(~kSegmentDisabled);
    }
  };
  VisitBox(min.mX, min.mY, max.mX, max.mY, true, visit);
}

bool SegmentGrid::IsEdgeOf(const WallSegment& segment, const cInstance& object) {
  FPoint min;
  FPoint max;
  object.GetWorldBox(min, max);
  // A horizontal or vertical edge has a flat box on the object's own border, so touching
  // boxes must count.
  if (std::max(segment.mX1, segment.mX2) < min.mX || std::min(segment.mX1, segment.mX2) > max.mX ||
      std::max(segment.mY1, segment.mY2) < min.mY || std::min(segment.mY1, segment.mY2) > max.mY) {
    return false;
  }
  FPoint points[5];
  object.GetPolygon(points);
  const FPoint at = object.GetPosition();
  // The polygon is relative to the object, while walls are in level coordinates.
  for (FPoint& point : points) point = {point.mX + at.mX, point.mY + at.mY};
  // The comparison is exact, so an edge is recognised only if its stored ends equal the polygon's
  // points with no rounding difference.
  auto same = [](FPoint p, float x, float y) { return p.mX == x && p.mY == y; };
  // Edges P4-P0, P0-P1, P1-P2, P2-P3, P3-P4.
  for (int i = 0; i < 5; ++i) {
    const FPoint from = points[(i + 4) % 5];
    const FPoint to = points[i];
    // The wall may run along the edge in either direction.
    if ((same(from, segment.mX1, segment.mY1) && same(to, segment.mX2, segment.mY2)) ||
        (same(to, segment.mX1, segment.mY1) && same(from, segment.mX2, segment.mY2))) {
      return true;
    }
  }
  return false;
}

// Searches the list in order and returns the first match, so of two objects that share an edge the
// earlier one is the owner. Null entries and objects whose prototype lacks the edge flag are
// passed over, and null means that no object has this edge.
cInstance* SegmentGrid::FindSegmentOwner(const WallSegment& segment, const PtrArray<cInstance>& objects) {
  for (int i = 0; i < objects.Count(); ++i) {
    cInstance* object = objects[i];
    if (object == nullptr || (object->ProtoFlags() & kProtoEdgeSegments) == 0) continue;
    if (IsEdgeOf(segment, *object)) return object;
  }
  return nullptr;
}

}  // namespace Wexo

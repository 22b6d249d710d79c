// The collision segment grid: sizing and the mapping of coordinates to cells, the cells a
// segment is listed in, the stamped box query (one visit per segment, switched-off segments
// skipped, stamps that wrap), the ".wrf" cache (a missing, empty, cut, grown, unreadable or
// foreign one refusing the map, and none ever written), the switching of an object's edge segments, and the point-to-segment classification.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/WorldMath.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cInstance.h"
#include "game/world/cProto.h"
#include "platform/testing/faults_files.h"
#include "tests/support/ScratchFolder.h"

namespace Wexo {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The names in the current folder.
// (Segments below are written {x1, y1, x2, y2, reserved, flags}.)
std::set<std::string> FolderNames() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class SegmentGridTest : public ::testing::Test {
 protected:
  // A map file and its cache holding the segments; then the grid built for the level size.
  bool BuildWith(const std::vector<WallSegment>& segments, std::int32_t width = 1000,
                 std::int32_t height = 600) {
    WriteFileBytes("level.map", "map");
    WriteFileBytes("level.wrf", SegmentGrid::EncodeWrf(segments));
    return grid.Build(width, height, "level.map");
  }

  // The segments the query over the box visits, in visiting order.
  std::vector<const WallSegment*> Query(float left, float top, float right, float bottom) {
    std::vector<const WallSegment*> visited;
    grid.QueryBox(left, top, right, bottom, [&](WallSegment& s) { visited.push_back(&s); });
    return visited;
  }

  testing::ScratchFolder folder{"wexo-segments"};
  SegmentGrid grid;
};

TEST_F(SegmentGridTest, SizesAndCellsOfCoordinates) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::int32_t width, height;
    int columns, rows;
    float x;
    int column;
  };
  const Case cases[] = {
      // 1000 x 600 is 4 x 3 cells over 1024 x 768, centred: x -512..511 in columns 0..3.
      {1000, 600, 4, 3, -512, 0},
      {1000, 600, 4, 3, -257, 0},
      {1000, 600, 4, 3, -256, 1},
      {1000, 600, 4, 3, 511, 3},
      {1000, 600, 4, 3, 511.4f, 3},
      {1000, 600, 4, 3, -256.5f, 1},  // ties to even: -256, not -257
      {1000, 600, 4, 3, -2000, 0},    // outside: the border cells
      {1000, 600, 4, 3, 512, 3},
      {1000, 600, 4, 3, kNaN, 0},
      {1000, 600, 4, 3, -kInf, 0},
      {1000, 600, 4, 3, kInf, 3},
      {1000, 600, 4, 3, 3e38f, 3},
      {0, 0, 1, 1, 100, 0},
      {-5, -70000, 1, 1, -100, 0},    // negative sizes count as 0
      {255, 256, 1, 2, 0, 0},
      {65280, 65280, 256, 256, 32767, 255},
      {INT32_MAX, 70000, 256, 256, -32768, 0},  // at most 256 cells of 256 px
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.x));
    grid.SetSize(c.width, c.height);
    EXPECT_EQ(grid.Columns(), c.columns);
    EXPECT_EQ(grid.Rows(), c.rows);
    EXPECT_EQ(grid.GridWidth(), c.columns * 256);
    EXPECT_EQ(grid.ColumnOf(c.x), c.column);
  }
  // Rows map alike with the heights.
  grid.SetSize(1000, 600);
  EXPECT_EQ(grid.RowOf(-384), 0);
  EXPECT_EQ(grid.RowOf(0), 1);
  EXPECT_EQ(grid.RowOf(383), 2);
}

// The cell formula as first written: the coordinate rounded to nearest in double, then shifted
// by half the grid and clamped; outside the int range (NaN included) by sign alone.
int ReferenceCell(float coordinate, int half, int cells) {
  if (cells <= 0) return 0;
  const double value = coordinate;
  if (!(value > -2147483649.0 && value < 2147483648.0)) return coordinate > 0 ? cells - 1 : 0;
  const long c = std::lrint(value) + half;
  if (c < 0) return 0;
  if (c >= static_cast<long>(cells) * 256) return cells - 1;
  return static_cast<int>(c / 256);
}

TEST_F(SegmentGridTest, CellsMatchTheReferenceFormulaForEveryKindOfFloat) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::int32_t sizes[] = {0, 255, 256, 1000, 65279, 65280};
  // Around each cell border and each grid edge: the border itself, the .5 ties either side
  // (rounded to even) and the floats just beside them.
  std::vector<float> values = {0.0f, -0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::denorm_min(), 3e38f, -3e38f,
                               2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f,
                               16777216.0f, -16777217.0f};
  for (int border = -33024; border <= 33024; border += 128) {
    for (const float offset : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f}) {
      const float at = static_cast<float>(border) + offset;
      values.insert(values.end(), {at, std::nextafter(at, -kInf), std::nextafter(at, kInf)});
    }
  }
  // Random bit patterns reach every exponent, NaNs and the huge values; random values near the
  // grid reach its inside.
  std::uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::bit_cast<float>(next()));
    values.push_back(static_cast<float>(static_cast<std::int32_t>(next() % 140000u) - 70000) / 2.0f);
  }
  for (const std::int32_t width : sizes) {
    grid.SetSize(width, kMaxGridLevelSize - width);
    for (const float value : values) {
      SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(value));
      ASSERT_EQ(grid.ColumnOf(value), ReferenceCell(value, grid.GridWidth() / 2, grid.Columns()));
      ASSERT_EQ(grid.RowOf(value), ReferenceCell(value, grid.GridHeight() / 2, grid.Rows()));
    }
  }
}

TEST_F(SegmentGridTest, SegmentsAreListedInTheCellsOfTheirEndPoints) {
  BuildWith({WallSegment{-600, 0, -100, 0, 0, kSegmentSolid},
             WallSegment{300, 300, -200, -300, 0, kSegmentSolid},
             WallSegment{0, 0, 0, 0, 0, kSegmentSolid}});
  ASSERT_EQ(grid.Segments().size(), 3u);
  const WallSegment* first = &grid.Segments()[0];
  const WallSegment* second = &grid.Segments()[1];
  const WallSegment* third = &grid.Segments()[2];
  // Cell by cell, row by row: the segments listed, in file order.
  std::vector<std::vector<const WallSegment*>> expected(12);
  expected[1 * 4 + 0] = {first};  // the first end point clamps to column 0
  expected[1 * 4 + 1] = {first};
  // The second spans columns 1..3 and rows 0..2 (its end points in any order).
  for (int row = 0; row < 3; ++row) {
    for (int column = 1; column < 4; ++column) expected[static_cast<std::size_t>(row * 4 + column)].push_back(second);
  }
  expected[1 * 4 + 2].push_back(third);
  std::uint32_t entries = 0;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
      const GridCell& cell = grid.Cell(column, row);
      const std::vector<const WallSegment*> listed(cell.mEntries, cell.mEntries + cell.mCount);
      EXPECT_EQ(listed, expected[static_cast<std::size_t>(row * 4 + column)]);
      entries += cell.mCount;
    }
  }
  EXPECT_EQ(grid.EntryCount(), entries);
  EXPECT_EQ(entries, 2u + 9u + 1u);
}

TEST_F(SegmentGridTest, QueryVisitsEachSegmentOnceAndSkipsSwitchedOff) {
  // Over 3 x 2 cells; a switched-off one; one alone in the far corner cell.
  BuildWith({WallSegment{-500, -100, 200, 100, 0, kSegmentSolid}, WallSegment{-500, -100, 200, 100, 0, kSegmentDisabled},
             WallSegment{480, 350, 500, 370, 0, kSegmentSolid}});
  const WallSegment* spanning = &grid.Segments()[0];
  const WallSegment* corner = &grid.Segments()[2];
  EXPECT_EQ(Query(-512, -384, 511, 383), (std::vector<const WallSegment*>{spanning, corner}));
  EXPECT_EQ(Query(-512, -384, 511, 383), (std::vector<const WallSegment*>{spanning, corner}));
  // Rows from ceil(top) to ceil(bottom), columns from floor(left) to floor(right): y 127.2 to
  // 127.8 lies in row 2 (from y 128), x 255.9 in column 2 (up to x 255).
  EXPECT_EQ(Query(256.5f, 127.2f, 300, 127.8f), (std::vector<const WallSegment*>{corner}));
  EXPECT_TRUE(Query(256.5f, -200, 300, 126.9f).empty());
  EXPECT_EQ(Query(255.9f, 0, 255.9f, 0), (std::vector<const WallSegment*>{spanning}));
  EXPECT_TRUE(Query(256.1f, 0, 256.1f, 0).empty());
  // An inverted box covers no cell.
  EXPECT_TRUE(Query(511, 383, -512, -384).empty());
}

TEST_F(SegmentGridTest, WrappedStampsStillFindNeverVisitedWalls) {
  BuildWith({WallSegment{-500, -300, -490, -300, 0, kSegmentSolid},
             WallSegment{-100, 300, -90, 300, 0, kSegmentSolid},
             WallSegment{480, 350, 500, 370, 0, kSegmentSolid}});
  const WallSegment* first = &grid.Segments()[1];
  const WallSegment* never = &grid.Segments()[2];
  // The first query stamps one wall with 1; 65,534 queries elsewhere bring the stamp to its
  // last value, and the next one wraps. Neither the wall never visited (stamp 0) nor the one of
  // the first query (stamp 1) may then pass for visited.
  ASSERT_EQ(Query(-100, 300, -90, 300), (std::vector<const WallSegment*>{first}));
  for (int i = 1; i < 65535; ++i) Query(-500, -300, -490, -300);
  EXPECT_EQ(grid.QueryStamp(), 65535);
  EXPECT_EQ(Query(-100, 300, 500, 370), (std::vector<const WallSegment*>{first, never}));
  EXPECT_EQ(Query(-100, 300, 500, 370), (std::vector<const WallSegment*>{first, never}));
}

TEST_F(SegmentGridTest, CacheRecordsAreReadAndADamagedCacheRefused) {
  const WallSegment a{1.5f, -2.25f, 30, 40, 7.75f, kSegmentSolid | kSegmentObjectEdge};
  const WallSegment b{-10, 5, 10, 5, 0, kSegmentSlippery};
  const std::vector<std::uint8_t> two = SegmentGrid::EncodeWrf(std::vector<WallSegment>{a, b});
  ASSERT_EQ(two.size(), 5u + 21u * 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(two.begin(), two.begin() + 5),
            (std::vector<std::uint8_t>{3, 2, 0, 0, 0}));
  // The first record as the format lays it out: x1, y1, x2, y2, reserved as little-endian floats,
  // then the flags; what is read below is held against the same walls.
  EXPECT_EQ(std::vector<std::uint8_t>(two.begin() + 5, two.begin() + 5 + 21),
            (std::vector<std::uint8_t>{0, 0, 0xC0, 0x3F, 0, 0, 0x10, 0xC0, 0, 0, 0xF0, 0x41, 0, 0, 0x20, 0x42,
                                       0, 0, 0xF8, 0x40, kSegmentSolid | kSegmentObjectEdge}));
  auto withCount = [&](std::int32_t count) {
    std::vector<std::uint8_t> bytes = two;
    std::memcpy(bytes.data() + 1, &count, 4);  // little-endian host, as the format
    return bytes;
  };
  auto withTail = [&](std::size_t size, std::uint8_t fill) {
    std::vector<std::uint8_t> bytes = two;
    bytes.resize(bytes.size() + size, fill);
    return bytes;
  };
  auto withSecond = [&](const WallSegment& second) { return SegmentGrid::EncodeWrf(std::vector<WallSegment>{a, second}); };
  std::vector<std::uint8_t> version7 = two;
  version7[0] = 7;
  std::vector<std::uint8_t> recordsZeroed = two;
  std::fill(recordsZeroed.begin() + 5, recordsZeroed.end(), 0);
  const WallSegment nowhere{0, 0, 0, 0, 0, 0};
  const WallSegment outside{600, 0, 700, 0, 0, 1};
  const WallSegment reaching{-600, 0, -500, 0, 0, 1};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // The walls read, field by field; none when refused.
    std::vector<WallSegment> walls;
    // False: a damaged cache, refused with no segments.
    bool taken;
  };
  const Case cases[] = {
      {"version ignored", version7, {a, b}, true},
      {"one byte short", std::vector<std::uint8_t>(two.begin(), two.end() - 1), {}, false},
      {"count -1", withCount(-1), {}, false},
      {"count 3 of 2 records", withCount(3), {}, false},
      {"count 2^31 - 1", withCount(INT32_MAX), {}, false},
      {"count INT32_MIN", withCount(INT32_MIN), {}, false},
      // Bytes past the records counted: grown or overwritten, not the map's cache.
      {"count 1 of 2 records", withCount(1), {}, false},
      {"a byte past the records", withTail(1, 0), {}, false},
      {"a megabyte past the records", withTail(1 << 20, 0xAB), {}, false},
      {"header of two records alone", std::vector<std::uint8_t>(two.begin(), two.begin() + 5), {}, false},
      // A map without walls (the world map's) has this cache; the level decides whether it
      // can be played without walls (cLevel::Load refuses one played with the hero in it).
      {"no records", SegmentGrid::EncodeWrf({}), {}, true},
      {"records zeroed: walls of no length", recordsZeroed, {nowhere, nowhere}, true},
      {"4 KiB of zeros", std::vector<std::uint8_t>(4096, 0), {}, false},
      {"four bytes", std::vector<std::uint8_t>(two.begin(), two.begin() + 4), {}, false},
      {"empty", {}, {}, false},
      // Walls no map holds, or only another level's.
      {"an end that is no number", withSecond({-10, NAN, 10, 5, 0, 0}), {}, false},
      {"an end that is infinite", withSecond({-10, 5, INFINITY, 5, 0, 0}), {}, false},
      {"an end far beyond any level", withSecond({-10, 5, 2e7f, 5, 0, 0}), {}, false},
      {"walls all outside the level",
       SegmentGrid::EncodeWrf(std::vector<WallSegment>{outside, {-200, 400, 200, 500, 0, 1}}), {}, false},
      {"one wall reaching into the level", SegmentGrid::EncodeWrf(std::vector<WallSegment>{outside, reaching}),
       {outside, reaching}, true},
  };
  // Every field as read, the query stamp starting at 0.
  using Fields = std::tuple<float, float, float, float, float, int, int>;
  auto fields = [](const WallSegment& s) { return Fields{s.mX1, s.mY1, s.mX2, s.mY2, s.mReserved, s.mFlags, s.mStamp}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("level.map", "map");
    WriteFileBytes("level.wrf", c.bytes);
    EXPECT_EQ(grid.Build(1000, 600, "level.map"), c.taken);
    ASSERT_EQ(grid.Segments().size(), c.walls.size());
    if (!c.taken) {
      EXPECT_EQ(grid.EntryCount(), 0u);
    }
    for (std::size_t i = 0; i < c.walls.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fields(grid.Segments()[i]), fields(c.walls[i]));
    }
    // Reading never changes the cache.
    EXPECT_EQ(ReadFileBytes("level.wrf"), c.bytes);
  }
}

TEST_F(SegmentGridTest, CacheNeedingTooManyCellEntriesIsRefused) {
  // Each segment crosses the whole 256 x 256 cell grid: 65,536 entries. 256 of them fill the
  // 16,777,216 entries allowed exactly; one more is refused whole.
  std::vector<WallSegment> segments(256, WallSegment{-40000, -40000, 40000, 40000, 0, kSegmentSolid});
  EXPECT_TRUE(BuildWith(segments, 65280, 65280));
  EXPECT_EQ(grid.Segments().size(), 256u);
  EXPECT_EQ(grid.EntryCount(), 16777216u);
  segments.push_back(WallSegment{-1, 0, 1, 0, 0, kSegmentSolid});
  // Without its walls the level could not be played: the level is refused.
  EXPECT_FALSE(BuildWith(segments, 65280, 65280));
  EXPECT_EQ(grid.Segments().size(), 0u);
  EXPECT_EQ(grid.EntryCount(), 0u);
  EXPECT_TRUE(Query(-40000, -40000, 40000, 40000).empty());
}

// The walls cannot be made again from the map: a cache that is missing, or there but not
// readable, refuses the map, and nothing is written in its place.
TEST_F(SegmentGridTest, ACacheMissingOrUnreadableRefusesTheMapAndNothingIsWritten) {
  const std::vector<std::uint8_t> walls =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{0, 0, 10, 0, 0, kSegmentSolid}});
  WriteFileBytes("maps/level.map", "map");
  EXPECT_FALSE(grid.Build(1000, 600, "MAPS\\level.map"));
  EXPECT_EQ(grid.Segments().size(), 0u);
  EXPECT_EQ(grid.Columns(), 4);  // the grid is sized all the same
  std::filesystem::current_path("maps");
  EXPECT_EQ(FolderNames(), std::set<std::string>{"level.map"});
  std::filesystem::current_path("..");

  WriteFileBytes("level.map", "map");
  WriteFileBytes("level.wrf", walls);
  {
    plat::testing::FailCreateFile refused("LEVEL.WRF");
    EXPECT_FALSE(grid.Build(1000, 600, "level.map"));
  }
  EXPECT_EQ(grid.Segments().size(), 0u);
  EXPECT_EQ(ReadFileBytes("level.wrf"), walls);
  // The walls come back on the next load.
  EXPECT_TRUE(grid.Build(1000, 600, "level.map"));
  EXPECT_EQ(grid.Segments().size(), 1u);

  // Something in the cache's place that is no file: nothing is written.
  WriteFileBytes("other.map", "map");
  std::filesystem::create_directory("other.wrf");
  EXPECT_FALSE(grid.Build(1000, 600, "other.map"));
  EXPECT_EQ(grid.Segments().size(), 0u);
  EXPECT_TRUE(std::filesystem::is_directory("other.wrf"));
}

TEST_F(SegmentGridTest, NoCacheWithoutMapOrMapExtension) {
  WriteFileBytes("level.dat", "map");
  WriteFileBytes("Level.MAP", "map");
  const std::set<std::string> before = FolderNames();
  struct Case {
    const char* path;
    const char* what;
  };
  for (const Case& c : {Case{"level.dat", "no .map: the map would be its own cache"},
                        Case{"Level.MAP", ".map is matched in this case only"},
                        Case{"gone.map", "a missing map gets no stray cache"},
                        Case{"nowhere/gone.map", "nor in a missing folder"}}) {
    SCOPED_TRACE(c.what);
    // An empty level: nothing to refuse.
    EXPECT_TRUE(grid.Build(1000, 600, c.path));
    EXPECT_EQ(grid.Segments().size(), 0u);
    EXPECT_EQ(FolderNames(), before);
    EXPECT_EQ(testing::ReadFileText("level.dat"), "map");
    EXPECT_EQ(testing::ReadFileText("Level.MAP"), "map");
  }
  grid.Build(1000, 600, nullptr);
  EXPECT_EQ(grid.Columns(), 4);
  EXPECT_EQ(WrfPathOf("a.map/b.map"), "a.wrf/b.map");
}

TEST_F(SegmentGridTest, ObjectEdgesSwitchOffAndOn) {
  // An object at (100, 50) with the box (-20, -10) 40 x 20: its world polygon runs (80, 40),
  // (80, 60), (120, 60), (120, 40), (120, 40).
  cProto edged;
  edged.mFlags = kProtoEdgeSegments;
  cProto plain;
  auto place = [](cInstance& object, cProto& proto, FPoint at) {
    object.Setup(nullptr, &proto);
    object.mX = at.mX;
    object.mY = at.mY;
    object.mBoxX = -20;
    object.mBoxY = -10;
    object.mBoxW = 40;
    object.mBoxH = 20;
    object.Init();
  };
  cInstance object;
  place(object, edged, {100, 50});
  cInstance unflagged;
  place(unflagged, plain, {100, 50});
  cInstance elsewhere;
  place(elsewhere, edged, {420, 50});
  constexpr std::uint8_t kEdge = kSegmentObjectEdge | kSegmentSolid;
  BuildWith({
      WallSegment{80, 40, 120, 40, 0, kEdge},                    // 0: top edge
      WallSegment{120, 60, 80, 60, 0, kEdge},                    // 1: bottom edge, reversed
      WallSegment{80, 40, 120, 40, 0, kSegmentSolid},            // 2: on the edge, not an edge segment
      WallSegment{80, 40, 100, 40, 0, kEdge},                    // 3: part of an edge
      WallSegment{400, 40, 440, 40, 0, kEdge},                   // 4: the other object's top edge
      WallSegment{80, 60, 80, 40, 0, kEdge | kSegmentDisabled},  // 5: left edge, off from the file
      WallSegment{-40, 40, 0, 40, 0, kEdge | kSegmentDisabled},  // 6: off, no object's edge
  });
  std::span<WallSegment> s = grid.Segments();
  auto flags = [&] {
    std::vector<int> all;
    for (const WallSegment& segment : s) all.push_back(segment.mFlags);
    return all;
  };
  constexpr int kOff = kSegmentDisabled;
  grid.DisableSegmentsOf(object);
  EXPECT_EQ(flags(), (std::vector<int>{kEdge | kOff, kEdge | kOff, kSegmentSolid, kEdge, kEdge,
                                       kEdge | kOff, kEdge | kOff}));
  EXPECT_EQ(Query(-512, -384, 511, 383), (std::vector<const WallSegment*>{&s[2], &s[3], &s[4]}));
  grid.EnableSegmentsInBox(object);
  EXPECT_EQ(flags(), (std::vector<int>{kEdge, kEdge, kSegmentSolid, kEdge, kEdge, kEdge, kEdge | kOff}));
  // An object moved away no longer owns the segments it left.
  object.mX = 0;
  grid.DisableSegmentsOf(object);
  EXPECT_EQ(flags(), (std::vector<int>{kEdge, kEdge, kSegmentSolid, kEdge, kEdge, kEdge, kEdge | kOff}));
  object.mX = 100;

  PtrArray<cInstance> objects;
  for (cInstance* o : {&unflagged, &elsewhere, &object}) objects.Push(o);
  EXPECT_EQ(SegmentGrid::FindSegmentOwner(s[0], objects), &object);
  EXPECT_EQ(SegmentGrid::FindSegmentOwner(s[1], objects), &object);
  EXPECT_EQ(SegmentGrid::FindSegmentOwner(s[3], objects), nullptr);
  EXPECT_EQ(SegmentGrid::FindSegmentOwner(s[4], objects), &elsewhere);
  EXPECT_EQ(SegmentGrid::FindSegmentOwner(s[6], objects), nullptr);
}

TEST(WorldMath, PointToSegmentAndDivision) {
  struct Case {
    FPoint a, b, p;
    int position;
    float along, distance;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {5, 3}, 0, 5, 3},
      {{0, 0}, {10, 0}, {5, -3}, 0, 5, -3},
      {{0, 0}, {10, 0}, {-2, 1}, -1, -2, 1},
      {{0, 0}, {10, 0}, {12, 0}, 1, 12, 0},
      {{0, 0}, {10, 0}, {10, 0}, 0, 10, 0},
      {{10, 0}, {0, 0}, {5, 3}, 0, 5, -3},  // reversed: the other side
      // Shorter than 0.001: the raw dot product stands for the distance along.
      {{1, 1}, {1.0005f, 1}, {3, 1}, 1, 0.001f, 2},
      {{1, 1}, {1, 1}, {4, 5}, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.mX) + ", " + std::to_string(c.p.mY));
    float along = -99;
    float distance = -99;
    EXPECT_EQ(PointToSegment(c.a, c.b, c.p, along, distance), c.position);
    EXPECT_NEAR(along, c.along, 1e-5f);
    EXPECT_NEAR(distance, c.distance, 1e-3f);
  }
  FPoint v{3, -4};
  EXPECT_EQ(Vec2Length(v), 5);
  Vec2DivideInPlace(v, 2);
  EXPECT_EQ(v.mX, 1.5f);
  EXPECT_EQ(v.mY, -2);
  Vec2DivideInPlace(v, 0);  // zero scales down instead of dividing
  EXPECT_FLOAT_EQ(v.mX, 0.00015f);
  EXPECT_FLOAT_EQ(v.mY, -0.0002f);
}

}  // namespace
}  // namespace Wexo

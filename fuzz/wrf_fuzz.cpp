// Collision caches of any bytes: the input is "map.wrf" beside an empty "map.map", built into
// segment grids for three level sizes. Box queries over the level and around each segment visit
// only enabled segments, each at most once; the cell entries stay within the grid's limit; an
// object placed on the first segment switches its edges off and on again.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/core/ObjectTypes.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cInstance.h"
#include "game/world/cProto.h"

namespace {

using namespace Wexo;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every segment a query hands out is enabled and comes once.
void CheckedQuery(SegmentGrid& grid, float left, float top, float right, float bottom) {
  static std::vector<std::uint8_t> seen;
  const std::span<WallSegment> segments = grid.Segments();
  seen.assign(segments.size(), 0);
  grid.QueryBox(left, top, right, bottom, [&](WallSegment& segment) {
    Check((segment.mFlags & kSegmentDisabled) == 0);
    const std::size_t index = static_cast<std::size_t>(&segment - segments.data());
    Check(index < segments.size());
    Check(seen[index] == 0);
    seen[index] = 1;
  });
}

// The first segment's end points as the object's box, so that a straight segment is one of
// its edges.
void SwitchEdges(SegmentGrid& grid) {
  if (grid.Segments().empty()) return;
  const WallSegment first = grid.Segments()[0];
  cProto proto;
  proto.mFlags = kProtoEdgeSegments;
  cInstance object;
  object.Setup(nullptr, &proto);
  object.mX = first.mX1;
  object.mY = first.mY1;
  object.mBoxW = first.mX2 - first.mX1;
  object.mBoxH = first.mY2 - first.mY1;
  object.Init();
  grid.DisableSegmentsOf(object);
  PtrArray<cInstance> objects;
  objects.Push(&object);
  SegmentGrid::FindSegmentOwner(first, objects);
  grid.EnableSegmentsInBox(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::WriteInput(data, size, "map.wrf");
  const std::string map = wexo_fuzz::WriteInput(nullptr, 0, "map.map");
  // One grid for all sizes: a rebuild must drop everything of the previous one.
  static SegmentGrid grid;
  for (const auto& [width, height] : {std::pair{1000, 600}, std::pair{0, 0}, std::pair{65280, 65280}}) {
    grid.Build(width, height, map.c_str());
    Check(grid.EntryCount() <= kMaxSegmentCellEntries);
    Check(grid.Segments().size() <= (size < 5 ? 0 : (size - 5) / 21));
    const float halfWidth = static_cast<float>(grid.GridWidth()) / 2;
    const float halfHeight = static_cast<float>(grid.GridHeight()) / 2;
    CheckedQuery(grid, -halfWidth, -halfHeight, halfWidth, halfHeight);
    CheckedQuery(grid, 0, 0, 0, 0);
    int around = 0;
    for (const WallSegment& segment : grid.Segments()) {
      if (around++ == 16) break;
      CheckedQuery(grid, segment.mX1, segment.mY1, segment.mX2, segment.mY2);
    }
    SwitchEdges(grid);
  }
  // Nothing of this input's grid is kept for the next one: what a run leaves allocated makes
  // libFuzzer run the input again looking for a leak.
  grid.Clear();
  return 0;
}

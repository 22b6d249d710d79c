// Seeds of wrf_fuzz: collision caches written by the grid's own encoder (empty, walls and
// platforms of every flag, segments across many cells, coordinates far outside the level and
// not finite), and the damaged shapes the reader must survive: a short record, counts that
// disagree with the length, a header cut short.

#include <cstdint>
#include <limits>
#include <vector>

#include "game/world/SegmentGrid.h"
#include "tests/support/seeds/Seeds.h"

namespace {

std::vector<std::uint8_t> WithCount(std::vector<std::uint8_t> bytes, std::int32_t count) {
  const auto bits = static_cast<std::uint32_t>(count);
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(1 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

}  // namespace

WEXO_SEEDS(wrf) {
  using Wexo::SegmentGrid;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Wexo::WallSegment> level = {
      {-480, 200, 480, 200, 0, Wexo::kSegmentSolid},
      {-200, 100, -100, 100, 0, 0},
      {100, 50, 160, 50, 0, Wexo::kSegmentObjectEdge | Wexo::kSegmentSolid},
      {160, 50, 160, 90, 0, Wexo::kSegmentObjectEdge | Wexo::kSegmentSolid},
      {-500, -300, 500, 290, 0, Wexo::kSegmentSolid | Wexo::kSegmentDusty},
      {0, 0, 0, 0, 0, Wexo::kSegmentSlippery | Wexo::kSegmentDisabled},
  };
  const std::vector<std::uint8_t> walls = SegmentGrid::EncodeWrf(level);
  sink.Add("empty", SegmentGrid::EncodeWrf({}));
  sink.Add("level", walls);
  sink.Add("outside", SegmentGrid::EncodeWrf(std::vector<Wexo::WallSegment>{
                          {-40000, -40000, 40000, 40000, 0, Wexo::kSegmentSolid},
                          {kNaN, 0, 10, kInf, kNaN, 0},
                          {-kInf, 3e38f, kInf, -3e38f, 0, 0xFF}}));
  sink.Add("one_byte_short", std::vector<std::uint8_t>(walls.begin(), walls.end() - 1));
  sink.Add("count_negative", WithCount(walls, -1));
  sink.Add("count_huge", WithCount(walls, INT32_MAX));
  sink.Add("header_cut", std::vector<std::uint8_t>(walls.begin(), walls.begin() + 3));
}

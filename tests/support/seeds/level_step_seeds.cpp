// Seeds of level_step_fuzz: the walls the collision tests stand bodies on (floors, one-way
// platforms stored both ways, walls, slopes, walls 90 and 120 px apart) with the timelines that
// run the hero over them, and hostile walls (huge, zero-length, not finite). Each seed is the
// ".wrf" image after its 32-bit little-endian length, then the timeline.

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "game/world/SegmentGrid.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using Wexo::WallSegment;

std::vector<std::uint8_t> Input(const std::vector<WallSegment>& walls, std::string_view timeline) {
  const std::vector<std::uint8_t> wrf = Wexo::SegmentGrid::EncodeWrf(walls);
  const auto length = static_cast<std::uint32_t>(wrf.size());
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  bytes.insert(bytes.end(), wrf.begin(), wrf.end());
  bytes.insert(bytes.end(), timeline.begin(), timeline.end());
  return bytes;
}

}  // namespace

WEXO_SEEDS(level_step) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const WallSegment floor{-2000, 100, 2000, 100, 0, Wexo::kSegmentSolid};
  constexpr std::string_view kRunRight = "0 key 1 down\n1500 key 1 up\n";
  constexpr std::string_view kRunLeft = "# back and forth\n0 key 0 down\n800 key 0 up\n800 key 1 down\n";
  sink.Add("floor", Input({floor}, kRunRight));
  sink.Add("one_way_both_ways", Input({floor, {-400, 20, 400, 20, 0, 0}, {400, -60, -400, -60, 0, 0}}, kRunLeft));
  sink.Add("walls", Input({floor, {200, 100, 200, -300, 0, Wexo::kSegmentSolid},
                           {-200, -300, -200, 100, 0, Wexo::kSegmentSolid}},
                          kRunRight));
  sink.Add("slopes", Input({floor, {0, 100, 300, 0, 0, Wexo::kSegmentSolid}, {-300, 0, 0, 100, 0, 0}},
                           "0 key 1 down\n100 pointer 400 300\n200 mouse 1 400 300\n"));
  sink.Add("walls_90_apart", Input({floor, {-45, 100, -45, -200, 0, 1}, {45, -200, 45, 100, 0, 1}}, kRunRight));
  sink.Add("walls_120_apart", Input({floor, {-60, 100, -60, -200, 0, 1}, {60, -200, 60, 100, 0, 1}}, kRunLeft));
  sink.Add("hostile", Input({{-1e30f, 50, 1e30f, 50, 0, 1}, {0, 0, 0, 0, 0, 1}, {kNaN, 10, 20, kInf, 0, 0},
                             {-kInf, -kInf, kInf, kInf, 0, 1}},
                            "0 key 1 down\n0 key 9 down\n5 key -1 up\n10 mouse 7 -32768 32767\n"));
  sink.Add("no_walls", Input({}, "0 key 0 down\n"));
}

// Seeds of effect_objects_fuzz: a selector byte (the type's place among 201, 202, 203, 204, 205,
// 210, 214, 1127), then the object's property block as the effect tests write it; with the
// edge values the objects guard against and a block cut inside a value.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace {

using Wexo::PropertyWriter;

std::vector<std::uint8_t> Seed(std::uint8_t selector, const PropertyWriter& block) {
  std::vector<std::uint8_t> bytes{selector};
  const std::vector<std::uint8_t> body = block.Bytes();
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// Writes the six coordinates into the caller's writer and returns that same writer, so a seed can
// chain its own properties behind them. Each seed therefore needs a fresh, named writer; a shared
// one would mix the properties of two objects.
PropertyWriter& Box(PropertyWriter& w) {
  return w.Coord(39, 100).Coord(40, 200).Coord(41, 0).Coord(42, 0).Coord(43, 128).Coord(44, 64);
}

}  // namespace

WEXO_SEEDS(effect_objects) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  PropertyWriter plane;
  sink.Add("plane", Seed(0, Box(plane).Float(72, 0.5f)));
  PropertyWriter planeNan;
  sink.Add("plane_nan_depth", Seed(0, Box(planeNan).Float(72, nan)));
  PropertyWriter mirror;
  // Key 43 is given again after Box, -128 following 128, to try a negative value there;
  // border_flat does the same with key 44.
  sink.Add("mirror", Seed(1, Box(mirror).Float(72, 0.25f).Coord(43, -128)));
  PropertyWriter border;
  sink.Add("border_flat", Seed(2, Box(border).Coord(44, -64)));
  PropertyWriter tile;
  sink.Add("tile", Seed(3, Box(tile).U8(79, 1).S16(80, 500).S16(81, -500).Float(82, 3).Float(83, 2)
                                .Float(84, 20).Float(85, -20).Float(86, 0.5f).Float(87, 1).Float(88, 0.1f)
                                .Float(89, 0.5f).Float(90, 0.9f)));
  PropertyWriter tileWild;
  // -32768 has no positive counterpart in 16 bits, so negating it overflows that type.
  sink.Add("tile_side_7_inf", Seed(3, Box(tileWild).U8(79, 7).S16(80, -32768).Float(82, inf).Float(84, nan)));
  PropertyWriter fall;
  // Key 95 is written as 16 bits here but as 32 bits for the caustic, so its width depends on the
  // object's type.
  sink.Add("waterfall", Seed(4, Box(fall).Float(92, 90).Float(93, 1).Float(94, 1).U16(95, 1000).U8(96, 200)));
  PropertyWriter fallZero;
  sink.Add("waterfall_period_0", Seed(4, Box(fallZero).Float(92, 45).U16(95, 0).U8(96, 255)));
  PropertyWriter light;
  sink.Add("light", Seed(5, Box(light).U32(155, 1000).U32(53, 0).S32(147, 0).S32(148, 0).S32(149, 0)
                                 .S32(150, 0).U8(156, 255)));
  PropertyWriter lightWide;
  // 0xFFFFFFF0 is 16 short of wrapping to 0. The smallest int is spelled as a subtraction because
  // 2147483648 does not fit an int literal.
  sink.Add("light_extreme", Seed(5, Box(lightWide).U32(155, 0xFFFFFFFFu).U32(53, 0xFFFFFFF0u)
                                        .S32(147, 2147483647).S32(151, -2147483647 - 1)));
  PropertyWriter source;
  sink.Add("source_on", Seed(6, Box(source).U8(145, 0)));
  PropertyWriter caustic;
  sink.Add("caustic", Seed(7, Box(caustic).U16(54, 10).U32(95, 1000).U32(53, 0).Float(93, 1).Float(94, 1)));
  PropertyWriter causticHuge;
  // 0x80000000 is one more than the largest signed 32-bit value and turns negative if it is read
  // as signed.
  sink.Add("caustic_half_circle_2_31", Seed(7, Box(causticHuge).U32(95, 0x80000000u).Float(93, inf)));
  PropertyWriter cut;
  std::vector<std::uint8_t> cutBytes = Seed(4, Box(cut).U16(95, 0xBEEF));
  // Key 95 has to be the last property written, so that removing the final byte leaves its
  // two-byte value half there.
  cutBytes.pop_back();
  sink.Add("waterfall_cut_in_95", cutBytes);
}

// Seeds of the tutorial preset and platform property fuzz targets: the preset the sign's tests
// write (and one with a negative talk period), and the property bytes of a travelling path
// elevator with a swaying cloud, a shaking plate and a cracking group, then the same at their
// limits.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace {

std::string TutorialPreset(int period) {
  std::string ini = "[default]\nframes=1\ntime=100\n[idle]\nname=talk.tga\n";
  for (const char* talk : {"speak0", "speak1", "speak2", "speak3", "speak4", "speak5", "direct_left", "direct_right",
                           "direct_up"}) {
    ini += std::string("[") + talk + "]\nname=talk.tga\nframes=4\ntime=400\n";
  }
  return ini + "[snd_talk]\nname=BOX\nperiod=" + std::to_string(period) + "\noffset=0\n";
}

// Little-endian fields in the order the fuzz target reads them.
class Bytes {
 public:
  Bytes& U(std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) mOut.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Bytes& F(float value) {
    std::uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return U(raw, 4);
  }
  std::vector<std::uint8_t> mOut;
};

// Elevator tags 53-66, path points, cloud, plate, group shape.
std::vector<std::uint8_t> Platforms(bool limits) {
  Bytes b;
  const std::uint32_t big = limits ? 0xFFFFFFFFu : 0;
  b.U(big, 4).U(limits ? 0x8000 : 200, 2).U(0, 2).U(limits ? 0x7FFFFFFF : 1000, 4).U(limits ? 1 : 0, 1);
  b.U(10, 2).U(limits ? 0x80000000u : 100, 4).U(limits ? 0xFFCE : 200, 2).U(limits ? 0xFFFFFFFFu : 500, 4);
  b.U(64, 2).U(0, 2).U(1, 1).U(1, 1).U(1, 1);
  b.U(limits ? 8 : 4, 1);
  for (int i = 0; i < (limits ? 8 : 4); ++i) {
    b.U(limits ? 0 : static_cast<std::uint32_t>(100 * (i + 1)), 2).U(limits ? 0 : 40, 2);
  }
  b.F(limits ? -std::numeric_limits<float>::infinity() : 50).F(0);
  b.U(limits ? 0x80000000u : 1000, 4).U(0, 4);
  b.F(20).F(limits ? std::numeric_limits<float>::quiet_NaN() : 0);
  b.U(100, 2).U(100, 2).U(limits ? 0 : 1000, 4);
  b.U(limits ? 15 : 3, 1);
  return b.mOut;
}

}  // namespace

WEXO_SEEDS(tutorial_preset) {
  sink.Add("test_preset", TutorialPreset(100));
  sink.Add("negative_period", TutorialPreset(-5));
}

WEXO_SEEDS(platform_props) {
  sink.Add("travelling", Platforms(false));
  sink.Add("limits", Platforms(true));
}

// Seeds of hazard_objects_fuzz: the property bytes of a bird, a fish, a mine, a press, a spike
// and a trap in the fuzz target's order, then the trap's sound file: the tests' values, the
// extremes (int16 ends, a fuse of -1, a burst of 65535, kinds 255) and all zeros.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

namespace {

// Little-endian values of the given byte counts.
std::string Bytes(const std::vector<std::pair<std::int64_t, int>>& values) {
  std::string out;
  for (const auto& [value, bytes] : values) {
    const auto u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  return out;
}

// The trap's sections with every sound.
std::string TrapSounds() {
  Wexo::testing::IniWriter ini;
  for (const char* s : {"acid", "forest_cone", "lava_cone", "lava_volcano", "icecle", "snow_volcano", "bullet",
                        "kaktus"}) {
    ini.Section(s).Key("shake", "HERO_MONSTER").Key("start", "HERO_MONSTER").Key("fall", std::string(40, 'f'));
  }
  return ini.Text();
}

// Bird: kind, wait, period, patrol x, patrol y, kind value. Fish: kind, wait, period, boost
// reach, jump power, jump height, patrol x, patrol y, kind value. Mine: phase, amplitudes,
// periods. Press: travel, down, back, hold, wait, offset, start state. Spike: kind. Trap: kind,
// ranges, shakes, spin, bounce, keep, kickable, re-arm, grow, shake time, trigger time, launch,
// random, acceleration, maximum speed, fuse, burst, pause.
std::string Record(std::int64_t kind, std::int64_t small, std::int64_t s16, std::int64_t s32, std::int64_t u32) {
  return Bytes({{kind, 1}, {small, 2}, {small, 2}, {s16, 2}, {s16, 2}, {u32, 4},
                {kind, 1}, {small, 2}, {small, 2}, {small, 2}, {small, 2}, {s16, 2}, {s16, 2}, {s16, 2}, {u32, 4},
                {u32, 4}, {s16, 2}, {s16, 2}, {s16, 2}, {s16, 2},
                {s16, 2}, {s16, 2}, {small, 2}, {small, 2}, {small, 2}, {small, 2}, {small, 2}, {kind, 1},
                {kind, 1},
                {kind, 1}, {s16, 2}, {s16, 2}, {s16, 2}, {s16, 2}, {kind, 1}, {kind, 1}, {kind, 1}, {kind, 1},
                {s32, 4}, {s32, 4}, {s32, 4}, {s32, 4}, {s16, 2}, {s16, 2}, {s16, 2}, {s16, 2}, {s16, 2},
                {s16, 2}, {s16, 2}, {s32, 4}, {small, 2}, {u32, 4}});
}

}  // namespace

WEXO_SEEDS(hazard_objects) {
  sink.Add("working", Record(1, 500, 100, 1000, 200) + TrapSounds());
  sink.Add("zeros", Record(0, 0, 0, 0, 0));
  sink.Add("extremes", Record(255, 65535, -32768, -1, 0xFFFFFFFF) + TrapSounds());
  sink.Add("high_ends", Record(2, 1, 32767, 2147483647, 1));
  sink.Add("bytes", std::string("\x04\xff\x00\x80", 4));
}

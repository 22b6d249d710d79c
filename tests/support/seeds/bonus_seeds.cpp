// Seeds of bonus_ini_fuzz and entrance_fuzz: the tests' fixture files and variants the readers
// must survive (periods of 0, channels pushed below 0 and past any limit, a long sound, no glow
// image), and gate inputs with faces of 0 x 0, 16 x 16 and 64 x 64 pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/BonusFixtures.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

namespace {

// Lays out one width byte, one height byte, width * height grey pixels of four bytes each, then
// the ini text up to the end of the input. A 64 x 64 face puts 2 + 16384 bytes ahead of the ini.
// Both sides must stay within 0 to 255, or the size bytes would wrap and no longer match the pixel
// count.
std::vector<std::uint8_t> GateInput(int width, int height, std::uint8_t alpha, const std::string& ini) {
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height)};
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), {90, 90, 90, alpha});
  out.insert(out.end(), ini.begin(), ini.end());
  return out;
}

}  // namespace

WEXO_SEEDS(bonus_ini) {
  using Wexo::testing::IniWriter;
  const std::string fixture = Wexo::testing::BonusIniFixture().Text();
  sink.Add("fixture", fixture);
  // Gathers numbers at or past the ends of their types: 1e39 is above the largest float, about
  // 3.4e38, and glow_g1 and glow_delta_g1 are both 2147483647, so their sum does not fit a 32-bit
  // int.
  sink.Add("still_and_wild", IniWriter()
                                 .Section("coin_small")
                                 .Key("glow0", "glow.tga")
                                 .Key("glow_rotate_period0", "5")
                                 .Key("glow_color_period0", "0")
                                 .Key("glow_r0", "-2147483648")
                                 .Key("glow_delta_r0", "-1e30")
                                 .Key("glow_delta_a0", "nan")
                                 .Key("glow_size0", "1e39")
                                 .Key("glow1", "glow.tga")
                                 .Key("glow_rotate_period1", "-2147483648")
                                 .Key("glow_g1", "2147483647")
                                 .Key("glow_delta_g1", "2147483647")
                                 .Section("life")
                                 .Key("destroy_time", "-5")
                                 .Section("armor")
                                 .Key("destroy_time", "99999999")
                                 .Text());
  // The score of -70000 lies below the 16-bit minimum of -32768.
  sink.Add("long_sound", IniWriter().Section("lucky_star").Key("sound", std::string(600, 'x')).Key("score", "-70000").Text());
}

WEXO_SEEDS(entrance) {
  const std::string fixture = Wexo::testing::EntranceIniFixture().Text();
  sink.Add("face_64", GateInput(64, 64, 255, fixture));
  sink.Add("face_16", GateInput(16, 16, 128, fixture));
  // The sides differ, so a reader that swapped width and height would not go unnoticed as with a
  // square face.
  sink.Add("face_transparent", GateInput(32, 8, 0, fixture));
  // With no pixels, the ini text starts at the third byte.
  sink.Add("no_face", GateInput(0, 0, 0, fixture));
  sink.Add("no_ini", GateInput(8, 8, 255, ""));
}

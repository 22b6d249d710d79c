/*
 * Composes the INI text for bonuses and for the exit gate, and lists the images that text names
 * with their sizes. The sizes and the frame counts in the text depend on each other, so a change
 * to one needs the matching change to the other. Nothing is written to disk here: callers get an
 * IniWriter and the image lists, and create the files themselves.
 */
#include "tests/support/game/BonusFixtures.h"

#include <string>

#include "game/world/BonusKind.h"

namespace Wexo::testing {

IniWriter BonusIniFixture() {
  IniWriter ini;
  // The frame count and time appear only in this section; the sections of the single kinds leave
  // them out.
  ini.Section("default").Key("frames", "4").Key("time", "400");
  for (int kind = 0; kind < kBonusKindCount; ++kind) {
    // Everything is derived from the kind's index, so kind 2 has score 30 and sound "BONUS_2", and
    // a test can tell from a value which kind it came from.
    ini.Section(kBonusKindNames[kind])
        .Key("score", std::to_string(10 * (kind + 1)))
        .Key("sound", "BONUS_" + std::to_string(kind))
        .Key("name", "coin.tga")
        .Key("sprx", "-8").Key("spry", "-8")
        .Key("bbx", "-8").Key("bby", "-8").Key("bbxs", "16").Key("bbys", "16")
        .Key("destroy_time", kind == kBonusKindLife || kind == kBonusKindArmor ? "3000" : "0");
    // Ends the section here for kinds without glows; only the two named kinds go on to the keys
    // below.
    if (kind != kBonusKindCoinSmall && kind != kBonusKindLuckyStar) continue;
    // The digit is appended to each key, giving "glow0" and "glow_size0", then "glow1" and
    // "glow_size1". The deltas cover positive, zero and negative values.
    for (const char* n : {"0", "1"}) {
      const std::string g(n);
      ini.Key("glow" + g, "glow.tga")
          .Key("glow_rotate_period" + g, "4000")
          .Key("glow_r" + g, "100").Key("glow_g" + g, "100").Key("glow_b" + g, "100").Key("glow_a" + g, "100")
          .Key("glow_delta_r" + g, "100").Key("glow_delta_g" + g, "50")
          .Key("glow_delta_b" + g, "0").Key("glow_delta_a" + g, "-50")
          .Key("glow_color_period" + g, "1000")
          .Key("glow_size" + g, "40");
    }
  }
  return ini;
}

IniWriter EntranceIniFixture() {
  IniWriter ini;
  ini.Section("eye_plate").Key("x", "10").Key("y", "4").Key("image", "eye_plate.tga");
  ini.Section("eye").Key("radius", "5").Key("x0", "20").Key("y0", "10").Key("x1", "44").Key("y1", "10")
      .Key("image", "eye.tga");
  ini.Section("crystal").Key("x", "16").Key("y", "20").Key("image", "crystal.tga");
  ini.Section("gate").Key("x", "8").Key("y", "30").Key("image", "gate.tga").Key("blink", "blink.tga");
  ini.Section("flag").Key("name", "flag.tga").Key("frames", "2").Key("time", "200")
      .Key("sprx", "-8").Key("spry", "0").Key("bbx", "-8").Key("bby", "0").Key("bbxs", "16").Key("bbys", "12");
  return ini;
}

const std::vector<FixtureImage>& BonusFixtureImages() {
  // The coin's 64 rows are 4 frames of 16, stacked downwards. The list is built on the first call
  // and shared by later ones, so the returned reference stays valid.
  static const std::vector<FixtureImage> images = {{"coin.tga", 16, 64}, {"glow.tga", 32, 32}};
  return images;
}

const std::vector<FixtureImage>& EntranceFixtureImages() {
  // The flag's 24 rows are 2 frames of 12, matching its "frames" and "bbys" keys.
  static const std::vector<FixtureImage> images = {{"eye_plate.tga", 44, 12}, {"eye.tga", 5, 7},
                                                   {"crystal.tga", 20, 30},  {"gate.tga", 48, 34},
                                                   {"blink.tga", 64, 64},    {"flag.tga", 16, 24}};
  return images;
}

}  // namespace Wexo::testing

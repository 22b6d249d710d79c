#pragma once
// The bonus and exit-gate data of the tests: "bonus.ini" with every kind and "entrance.ini",
// as INI text a test writes where it likes (mixed-case paths included), and the names and sizes
// of the images both files name.

#include <string>
#include <vector>

#include "tests/support/game/IniWriter.h"

namespace Wexo::testing {

struct FixtureImage {
  const char* name;
  int width;
  int height;
};

// Every kind: score 10 x (kind + 1), sound "BONUS_<kind>", animation "coin.tga" of 4 frames
// (16 x 16, hot spot at the centre), destroy time 0. Kinds 0 and 18 have both glows
// ("glow.tga"), the others none. Life and armor have destroy time 3000.
IniWriter BonusIniFixture();

// An eye plate at (10, 4), eyes of radius 5 at (20, 10) and (44, 10), the crystal at (16, 20),
// the gate at (8, 30) with its blink image, and a flag of 2 frames 16 x 12.
IniWriter EntranceIniFixture();

// The images the two fixtures name.
const std::vector<FixtureImage>& BonusFixtureImages();
const std::vector<FixtureImage>& EntranceFixtureImages();

}  // namespace Wexo::testing

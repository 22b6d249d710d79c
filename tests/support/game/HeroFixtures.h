#pragma once
// The hero's cat.ini as the tests and the fuzz seeds use it: a "default" section, the
// animation sections with their strips (two jump sections sharing one strip) and the periodic
// sounds.

#include <string>

namespace wexo_game_test {

// Where the hero looks for its file.
inline constexpr const char* kHeroIniFile = "Data/Objects/Hero/Cat.ini";

// The cat.ini text: "jump_up" has 6 frames, "jump_down" 4, both on "jump.tga"; every other
// animation takes 2 frames and 100 ms from "default" ("stand", "run", "win", "idle3", "idle3_in",
// "damage", "kick" and the three swimming ones have strips too; "swim" has a box 30 high from -30, "crouch", on
// the stand strip, one 26 high from -26);
// "snd_<n>" names sound "SND_<n>" with period 1000 + n and offset n.
std::string HeroIniText();
// Writes the text as the hero's cat.ini and a 64 x 64 strip for every image it names.
void WriteHeroFiles();

}  // namespace wexo_game_test

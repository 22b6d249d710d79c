/*
 * Composes the hero's INI text in memory, section by section, and writes no file itself. The
 * "default" section goes first with the frame count, timing, box and sprite offset, and the
 * sections after it write just the keys that belong to them.
 */
#include "tests/support/game/HeroFixtures.h"

#include <iterator>
#include <string>

#include "tests/support/game/IniWriter.h"

namespace wexo_game_test {

namespace {

// The order matters: the index becomes the sound's number, period and offset, so "snd_crouch" at
// index 2 gets SND_2, 1002 and 2. An entry put in the middle renumbers those after it.
constexpr const char* kSoundSections[] = {"snd_run",  "snd_walk", "snd_crouch", "snd_stair",
                                          "snd_rope", "snd_swim", "snd_clime",  "snd_air_warning"};

}  // namespace

std::string HeroIniText() {
  Wexo::testing::IniWriter ini("\r\n");
  // The box runs from -40 to -40 + 40 = 0. The "swim" and "crouch" boxes below are lower but also
  // end at 0 (-30 + 30, -26 + 26), so a change to one key of such a pair needs the other.
  ini.Section("default")
      .Key("frames", "2")
      .Key("time", "100")
      .Key("bbx", "-10")
      .Key("bby", "-40")
      .Key("bbxs", "20")
      .Key("bbys", "40")
      .Key("sprx", "-32")
      .Key("spry", "-64");
  for (const char* section : {"stand", "win", "idle3", "idle3_in", "swim_idle", "swim_idle_in", "damage", "kick"}) {
    ini.Section(section).Key("name", "data\\objects\\hero\\stand.tga");
  }
  // The surface is judged by this box, whatever animation plays.
  ini.Section("swim").Key("name", "data\\objects\\hero\\stand.tga").Key("bby", "-30").Key("bbys", "30");
  // Slinking, the cat passes under a roof the standing cat meets.
  ini.Section("crouch").Key("name", "data\\objects\\hero\\stand.tga").Key("bby", "-26").Key("bbys", "26");
  ini.Section("run").Key("name", "data\\objects\\hero\\run.tga").Key("frames", "4").Key("time", "400");
  ini.Section("jump_up").Key("name", "data\\objects\\hero\\jump.tga").Key("frames", "6");
  ini.Section("jump_down").Key("name", "data\\objects\\hero\\jump.tga").Key("frames", "4");
  for (int k = 0; k < static_cast<int>(std::size(kSoundSections)); ++k) {
    ini.Section(kSoundSections[k])
        .Key("name", "SND_" + std::to_string(k))
        .Key("period", std::to_string(1000 + k))
        .Key("offset", std::to_string(k));
  }
  return ini.Text();
}

}  // namespace wexo_game_test

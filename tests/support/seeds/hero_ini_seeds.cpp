// Seeds of hero_ini_fuzz: the tests' cat.ini and its variants the hero must survive: no
// sections, "default" only, 0 and 65535 frames, time 0, huge and negative boxes, a long name.

#include <string>

#include "tests/support/game/HeroFixtures.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(hero_ini) {
  using Wexo::testing::IniWriter;
  const std::string fixture = wexo_game_test::HeroIniText();
  sink.Add("fixture", fixture);
  // The keys stand ahead of any section header, so they belong to no section.
  sink.Add("no_sections", std::string("frames=4\r\ntime=400\r\nname=data\\objects\\hero\\jump.tga\r\n"));
  sink.Add("default_only", IniWriter()
                               .Section("default")
                               .Key("name", "data\\objects\\hero\\jump.tga")
                               .Key("frames", "4")
                               .Key("time", "400")
                               .Key("bbxs", "20")
                               .Key("bbys", "40")
                               .Text());
  // The changed section goes ahead of the fixture, so a reader going from the top meets it first
  // and still finds the rest of a working file behind it. Where the fixture has the same section,
  // the file holds it twice.
  sink.Add("zero_frames", IniWriter().Section("default").Key("frames", "0").Key("time", "100").Text() + fixture);
  // 65535 is the largest unsigned 16-bit count; sharing a time of 1 among that many frames gives 0
  // in whole numbers.
  sink.Add("many_frames", IniWriter().Section("run").Key("frames", "65535").Key("time", "1").Text() + fixture);
  // Any division by these times would be a division by zero, both for the two frames in "default"
  // and for "die" and "win", which set nothing else.
  sink.Add("time_zero", IniWriter()
                            .Section("default")
                            .Key("frames", "2")
                            .Key("time", "0")
                            .Section("die")
                            .Key("time", "0")
                            .Section("win")
                            .Key("time", "0")
                            .Text() +
                            fixture);
  // Mixes the ends of the 16-bit range with values beyond it: cut to 16 bits, -40000 would become
  // 25536 and change its sign. The sprite offsets are the two ends of a 32-bit int. No fixture
  // follows, so these values are the only ones in the file.
  sink.Add("huge_boxes", IniWriter()
                             .Section("default")
                             .Key("frames", "2")
                             .Key("time", "100")
                             .Key("bbx", "-32768")
                             .Key("bby", "99999999")
                             .Key("bbxs", "32767")
                             .Key("bbys", "-40000")
                             .Key("sprx", "2147483647")
                             .Key("spry", "-2147483648")
                             .Text());
  // The image name is 604 characters long with its extension at the very end, so cutting it loses
  // ".tga". The second section tries the same length in a section header.
  sink.Add("long_name", IniWriter()
                            .Section("stand")
                            .Key("name", std::string(600, 'n') + ".tga")
                            .Section(std::string(600, 's'))
                            .Key("frames", "3")
                            .Text() +
                            fixture);
}

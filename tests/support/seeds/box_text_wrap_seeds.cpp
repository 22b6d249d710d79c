// Seeds of box_text_wrap_fuzz: the texts the program's boxes show (a damaged player file, a
// resource that failed to load, a refused level) at a box's width and at narrow ones, and the
// shapes the wrapping treats apart: long paths without spaces, runs of spaces, line ends.

#include <cstdint>
#include <string>

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(box_text_wrap) {
  const struct {
    const char* name;
    std::uint8_t columns;
    std::string text;
  } seeds[] = {
      {"player_file", 92,
       "The player file /home/someone/.local/share/wexo/profile.dat is damaged; it is kept as "
       "profile.dat.bad and a new one is started."},
      {"resource_path", 40,
       "Failed to load sound: data\\sounds\\a_very_long_folder_name\\splash_of_water_in_a_pond.ogg"},
      {"refused_level", 20, "Level\r\nThe level test.map cannot be played:\r\nit holds no hero.\r\n"},
      {"no_spaces", 7, std::string(60, 'x')},
      {"runs_of_spaces", 5, "   a    bb     ccc      " + std::string(12, ' ') + "d"},
      {"slashes", 6, "a/b/c/d\\e\\f/ghijklmnop/q"},
      {"high_bytes", 9, "caf\xe9 \x80\x93\x94 \xff\xfe na\xefve r\xe9sum\xe9 \x85\x85\x85\x85"},
      {"lone_carriage_returns", 3, "a\rb\r\rc\r\n\r\n\n"},
      {"one_column", 0, "ab c/d  e"},
  };
  for (const auto& seed : seeds) {
    std::string input(1, static_cast<char>(seed.columns));
    input += seed.text;
    sink.Add(seed.name, input);
  }
}

// Seeds of splash_fuzz: the first byte chooses the pictures, the rest is "param.ini": the tests'
// sequence (pub, dev, splash00; no splash01), no picture, fade time 0, negative and huge times,
// colours out of range and a file without sections.

#include <string>

#include "tests/support/game/SplashParams.h"
#include "tests/support/seeds/Seeds.h"

namespace {

std::string Params(const char* show, const char* fade, const char* red) {
  return Wexo::testing::SplashParams(show, fade, red).Text();
}

}  // namespace

WEXO_SEEDS(splash) {
  sink.Add("sequence", std::string(1, '\x0E') + Params("100", "200", "10"));
  sink.Add("no_picture", std::string(1, '\0') + Params("100", "200", "10"));
  sink.Add("fade_zero", std::string(1, '\x1F') + Params("0", "0", "10"));
  sink.Add("negative", std::string(1, '\x04') + Params("-100", "-2147483648", "-5"));
  sink.Add("huge", std::string(1, '\x04') + Params("2147483647", "2147483647", "99999"));
  sink.Add("no_sections", std::string(1, '\x04') + "show_time=5\nfade_time=5\n");
}

#pragma once
// The splash screen's "param.ini" as the tests and the fuzz seeds write it: the two times and a
// background colour whose red channel varies (green 2, blue 3).

#include <string_view>

#include "tests/support/game/IniWriter.h"

namespace Wexo::testing {

inline IniWriter SplashParams(std::string_view show, std::string_view fade, std::string_view red) {
  IniWriter ini;
  ini.Section("main").Key("show_time", show).Key("fade_time", fade);
  ini.Section("back_color").Key("red", red).Key("green", "2").Key("blue", "3");
  return ini;
}

}  // namespace Wexo::testing

#pragma once
// What a screen is built from: its layout section and, for some, extra arguments.

#include <string>

namespace Wexo {

struct ScreenArgs {
  std::string layout;
  std::string slideSet;  // slide screens only
  int ownId = -1;        // slide screens only
  int nextId = -1;       // slide screens only
  bool fromElsewhere = false;  // the shop: opened from any screen but the main menu
};

}  // namespace Wexo

#pragma once
// Which class builds the screen of each id. Each screen's own code registers its class; an id
// without one gets a placeholder screen on the id's layout section.

#include <utility>

#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/ScreenArgs.h"

namespace Wexo {

using ScreenMaker = CBaseMenu* (*)(const ScreenArgs& args);

// A null maker forgets the id's class; ids outside 0-16 are ignored.
void RegisterScreenClass(int id, ScreenMaker maker);
// The registered class's screen, else a PlaceholderScreen; null for an id outside 0-16.
CBaseMenu* CreateScreenById(int id, const ScreenArgs& args);

// A screen without behaviour of its own: its section's objects, and what it was built from.
class PlaceholderScreen : public CBaseMenu {
 public:
  PlaceholderScreen(int id, ScreenArgs args)
      : CBaseMenu(args.layout), mId(id), mArgs(std::move(args)) {}

  int mId;
  ScreenArgs mArgs;
};

}  // namespace Wexo

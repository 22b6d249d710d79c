/*
 * Keeps one maker function per screen id in a fixed array, so a later registration for an id
 * replaces the earlier one and creation is an index lookup.
 */
#include "game/screens/menus/ScreenTable.h"

namespace Wexo {

namespace {

constexpr int kScreenIds = 17;
ScreenMaker gScreenMakers[kScreenIds] = {};

}  // namespace

void RegisterScreenClass(int id, ScreenMaker maker) {
  if (id >= 0 && id < kScreenIds) gScreenMakers[id] = maker;
}

CBaseMenu* CreateScreenById(int id, const ScreenArgs& args) {
  if (id < 0 || id >= kScreenIds) return nullptr;
  if (gScreenMakers[id] != nullptr) return gScreenMakers[id](args);
  return new PlaceholderScreen(id, args);
}

}  // namespace Wexo

/*
 * Holds the pointer through which screens reach the application, null at first.
 */
#include "game/screens/menus/ScreenHost.h"

namespace Wexo {

ScreenHost* gScreenHost = nullptr;

}  // namespace Wexo

#include "game/world/cContext.h"

namespace Wexo {

cContext* gRunningLevel = nullptr;

}  // namespace Wexo

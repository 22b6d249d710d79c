#include "game/world/cHero.h"

namespace Wexo {

void cHero::OnMouse(int /*mode*/, std::int16_t /*x*/, std::int16_t /*y*/) {}

}  // namespace Wexo

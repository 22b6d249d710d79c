#include "game/enemies/EnemyClasses.h"

namespace Wexo {

// The enemies register here as their classes arrive; until then their ids make placeholders.
void RegisterEnemyClasses() {}

}  // namespace Wexo

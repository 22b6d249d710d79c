#pragma once
// Registers the level-object classes of the enemies folder with the object factory.

namespace Wexo {

void RegisterEnemyClasses();

}  // namespace Wexo

#include "game/screens/LevelObjectClasses.h"

#include "game/effects/EffectClasses.h"
#include "game/enemies/EnemyClasses.h"
#include "game/objects/ObjectClasses.h"
#include "game/screens/CMapMenu.h"

namespace Wexo {

void RegisterScreenClasses() {
  RegisterWorldMapScreens();
}

void RegisterLevelObjectClasses() {
  RegisterObjectClasses();
  RegisterEnemyClasses();
  RegisterEffectClasses();
  RegisterScreenClasses();
}

}  // namespace Wexo

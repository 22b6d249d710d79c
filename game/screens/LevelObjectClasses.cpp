/*
 * Gathers the registration of object, enemy, effect and screen classes behind one call, which runs
 * the four groups in that order; the screens' share is split again into level play, story and
 * menu.
 */
#include "game/screens/LevelObjectClasses.h"

#include "game/effects/EffectClasses.h"
#include "game/enemies/EnemyClasses.h"
#include "game/objects/ObjectClasses.h"
#include "game/screens/CGameOver.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CSlideMenu.h"

namespace Wexo {

// The world map's classes register here as they arrive.
void RegisterScreenClasses() {
  RegisterLevelPlayScreens();
  RegisterStoryScreens();
  RegisterMenuScreens();
}

void RegisterLevelObjectClasses() {
  RegisterObjectClasses();
  RegisterEnemyClasses();
  RegisterEffectClasses();
  RegisterScreenClasses();
}

}  // namespace Wexo

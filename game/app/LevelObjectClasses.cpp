#include "game/app/LevelObjectClasses.h"

#include "game/effects/EffectClasses.h"
#include "game/enemies/EnemyClasses.h"
#include "game/objects/ObjectClasses.h"
#include "game/screens/level/CGameOver.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/menus/CMainMenu.h"
#include "game/screens/sprites/SpriteClasses.h"
#include "game/screens/story/CSlideMenu.h"

namespace Wexo {

void RegisterScreenClasses() {
  RegisterLevelPlayScreens();
  RegisterStoryScreens();
  RegisterMenuScreens();
  RegisterWorldMapScreens();
}

void RegisterLevelObjectClasses() {
  RegisterObjectClasses();
  RegisterEnemyClasses();
  RegisterEffectClasses();
  RegisterLayoutSpriteClasses();
  RegisterScreenClasses();
}

}  // namespace Wexo

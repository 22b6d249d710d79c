#include "game/app/LevelObjectClasses.h"

#include "game/effects/EffectClasses.h"
#include "game/enemies/EnemyClasses.h"
#include "game/objects/ObjectClasses.h"
#include "game/screens/CGameOver.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CMapMenu.h"
#include "game/screens/CSlideMenu.h"
#include "game/screens/sprites/SpriteClasses.h"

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

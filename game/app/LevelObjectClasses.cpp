/*
 * Gathers the game's class registrations behind two entry points. RegisterLevelObjectClasses runs
 * the object, enemy, effect and layout sprite groups and then RegisterScreenClasses, so one call
 * to it covers the screens too.
 */
#include "game/app/LevelObjectClasses.h"

#include <new>

#include "game/app/GameApp.h"
#include "game/effects/EffectClasses.h"
#include "game/enemies/EnemyClasses.h"
#include "game/objects/ObjectClasses.h"
#include "game/screens/level/CGameOver.h"
#include "game/screens/level/CLoadingMenuGame.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/menus/CMainMenu.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/menus/cIntroSplash.h"
#include "game/screens/sprites/SpriteClasses.h"
#include "game/screens/story/CSlideMenu.h"

namespace Wexo {

void RegisterScreenClasses() {
  RegisterLevelPlayScreens();
  RegisterLoadingScreens();
  RegisterStoryScreens();
  RegisterMenuScreens();
  RegisterWorldMapScreens();
  // Unlike the groups above, the splash is registered here directly. The nothrow new yields null
  // when memory runs out, which fits CreateScreen's promise of null for a screen that cannot be
  // built.
  RegisterScreenClass(SCREEN_SPLASH, [](const ScreenArgs& args) -> CBaseMenu* {
    return new (std::nothrow) cIntroSplash(args.layout);
  });
}

void RegisterLevelObjectClasses() {
  RegisterObjectClasses();
  RegisterEnemyClasses();
  RegisterEffectClasses();
  RegisterLayoutSpriteClasses();
  RegisterScreenClasses();
}

}  // namespace Wexo

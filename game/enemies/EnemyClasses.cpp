/*
 * Ties each enemy type number to the function that makes its object.
 */
#include "game/enemies/EnemyClasses.h"

#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cSpike.h"
#include "game/enemies/cTrap.h"
#include "game/enemies/cWarrior.h"
#include "game/world/CreateObject.h"

namespace Wexo {

// Has to run before objects of these types are requested from the factory. A new enemy class needs
// its own line here and its header above.
void RegisterEnemyClasses() {
  RegisterObjectMaker(kTypeWarrior, &MakeObject<cWarrior>);
  RegisterObjectMaker(kTypeBombBird, &MakeObject<cBombBird>);
  RegisterObjectMaker(kTypeFish, &MakeObject<cFishWarrior>);
  RegisterObjectMaker(kTypeMine, &MakeObject<cMine>);
  RegisterObjectMaker(kTypePress, &MakeObject<cPressUnit>);
  RegisterObjectMaker(kTypeSpike, &MakeObject<cSpike>);
  RegisterObjectMaker(kTypeTrap, &MakeObject<cTrap>);
}

}  // namespace Wexo

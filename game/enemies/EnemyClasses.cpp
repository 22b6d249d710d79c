#include "game/enemies/EnemyClasses.h"

#include "game/enemies/cBullet.h"
#include "game/enemies/cWarrior.h"
#include "game/world/CreateObject.h"

namespace Wexo {

void RegisterEnemyClasses() {
  RegisterObjectMaker(kTypeWarrior, &MakeObject<cWarrior>);
  RegisterObjectMaker(kTypeProjectile, &MakeObject<cBullet>);
}

}  // namespace Wexo

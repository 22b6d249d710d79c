/*
 * Pairs numeric type ids with factory functions, so that an object can be made from its number by
 * code that does not know its class. The function keeps no state: its calls hand
 * RegisterObjectMaker an id and the address of a MakeObject instantiation. A class added to the
 * list needs its header included here too, because the instantiation names the class.
 */
#include "game/objects/ObjectClasses.h"

#include "game/objects/cBox.h"
#include "game/objects/cBubble.h"
#include "game/objects/cBubbleSource.h"
#include "game/objects/cBullet.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cCloud.h"
#include "game/objects/cDestroySurface.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cElevator.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cLaunchStone.h"
#include "game/objects/cRollingBarell.h"
#include "game/objects/cRollingStone.h"
#include "game/objects/cStair.h"
#include "game/objects/cStaticCoin.h"
#include "game/objects/cTutorial.h"
#include "game/world/CreateObject.h"

namespace Wexo {

// The ids are registered when this is called, not during static initialisation, so the call has to
// come before an object of these types is wanted by id.
void RegisterObjectClasses() {
  RegisterObjectMaker(cStaticCoin::kTypeId, &MakeObject<cStaticCoin>);
  // This id and the one for cCannon are plain numbers, so a change to either must be repeated here
  // by hand; the kTypeId entries follow their class.
  RegisterObjectMaker(1104, &MakeObject<cCheckpoint>);
  RegisterObjectMaker(cEntrance::kTypeId, &MakeObject<cEntrance>);
  RegisterObjectMaker(cEntranceFlag::kTypeId, &MakeObject<cEntranceFlag>);
  RegisterObjectMaker(1115, &MakeObject<cCannon>);
  RegisterObjectMaker(cDynamicCoin::kTypeId, &MakeObject<cDynamicCoin>);
  RegisterObjectMaker(cBubbleSource::kTypeId, &MakeObject<cBubbleSource>);
  RegisterObjectMaker(cTutorial::kTypeId, &MakeObject<cTutorial>);
  RegisterObjectMaker(cDestroySurface::kTypeId, &MakeObject<cDestroySurface>);
  RegisterObjectMaker(cCloud::kTypeId, &MakeObject<cCloud>);
  RegisterObjectMaker(cElevator::kTypeId, &MakeObject<cElevator>);
  RegisterObjectMaker(cBox::kTypeId, &MakeObject<cBox>);
  RegisterObjectMaker(cFallSurface::kTypeId, &MakeObject<cFallSurface>);
  RegisterObjectMaker(cBubble::kTypeId, &MakeObject<cBubble>);
  RegisterObjectMaker(cJumpadBack::kTypeId, &MakeObject<cJumpadBack>);
  RegisterObjectMaker(cJumpad::kTypeId, &MakeObject<cJumpad>);
  RegisterObjectMaker(cStair::kTypeId, &MakeObject<cStair>);
  RegisterObjectMaker(cRollingStone::kTypeId, &MakeObject<cRollingStone>);
  RegisterObjectMaker(cRollingBarell::kTypeId, &MakeObject<cRollingBarell>);
  RegisterObjectMaker(cLaunchStone::kTypeId, &MakeObject<cLaunchStone>);
  RegisterObjectMaker(kTypeProjectile, &MakeObject<cBullet>);
}

}  // namespace Wexo

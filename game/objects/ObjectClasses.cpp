#include "game/objects/ObjectClasses.h"

#include "game/objects/cBubbleSource.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/objects/cStaticCoin.h"
#include "game/world/CreateObject.h"

namespace Wexo {

void RegisterObjectClasses() {
  RegisterObjectMaker(cStaticCoin::kTypeId, &MakeObject<cStaticCoin>);
  RegisterObjectMaker(1104, &MakeObject<cCheckpoint>);
  RegisterObjectMaker(cEntrance::kTypeId, &MakeObject<cEntrance>);
  RegisterObjectMaker(cEntranceFlag::kTypeId, &MakeObject<cEntranceFlag>);
  RegisterObjectMaker(1115, &MakeObject<cCannon>);
  RegisterObjectMaker(cDynamicCoin::kTypeId, &MakeObject<cDynamicCoin>);
  RegisterObjectMaker(1120, &MakeObject<cBubbleSource>);
}

}  // namespace Wexo

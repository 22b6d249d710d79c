#include "game/objects/ObjectClasses.h"

#include "game/objects/cBubbleSource.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cEntranceFlag.h"
#include "game/world/CreateObject.h"

namespace Wexo {

void RegisterObjectClasses() {
  RegisterObjectMaker(1104, &MakeObject<cCheckpoint>);
  RegisterObjectMaker(1106, &MakeObject<cEntranceFlag>);
  RegisterObjectMaker(1115, &MakeObject<cCannon>);
  RegisterObjectMaker(1120, &MakeObject<cBubbleSource>);
}

}  // namespace Wexo

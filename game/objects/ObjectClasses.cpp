#include "game/objects/ObjectClasses.h"

#include <new>

#include "game/objects/cBubbleSource.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cEntranceFlag.h"
#include "game/world/CreateObject.h"

namespace Wexo {

namespace {

template <typename T>
cInstance* Make() {
  return new (std::nothrow) T();
}

}  // namespace

void RegisterObjectClasses() {
  RegisterObjectMaker(1104, &Make<cCheckpoint>);
  RegisterObjectMaker(1106, &Make<cEntranceFlag>);
  RegisterObjectMaker(1115, &Make<cCannon>);
  RegisterObjectMaker(1120, &Make<cBubbleSource>);
}

}  // namespace Wexo

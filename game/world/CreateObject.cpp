#include "game/world/CreateObject.h"

#include <new>

#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cOmni.h"
#include "game/world/cWayPoint.h"

namespace Wexo {

cInstance* CreateObject(std::int16_t type) {
  switch (type) {
    case kTypeLayer: return new (std::nothrow) cLayer();
    case kTypeOmni: return new (std::nothrow) cOmni();
    case kTypeFolder: return new (std::nothrow) cFolder();
    case kTypeWayPoint: return new (std::nothrow) cWayPoint();
    default: return new (std::nothrow) cDynamic();
  }
}

}  // namespace Wexo

#include "game/effects/EffectClasses.h"

#include "game/effects/cWaterfall.h"
#include "game/world/CreateObject.h"

namespace Wexo {

void RegisterEffectClasses() { RegisterObjectMaker(205, &MakeObject<cWaterfall>); }

}  // namespace Wexo

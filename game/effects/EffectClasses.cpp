#include "game/effects/EffectClasses.h"

#include <new>

#include "game/effects/cWaterfall.h"
#include "game/world/CreateObject.h"

namespace Wexo {

namespace {

cInstance* MakeWaterfall() { return new (std::nothrow) cWaterfall(); }

}  // namespace

void RegisterEffectClasses() { RegisterObjectMaker(205, &MakeWaterfall); }

}  // namespace Wexo

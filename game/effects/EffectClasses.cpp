#include "game/effects/EffectClasses.h"

#include <new>

#include "game/effects/cBlinkLight.h"
#include "game/effects/cEffectSource.h"
#include "game/effects/cSkewTile.h"
#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "game/world/CreateObject.h"

namespace Wexo {

namespace {

template <typename T>
cInstance* Make() {
  return new (std::nothrow) T();
}

}  // namespace

void RegisterEffectClasses() {
  RegisterObjectMaker(201, &Make<cWaterPlane>);
  RegisterObjectMaker(202, &Make<cWaterMirror>);
  RegisterObjectMaker(203, &Make<cWaterBorder>);
  RegisterObjectMaker(204, &Make<cSkewTile>);
  RegisterObjectMaker(205, &Make<cWaterfall>);
  RegisterObjectMaker(210, &Make<cBlinkLight>);
  RegisterObjectMaker(214, &Make<cEffectSource>);
  RegisterObjectMaker(1127, &Make<cWaterCaustic>);
}

}  // namespace Wexo

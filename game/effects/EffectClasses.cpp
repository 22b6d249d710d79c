/*
 * Hands the object factory one maker function for each effect class, keyed by number. Nothing
 * registers itself at static initialisation, so RegisterEffectClasses has to run before objects
 * with these numbers are created through the factory. A new effect class needs its own unused
 * number here.
 */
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

void RegisterEffectClasses() {
  RegisterObjectMaker(201, &MakeObject<cWaterPlane>);
  RegisterObjectMaker(202, &MakeObject<cWaterMirror>);
  RegisterObjectMaker(203, &MakeObject<cWaterBorder>);
  RegisterObjectMaker(204, &MakeObject<cSkewTile>);
  RegisterObjectMaker(205, &MakeObject<cWaterfall>);
  RegisterObjectMaker(210, &MakeObject<cBlinkLight>);
  RegisterObjectMaker(214, &MakeObject<cEffectSource>);
  RegisterObjectMaker(1127, &MakeObject<cWaterCaustic>);
}

}  // namespace Wexo

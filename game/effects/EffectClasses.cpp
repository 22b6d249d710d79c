#include "game/effects/EffectClasses.h"

#include <new>

#include "game/effects/cAnimSprite.h"
#include "game/effects/cBlinkLight.h"
#include "game/effects/cButtonGlow.h"
#include "game/effects/cEffectSource.h"
#include "game/effects/cEmitterInterface.h"
#include "game/effects/cFishArea.h"
#include "game/effects/cMapArrow.h"
#include "game/effects/cParticleInterface.h"
#include "game/effects/cSkewTile.h"
#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "game/effects/sSpriteCaustic.h"
#include "game/effects/sSpriteEyes.h"
#include "game/effects/sSpriteHorde.h"
#include "game/effects/sSpriteLeaf.h"
#include "game/effects/sSpriteOblako.h"
#include "game/effects/sSpriteSkew.h"
#include "game/effects/sSpriteWater.h"
#include "game/effects/sSpriteWave.h"
#include "game/screens/LayoutFactory.h"
#include "game/world/CreateObject.h"

namespace Wexo {

namespace {

template <typename T>
sSprite* MakeSprite() {
  return new (std::nothrow) T();
}

}  // namespace

void RegisterEffectClasses() {
  // The effect sprites of the screens, by layout subtype.
  RegisterLayoutSpriteKind(2, &MakeSprite<sSpriteLeaf>);
  RegisterLayoutSpriteKind(3, &MakeSprite<sSpriteOblako>);
  RegisterLayoutSpriteKind(4, &MakeSprite<sSpriteWater>);
  RegisterLayoutSpriteKind(5, &MakeSprite<cEmitterInterface>);
  RegisterLayoutSpriteKind(6, &MakeSprite<cParticleInterface>);
  RegisterLayoutSpriteKind(7, &MakeSprite<sSpriteHorde>);
  RegisterLayoutSpriteKind(8, &MakeSprite<sSpriteCaustic>);
  RegisterLayoutSpriteKind(9, &MakeSprite<sSpriteWave>);
  RegisterLayoutSpriteKind(10, &MakeSprite<sSpriteSkew>);
  RegisterLayoutSpriteKind(11, &MakeSprite<sSpriteEyes>);
  RegisterLayoutSpriteKind(12, &MakeSprite<cFishArea>);
  RegisterLayoutSpriteKind(13, &MakeSprite<cMapArrow>);
  RegisterLayoutSpriteKind(14, &MakeSprite<cButtonGlow>);
  RegisterLayoutSpriteKind(15, &MakeSprite<cAnimSprite>);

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

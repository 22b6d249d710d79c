/*
 * Ties each effect sprite class to the subtype number that layout data uses for it. One template
 * supplies a creation function per class, and a single call hands all of these to the layout
 * factory, which can then build the sprites without knowing their types.
 */
#include "game/screens/sprites/SpriteClasses.h"

#include <new>

#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/sprites/cAnimSprite.h"
#include "game/screens/sprites/cButtonGlow.h"
#include "game/screens/sprites/cEmitterInterface.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/cMapArrow.h"
#include "game/screens/sprites/cParticleInterface.h"
#include "game/screens/sprites/sSpriteCaustic.h"
#include "game/screens/sprites/sSpriteEyes.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteLeaf.h"
#include "game/screens/sprites/sSpriteOblako.h"
#include "game/screens/sprites/sSpriteSkew.h"
#include "game/screens/sprites/sSpriteWater.h"
#include "game/screens/sprites/sSpriteWave.h"

namespace Wexo {

namespace {

template <typename T>
sSprite* MakeSprite() {
  // Gives null instead of throwing when memory runs out, so whoever calls a maker has to expect
  // null.
  return new (std::nothrow) T();
}

}  // namespace

// The numbers are part of the layout data's format: changing one here changes which class existing
// layout entries get. A new sprite class needs its own unused subtype and a row here.
void RegisterLayoutSpriteClasses() {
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
}

}  // namespace Wexo

#pragma once
// Layout type 3, subtype 8: moving light on water, two additive rippling copies of the
// picture over the rectangle, the second mirrored. It moves and draws while hidden.

#include "game/effects/WaveMesh.h"
#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteCaustic : sSprite {
  // Builds mesh A, then mesh B, each drawing its phases from the game's generator.
  void LoadProperties() override;
  void Update(int updateCount) override;
  // Additive and tinted with the sprite's colour; ends untinted in draw mode normal.
  void Draw(Graphics* g) override;

  WaveMesh mMeshA;
  WaveMesh mMeshB;
};

}  // namespace Wexo

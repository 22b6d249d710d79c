#pragma once
// Layout type 3, subtype 9: the picture as a band of five cells whose vertices bob up and
// down. It moves and draws while hidden, and leaves the draw mode as it was.

#include "game/effects/WaveMesh.h"
#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteWave : sSprite {
  void LoadProperties() override;
  void Update(int updateCount) override;
  void Draw(Graphics* g) override;

  WaveMesh mMesh;
};

}  // namespace Wexo

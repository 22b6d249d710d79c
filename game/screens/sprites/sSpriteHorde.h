#pragma once
// Layout type 3, subtype 7: a school of fish swimming in the sprite's rectangle, with gloss.

#include "game/effects/SpriteSwarm.h"
#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteHorde : sSprite {
  static constexpr int kMaxFishPerSquad = 256;
  static constexpr int kMaxSquads = 64;

  void LoadProperties() override;
  void Update(int updateCount) override;
  void Draw(Graphics* g) override;

  // Not owned: the layout image table keeps it.
  Image* mGlossImage = nullptr;
  // The main menu makes it avoid the mouse.
  SpriteSwarm mSwarm;
};

}  // namespace Wexo

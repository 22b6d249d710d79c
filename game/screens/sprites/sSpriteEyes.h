#pragma once
// Layout type 3, subtype 11: eyes that open and close after random delays drawn from the
// game's generator. They draw whatever the visibility flag says.

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteEyes : sSprite {
  // Absent delays read 0, so such eyes switch on every update.
  void LoadProperties() override;
  void Update(int updateCount) override;
  void Draw(Graphics* g) override;

  int mHideBase = 0;
  int mHideNoise = 0;
  int mShowBase = 0;
  int mShowNoise = 0;
  int mShown = 0;
  int mTimer = 0;  // ms
};

}  // namespace Wexo

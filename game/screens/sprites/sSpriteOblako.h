#pragma once
// Layout type 3, subtype 3: a cloud drifting sideways that wraps round the screen; while it
// leaves one side it is drawn a second time entering from the other.

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteOblako : sSprite {
  // Only the first "_floatVelocity" counts; without one the cloud stands still.
  void LoadProperties() override;
  void Update(int updateCount) override;
  void Draw(Graphics* g) override;

  float mVelocity = 0;
  float mScaleX = 0;
  float mScaleY = 0;
  float mCentreX = 0;
  float mCentreY = 0;
  bool mWrapping = false;
};

// The application's window width, 0 without an application.
int EffectScreenWidth();

}  // namespace Wexo

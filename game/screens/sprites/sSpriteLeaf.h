#pragma once
// Layout type 3, subtype 2: a leaf swinging about a pivot, starting at a random point of its
// swing (from GlobalRandom).

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct sSpriteLeaf : sSprite {
  void LoadProperties() override;
  // With a half period of 0 or less the leaf stands at its base angle.
  void Update(int updateCount) override;
  void Draw(Graphics* g) override;

  // Image pixels from the image centre.
  float mPivotX = 0;
  float mPivotY = 0;
  float mAngleBase = 0;
  float mAngleSwing = 0;
  // Updates per half swing.
  int mHalfPeriod = 0;
  float mCentreX = 0;
  float mCentreY = 0;
  float mScaleX = 0;
  float mScaleY = 0;
  float mStep = 0;
  float mPhase = 0;
  float mAngle = 0;
};

}  // namespace Wexo

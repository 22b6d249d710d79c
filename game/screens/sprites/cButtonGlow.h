#pragma once
// Layout type 3, subtype 14: an additive glow behind a button that turns, pulses in size and
// breathes in opacity, each on its own period.

#include <cstdint>

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct cButtonGlow : sSprite {
  void LoadProperties() override;
  void Update(int updateCount) override;
  // Only while visible; ends with draw mode normal and tinting off.
  void Draw(Graphics* g) override;

  // The alpha at the current clock: the sprite's alpha swinging towards the opacity minimum.
  int CurrentAlpha() const;
  // The scale at the current clock; the full sine, so 2 x min - max to max.
  float CurrentScale() const;
  // Radians at the current clock; 0 with a rotate period of 0.
  float CurrentRotation() const;

  int mRotatePeriod = 0;
  int mRotatePhase = 0;
  int mOpacityPeriod = 0;
  int mOpacityPhase = 0;
  int mOpacityMin = 255;
  int mScalePeriod = 0;
  int mScalePhase = 0;
  float mScaleMin = 1;
  float mScaleMax = 1;
  // ms; 64 bits so that the reductions by twice a huge period never overflow.
  std::int64_t mClock = 0;
};

}  // namespace Wexo

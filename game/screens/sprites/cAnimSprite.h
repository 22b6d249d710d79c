#pragma once
// Layout type 3, subtype 15: the image's cels played in turn over a period.

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct cAnimSprite : sSprite {
  // "_intPeriod" in ms; 0 or less shows cel 0.
  void LoadProperties() override;
  void Update(int updateCount) override;
  // Only while visible; tinted with the sprite's colour.
  void Draw(Graphics* g) override;

  int CurrentCel() const;

  int mPeriod = 0;
  int mClock = 0;
};

}  // namespace Wexo

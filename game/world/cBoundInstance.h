#pragma once
// A level object with a box of its own: the axis-aligned bound of its polygon, used for
// collision, while the cInstance box stays its drawing rectangle.

#include "game/world/cDynamic.h"

namespace Wexo {

class cBoundInstance : public cDynamic {
 public:
  cBoundInstance() = default;

  // cInstance's binding, then the own box from the polygon.
  int BindResources() override;
  // The own box.
  void GetBox(FPoint& offset, FPoint& size) const override;
  // Position + own offset + half the own size.
  FPoint GetCenter() const override;
  // The own box becomes the bound of cInstance's polygon (flipped and rotated).
  virtual void RecalcBounds();

  float mBoundX = 0;
  float mBoundY = 0;
  float mBoundW = 0;
  float mBoundH = 0;
};

}  // namespace Wexo

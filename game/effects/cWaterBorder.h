#pragma once
// Type 203: a waving water edge over its box on the screen, its texture scrolling with the
// camera's x. It has no properties of its own.

#include "game/effects/cWaterSurface.h"

namespace Wexo {

class cWaterBorder : public cWaterSurface {
 public:
  cWaterBorder() : cWaterSurface(WaveKind::kWave, 5, 2, true) {}

  // The box on the screen.
  void GetScreenRect(FPoint& position, FPoint& size) const override { BoxScreenRect(position, size); }
};

}  // namespace Wexo

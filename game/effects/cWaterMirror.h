#pragma once
// Type 202: a swaying reflection over its box on the screen. It reads and writes a depth as the
// water plane does but never uses it, and its texture does not scroll.

#include "game/effects/cWaterPlane.h"

namespace Wexo {

class cWaterMirror : public cWaterPlane {
 public:
  cWaterMirror() : cWaterPlane(WaveKind::kSway, 5, 2, false) {}

  // The box on the screen.
  void GetScreenRect(FPoint& position, FPoint& size) const override { BoxScreenRect(position, size); }
};

}  // namespace Wexo

#pragma once
// Type 201: a rippling water surface. Its near edge is the top of its box on its layer; its far
// edge is the same world line seen with horizontal parallax 0 and vertical parallax `depth`, so
// the surface recedes into the layer's depth. The texture scrolls with the camera's x.

#include "game/effects/cWaterSurface.h"

namespace Wexo {

class cWaterPlane : public cWaterSurface {
 public:
  cWaterPlane() : cWaterSurface(WaveKind::kRipple, 5, 5, true) {}

  // Tag 72 (a float) is the depth; a value that is not finite reads as 1.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // The bound of the near edge's two ends and the far edge's two ends; the box height does not
  // enter.
  void GetScreenRect(FPoint& position, FPoint& size) const override;

  float mDepth = 1.0f;

 protected:
  cWaterPlane(WaveKind kind, int cellsX, int cellsY, bool scrollsWithCamera)
      : cWaterSurface(kind, cellsX, cellsY, scrollsWithCamera) {}
};

}  // namespace Wexo

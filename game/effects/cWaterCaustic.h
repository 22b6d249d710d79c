#pragma once
// Type 1127: a light pattern laid over the scene inside the object's box. The texture origin
// circles slowly and drifts with the camera; the pattern is blended with the doubled multiply of
// the 3D renderer, so texels above middle grey lighten what lies beneath and those below darken
// it. Textured rectangles are drawn by the 3D renderer only.

#include <cstdint>

#include "game/world/cUnit.h"

namespace Wexo {

class cWaterCaustic : public cUnit {
 public:
  // Tags 95 period, 54 amplitude, 53 start phase, 93 and 94 scales (not finite: 1).
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Local box, start place, clock = start phase.
  void Init() override;
  // Nothing without a first image with both sides, or with period 0.
  void Draw() override;
  // The clock runs through [0, 2 x period); a period of 0 stops it.
  void Update() override;
  bool IsInActiveArea() override { return true; }

  // Texture coordinates of the box's top-left corner for the current clock and camera.
  FPoint TextureOrigin(const Image& texture) const;

  std::uint32_t mClock = 0;
  // Half the time of one circle, ms.
  std::uint32_t mPeriod = 0;
  // Radius of the circle in texture pixels.
  std::uint16_t mAmplitude = 0;
  std::uint32_t mStartPhase = 0;
  float mScaleX = 1.0f;
  float mScaleY = 1.0f;
};

}  // namespace Wexo

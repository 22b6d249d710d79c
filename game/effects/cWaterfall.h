#pragma once
// Type 205: a waterfall. Its picture is drawn like any object, and a second image scrolls over
// the same quad along a flow direction of its own, shown inside the first image's shape.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cWaterfall : public cDynamic {
 public:
  cWaterfall() = default;

  // Tags 92 angle, 93 and 94 repeats (floats; not finite: 0), 95 period, 96 alpha.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // The images, then the angle from degrees into radians.
  int BindResources() override;
  // Local box, clock 0.
  void Init() override;
  // The plain object, then the second image over its quad (3D only).
  void Draw() override;
  void Update() override { mClock += 10; }

  // The fractional travel of the second image along each axis at the current clock; 0 on an
  // axis whose share of the direction is below 0.001, and on both with period 0.
  FPoint ScrollOffset() const;

  std::uint32_t mClock = 0;
  // Degrees in the map, radians once the resources are bound.
  float mFlowAngle = 0;
  float mRepeatX = 0;
  float mRepeatY = 0;
  // Milliseconds for one repetition's travel along the flow.
  std::uint16_t mPeriod = 0;
  // The second image's opacity.
  std::uint8_t mAlpha = 0;
};

}  // namespace Wexo

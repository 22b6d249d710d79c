#pragma once
// Drifting scenery: a constant speed, a sway on two independent cosine waves that moves only the
// drawing, and a wrap within the part of its layer that can come into view.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cCloud : public cDynamic {
 public:
  static constexpr std::int16_t kTypeId = kTypeCloud;

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // The base binding, then the map's hundredths of a pixel become pixels per tick.
  int BindResources() override;
  void Draw() override;
  void Update() override;

  // The drawn offset of one axis at the current clock.
  float SwayAt(std::int32_t period, float amplitude) const;

  float mSpeedX = 0;
  float mSpeedY = 0;
  // Milliseconds of half a sway; 0 none.
  std::int32_t mSwayPeriodX = 0;
  std::int32_t mSwayPeriodY = 0;
  float mSwayX = 0;
  float mSwayY = 0;
  std::uint32_t mClock = 0;
};

}  // namespace Wexo

#pragma once
// Type 210: pulses an object's colours and brightness on one sine. At the sine's peak the
// colour amplitudes are added in full and the brightness is lowest (255 - dim of 255).

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cBlinkLight : public cDynamic {
 public:
  // Tags 53 and 155 (unsigned 32-bit), 147-153 (signed 32-bit), 156 (a byte).
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // The clock by 10 ms, then the corner and additive colours for it.
  void Update() override;

  // Milliseconds added to the clock before the sine.
  std::uint32_t mPhase = 0;
  // Depth of the brightness pulse.
  std::uint8_t mDim = 0;
  std::uint32_t mClock = 0;
  // Added to the prototype's red, green, blue, alpha at the peak.
  std::int32_t mAmplitude[4] = {255, 255, 255, 255};
  // Added to the prototype's additive red, green, blue at the peak.
  std::int32_t mAdditiveAmplitude[3] = {};
  // Milliseconds of one pulse; 0 holds the peak.
  std::uint32_t mPeriod = 0;
};

}  // namespace Wexo

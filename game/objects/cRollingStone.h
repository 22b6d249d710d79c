#pragma once
// The rolling boulder: it starts by itself with the map's push once its delay has passed, and
// hurts the hero as well as the enemies it rolls toward.

#include "game/objects/cRollingItem.h"

namespace Wexo {

class cRollingStone : public cRollingItem {
 public:
  static constexpr std::int16_t kTypeId = kTypeBoulder;

  cRollingStone();

  // Tags 53 (delay), 112 and 113 (push), 114 (push duration); the rest as the item.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Update() override;
  void OnTouch(cInstance* other) override;
  void Destroy() override;

  // Hundredths of a pixel per tick.
  std::int16_t mPushX = 0;
  std::int16_t mPushY = 0;
  std::uint32_t mDelay = 0;
  // Ms since the level started; a reset leaves it running.
  std::uint32_t mClock = 0;
  std::uint32_t mStonePushDuration = 0;
};

}  // namespace Wexo

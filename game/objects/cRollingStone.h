#pragma once
// The rolling boulder: it starts by itself with the map's push once its delay has passed, and
// hurts the hero as well as the enemies it rolls toward. One that starts by itself wakes (and
// rolls, heard) while still beyond the view's side: a hero running at it hears it well before
// it comes into view.

#include "game/objects/cRollingItem.h"

namespace Wexo {

class cRollingStone : public cRollingItem {
 public:
  static constexpr std::int16_t kTypeId = kTypeBoulder;
  // How far beyond the view's left or right edge a boulder with a push wakes.
  static constexpr float kHeardReach = 480;

  cRollingStone();

  // Tags 53 (delay), 112 and 113 (push), 114 (push duration); the rest as the item.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Within kHeardReach of the view's sides for a boulder with a push; in view for any other.
  bool IsInActiveArea() override;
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

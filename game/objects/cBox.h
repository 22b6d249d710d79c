#pragma once
// A bonus box: the hero, a projectile or a rolling item bursts it into flying coins; the hero is
// thrown up.

#include <cstdint>

#include "game/world/cUnit.h"

namespace Wexo {

class cBox : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeBox;
  static constexpr std::uint16_t kCategory = 0x100;

  cBox() { mCategory = kCategory; }

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override { InitWithStartPosition(); }
  // The hero, or a toucher of category exactly 0x80 or 0x10, bursts the box once.
  void OnTouch(cInstance* other) override;

  // Stored only: no behaviour reads it.
  std::uint8_t mMapByte = 0;
};

}  // namespace Wexo

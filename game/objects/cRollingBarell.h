#pragma once
// The rolling barrel: kicked by the hero, it knocks out the enemies it rolls into and never
// hurts the hero.

#include "game/objects/cRollingItem.h"

namespace Wexo {

class cRollingBarell : public cRollingItem {
 public:
  static constexpr std::int16_t kTypeId = kTypeBarrel;

  cRollingBarell();

  void OnTouch(cInstance* other) override;
  void Destroy() override;
};

}  // namespace Wexo

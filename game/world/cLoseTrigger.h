#pragma once
// A region that loses the level for the hero who touches it. The trigger does nothing itself:
// its collision category lies in the hero's touch mask, and the hero's touch handler reacts to
// its type id.

#include "game/world/cBoundInstance.h"

namespace Wexo {

class cLoseTrigger : public cBoundInstance {
 public:
  static constexpr std::uint16_t kCategory = 0x80;

  cLoseTrigger() = default;

  // Local box; collision category 0x80. Its own box is its polygon's bound, set when its
  // resources are bound.
  void Init() override;
};

}  // namespace Wexo

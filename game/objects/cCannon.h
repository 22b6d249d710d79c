#pragma once
// A cannon that shoots the hero. Only its construction so far (a unit with velocity, tick counter and tick
// limit cleared); its fields and behaviour come with its item.

#include "game/world/cUnit.h"

namespace Wexo {

class cCannon : public cUnit {
 public:
  cCannon() = default;
};

}  // namespace Wexo

#pragma once
// The flag on the level's exit gate. Only its construction so far (a unit with velocity, tick counter and tick
// limit cleared); its fields and behaviour come with its item.

#include "game/world/cUnit.h"

namespace Wexo {

class cEntranceFlag : public cUnit {
 public:
  cEntranceFlag() = default;
};

}  // namespace Wexo

#pragma once
// A source of rising bubbles. Only its construction so far (a unit with velocity, tick counter and tick
// limit cleared); its fields and behaviour come with its item.

#include "game/world/cUnit.h"

namespace Wexo {

class cBubbleSource : public cUnit {
 public:
  cBubbleSource() = default;
};

}  // namespace Wexo

#pragma once
// The waterfall effect object. Only its construction so far: the effect's behaviour comes with
// the water effects.

#include "game/world/cDynamic.h"

namespace Wexo {

class cWaterfall : public cDynamic {
 public:
  cWaterfall() = default;
};

}  // namespace Wexo

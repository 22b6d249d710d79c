#pragma once
// A round point light. Its prototype carries the light: colour A the shade colour with the
// falloff in eighths as alpha, colour B the glow, the box width the diameter, flags 0x400 and
// 0x800 its channels (0x800 also puts it into the level's light list).

#include "game/world/cDynamic.h"

namespace Wexo {

class cOmni : public cDynamic {
 public:
  cOmni() = default;

  // The box becomes a square of its width centred on the position; then cInstance's binding.
  int BindResources() override;
  cOmni* AsOmni() override { return this; }
};

}  // namespace Wexo

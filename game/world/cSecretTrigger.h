#pragma once
// An invisible box that counts a secret area once, when the hero's box first overlaps it.
// Triggers grouped in one folder count one secret together: the first one entered disarms its
// siblings.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cSecretTrigger : public cDynamic {
 public:
  cSecretTrigger() = default;

  // Local box; armed; collision category 0.
  void Init() override;
  // While armed: when the hero's box overlaps the trigger's (strictly on both axes), disarms,
  // tells the level's context of the secret and, inside a folder, disarms every sibling of
  // the trigger's type id. Nothing without a context or a hero.
  void Update() override;

  std::uint8_t mArmed = 0;
};

}  // namespace Wexo

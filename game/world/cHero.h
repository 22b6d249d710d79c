#pragma once
// The player's cat: the one object of type 1001 in a level. So far only what the level context
// and the camera read of it: its box, its key slots, its look-ahead and mouse steering.

#include <cstdint>

#include "game/world/cHeroControls.h"
#include "game/world/cKinematic.h"

namespace Wexo {

class cHero : public cKinematic, public cHeroControls {
 public:
  cHero() = default;

  // Mode +1 after a key, 0 on a pointer update, -1 when the mouse asks for control; screen
  // pixels.
  virtual void OnMouse(int mode, std::int16_t x, std::int16_t y);

  // Where the camera leads, per axis, as a fraction of its look-ahead distance.
  float mLookX = 0;
  float mLookY = 0;
  // A frozen axis stops the camera's look-ahead on it.
  std::int32_t mFreezeLookX = 0;
  std::int32_t mFreezeLookY = 0;
};

}  // namespace Wexo

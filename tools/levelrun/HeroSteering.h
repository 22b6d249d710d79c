#pragma once
// The scripted hero of the generated level: it starts at the left end of the floor running
// right, jumps where a wall stops it and turns round where it stays stopped, so that the camera
// keeps streaming after it. Used by the level runs that measure the generated level.

#include <cstdint>

namespace Wexo {

class cContext;

class HeroSteering {
 public:
  // Puts the context's hero (if any) at the left end of the floor and presses the run key.
  void Start(cContext& context);
  // Before each tick: the keys for what the last tick did to the hero.
  void Steer(cContext& context);

 private:
  int mRunKey = 1;
  float mLastX = 0;
  int mStoppedTicks = 0;
};

}  // namespace Wexo

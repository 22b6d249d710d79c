#pragma once
// Whether the hero's body lies inside solid ground, for every run that plays a level: a point
// of its box (its corners, the middles of its edges and its centre) that is more than a pixel
// behind the first solid wall segment straight above it. A body in the open meets a ceiling
// above it from the front, one standing on a floor has the floor below it; only a body sunk
// into the earth meets the ground's top from behind.

#include <optional>
#include <string>

#include "graphics/Point.h"

namespace Wexo {

class cContext;

struct GroundBreach {
  // The run's tick (as its caller counts them) and the hero's place then.
  int tick = 0;
  FPoint hero;
  // The point of the box inside the ground and the segment above it.
  FPoint point;
  FPoint segmentA;
  FPoint segmentB;
  std::string Text() const;
};

// The breach of the hero's body now; none without a hero, or with a hero not in play (dying,
// winning, appearing, inside a cannon).
std::optional<GroundBreach> HeroInsideGround(const cContext& context, int tick);

// Checks every tick of a run and keeps the first breach.
class GroundWatch {
 public:
  void Check(const cContext& context, int tick) {
    if (!mBreach) mBreach = HeroInsideGround(context, tick);
  }
  const std::optional<GroundBreach>& breach() const { return mBreach; }

 private:
  std::optional<GroundBreach> mBreach;
};

}  // namespace Wexo

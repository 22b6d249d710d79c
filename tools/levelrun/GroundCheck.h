#pragma once
// The checks every run that plays a level makes after each tick. Whether the hero's body lies
// inside solid ground: a point of its box (its corners, the middles of its edges and its centre)
// that is more than a pixel behind the first solid wall segment straight above it. A body in the
// open meets a ceiling above it from the front, one standing on a floor has the floor below it;
// only a body sunk into the earth meets the ground's top from behind. And whether the player
// can see the hero: its whole box inside the view the level is drawn with after the tick.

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
  // Or, for a hero out of view: its box and the view, each by its corners.
  bool outOfView = false;
  FPoint boxMin;
  FPoint boxMax;
  FPoint viewMin;
  FPoint viewMax;
  std::string Text() const;
};

// The breach of the hero's body now; none without a hero, or with a hero not in play (dying,
// winning, appearing, inside a cannon).
std::optional<GroundBreach> HeroInsideGround(const cContext& context, int tick);
// The hero's box reaching out of the level's view now; none while the hero is not in play or the
// camera is held (a lost life: the hero falls away under a still camera).
std::optional<GroundBreach> HeroOutOfView(const cContext& context, int tick);

// Checks every tick of a run and keeps the first breach.
class GroundWatch {
 public:
  void Check(const cContext& context, int tick) {
    if (!mBreach) mBreach = HeroInsideGround(context, tick);
    if (!mBreach) mBreach = HeroOutOfView(context, tick);
  }
  const std::optional<GroundBreach>& breach() const { return mBreach; }

 private:
  std::optional<GroundBreach> mBreach;
};

}  // namespace Wexo

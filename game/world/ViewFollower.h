#pragma once
// The camera of a level: a base point that follows a target with a dead zone and a soft zone,
// a look-ahead offset pulled by a spring, a clamp to the level and a decaying random shake.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

class cContext;
class cHero;

class ViewFollower {
 public:
  // Places the follower on the target and sets the owner level's screen around the first
  // camera centre; then no shake, not direct, no axis frozen.
  void Init(cContext* owner, FPoint target);
  // One tick; the camera centre.
  FPoint Update(FPoint target);
  // Update, then the owner level's camera moves to the result.
  void Follow(FPoint target);
  // Inside the level's extent; an axis on which the level is smaller than the screen centres.
  FPoint ClampToLevel(FPoint point) const;
  // The shake's source adds one shake and sets its run.
  void StartShake(std::int32_t durationTicks, FPoint amplitude);
  // Aims the lean at what the hero is about to come down on: the ground past the edge ahead of
  // it (a drop's foot below, a ledge's top above) while it stands or runs, the far side of what
  // a turning pad throws it over while it rides one; held while the hero is in the air, none
  // while anything else holds it.
  void LeanTowardsLanding(cHero& hero);

  bool mDirect = false;
  FPoint mBase;
  FPoint mLookOffset;
  FPoint mLookTarget;
  std::int32_t mFreezeX = 0;
  std::int32_t mFreezeY = 0;
  FPoint mLookSpeed;
  cContext* mOwner = nullptr;
  std::uint8_t mShakeCount = 0;
  std::int32_t mShakeTicksLeft = -1;
  std::int32_t mShakeDuration = -1;
  FPoint mShakeOffset;
  FPoint mShakeAmplitude;
  // Added to the followed point before the clamp, so that a landing the player must judge is in
  // view when they act; it moves towards its target a few pixels a tick and never jerks.
  FPoint mLean;
  FPoint mLeanTarget;
};

}  // namespace Wexo

#pragma once
// The camera of a level: a base point that follows a target with a dead zone and a soft zone,
// a look-ahead offset pulled by a spring, a clamp to the level and a decaying random shake.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

class cContext;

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
};

}  // namespace Wexo

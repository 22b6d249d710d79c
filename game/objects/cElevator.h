#pragma once
// The moving platform: from its start it travels out along a straight offset or a smooth path
// through its folder's members, waits, travels back, waits, and so on. It can wait for the hero,
// ease, sag under the hero, grow and fade, and mirror its image to face its way; what stands on
// it is carried by its velocity.

#include <cstdint>

#include "game/objects/SplinePath.h"
#include "game/world/cUnit.h"

namespace Wexo {

// (2x)^p / 2 below x = 0.5, else 1 - (2(1 - x))^p / 2.
float EaseInOut(float x, float p);

class cElevator : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeElevator;
  static constexpr std::uint16_t kCategory = 0x2;
  enum State : std::int32_t { kWaitHero = 0, kTravel = 1, kWaitStart = 2, kWaitEnd = 3 };

  cElevator();

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Update() override;
  void Move() override;
  // Notes the hero's touch for the next tick.
  void OnTouch(cInstance* other) override;
  // The whole way: start to far end, and with a path every path point and the current place.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  bool IsPlatform() const override { return true; }
  void Reset() override;

  void SetState(std::int32_t state, bool silent);
  bool HasPath() const { return mUsePath != 0 && mPath.Count() > 3; }
  // The path from the parent folder's members, when asked for and there are at least 4.
  void BuildPath();

  std::uint32_t mClock = 0;
  std::int16_t mOffsetX = 0;
  std::int16_t mOffsetY = 0;
  std::int32_t mTripTime = 1;
  std::uint8_t mDirection = 0;
  std::uint8_t mFirstWaitPending = 1;
  std::uint32_t mFirstWait = 0;
  std::uint8_t mWaitForHero = 0;
  std::int32_t mEndWait = 0;
  std::uint8_t mHeroTouched = 0;
  std::int16_t mSagDepth = 0;
  // Milliseconds in the map, ticks after Init.
  std::int32_t mSagTime = 0;
  std::int32_t mSagCounter = 0;
  // Hundredths of the easing power.
  std::int16_t mEasing = 0;
  std::int16_t mGrowX = 0;
  std::int16_t mGrowY = 0;
  std::uint8_t mFade = 0;
  float mSavedBound[4] = {};
  float mSavedBox[4] = {};
  std::uint8_t mBaseAlpha = 255;
  std::uint8_t mMirrorByDirection = 0;
  std::uint8_t mUsePath = 0;
  std::uint8_t mFinishPlayed = 0;
  std::uint8_t mStartPlayed = 0;
  std::int32_t mState = kTravel;
  SplinePath mPath;

 private:
  // Progress e of the way out: a path point or the offset scaled.
  FPoint WayAt(float e);
  // Boxes grown by the fraction u of the full growth, about their centres.
  void GrowBoxes(float u);
  void SetAlphas(std::uint8_t alpha);
  void UpdateCategory(bool tripEnded);
  // The state Init and Reset begin in.
  std::int32_t StartState() const;
};

}  // namespace Wexo

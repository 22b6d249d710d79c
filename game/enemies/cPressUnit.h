#pragma once
// A crushing press: a solid block that waits, moves to its end point, holds, moves back and
// starts again, with a sound at each change. Crushing is the hero's own reaction to it.

#include <cstdint>

#include "game/world/HeroViews.h"
#include "game/world/SoundTable.h"
#include "game/world/cUnit.h"

namespace Wexo {



enum PressState : std::int32_t { kPressWait = 0, kPressDown = 1, kPressHold = 2, kPressBack = 3 };

class cPressUnit : public cUnit {
 public:
  cPressUnit();
  ~cPressUnit() override;

  // Tags 104 and 105 the travel, 106-109 the times, 110 the start offset, 111 the start state.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override { InitWithStartPosition(); }
  void Update() override;
  void Move() override;
  // The span from the start to the end point widened by the local box.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  void Deactivate() override;
  void Reset() override;

  // Eased along the travel: f 0 at the start point, 1 at the end point.
  void Place(float f);

  std::uint16_t mDownTime = 1000;
  std::uint16_t mBackTime = 1000;
  std::uint16_t mHoldTime = 0;
  std::uint16_t mWaitTime = 0;
  std::int16_t mTravelX = 0;
  std::int16_t mTravelY = 0;
  // A map record without it starts the cycle plainly.
  std::uint16_t mStartOffset = 0;
  std::uint8_t mStartState = 0;
  std::int32_t mPressState = kPressWait;
  std::int32_t mTimer = 0;
  LoopedSound mBackSound;

 private:
  void ReleaseBackSound();
  // The fraction of a move `timer` ms into it; a move of 0 ms is already over.
  static float Fraction(std::int32_t timer, std::uint16_t length);
};

}  // namespace Wexo

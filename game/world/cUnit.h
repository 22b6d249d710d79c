#pragma once
// A level object that moves and takes part in the update: velocity, start place, and the
// counter that keeps it active for a while after it leaves the view.

#include "game/world/cBoundInstance.h"

namespace Wexo {

class cUnit : public cBoundInstance {
 public:
  // The own box's corners, the fifth repeating the fourth; no flip, no rotation.
  void GetPolygon(FPoint (&points)[5]) const override;
  // Moves both the position and the start position.
  void SetPosition(FPoint position) override;
  // Spans the start and the current position, widened by the local box.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  // In view: the counter restarts and the answer is true. Outside: the counter counts (it
  // stops at its limit) and the answer is true while it stays below the tick limit.
  bool IsInActiveArea() override;
  void Activate() override { Reset(); }
  FPoint GetVelocity() const override { return mVelocity; }
  // Back to the start position.
  virtual void Reset();

  // The Init of units that only need their start place: local box, then start = position.
  void InitWithStartPosition();

  FPoint mVelocity;
  FPoint mStart;
  std::int16_t mTicksOutside = 0;
  std::uint16_t mTickLimit = 0;

 protected:
  // Never built on its own.
  cUnit() = default;
};

}  // namespace Wexo

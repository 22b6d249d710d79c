#pragma once
// Type 204: scenery that bends (grass, reeds, hanging plants). One edge of its quad is moved by
// a bend vector: a damped spring that the hero pushes while he overlaps the tile, plus an
// optional sine sway on each axis.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cSkewTile : public cDynamic {
 public:
  // Tags 79 side, 80 and 81 sway periods, 82-90 the floats below (not finite: 0).
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Local box; a clock drawn from gGameRandom so that the tiles of a level sway out of step.
  void Init() override;
  // The plain object with its moving edge shifted by EdgeOffset. A tiled prototype, or a side
  // above 3, draws plainly.
  void Draw() override;
  // One spring step; nothing but the clock while both bend limits are 0.
  void Update() override;

  // The bend plus each axis' sway at the current clock.
  FPoint EdgeOffset() const;
  // Which two corners (0 top-left to 3 bottom-left) the edge moves, as seen after the flips;
  // false for a side above 3.
  bool MovedCorners(int& first, int& second) const;

  // 0 top, 1 right, 2 bottom, 3 left.
  std::uint8_t mSide = 0;
  float mBendX = 0;
  float mBendY = 0;
  // Milliseconds; the sway repeats every 2 x period; 0 switches the axis' sway off.
  std::int16_t mSwayPeriodX = 0;
  std::int16_t mSwayPeriodY = 0;
  float mSwayAmplitudeX = 0;
  float mSwayAmplitudeY = 0;
  float mBendLimitX = 0;
  float mBendLimitY = 0;
  // Share of the hero's velocity that pushes the spring.
  float mPushFactor = 0;
  // Constant push away from the hero's centre, per axis.
  float mPushBias = 0;
  float mVelocityX = 0;
  float mVelocityY = 0;
  float mStiffness = 0;
  float mGain = 0;
  float mDamping = 0;
  std::uint32_t mClock = 0;
};

}  // namespace Wexo

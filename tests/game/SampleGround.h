#pragma once
// What the tests of the designed levels ask of their ground: a roof lower than the standing hero.

#include <cmath>

#include "game/world/SegmentGrid.h"
#include "game/world/cLevel.h"

namespace wexo_sample_levels {

// The standing hero's box.
constexpr float kStandingHeight = 40;

// A solid surface over the feet at x, lower than the standing box (a tunnel's roof).
inline bool LowRoofOver(Wexo::cLevel& level, float x, float feet) {
  bool low = false;
  level.mSegmentGrid.QueryBox(x, feet - kStandingHeight, x, feet - 1, [&](Wexo::WallSegment& s) {
    if ((s.mFlags & Wexo::kSegmentSolid) == 0 || s.mX1 == s.mX2) return;
    if (x < std::fmin(s.mX1, s.mX2) || x > std::fmax(s.mX1, s.mX2)) return;
    const float y = s.mY1 + (s.mY2 - s.mY1) * (x - s.mX1) / (s.mX2 - s.mX1);
    if (y > feet - kStandingHeight && y < feet - 1) low = true;
  });
  return low;
}

}  // namespace wexo_sample_levels

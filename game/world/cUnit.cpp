/*
 * Keeps a unit's current and start positions and decides whether it stays active. The activity
 * test uses the world box spanning both places, so a unit that has wandered off still counts as in
 * view while its start is visible.
 */
#include "game/world/cUnit.h"

#include <algorithm>

#include "game/world/cLevel.h"

namespace Wexo {

void cUnit::GetPolygon(FPoint (&points)[5]) const {
  const float ox = mBoundX;
  const float oy = mBoundY;
  const float w = mBoundW;
  const float h = mBoundH;
  points[0] = {ox, oy};
  points[1] = {ox, oy + h};
  points[2] = {ox + w, oy + h};
  points[3] = {ox + w, oy};
  points[4] = {ox + w, oy};
}

void cUnit::SetPosition(FPoint position) {
  mX = position.mX;
  mY = position.mY;
  mStart = position;
}

void cUnit::GetWorldBox(FPoint& min, FPoint& max) const {
  min = {std::min(mStart.mX, mX) + mLocalMin.mX, std::min(mStart.mY, mY) + mLocalMin.mY};
  max = {std::max(mStart.mX, mX) + mLocalMax.mX, std::max(mStart.mY, mY) + mLocalMax.mY};
}

bool cUnit::IsInActiveArea() {
  FPoint min;
  FPoint max;
  GetWorldBox(min, max);
  if (mLevel != nullptr && mLevel->IsBoxInView(min, max)) {
    mTicksOutside = 0;
    return true;
  }
  // The counter stops where the answer can no longer change, so that it never wraps back into
  // the active range.
  const int stop = std::min<int>(mTickLimit, INT16_MAX);
  // With a limit of 3, the first two ticks outside answer true and the third false. A limit of 0
  // answers false at once, and one above 32767 is never reached.
  if (mTicksOutside < stop) ++mTicksOutside;
  return mTicksOutside < mTickLimit;
}

void cUnit::Reset() {
  mX = mStart.mX;
  mY = mStart.mY;
}

void cUnit::InitWithStartPosition() {
  UpdateBounds();
  mStart = {mX, mY};
}

}  // namespace Wexo

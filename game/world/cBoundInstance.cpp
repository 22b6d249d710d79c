/*
 * Keeps an axis-aligned box around cInstance's polygon, stored when resources are bound and read
 * back by GetBox and GetCenter, so a later change of the polygon needs another RecalcBounds.
 */
#include "game/world/cBoundInstance.h"

namespace Wexo {

int cBoundInstance::BindResources() {
  cInstance::BindResources();
  RecalcBounds();
  return 0;
}

void cBoundInstance::GetBox(FPoint& offset, FPoint& size) const {
  offset = {mBoundX, mBoundY};
  size = {mBoundW, mBoundH};
}

FPoint cBoundInstance::GetCenter() const {
  const FPoint position = GetPosition();
  return {position.mX + mBoundX + mBoundW / 2, position.mY + mBoundY + mBoundH / 2};
}

void cBoundInstance::RecalcBounds() {
  FPoint points[5];
  cInstance::GetPolygon(points);
  // Starts from a real corner, not zero: x from 10 to 30 must give offset 10 and width 20.
  FPoint min = points[0];
  FPoint max = points[0];
  for (const FPoint& p : points) {
    if (p.mX < min.mX) min.mX = p.mX;
    if (p.mY < min.mY) min.mY = p.mY;
    if (p.mX > max.mX) max.mX = p.mX;
    if (p.mY > max.mY) max.mY = p.mY;
  }
  mBoundX = min.mX;
  mBoundY = min.mY;
  mBoundW = max.mX - min.mX;
  mBoundH = max.mY - min.mY;
}

}  // namespace Wexo

#include "game/effects/cWaterPlane.h"

#include <algorithm>

#include "game/effects/EffectProperties.h"

namespace Wexo {

bool cWaterPlane::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == 72) {
    TransferFiniteFloat(read, text, stream, mDepth, 1.0f);
    return true;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cWaterPlane::GetScreenRect(FPoint& position, FPoint& size) const {
  const FPoint parallax = Parallax();
  const float x0 = mX + mBoxX;
  const float y0 = mY + mBoxY;
  const float x1 = x0 + mBoxW;
  const FPoint nearLeft = ToScreenNow({x0, y0}, parallax);
  const FPoint nearRight = ToScreenNow({x1, y0}, parallax);
  const FPoint farRight = ToScreenNow({x1, y0}, {0, mDepth});
  const FPoint farLeft = ToScreenNow({x0, y0}, {0, mDepth});
  // The far edge alone stays on the screen wherever the camera is, over the sky and the land:
  // the surface keeps to its own pool (the box on the screen), from its water line down.
  FPoint boxAt;
  FPoint boxSize;
  BoxScreenRect(boxAt, boxSize);
  const float left = std::max(std::min({nearLeft.mX, nearRight.mX, farRight.mX, farLeft.mX}), boxAt.mX);
  const float right = std::min(std::max({nearLeft.mX, nearRight.mX, farRight.mX, farLeft.mX}), boxAt.mX + boxSize.mX);
  const float top = std::max(std::min({nearLeft.mY, nearRight.mY, farRight.mY, farLeft.mY}), boxAt.mY);
  const float bottom = std::min(std::max({nearLeft.mY, nearRight.mY, farRight.mY, farLeft.mY}), boxAt.mY + boxSize.mY);
  position = {left, top};
  size = {std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

}  // namespace Wexo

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
  const float left = std::min({nearLeft.mX, nearRight.mX, farRight.mX, farLeft.mX});
  const float right = std::max({nearLeft.mX, nearRight.mX, farRight.mX, farLeft.mX});
  const float top = std::min({nearLeft.mY, nearRight.mY, farRight.mY, farLeft.mY});
  const float bottom = std::max({nearLeft.mY, nearRight.mY, farRight.mY, farLeft.mY});
  position = {left, top};
  size = {right - left, bottom - top};
}

}  // namespace Wexo

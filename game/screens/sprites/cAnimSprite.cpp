#include "game/screens/sprites/cAnimSprite.h"

#include <cstdint>

#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

void cAnimSprite::LoadProperties() {
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intPeriod") mPeriod = LayoutInt(p.value);
  }
}

void cAnimSprite::Update(int) {
  mClock = mPeriod > 0 ? static_cast<int>((static_cast<std::int64_t>(mClock) + 10) % mPeriod) : 0;
}

int cAnimSprite::CurrentCel() const {
  if (mPeriod <= 0 || mImage == nullptr) return 0;
  const std::int64_t rows = mImage->GetRows() > 0 ? mImage->GetRows() : 0;
  const std::int64_t columns = mImage->GetColumns() > 0 ? mImage->GetColumns() : 0;
  // No image holds more cels than it has pixels, so the int range bounds the count and the
  // product below stays within 64 bits.
  std::int64_t cels = rows * columns;
  if (cels > INT32_MAX) cels = INT32_MAX;
  return static_cast<int>(cels * mClock / mPeriod);
}

void cAnimSprite::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr) return;
  g->SetTintImages(true);
  g->SetDrawMode(0);
  g->SetColor(mColor);
  g->DrawTile(mImage, Rect(mX, mY, mWidth, mHeight), CurrentCel());
  g->SetTintImages(false);
}

}  // namespace Wexo

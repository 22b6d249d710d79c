#include "game/screens/sprites/cMapArrow.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

void cMapArrow::LoadProperties() {
  mState = 0;
  mLevel = kFullLevel;
}

void cMapArrow::Update(int) {
  if ((mState & 1) != 0) {
    if (mLevel > 0) --mLevel;
  } else if (mLevel < kFullLevel) {
    ++mLevel;
  }
}

void cMapArrow::Draw(Graphics* g) {
  if (!mVisible || mImage == nullptr || mLevel <= 0) return;
  g->SetDrawMode(0);
  g->SetTintImages(true);
  g->SetColor(Color(255, 255, 255, mLevel * 255 / kFullLevel));
  // The sprites' destination: a negative width becomes Graphics' mirrored stretch in place.
  Rect dest = LayoutDestRect(*this, *g);
  if (mPressed) {
    dest.mX += kPressShift;
    dest.mY += kPressShift;
  }
  g->DrawImage(mImage, dest, Rect(0, 0, mImage->GetWidth(), mImage->GetHeight()));
  // Held down, it sinks and its light goes out: a press reads apart from a hover.
  if (mLight > 0 && !mPressed) {
    DrawImageLight(g, mImage, dest, mLight * mLevel / kFullLevel);
    g->SetTintImages(true);
  }
}

}  // namespace Wexo

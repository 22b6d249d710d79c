/*
 * Draws a wrapped text, or nothing while it is hidden, empty or without a font, which
 * LoadProperties binds by name.
 */
#include "game/screens/layout/sText.h"

#include "graphics/Graphics.h"
#include "graphics/Rect.h"

namespace Wexo {

void sText::LoadProperties() { BindLayoutFont(mFontName, mFont); }

void sText::Draw(Graphics* g) {
  if (!mVisible || mText.empty() || mFont == nullptr) return;
  g->SetFont(mFont);
  g->SetColor(mColor);
  g->DrawFlowedText(mText, Rect(mX, mY, mWidth, mHeight), mLineSpacing, mAlign);
}

}  // namespace Wexo

/*
 * Draws a dialog's button from a single component image, or as a plain ButtonWidget when there is
 * none. The base class still handles the mouse, the fade and the listener; only the picture and
 * label placement differ. The state rectangles here select areas of the component image instead of
 * mNormalImage.
 */
#include "widgets/DialogButton.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

DialogButton::DialogButton(int id, ButtonListener* listener) : ButtonWidget(id, listener) {
  // EnsureFont reads these when it first makes a font, so setting them after the base constructor
  // is early enough.
  mDefaultFontPoints = 12;
  mDefaultFontCharSet = 1;
  mHandCursorOnHover = true;
  SetColor(COLOR_LABEL, Color(255, 255, 255, 255));
  SetColor(COLOR_LABEL_HILITE, Color(255, 255, 255, 255));
  SetColor(COLOR_DARK_OUTLINE, Color(0, 0, 0, 255));
  SetColor(COLOR_LIGHT_OUTLINE, Color(255, 255, 255, 255));
  SetColor(COLOR_MEDIUM_OUTLINE, Color(132, 132, 132, 255));
  SetColor(COLOR_BKG, Color(212, 212, 212, 255));
}

void DialogButton::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  if (mComponentImage == nullptr) {
    ButtonWidget::Draw(g);
    return;
  }
  EnsureFont();
  g->SetFont(mFont);
  const bool pressed = IsPressed();
  const Rect whole(0, 0, mWidth, mHeight);
  // A normal rectangle with a width marks an image holding several states; otherwise the whole
  // image serves all of them.
  if (mNormalRect.mWidth != 0) {
    if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
      g->DrawNineSlice(mComponentImage, mDisabledRect, whole);
    } else if (pressed) {
      g->DrawNineSlice(mComponentImage, mDownRect, whole);
    } else if (mOverAlpha > 0) {
      if (mOverAlpha < 1) g->DrawNineSlice(mComponentImage, mNormalRect, whole);
      g->SetTintImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
      g->DrawNineSlice(mComponentImage, mOverRect, whole);
      g->SetTintImages(false);
    } else if (mIsOver) {
      g->DrawNineSlice(mComponentImage, mOverRect, whole);
    } else {
      g->DrawNineSlice(mComponentImage, mNormalRect, whole);
    }
    // The face is already drawn, so only the label shifts; in the other branch the image shifts as
    // well.
    if (pressed) g->Translate(mTranslateX, mTranslateY);
  } else {
    if (pressed) g->Translate(mTranslateX, mTranslateY);
    g->DrawNineSlice(mComponentImage, whole);
  }
  if (mFont != nullptr) {
    const int ascent = mFont->GetAscent();
    const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
    // The base class baseline with the font's top padding also taken out before halving. The label
    // is centred whatever mLabelJustify says.
    const int y = mTextOffsetY +
                  (ascent + mFont->GetHeight() - ascent / 6 - mFont->GetTopPadding() - 1) / 2;
    g->SetColor(mIsOver ? GetColor(COLOR_LABEL_HILITE) : GetColor(COLOR_LABEL));
    g->DrawString(mLabel, x, y);
  }
  // Undoes the shift from either branch, so the caller's Graphics keeps its origin.
  if (pressed) g->Translate(-mTranslateX, -mTranslateY);
}

}  // namespace Wexo

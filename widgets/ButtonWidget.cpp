/*
 * Turns mouse events and per-update ticks into listener calls and a repainted button face. The
 * mouse handlers and Update change the hover fade and invalidate the widget; Draw then picks the
 * look from the down, over, disabled and fade state. Without a normal or down image it draws a
 * bevelled box, otherwise a state image with fallbacks. The label font is made lazily, so it can
 * be set or left out at any time before drawing.
 */
#include "widgets/ButtonWidget.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetFont.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener)
    : mId(id), mButtonListener(listener) {
  mTranslucent = true;
  SetColor(COLOR_LABEL, Color(0, 0, 0, 255));
  SetColor(COLOR_LABEL_HILITE, Color(0, 0, 0, 255));
  SetColor(COLOR_DARK_OUTLINE, Color(0, 0, 0, 255));
  SetColor(COLOR_LIGHT_OUTLINE, Color(255, 255, 255, 255));
  SetColor(COLOR_MEDIUM_OUTLINE, Color(132, 132, 132, 255));
  SetColor(COLOR_BKG, Color(212, 212, 212, 255));
}

ButtonWidget::~ButtonWidget() { delete mFont; }

// Null drops the current font, and the next Draw with a label makes the default one again.
void ButtonWidget::SetFont(Font* font) {
  delete mFont;
  mFont = font != nullptr ? font->Duplicate() : nullptr;
}

// A font that exists is kept, so changing the default size or character set later has no effect
// until the font is cleared.
void ButtonWidget::EnsureFont() {
  if (mFont != nullptr || mLabel.empty()) return;
  mFont = MakeWidgetFont(mManager != nullptr ? mManager->mApp : nullptr, "Arial Unicode MS",
                         mDefaultFontPoints, mDefaultFontCharSet);
}

Point ButtonWidget::LabelPosition() {
  if (mFont == nullptr) return Point{};
  Point p;
  if (mLabelJustify == 0) {
    p.mX = (mWidth - mFont->StringWidth(mLabel)) / 2;
  } else if (mLabelJustify == 1) {
    p.mX = mWidth - mFont->StringWidth(mLabel);
  }
  const int ascent = mFont->GetAscent();
  // This is a baseline, not a top edge: ascent 12 and height 15 give (12 + 15 - 2 - 1) / 2 = 12.
  // The button height plays no part here, because Draw adds mLabelOffsetY to place the label
  // vertically.
  p.mY = (ascent + mFont->GetHeight() - ascent / 6 - 1) / 2;
  return p;
}

void ButtonWidget::DrawLabel(Graphics* g, int x, int y) {
  g->SetColor(mIsOver ? GetColor(COLOR_LABEL_HILITE) : GetColor(COLOR_LABEL));
  g->DrawString(mLabel, x, y);
}

// Dragging off a held button makes this false, so it looks raised until the mouse returns.
bool ButtonWidget::IsPressed() { return mIsDown && mIsOver && !mDisabled; }

// A source rectangle with a width wins over the image argument and cuts from mNormalImage, so that
// image must be set whenever state rectangles are used.
void ButtonWidget::DrawFaceImage(Graphics* g, Image* image, const Rect& source, int x, int y) {
  if (source.mWidth != 0) {
    g->DrawImage(mNormalImage, x, y, source);
  } else {
    g->DrawImage(image, x, y);
  }
}

void ButtonWidget::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  EnsureFont();
  g->SetFont(mFont);
  // The inequality works as an exclusive or: an inverted button looks pressed at rest and raised
  // while held.
  const bool pressed = IsPressed() != mInverted;
  const Point label = LabelPosition();
  const int lx = mLabelOffsetX + label.mX;
  const int ly = mLabelOffsetY + label.mY;

  // Only the normal and down images are tested, so a button with just an over image still gets the
  // box.
  if (mNormalImage == nullptr && mDownImage == nullptr) {
    if (!mFrameNoDraw) {
      g->SetColor(GetColor(COLOR_BKG));
      g->FillRect(0, 0, mWidth, mHeight);
    }
    // The pressed box swaps the light and dark edges and shifts the label by one pixel, which
    // makes it look sunken.
    if (pressed) {
      if (!mFrameNoDraw) {
        g->SetColor(GetColor(COLOR_DARK_OUTLINE));
        g->FillRect(0, 0, mWidth - 1, 1);
        g->FillRect(0, 0, 1, mHeight - 1);
        g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
        g->FillRect(1, 1, mWidth - 3, 1);
        g->FillRect(1, 1, 1, mHeight - 3);
      }
      DrawLabel(g, lx + 1, ly + 1);
    } else {
      if (!mFrameNoDraw) {
        g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
        g->FillRect(0, 0, mWidth - 1, 1);
        g->FillRect(0, 0, 1, mHeight - 1);
        g->SetColor(GetColor(COLOR_DARK_OUTLINE));
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
        g->FillRect(1, mHeight - 2, mWidth - 2, 1);
        g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
      }
      DrawLabel(g, lx, ly);
    }
    return;
  }

  if (mTintImages) {
    g->SetTintImages(true);
    g->SetColor(mTintColor);
  }
  // Without a down image the over or normal one stands in, moved by one pixel so that the press
  // still shows.
  if (pressed) {
    if (HasDownState()) {
      DrawFaceImage(g, mDownImage, mDownRect, 0, 0);
    } else if (HasOverState()) {
      DrawFaceImage(g, mOverImage, mOverRect, 1, 1);
    } else {
      DrawFaceImage(g, mNormalImage, mNormalRect, 1, 1);
    }
    g->SetColor(GetColor(COLOR_LABEL_HILITE));
    g->DrawString(mLabel, lx + 1, ly + 1);
  } else {
    if (mDisabled && HasDisabledState()) {
      DrawFaceImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0 && HasOverState()) {
      // The normal face goes underneath while the over face is partly transparent; at full alpha
      // it would be hidden anyway.
      if (HasNormalState() && mOverAlpha < 1) {
        DrawFaceImage(g, mNormalImage, mNormalRect, 0, 0);
      }
      g->SetTintImages(true);
      // The fade travels in the alpha of a white tint: 0.5 becomes 127. This replaces mTintColor
      // for the over face.
      g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
      DrawFaceImage(g, mOverImage, mOverRect, 0, 0);
      g->SetTintImages(false);
    } else if ((mIsOver || mIsDown) && HasOverState()) {
      DrawFaceImage(g, mOverImage, mOverRect, 0, 0);
    } else if (HasNormalState()) {
      DrawFaceImage(g, mNormalImage, mNormalRect, 0, 0);
    }
    DrawLabel(g, lx, ly);
  }
  if (mTintImages) g->SetTintImages(false);
}

void ButtonWidget::SetDisabled(bool disabled) {
  Widget::SetDisabled(disabled);
  if (HasDisabledState()) Invalidate();
}

// Repaints only if hovering can change the picture. A held button counts, because its pressed look
// depends on the mouse being over it.
void ButtonWidget::RedrawForHover() {
  if (mIsDown || HasOverState() || GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE)) {
    Invalidate();
  }
}

void ButtonWidget::MouseEnter() {
  // Without a fade-in, the rest of an earlier fade-out is cleared, so Draw shows the over image at
  // full strength through mIsOver.
  if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0) mOverAlpha = 0;
  RedrawForHover();
  if (mButtonListener != nullptr) mButtonListener->OnButtonHoverStart(mId);
}

void ButtonWidget::MouseLeave() {
  if (mOverAlphaSpeed == 0 && mOverAlpha > 0) {
    mOverAlpha = 0;
  } else if (mOverAlphaSpeed > 0 && mOverAlpha == 0) {
    mOverAlpha = 1;
  }
  RedrawForHover();
  if (mButtonListener != nullptr) mButtonListener->OnButtonHoverEnd(mId);
}

void ButtonWidget::MouseMove(int x, int y) {
  if (mButtonListener != nullptr) mButtonListener->OnButtonHoverMove(mId, x, y);
}

void ButtonWidget::MouseDown(int, int, int, int clicks) {
  if (mButtonListener != nullptr) mButtonListener->OnButtonPressed(mId, clicks);
  Invalidate();
}

void ButtonWidget::MouseUp(int, int, int, int) {
  // A release off the button, or while the manager lacks focus, is no click. The button is still
  // used after the listener returns, so the listener must not delete it during the call.
  if (mIsOver && mManager != nullptr && mManager->mHasFocus && mButtonListener != nullptr) {
    mButtonListener->OnButtonReleased(mId);
  }
  Invalidate();
}

void ButtonWidget::Update() {
  Widget::Update();
  if (mIsDown && mIsOver && mButtonListener != nullptr) mButtonListener->OnButtonHeldTick(mId);
  // A step of 0.25 goes from 0 to 1 in four updates, and min keeps the last step from passing 1.
  if (mIsOver && mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
    mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
    Invalidate();
  } else if (!mIsOver && !mIsDown && mOverAlpha > 0) {
    mOverAlpha = mOverAlphaSpeed > 0 ? std::max(0.0, mOverAlpha - mOverAlphaSpeed) : 0.0;
    Invalidate();
  }
}

}  // namespace Wexo

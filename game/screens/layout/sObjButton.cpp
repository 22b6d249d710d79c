/*
 * Draws a button from a sheet image whose columns are its state frames, and turns mouse input into
 * clicks. The state goes to hover when the pointer is inside and focus is granted, to pressed on
 * mouse down, and back to hover on mouse up, which notifies the listener. SetListener also
 * computes the frames and the hit rectangle, so image, position and size must be set before it is
 * called.
 */
#include "game/screens/layout/sObjButton.h"

#include <cstdint>

#include "game/screens/layout/sSprite.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

void sObjButton::LoadProperties() { BindLayoutFont(mFontName, mFont); }

void sObjButton::SetListener(sListener* listener) {
  sButton::SetListener(listener);
  ComputeFrames();
  // A negative size only mirrors the picture, so the hit area uses its magnitude. This is a copy:
  // moving the object later does not move the hit area.
  mHit = Rect(mX, mY, SaturatingAbs(mWidth), SaturatingAbs(mHeight));
}

void sObjButton::ComputeFrames() {
  if (mImage == nullptr) return;
  int w = mImage->GetWidth();
  int h = mImage->GetHeight();
  // Sheets with fewer than four columns leave the disabled frame empty, and Draw then paints no
  // picture in that state.
  for (Rect& frame : mFrames) frame = Rect();
  switch (mImage->GetColumns()) {
    case 2: {
      int f = w >> 1;
      mFrames[kNormal] = Rect(0, 0, f, h);
      mFrames[kHover] = Rect(f, 0, f, h);
      mFrames[kPressed] = Rect(f, 0, f, h);
      break;
    }
    case 3: {
      int f = w / 3;
      mFrames[kNormal] = Rect(0, 0, f, h);
      mFrames[kHover] = Rect(f, 0, f, h);
      mFrames[kPressed] = Rect(2 * f, 0, f, h);
      break;
    }
    case 4: {
      int f = w >> 2;
      // With four columns the column number equals the State value, so the disabled frame comes
      // first.
      for (int i = 0; i < 4; ++i) mFrames[i] = Rect(i * f, 0, f, h);
      break;
    }
    default:
      mFrames[kNormal] = mFrames[kHover] = mFrames[kPressed] = Rect(0, 0, w, h);
      break;
  }
}

bool sObjButton::HitContains(int px, int py) const {
  return LayoutRectContains(mHit.mX, mHit.mY, mHit.mWidth, mHit.mHeight, px, py);
}

void sObjButton::Draw(Graphics* g) {
  if (!mVisible) return;
  if (mImage != nullptr && mState >= kDisabled && mState <= kPressed) {
    const Rect& frame = mFrames[mState];
    if (frame.mWidth != 0 && frame.mHeight != 0) g->DrawImage(mImage, LayoutDestRect(*this, *g), frame);
  }
  if (!mCaption.empty() && mFont != nullptr) {
    long long ascent = mFont->GetAscent();
    long long cx = mHit.mX + ((static_cast<long long>(mHit.mWidth) - mFont->StringWidth(mCaption)) >> 1);
    // Centres the baseline: ascent 12 and height 40 give (12 + 40 - 2 - 1) >> 1 = 24 below the
    // top.
    long long cy = mHit.mY + ((ascent + mHit.mHeight - ascent / 6 - 1) >> 1);
    int pressed = mState == kPressed ? 1 : 0;
    g->SetFont(mFont);
    g->SetColor(mCaptionColor);
    g->DrawString(mCaption, static_cast<int>(cx + mDeltaX + pressed),
                  static_cast<int>(cy + mDeltaY + pressed));
  }
}

void sObjButton::MouseMove(int x, int y) {
  if (!mVisible || mState == kDisabled) return;
  if (HitContains(x, y)) {
    // When another object keeps the focus, the state stays as it was and the button does not
    // light.
    if (!RequestFocus(true)) return;
    if (mState != kPressed) mState = kHover;
  } else {
    mState = kNormal;
  }
}

bool sObjButton::MouseDown(int, int, int clickCode) {
  if (!mVisible || mState != kHover || clickCode < 0) return false;
  mState = kPressed;
  return true;
}

bool sObjButton::MouseUp(int, int, int) {
  // Moving outside has already set the state to normal, so a release there is no click.
  if (!mVisible || mState != kPressed) return false;
  mState = kHover;
  Notify();
  return true;
}

void sObjButton::CheckMouseLeave(int x, int y) {
  if (!mVisible || mState == kDisabled) return;
  if (HasFocus() && !HitContains(x, y)) {
    mParent->mFocusedChild = nullptr;
    mState = kNormal;
  }
}

void sObjButton::Notify() {
  if (mListener != nullptr) mListener->OnClick(mName);
}

}  // namespace Wexo

/*
 * Moves and draws a bar whose fill follows a value from 0 to 1. SetValue sets only a target, which
 * Update approaches by mDelta per call before turning the value into the fill rectangle. Dragging
 * skips this easing: SetValueFromPoint sets value and target together and tells the listener. Draw
 * uses the fill left by Update and stores the knob's position, which later hit tests read.
 */
#include "game/screens/layout/sObjectBar.h"

#include <cmath>
#include <cstdlib>

#include "game/screens/layout/LayoutFile.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

// v x size truncated toward zero; v is within 0..1, so the product stays within the int range.
int Portion(float v, int size) { return static_cast<int>(static_cast<double>(v) * size); }

}  // namespace

sObjectBar::~sObjectBar() {
  if (mBackImage != nullptr) ReleaseLayoutImage(mBackKey);
  if (mKnobImage != nullptr) ReleaseLayoutImage(mKnobKey);
}

void sObjectBar::LoadProperties() {
  mFill = Rect(mX, mY, mWidth, mHeight);
  for (const LayoutProperty& property : mProperties) {
    if (property.key == "_floatDelta") {
      double delta = std::strtod(property.value.c_str(), nullptr);
      mDelta = std::isfinite(delta) ? static_cast<float>(delta) : 0.0f;
      // A double such as 1e300 is finite but beyond the float range, so the narrowed value is
      // tested again.
      if (!std::isfinite(mDelta)) mDelta = 0.0f;
    } else if (property.key == "_keyImgBackBar") {
      // If the property occurs twice, the earlier image is released under its old key before that
      // key is overwritten.
      if (mBackImage != nullptr) ReleaseLayoutImage(mBackKey);
      mBackKey = property.value;
      mBackImage = GetLayoutImage(mBackKey);
    } else if (property.key == "_keyImgCenterBar") {
      if (mKnobImage != nullptr) ReleaseLayoutImage(mKnobKey);
      mKnobKey = property.value;
      mKnobImage = GetLayoutImage(mKnobKey);
    } else if (property.key == "_strTypeBar") {
      const std::string& word = property.value;
      if (word == "HOR_LEFT" || word == "HOR_RIGHT") {
        mDirection = word == "HOR_LEFT" ? kHorLeft : kHorRight;
        // The dimension that grows starts empty, while the other keeps the bar's full size because
        // Update does not touch it.
        mFill.mWidth = 0;
      } else if (word == "VERT_TOP" || word == "VERT_BOTTOM") {
        mDirection = word == "VERT_TOP" ? kVertTop : kVertBottom;
        mFill.mHeight = 0;
      }
    }
  }
  mValue = mTarget = 0;
  // From here on the fill is relative to the bar's corner. Draw adds mX and mY for the screen and
  // uses the same rectangle as the source area in the image.
  mFill.mX = mFill.mY = 0;
  if (mKnobImage != nullptr) {
    mKnob.mWidth = mKnobImage->GetWidth();
    mKnob.mHeight = mKnobImage->GetHeight();
  }
}

void sObjectBar::Update(int) {
  if (mTarget > mValue) {
    // The minimum stops the step at the target: 0.75 with a delta of 0.5 and a target of 1 gives
    // 1, not 1.25.
    mValue = std::fmin(mValue + mDelta, mTarget);
  } else if (mTarget < mValue) {
    mValue = std::fmax(mValue - mDelta, mTarget);
  }
  // A negative or huge delta must not carry the value out of range.
  mValue = Clamp01(mValue);
  switch (mDirection) {
    case kHorLeft:
      mFill.mWidth = Portion(mValue, mWidth);
      break;
    case kHorRight: {
      int c = Portion(mValue, mWidth);
      // Anchored at the right: a width of 200 and a value of 0.25 give a fill 50 wide starting at
      // 150.
      mFill.mX = static_cast<int>(static_cast<long long>(mWidth) - c);
      mFill.mWidth = c;
      break;
    }
    case kVertTop:
      mFill.mHeight = Portion(mValue, mHeight);
      break;
    default: {
      int c = Portion(mValue, mHeight);
      mFill.mY = static_cast<int>(static_cast<long long>(mHeight) - c);
      mFill.mHeight = c;
      break;
    }
  }
}

void sObjectBar::Draw(Graphics* g) {
  if (!mVisible) return;
  if (mBackImage != nullptr) g->DrawImage(mBackImage, mX, mY);
  if (mImage != nullptr) {
    // The fill offset applies to both the screen position and the image, so a growing bar uncovers
    // its picture instead of sliding or stretching it.
    g->DrawImage(mImage, static_cast<int>(static_cast<long long>(mX) + mFill.mX),
                 static_cast<int>(static_cast<long long>(mY) + mFill.mY), mFill);
  }
  if (mKnobImage == nullptr) return;
  int fillWidth = mImage != nullptr ? mImage->GetWidth() : 0;
  int fillHeight = mImage != nullptr ? mImage->GetHeight() : 0;
  long long kx = 0;
  long long ky = 0;
  if (mDirection == kHorLeft || mDirection == kHorRight) {
    // The knob is centred on the moving edge of the fill, which is its left edge for kHorRight and
    // its right edge for kHorLeft.
    kx = static_cast<long long>(mDirection == kHorRight ? mFill.mX : mFill.mWidth) + mX -
         (mKnob.mWidth >> 1);
    // Across the bar the knob is centred on the fill image, not on mHeight: a knob 30 high over an
    // image 20 high starts 5 above it.
    ky = static_cast<long long>(mFill.mY) + mY -
         ((static_cast<long long>(mKnob.mHeight) - fillHeight) >> 1);
  } else {
    kx = static_cast<long long>(mFill.mX) + mX -
         ((static_cast<long long>(mKnob.mWidth) - fillWidth) >> 1);
    ky = static_cast<long long>(mDirection == kVertTop ? mFill.mHeight : mFill.mY) + mY -
         (mKnob.mHeight >> 1);
  }
  mKnob.mX = static_cast<int>(kx);
  mKnob.mY = static_cast<int>(ky);
  g->DrawImage(mKnobImage, mKnob.mX, mKnob.mY);
}

bool sObjectBar::KnobContains(int px, int py) const {
  if (mKnobImage == nullptr) return false;
  return LayoutRectContains(mKnob.mX, mKnob.mY, mKnob.mWidth, mKnob.mHeight, px, py);
}

void sObjectBar::MouseMove(int x, int y) {
  if (!mInteractive) return;
  // Passing false means the bar takes the focus over from another holder but does not claim it
  // when nobody has it.
  if (mVisible && (Contains(x, y) || KnobContains(x, y))) RequestFocus(false);
  // A drag continues wherever the pointer goes, also outside the bar.
  if (mDragging) SetValueFromPoint(x, y);
}

bool sObjectBar::MouseDown(int x, int y, int) {
  if (!mInteractive || !(Contains(x, y) || KnobContains(x, y))) return false;
  mDragging = true;
  SetValueFromPoint(x, y);
  return true;
}

bool sObjectBar::MouseUp(int, int, int) {
  if (!mInteractive || !mDragging) return false;
  mDragging = false;
  return true;
}

bool sObjectBar::PassFocusTo(sObject* other) {
  // Keeping the focus during a drag stops buttons under the pointer from lighting up.
  if (mDragging) return false;
  return sSprite::PassFocusTo(other);
}

void sObjectBar::SetValueFromPoint(int px, int py) {
  bool horizontal = mDirection == kHorLeft || mDirection == kHorRight;
  int size = horizontal ? mWidth : mHeight;
  // Nothing to divide by: the bar has no extent along its direction.
  if (size == 0) return;
  // Measured from the far end: with mX 100, width 200 and px 150, part is 150 / 200 = 0.75, so
  // kHorLeft yields 0.25 and kHorRight 0.75.
  double end = horizontal ? static_cast<double>(mX) + mWidth - px
                          : static_cast<double>(mY) + mHeight - py;
  double part = end / size;
  double v = (mDirection == kHorLeft || mDirection == kVertTop) ? 1.0 - part : part;
  float value = Clamp01(static_cast<float>(v));
  // Setting the target as well keeps Update from pulling the bar back to an older one.
  mValue = mTarget = value;
  if (mListener != nullptr) mListener->OnSlide(mName, value);
}

void sObjectBar::SetValue(float target) { mTarget = Clamp01(target); }

}  // namespace Wexo

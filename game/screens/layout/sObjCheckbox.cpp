/*
 * Toggles on mouse down rather than on release; the inherited state already means checked or
 * unchecked, so MouseMove records the pointer in mPointerOver once focus is granted, and MouseDown
 * requires that flag.
 */
#include "game/screens/layout/sObjCheckbox.h"

namespace Wexo {

void sObjCheckbox::MouseMove(int x, int y) {
  if (!mVisible || mState == kDisabled) return;
  if (HitContains(x, y)) {
    if (RequestFocus(true)) mPointerOver = true;
  } else {
    mPointerOver = false;
  }
}

bool sObjCheckbox::MouseDown(int, int, int clickCode) {
  if (!mVisible || mState == kDisabled || !mPointerOver || clickCode < 0) return false;
  // Toggled before Notify, so the listener receives the new value.
  SetChecked(!IsChecked());
  Notify();
  return true;
}

void sObjCheckbox::CheckMouseLeave(int x, int y) {
  if (!mVisible || mState == kDisabled) return;
  if (HasFocus() && !HitContains(x, y)) {
    mParent->mFocusedChild = nullptr;
    mPointerOver = false;
  }
}

void sObjCheckbox::Notify() {
  if (mListener != nullptr) mListener->OnCheck(mName, IsChecked());
}

}  // namespace Wexo

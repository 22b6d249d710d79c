/*
 * Input events enter through the mouse and key methods, which hit-test the tree or use the focus
 * widget and then call the widget's handlers. The over, pressed, focus and base modal pointers are
 * shared by nearly all of this. Handlers can call back into the manager or change the tree, so
 * links are mostly cleared before a callback and checked again after it. A press captures its
 * widget until the last held button is released. Per frame, the update walk and RenderDirtyWidgets
 * both start from masks built by InitModalMasks, and overlays queued while widgets draw are
 * painted last, by ascending priority.
 */
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageHost.h"
#include "graphics/ImageSurface.h"
#include "platform/w32/user.h"
#include "widgets/AppLink.h"
#include "widgets/Widget.h"

namespace Wexo {

namespace {

// Clamps instead of truncating, so a result beyond the int range stays at the near limit and does
// not wrap to the other sign.
int SaturateToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// x minus a position, kept in range for hostile coordinates.
int Offset(int x, int position) { return SaturateToInt(std::int64_t{x} - position); }

}  // namespace

// Any negative code counts as right and 3 as middle; the remaining codes, 0 included, count as
// left. Codes 1 and 2 therefore share bit 0x1.
std::uint32_t MouseButtonBit(int code) {
  if (code < 0) return 0x2;
  if (code == 3) return 0x4;
  return 0x1;
}

// The root is its own manager, so tests such as widget->mManager != this tell whether a widget
// still belongs to this tree.
WidgetManager::WidgetManager(AppLink* app) : mApp(app) { mManager = this; }

WidgetManager::~WidgetManager() {
  mModalStack.clear();
  mOverlayQueue.clear();
}

// Out-of-range codes are reported as not held, which keeps the array index within 0 to 254.
bool WidgetManager::IsKeyDown(int key) const {
  return key >= 0 && key < kKeyCount && mKeyDown[key];
}

// Removal comes after addition, so a bit present in both unfocused words ends up cleared.
std::uint32_t WidgetManager::ComputeWidgetFlags() const {
  if (mHasFocus) return mDefaultFlags;
  return (mDefaultFlags | mUnfocusedAdd) & ~mUnfocusedRemove;
}

// With no modal widget the walk starts as if already past it, so Flags() gives mAbove throughout.
// With flags 0x3D and a removal of 0x30, nodes behind the modal widget get 0x0D: they still update
// and draw but take neither mouse nor focus.
void WidgetManager::InitModalMasks(ModalMasks& masks) const {
  masks.mAbove = ComputeWidgetFlags();
  masks.mBelow = (masks.mAbove | mBelowModalAdd) & ~mBelowModalRemove;
  masks.mPastModal = mBaseModalWidget == nullptr;
}

Widget* WidgetManager::HitTestAny(int x, int y, int* localX, int* localY) {
  bool found = false;
  return FindChildAt(x, y, ComputeWidgetFlags(), found, localX, localY);
}

// A disabled widget still blocks the point: the result is null, not the widget behind it.
Widget* WidgetManager::HitTest(int x, int y, int* localX, int* localY) {
  Widget* widget = HitTestAny(x, y, localX, localY);
  if (widget != nullptr && widget->mDisabled) return nullptr;
  return widget;
}

void WidgetManager::EnterWidget(Widget* widget) {
  widget->mIsOver = true;
  widget->MouseEnter();
  if (widget->mHandCursorOnHover) widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
  widget->mIsOver = false;
  widget->MouseLeave();
  if (widget->mHandCursorOnHover) widget->ShowHandCursor(false);
}

// The link is cleared before the leave callback, so a nested call made from that callback finds no
// over widget and cannot send a second leave.
void WidgetManager::DropOverWidget() {
  Widget* old = mOverWidget;
  mOverWidget = nullptr;
  if (old != nullptr) LeaveWidget(old);
}

// The logical size counts the draw rectangle's offset as a margin on both sides: a width of 640 at
// x 80 gives 800.
void WidgetManager::Init(const Rect& drawRect, const Rect& windowRect) {
  mDrawRect = drawRect;
  mWindowRect = windowRect;
  mWidth = drawRect.mWidth + 2 * drawRect.mX;
  mHeight = drawRect.mHeight + 2 * drawRect.mY;
}

void WidgetManager::MapMouseCoordinates(int& x, int& y) {
  // Before Init, or for an empty presentation rectangle, there is nothing to scale by.
  if (mWindowRect.mWidth <= 0 || mWindowRect.mHeight <= 0) return;
  // The product is formed in 64 bits, as it can exceed an int. With a window 1280 wide at 0 and a
  // draw rectangle 640 wide at 80, x 640 becomes 640 * 640 / 1280 + 80 = 400.
  const std::int64_t mx =
      (std::int64_t{x} - mWindowRect.mX) * mDrawRect.mWidth / mWindowRect.mWidth + mDrawRect.mX;
  const std::int64_t my = (std::int64_t{y} - mWindowRect.mY) * mDrawRect.mHeight /
                              mWindowRect.mHeight +
                          mDrawRect.mY;
  x = SaturateToInt(mx);
  y = SaturateToInt(my);
}

// Moves the over state to the enabled widget under the point. A newly entered widget gets its
// enter and then a move, even if the pointer stood still; a widget already under it gets a move
// only when the position changed.
void WidgetManager::TrackMousePosition(int x, int y) {
  const int oldX = mLastMouseX;
  const int oldY = mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  int lx = 0;
  int ly = 0;
  Widget* widget = HitTest(x, y, &lx, &ly);
  if (widget != mOverWidget) {
    DropOverWidget();
    // The leave callback may have taken the new widget out of the tree.
    if (widget == nullptr || widget->mManager != this) return;
    mOverWidget = widget;
    EnterWidget(widget);
    widget->MouseMove(lx, ly);
  } else if (widget != nullptr && (x != oldX || y != oldY)) {
    widget->MouseMove(lx, ly);
  }
}

// To be called when the tree changes under a resting pointer. While a widget is pressed it can
// only take the over state away, so no other widget is entered during a capture.
void WidgetManager::RecheckMouseOver() {
  if (mLastDownWidget != nullptr) {
    if (mOverWidget != nullptr &&
        HitTest(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
      DropOverWidget();
    }
    return;
  }
  // After MouseExit the stored position is stale, so nothing is entered until the mouse is back.
  if (mMouseIn) TrackMousePosition(mLastMouseX, mLastMouseY);
}

bool WidgetManager::MouseMove(int x, int y) {
  if (mHeldButtons != 0) return MouseDrag(x, y);
  mMouseIn = true;
  TrackMousePosition(x, y);
  return true;
}

// The pressed widget receives the drag wherever the pointer is, in its own coordinates. Its over
// state follows the pointer: it leaves when dragged off and enters again when the pointer returns.
bool WidgetManager::MouseDrag(int x, int y) {
  mMouseIn = true;
  mLastMouseX = x;
  mLastMouseY = y;
  if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) DropOverWidget();
  Widget* held = mLastDownWidget;
  if (held == nullptr) return true;
  const Point screen = held->GetScreenPosition();
  held->MouseDrag(Offset(x, screen.mX), Offset(y, screen.mY));
  Widget* hit = HitTest(x, y, nullptr, nullptr);
  // The drag callback may have released or removed the held widget.
  if (mLastDownWidget != held) return true;
  if (hit == held) {
    if (mOverWidget == nullptr) {
      mOverWidget = held;
      EnterWidget(held);
    }
  } else {
    DropOverWidget();
  }
  return true;
}

bool WidgetManager::MouseDown(int x, int y, int code) {
  TrackMousePosition(x, y);
  // The popup goes before the hit test below, so the same press can reach what lay beneath it.
  if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y)) RemovePendingPopup();
  int lx = 0;
  int ly = 0;
  Widget* target = HitTest(x, y, &lx, &ly);
  // A further button pressed during a capture goes to the widget that already holds it, whatever
  // is under the pointer.
  if (mLastDownWidget != nullptr) {
    if (target != mLastDownWidget) {
      lx = Offset(x, mLastDownWidget->mX);
      ly = Offset(y, mLastDownWidget->mY);
    }
    target = mLastDownWidget;
  }
  // The bit is recorded even when nothing was hit. Later moves then go to MouseDrag, which finds
  // no pressed widget and enters none until the button is released.
  mHeldButtons |= MouseButtonBit(code);
  mLastDownWidget = target;
  if (target == nullptr) return true;
  if (target->WantsFocus()) SetFocus(target);
  target->mIsDown = true;
  if (target->TakesButton(code, true)) target->MouseDownCode(lx, ly, code);
  return true;
}

bool WidgetManager::MouseUp(int x, int y, int code) {
  const std::uint32_t bit = MouseButtonBit(code);
  Widget* widget = mLastDownWidget;
  if (widget != nullptr && (mHeldButtons & bit) != 0) {
    mHeldButtons &= ~bit;
    // The capture ends with the last button: with left and right held (0x3), releasing left leaves
    // 0x2 and the widget stays captured.
    if (mHeldButtons == 0) mLastDownWidget = nullptr;
    widget->mIsDown = false;
    if (widget->TakesButton(code, false)) {
      widget->MouseUpCode(Offset(x, widget->mX), Offset(y, widget->mY), code);
    }
  } else {
    mHeldButtons &= ~bit;
  }
  // The drag entered no widget but the captured one, so the widget now under the pointer is
  // entered here.
  TrackMousePosition(x, y);
  return true;
}

// The held buttons and the pressed widget are kept, so a drag can go on outside the window;
// MouseDrag marks the mouse as in again.
bool WidgetManager::MouseExit(int, int) {
  mMouseIn = false;
  DropOverWidget();
  return true;
}

void WidgetManager::MouseWheel(int delta) {
  if (mFocusWidget != nullptr) mFocusWidget->MouseWheel(delta);
}

bool WidgetManager::KeyDown(int key) {
  // Must be read before the key is recorded below, or a first press would look like a repeat.
  const bool repeat = IsKeyDown(key);
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = true;
  if (mFocusWidget != nullptr && mFocusWidget->TakesKey(key, true, repeat)) mFocusWidget->KeyDown(key, repeat);
  return true;
}

bool WidgetManager::KeyUp(int key) {
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = false;
  // The release of Tab with Ctrl held is recorded above but not passed to the focus widget.
  if (key == w32::VK_TAB && IsKeyDown(w32::VK_CONTROL)) return true;
  if (mFocusWidget != nullptr && mFocusWidget->TakesKey(key, false, false)) mFocusWidget->KeyUp(key);
  return true;
}

bool WidgetManager::KeyChar(char c) {
  // Tab typed with Ctrl held is consumed even when no receiver is registered; the focus widget
  // does not see it.
  if (c == w32::VK_TAB && IsKeyDown(w32::VK_CONTROL)) {
    if (mCtrlTabWidget != nullptr) mCtrlTabWidget->KeyChar(c);
    return true;
  }
  if (mFocusWidget != nullptr && mFocusWidget->TakesChar(c)) mFocusWidget->KeyChar(c);
  return true;
}

void WidgetManager::GotAppFocus() {
  if (mHasFocus) return;
  mHasFocus = true;
  if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

void WidgetManager::LostAppFocus() {
  if (!mHasFocus) return;
  // Held keys are released while the focus widget still has focus, so it can get their key-ups
  // before LostFocus and none stays recorded as held.
  for (int key = 0; key < kKeyCount; ++key) {
    if (mKeyDown[key]) KeyUp(key);
  }
  mHasFocus = false;
  if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

void WidgetManager::ReleaseHeldMouseButtons() {
  Widget* widget = mLastDownWidget;
  if (widget == nullptr || mHeldButtons == 0) return;
  const std::uint32_t held = mHeldButtons;
  mHeldButtons = 0;
  mLastDownWidget = nullptr;
  SendMouseUps(widget, held);
}

// Sends one release per bit in held, in the order left, right, middle: 0x5 gives codes 1 and 3. It
// leaves mHeldButtons and mLastDownWidget alone, so callers clear them first and pass a copy of
// the bits.
void WidgetManager::SendMouseUps(Widget* widget, std::uint32_t held) {
  static constexpr struct {
    std::uint32_t bit;
    int code;
  } kButtons[] = {{0x1, 1}, {0x2, -1}, {0x4, 3}};
  for (const auto& button : kButtons) {
    if ((held & button.bit) == 0) continue;
    widget->mIsDown = false;
    if (!widget->TakesButton(button.code, false)) continue;
    widget->MouseUpCode(Offset(mLastMouseX, widget->mX), Offset(mLastMouseY, widget->mY),
                        button.code);
  }
}

// Ends the widget's roles while it can still be called: it gets its leave, button releases and
// focus loss as if they had happened. Its record in the modal stack stays, and PopModalRoot deals
// with that.
void WidgetManager::ForgetWidget(Widget* widget) {
  if (widget == nullptr) return;
  if (widget == mOverWidget) DropOverWidget();
  if (widget == mLastDownWidget) {
    mLastDownWidget = nullptr;
    const std::uint32_t held = mHeldButtons;
    mHeldButtons = 0;
    SendMouseUps(widget, held);
  }
  if (widget == mFocusWidget) {
    mFocusWidget = nullptr;
    widget->LostFocus();
  }
  if (widget == mBaseModalWidget) mBaseModalWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* widget) {
  if (widget == mFocusWidget) return;
  Widget* old = mFocusWidget;
  mFocusWidget = nullptr;
  if (old != nullptr) old->LostFocus();
  // Checked after LostFocus, since that callback may have taken the new widget out of the tree.
  if (widget == nullptr || widget->mManager != this) return;
  mFocusWidget = widget;
  // Without application focus the widget is only remembered; GotAppFocus tells it later.
  if (mHasFocus) widget->GotFocus();
}

bool WidgetManager::IsBehindModal(Widget* widget, Widget* modal) {
  return modal == nullptr || IsBehind(widget, modal);
}

// Installs the new layer, then takes the pointer, the press and the focus from widgets behind it,
// but only for the abilities that belowRemove withdraws. A null modal widget counts all widgets as
// behind it.
void WidgetManager::SetModalRoot(Widget* widget, std::uint32_t belowAdd,
                                 std::uint32_t belowRemove) {
  mBaseModalWidget = widget;
  mBelowModalAdd = belowAdd;
  mBelowModalRemove = belowRemove;
  if ((belowRemove & WIDGETFLAGS_ALLOW_MOUSE) != 0) {
    if (mOverWidget != nullptr && IsBehindModal(mOverWidget, widget)) DropOverWidget();
    if (mLastDownWidget != nullptr && IsBehindModal(mLastDownWidget, widget)) {
      Widget* held = mLastDownWidget;
      const std::uint32_t buttons = mHeldButtons;
      mHeldButtons = 0;
      mLastDownWidget = nullptr;
      SendMouseUps(held, buttons);
    }
  }
  if ((belowRemove & WIDGETFLAGS_ALLOW_FOCUS) != 0 && mFocusWidget != nullptr &&
      IsBehindModal(mFocusWidget, widget)) {
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    old->LostFocus();
  }
}

void WidgetManager::PushModalRoot(Widget* widget) {
  PushModalRoot(widget, mDefaultBelowModalAdd, mDefaultBelowModalRemove);
}

void WidgetManager::PushModalRoot(Widget* widget, std::uint32_t belowAdd,
                                  std::uint32_t belowRemove) {
  // The record must be saved first, because SetModalRoot overwrites these fields and may clear the
  // focus.
  mModalStack.push_back(
      ModalRecord{widget, mBaseModalWidget, mFocusWidget, mBelowModalAdd, mBelowModalRemove});
  SetModalRoot(widget, belowAdd, belowRemove);
}

void WidgetManager::PopModalRoot(Widget* widget) {
  // Only the top of the stack can be popped; a call for another widget does nothing.
  if (mModalStack.empty() || mModalStack.back().mWidget != widget) return;
  // Usually one turn is enough. If A was pushed, left the tree, and B was pushed after it, B's
  // record holds a null previous modal, so popping B goes on to drop A's record too.
  while (!mModalStack.empty()) {
    // Copied, because the callbacks below may change the stack.
    const ModalRecord record = mModalStack.back();
    SetModalRoot(record.mPrevBaseModal, record.mPrevBelowAdd, record.mPrevBelowRemove);
    // The saved focus returns only if nothing has taken focus meanwhile and that widget is still
    // in this tree.
    if (mFocusWidget == nullptr && record.mPrevFocus != nullptr &&
        record.mPrevFocus->mManager == this) {
      mFocusWidget = record.mPrevFocus;
      mFocusWidget->GotFocus();
    }
    // A callback above may have emptied the stack already.
    if (mModalStack.empty()) break;
    mModalStack.pop_back();
    // A null previous modal widget either began the stack or left the tree meanwhile; in the
    // second case its own record goes too.
    if (record.mPrevBaseModal != nullptr) break;
  }
  // The layer that comes back may hold a widget under a pointer that stands still; it takes the
  // pointer now, as one shown or added does, not at the pointer's next move.
  RecheckMouseOver();
}

void WidgetManager::RemovePendingPopup() {
  Widget* popup = mPopupWidget;
  if (popup == nullptr) return;
  // Cleared first, so a nested call during the removal finds no popup to remove again.
  mPopupWidget = nullptr;
  RemoveWidget(popup);
}

bool WidgetManager::UpdateAllWidgets() {
  ModalMasks masks;
  InitModalMasks(masks);
  ++mUpdateCount;
  mLastUpdateCount = mUpdateCount;
  UpdateTree(masks);
  return mDirty;
}

// Unlike UpdateAllWidgets, this leaves the update counters as they are.
bool WidgetManager::UpdateAllWidgetsFraction(float fraction) {
  ModalMasks masks;
  InitModalMasks(masks);
  UpdateTreeFraction(masks, fraction);
  return mDirty;
}

void WidgetManager::QueueOverlay(Widget* widget, int priority) {
  if (widget == nullptr) return;
  mOverlayQueue.push_back(OverlayRequest{widget, priority});
  mLowestQueuedPriority = std::min(mLowestQueuedPriority, priority);
}

void WidgetManager::SetPopupWidget(Widget* widget) { mPopupWidget = widget; }

void WidgetManager::SetCtrlTabWidget(Widget* widget) { mCtrlTabWidget = widget; }

// Each pass draws the requests of the lowest priority and finds the next one. Priorities 2, 0, 2
// give a pass at 0, then one at 2 drawing both in queue order. A priority equal to limit is left
// undrawn.
void WidgetManager::DrawQueuedOverlays(int limit) {
  while (mCurrentGraphics != nullptr && mLowestQueuedPriority < limit) {
    const int priority = mLowestQueuedPriority;
    int next = INT_MAX;
    // By index: an overlay may queue another while it draws.
    for (std::size_t i = 0; i < mOverlayQueue.size(); ++i) {
      // Copied, because a request queued during the draw can reallocate the vector.
      const OverlayRequest request = mOverlayQueue[i];
      if (request.mWidget == nullptr) continue;
      if (request.mPriority != priority) {
        next = std::min(next, request.mPriority);
        continue;
      }
      // Marked as drawn before the call, so that no later or nested pass repeats it; erasing it
      // would shift the indexes of a running loop.
      mOverlayQueue[i].mWidget = nullptr;
      const bool screenSurface =
          gImageHost != nullptr && gImageHost->IsScreenSurfaceImage(mCurrentGraphics->mDestImage);
      Graphics g(*mCurrentGraphics);
      g.Translate(-mDrawRect.mX, -mDrawRect.mY);
      g.Translate(request.mWidget->mX, request.mWidget->mY);
      g.SetNearestScaling(!screenSurface);
      g.SetBilinearFiltering(screenSurface);
      request.mWidget->DrawOverlayPriority(&g, priority);
    }
    mLowestQueuedPriority = next;
  }
  if (mLowestQueuedPriority == INT_MAX) mOverlayQueue.clear();
}

bool WidgetManager::RenderDirtyWidgets() {
  ModalMasks masks;
  InitModalMasks(masks);
  int dirtyCount = 0;
  for (Widget* widget : mChildren) {
    if (widget->mDirty) ++dirtyCount;
  }
  // Requests from before this call are dropped, so an overlay must be queued during the draw
  // itself.
  mOverlayQueue.clear();
  mLowestQueuedPriority = INT_MAX;

  Graphics screen(mScreenImage);
  mCurrentGraphics = &screen;
  ImageSurface* surface = mScreenImage != nullptr ? mScreenImage->GetImageSurface() : nullptr;
  const bool locked = surface != nullptr && surface->LockSurface();

  bool drawn = false;
  if (dirtyCount > 0) {
    Graphics translated(screen);
    translated.Translate(-mDrawRect.mX, -mDrawRect.mY);
    const bool hardware = mApp != nullptr && mApp->IsHardwareDrawing();
    for (Widget* widget : mChildren) {
      // Has to come before the skip below, so widgets in front get the right flags even when the
      // modal widget itself is not redrawn.
      if (widget == mBaseModalWidget) masks.mPastModal = true;
      // A hidden widget keeps its dirty flag and is drawn once it is visible.
      if (!widget->mDirty || !widget->mVisible) continue;
      Graphics g(translated);
      g.SetNearestScaling(!hardware);
      g.SetBilinearFiltering(hardware);
      g.Translate(widget->mX, widget->mY);
      widget->DrawTree(masks, &g);
      drawn = true;
      widget->mDirty = false;
    }
  }
  // Runs after the widgets, so overlays lie on top, and before the unlock, while mCurrentGraphics
  // is still set.
  DrawQueuedOverlays(INT_MAX);

  if (locked) surface->UnlockSurface();
  // Points at a local object, so it must not outlive this call.
  mCurrentGraphics = nullptr;
  return drawn;
}

}  // namespace Wexo

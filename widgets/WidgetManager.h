#pragma once
// The root of the widget tree. It turns the application's input events into calls on
// widgets, tracks the widget under the mouse, the pressed widget, the focus widget and the
// held keys, keeps the modal layers, runs the update walk and draws the dirty top-level
// widgets into the screen image.

#include <climits>
#include <cstdint>
#include <list>
#include <vector>

#include "widgets/WidgetContainer.h"

namespace Wexo {

class AppLink;
class Graphics;
class Image;

// What PushModalRoot saved, to be restored by PopModalRoot.
struct ModalRecord {
  Widget* mWidget = nullptr;
  Widget* mPrevBaseModal = nullptr;
  Widget* mPrevFocus = nullptr;
  std::uint32_t mPrevBelowAdd = 0;
  std::uint32_t mPrevBelowRemove = 0;
};

struct OverlayRequest {
  Widget* mWidget = nullptr;  // null once drawn
  int mPriority = 0;
};

// The bit of mHeldButtons of a click code: 0x1 left, 0x2 right, 0x4 middle.
std::uint32_t MouseButtonBit(int code);

class WidgetManager : public WidgetContainer {
 public:
  static constexpr int kKeyCount = 255;

  Widget* mCtrlTabWidget = nullptr;
  Graphics* mCurrentGraphics = nullptr;  // only during RenderDirtyWidgets
  AppLink* mApp = nullptr;
  Image* mScreenImage = nullptr;
  Widget* mPopupWidget = nullptr;
  std::vector<OverlayRequest> mOverlayQueue;
  int mLowestQueuedPriority = INT_MAX;
  bool mHasFocus = true;
  Widget* mFocusWidget = nullptr;
  Widget* mLastDownWidget = nullptr;
  Widget* mOverWidget = nullptr;
  Widget* mBaseModalWidget = nullptr;
  std::uint32_t mUnfocusedAdd = 0;
  std::uint32_t mUnfocusedRemove = 0;
  std::uint32_t mBelowModalAdd = 0;
  std::uint32_t mBelowModalRemove = 0;
  std::uint32_t mDefaultBelowModalAdd = 0;
  std::uint32_t mDefaultBelowModalRemove = WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;
  std::list<ModalRecord> mModalStack;  // top at the back
  Rect mDrawRect;
  Rect mWindowRect;
  bool mMouseIn = false;
  int mLastMouseX = 0;
  int mLastMouseY = 0;
  std::uint32_t mHeldButtons = 0;  // MouseButtonBit of each held button
  bool mKeyDown[kKeyCount] = {};
  std::uint32_t mDefaultFlags = WIDGETFLAGS_DEFAULT;

  explicit WidgetManager(AppLink* app);
  ~WidgetManager() override;

  void ForgetWidget(Widget* widget) override;
  void SetFocus(Widget* widget) override;

  void Init(const Rect& drawRect, const Rect& windowRect);
  // Window to logical coordinates; unchanged while the window rectangle is empty.
  void MapMouseCoordinates(int& x, int& y);
  bool MouseMove(int x, int y);
  bool MouseDrag(int x, int y);
  bool MouseDown(int x, int y, int code);
  bool MouseUp(int x, int y, int code);
  bool MouseExit(int x, int y);
  void MouseWheel(int delta);
  // Keys 0-254 are recorded as held; every key reaches the focus widget.
  bool KeyDown(int key);
  bool KeyUp(int key);
  bool KeyChar(char c);
  void GotAppFocus();
  void LostAppFocus();
  void ReleaseHeldMouseButtons();
  void PushModalRoot(Widget* widget);
  void PushModalRoot(Widget* widget, std::uint32_t belowAdd, std::uint32_t belowRemove);
  void PopModalRoot(Widget* widget);
  void RemovePendingPopup();
  bool UpdateAllWidgets();
  bool UpdateAllWidgetsFraction(float fraction);
  bool RenderDirtyWidgets();

  // Registration: an overlay drawn at priority during the next draw, the popup a press
  // outside it removes, and the receiver of Tab characters typed with Ctrl held.
  void QueueOverlay(Widget* widget, int priority);
  void SetPopupWidget(Widget* widget);
  void SetCtrlTabWidget(Widget* widget);

  bool IsKeyDown(int key) const;
  std::uint32_t ComputeWidgetFlags() const;
  void InitModalMasks(ModalMasks& masks) const;
  Widget* HitTestAny(int x, int y, int* localX, int* localY);
  // As HitTestAny, but never a disabled widget.
  Widget* HitTest(int x, int y, int* localX, int* localY);
  void TrackMousePosition(int x, int y);
  void RecheckMouseOver();
  void SendMouseUps(Widget* widget, std::uint32_t held);
  void SetModalRoot(Widget* widget, std::uint32_t belowAdd, std::uint32_t belowRemove);
  void DrawQueuedOverlays(int limit);

 private:
  void EnterWidget(Widget* widget);
  void LeaveWidget(Widget* widget);
  // Clears the over link and lets the widget that had it leave.
  void DropOverWidget();
  bool IsBehindModal(Widget* widget, Widget* modal);
};

}  // namespace Wexo

/*
 * Adapts the toolkit's widget manager to the interface the application talks to, so the
 * application can work with another manager in its place. Most calls go straight through, while a
 * few write the manager's fields directly because they must change state without setting off
 * events.
 */
#pragma once
// The application's calls on the widget tree, carried out by the toolkit's WidgetManager.

#include "app/AppWidgets.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

class AppLink;

class ToolkitWidgetManager : public AppWidgetManager {
 public:
  explicit ToolkitWidgetManager(AppLink* app) : mManager(app) {}

  bool UpdateAllWidgets() override { return mManager.UpdateAllWidgets(); }
  bool RenderDirtyWidgets() override { return mManager.RenderDirtyWidgets(); }
  void SetScreenImage(Image* image) override { mManager.mScreenImage = image; }
  void SetDrawRects(const Rect& drawRect, const Rect& windowRect) override {
    mManager.Init(drawRect, windowRect);
  }
  // Changes only the two rectangles used for mapping, without the full Init that SetDrawRects
  // runs. The presentation rectangle takes the place of the window rectangle.
  void SetMouseMapping(const Rect& presentationRect, const Rect& drawRect) override {
    mManager.mDrawRect = drawRect;
    mManager.mWindowRect = presentationRect;
  }
  void MapMouseCoordinates(int& x, int& y) override { mManager.MapMouseCoordinates(x, y); }
  void InvalidateAll() override { mManager.InvalidateAll(); }
  void SystemColorsChangedTree() override { mManager.SystemColorsChangedTree(); }
  void KeyDown(int key) override { mManager.KeyDown(key); }
  void KeyUp(int key) override { mManager.KeyUp(key); }
  void KeyChar(char character) override { mManager.KeyChar(character); }
  // Empties the table directly, so no widget receives a KeyUp for the keys dropped.
  void ClearHeldKeys() override {
    for (bool& held : mManager.mKeyDown) held = false;
  }
  void MouseMove(int x, int y) override { mManager.MouseMove(x, y); }
  void MouseDown(int x, int y, int clickCode) override { mManager.MouseDown(x, y, clickCode); }
  void MouseUp(int x, int y, int clickCode) override { mManager.MouseUp(x, y, clickCode); }
  void MouseWheel(std::int8_t delta) override { mManager.MouseWheel(delta); }
  // The caller has no position to give when the mouse leaves, so the last known one is used.
  void MouseExit() override { mManager.MouseExit(mManager.mLastMouseX, mManager.mLastMouseY); }
  void LastMousePosition(int& x, int& y) override {
    x = mManager.mLastMouseX;
    y = mManager.mLastMouseY;
  }
  int HeldMouseButtons() override { return static_cast<int>(mManager.mHeldButtons); }
  void ReleaseHeldMouseButtons() override { mManager.ReleaseHeldMouseButtons(); }
  void GotAppFocus() override { mManager.GotAppFocus(); }
  void LostAppFocus() override { mManager.LostAppFocus(); }

  // Public because GetToolkitWidgetManager hands out its address, which is valid only as long as
  // this object.
  WidgetManager mManager;
};

}  // namespace Wexo

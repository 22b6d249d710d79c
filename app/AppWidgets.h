#pragma once
// What the application calls on the widget tree: the widget manager's operations it drives
// from the loop, the window procedure and the display code. ToolkitWidgetManager passes them
// to the toolkit's WidgetManager; tests put a recording manager in its place.

#include <cstdint>

#include "graphics/Rect.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/Widget.h"

namespace Wexo {

class Image;

class AppWidgetManager {
 public:
  virtual ~AppWidgetManager() = default;

  // One update of the tree; true when the tree reported itself dirty.
  virtual bool UpdateAllWidgets() = 0;
  // Draws the dirty widgets into the screen image; true when anything was drawn.
  virtual bool RenderDirtyWidgets() = 0;
  // The image the tree draws into; null takes it away.
  virtual void SetScreenImage(Image* image) = 0;
  virtual void SetDrawRects(const Rect& drawRect, const Rect& windowRect) = 0;
  // Where the drawing area lands in the window, for mapping mouse positions.
  virtual void SetMouseMapping(const Rect& presentationRect, const Rect& drawRect) = 0;
  virtual void MapMouseCoordinates(int& x, int& y) = 0;
  virtual void InvalidateAll() = 0;
  virtual void SystemColorsChangedTree() = 0;

  virtual void KeyDown(int key) = 0;
  virtual void KeyUp(int key) = 0;
  virtual void KeyChar(char character) = 0;
  // Forgets every held key (entries 0 to 254).
  virtual void ClearHeldKeys() = 0;

  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseDown(int x, int y, int clickCode) = 0;
  virtual void MouseUp(int x, int y, int clickCode) = 0;
  virtual void MouseWheel(std::int8_t delta) = 0;
  virtual void MouseExit() = 0;
  // Where the pointer was last seen, in the widgets' coordinates.
  virtual void LastMousePosition(int& x, int& y) = 0;
  // Bit 0 left, bit 1 right, bit 2 middle.
  virtual int HeldMouseButtons() = 0;
  virtual void ReleaseHeldMouseButtons() = 0;

  virtual void GotAppFocus() = 0;
  virtual void LostAppFocus() = 0;
};

// A manager without widgets: nothing to update or draw; it keeps the screen image it is given.
class StandInWidgetManager : public AppWidgetManager {
 public:
  bool UpdateAllWidgets() override { return false; }
  bool RenderDirtyWidgets() override { return false; }
  void SetScreenImage(Image* image) override { screenImage_ = image; }
  void SetDrawRects(const Rect&, const Rect&) override {}
  void SetMouseMapping(const Rect&, const Rect&) override {}
  void MapMouseCoordinates(int&, int&) override {}
  void InvalidateAll() override {}
  void SystemColorsChangedTree() override {}
  void KeyDown(int) override {}
  void KeyUp(int) override {}
  void KeyChar(char) override {}
  void ClearHeldKeys() override {}
  void MouseMove(int x, int y) override {
    lastMouseX = x;
    lastMouseY = y;
  }
  void MouseDown(int, int, int) override {}
  void MouseUp(int, int, int) override {}
  void MouseWheel(std::int8_t) override {}
  void MouseExit() override {}
  void LastMousePosition(int& x, int& y) override {
    x = lastMouseX;
    y = lastMouseY;
  }
  int HeldMouseButtons() override { return 0; }
  void ReleaseHeldMouseButtons() override {}
  void GotAppFocus() override {}
  void LostAppFocus() override {}

  int lastMouseX = 0;
  int lastMouseY = 0;

 protected:
  Image* screenImage_ = nullptr;
};

}  // namespace Wexo

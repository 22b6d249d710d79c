#pragma once
// The base of every game screen: a full-window widget that owns the layout objects of one
// section, forwards the framework's events to them and hears their reports. Mouse presses reach
// only the focused child of the section's root; hover and keys reach every object.

#include <string>

#include "game/screens/layout/sObject.h"
#include "game/screens/menus/PressGate.h"
#include "widgets/Widget.h"

namespace Wexo {

class CBaseMenu : public Widget, public sListener {
 public:
  // An unknown section gives a screen without objects that still updates.
  explicit CBaseMenu(const std::string& sectionName);
  ~CBaseMenu() override;

  void OnAttached(WidgetManager* manager) override;
  void OnDetached(WidgetManager* manager) override;
  void Update() override;
  void Draw(Graphics* g) override;
  bool TakesKey(int key, bool down, bool repeat) override;
  bool TakesChar(char c) override;
  bool TakesButton(int code, bool down) override;
  void GotFocus() override;
  void KeyChar(char c) override;
  void KeyDown(int key, bool repeat) override;
  void KeyUp(int key) override;
  void MouseMove(int x, int y) override;
  void MouseDownCode(int x, int y, int code) override;
  void MouseUpCode(int x, int y, int code) override;
  void MouseDrag(int x, int y) override;
  void MouseWheel(int delta) override;
  using Widget::MouseDown;
  using Widget::MouseUp;

  // Presses and releases no layout object took.
  virtual void OnMouseDown(int x, int y, int code);
  virtual void OnMouseUp(int x, int y, int code);
  // The level play screen takes mode 1 as paused by the loss of focus.
  virtual void SetMode(int mode) { mMode = mode; }

  LayoutObjectList mObjects;
  int mMode = 0;
  PressGate mPressGate;
};

// What the screen and dialog bases do alike with their layout objects.
// The focused child of a list's first object; null for an empty list or no focus.
sObject* FocusedRootChild(const LayoutObjectList& objects);
// On joining the tree: each object's index, its listener and its claim on its parent's focus.
void AttachLayoutObjects(const LayoutObjectList& objects, sListener* listener);
void UpdateLayoutObjects(const LayoutObjectList& objects, int updateCount);
// A dialog over the screen or dialog `owner` keeps the pointer from its buttons: none stays lit
// (or pressed) behind the dialog, also when one dialog closes and the next opens at once and the
// owner was the top layer for a moment between them. Run at each update of the owner. The
// application's own loss of focus (another program's window in front) is no dialog and leaves
// the buttons as they are.
void LeaveButtonsWhileCovered(const Widget& owner, const LayoutObjectList& objects);
void DrawLayoutObjects(const LayoutObjectList& objects, Graphics* g);
// Keys reach every object, hidden ones too.
void KeyCharToLayoutObjects(const LayoutObjectList& objects, char c);
void KeyDownToLayoutObjects(const LayoutObjectList& objects, int key);
void KeyUpToLayoutObjects(const LayoutObjectList& objects, int key);

}  // namespace Wexo

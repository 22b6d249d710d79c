#pragma once
// The base of every modal game dialog: a framework dialog whose look and content come from one
// layout section. It covers the window with a black overlay, fades in when shown, and after a
// click fades out and reports the clicked element's name. The framework dialog's own buttons
// are never attached and its drawing is replaced.

#include <string>

#include "game/screens/layout/sObject.h"
#include "game/screens/menus/PressGate.h"
#include "widgets/Dialog.h"

namespace Wexo {

struct DialogFade {
  enum Mode { OPENING = 0, CLOSING = 1, IDLE = 2 };

  // One step per update while not idle: 51 updates to full, the overlay full after 20. The end
  // of a closing fade tells the listener with the clicked name.
  void Step(const std::string& clickedName);
  // Draws the objects with the dialog alpha written into their colours.
  void DrawObjectsFaded(Graphics* g) const;

  int mMode = IDLE;
  int mAlpha = 0;         // 0-255, the objects'
  int mOverlayAlpha = 0;  // 0-100, the black cover's
  LayoutObjectList* mObjects = nullptr;
  sListener* mListener = nullptr;
};

class CBaseDialog : public Dialog, public sListener {
 public:
  // caller gets the focus back at Close while it still exists; it may be null.
  CBaseDialog(const std::string& sectionName, int dialogId, Widget* caller);
  ~CBaseDialog() override;

  void OnAttached(WidgetManager* manager) override;
  void OnDetached(WidgetManager* manager) override;
  void Update() override;
  void Draw(Graphics* g) override;
  void Resize(int x, int y, int width, int height) override;
  bool TakesKey(int key, bool down, bool repeat) override;
  bool TakesChar(char c) override;
  bool TakesButton(int code, bool down) override;
  void GotFocus() override;
  void KeyChar(char c) override;
  void KeyDown(int key, bool repeat) override;
  void KeyUp(int key) override;
  void MouseMove(int x, int y) override;
  void MouseDrag(int x, int y) override;
  void MouseDownCode(int x, int y, int code) override;
  void MouseUpCode(int x, int y, int code) override;
  void MouseWheel(int delta) override;
  using Dialog::MouseDown;
  using Dialog::MouseUp;

  // Registers the dialog with the application, sizes it to the window and starts fading in.
  virtual void Show();
  // Removes (and so deletes, after the update) the dialog; the caller, when it is still alive
  // and in the tree, takes the focus, unless the input was handed back before.
  virtual void Close();
  // While the closing fade still shows, the dialog holds the input no longer: it leaves the
  // modal layer, the pointer passes through it, and the caller, when still alive and in the
  // tree, takes the focus now. What the focus does meanwhile is then no longer the dialog's.
  void HandBackInput();

  // The first click starts the closing fade; later ones are ignored.
  void OnClick(std::string name) override;
  void OnDone(std::string name) override;

  LayoutObjectList mObjects;
  std::string mClickedName;
  DialogFade mFade;
  WidgetRef mCaller;
  // Counts from the end of the opening fade.
  PressGate mPressGate;
  bool mInputHandedBack = false;
};

}  // namespace Wexo

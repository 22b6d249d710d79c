#pragma once
// What the widget toolkit needs of the application, which lives above it: cursors, the
// hardware-drawing query, the loop step a modal dialog spins, dialog removal and the default
// dialog listener. The application implements it and sets gAppLink beside gWexoApp.

namespace Wexo {

class DialogListener;

class AppLink {
 public:
  virtual ~AppLink() = default;

  // 0 pointer, 1 hand, 2 dragging.
  virtual void SetCursor(int cursor) = 0;
  virtual bool IsHardwareDrawing() = 0;
  // One step of the main loop; false once the application is ending.
  virtual bool AppStep(bool& updated) = 0;
  // Unregisters the dialog, takes it out of the tree and deletes it after the current update.
  virtual void RemoveDialog(int id) = 0;
  // Where framework dialogs report their buttons unless told otherwise.
  virtual DialogListener* GetDialogListener() = 0;
};

// The application, or null when there is none.
extern AppLink* gAppLink;

}  // namespace Wexo

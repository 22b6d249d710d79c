#pragma once
// Receives the button events of a framework Dialog: the dialog's id and the button's id
// (1000 first, 1001 second).

namespace Wexo {

class DialogListener {
 public:
  virtual ~DialogListener() = default;

  virtual void OnDialogButtonPressed(int dialogId, int buttonId) {
    (void)dialogId;
    (void)buttonId;
  }
  virtual void OnDialogButtonReleased(int dialogId, int buttonId) {
    (void)dialogId;
    (void)buttonId;
  }
};

}  // namespace Wexo

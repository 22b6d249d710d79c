#pragma once
// Receives the events of a ButtonWidget, by the button's id.

namespace Wexo {

class ButtonListener {
 public:
  virtual ~ButtonListener() = default;

  virtual void OnButtonPressed(int id, int clickCount) {
    (void)clickCount;
    OnButtonPressed(id);
  }
  virtual void OnButtonPressed(int id) { (void)id; }
  // The click: the button was released over itself.
  virtual void OnButtonReleased(int id) { (void)id; }
  // Every update while the button is held down with the mouse over it.
  virtual void OnButtonHeldTick(int id) { (void)id; }
  virtual void OnButtonHoverStart(int id) { (void)id; }
  virtual void OnButtonHoverEnd(int id) { (void)id; }
  virtual void OnButtonHoverMove(int id, int x, int y) {
    (void)id;
    (void)x;
    (void)y;
  }
};

}  // namespace Wexo

#pragma once
// A widget that logs what the manager and the walks call on it into a shared list, one line
// per call ("A enter", "A down 5 6 0 1", "A up 5 6", "A key 9", "A update", "A draw" ...),
// runs optional hooks inside its callbacks, and can fill a rectangle when drawn.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "widgets/Widget.h"

namespace Wexo::testing {

class RecordingWidget : public Widget {
 public:
  using Log = std::vector<std::string>;

  std::string mName;
  Log* mLog = nullptr;
  // Hooks run after the call is logged.
  std::function<void()> mOnUpdate;
  std::function<void(const std::string& event)> mOnEvent;
  // When set, Draw fills this rectangle (local coordinates; defaults to the widget's own).
  std::optional<Color> mFill;
  std::optional<Rect> mFillRect;
  int mDrawCount = 0;
  bool mRefuseHits = false;

  RecordingWidget(std::string name, Log* log);

  using Widget::MouseDown;
  using Widget::MouseUp;

  void Update() override;
  void Draw(Graphics* g) override;
  void DrawOverlay(Graphics* g) override;
  void GotFocus() override;
  void LostFocus() override;
  void KeyChar(char c) override;
  void KeyDown(int key, bool repeat) override;
  void KeyUp(int key) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove(int x, int y) override;
  void MouseDown(int x, int y, int button, int clicks) override;
  void MouseUp(int x, int y, int button, int clicks) override;
  void MouseUp(int x, int y) override;
  void MouseDrag(int x, int y) override;
  void MouseWheel(int delta) override;
  bool IsHitAt(int x, int y) override;

 private:
  void Record(const std::string& event);
};

// "<prefix><n>", the name of the n-th widget of a numbered series ("W0", "W1" ...).
std::string NumberedName(const char* prefix, int n);

}  // namespace Wexo::testing

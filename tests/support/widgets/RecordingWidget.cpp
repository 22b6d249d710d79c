/*
 * Turns calls on a widget into text lines, so that a test can compare the order and arguments of
 * what it received. Event handlers go through Record, which appends to the log and then runs
 * mOnEvent; the two drawing calls append directly and so do not reach that hook. Update, the focus
 * calls and KeyDown also run the Widget base behaviour, while the other input handlers only
 * record.
 */
#include "tests/support/widgets/RecordingWidget.h"

#include <utility>

#include "graphics/Graphics.h"

namespace Wexo::testing {

RecordingWidget::RecordingWidget(std::string name, Log* log)
    : mName(std::move(name)), mLog(log) {}

std::string NumberedName(const char* prefix, int n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

// The name is prefixed only in the log; the hook gets the bare event, and runs even when there is
// no log.
void RecordingWidget::Record(const std::string& event) {
  if (mLog != nullptr) mLog->push_back(mName + " " + event);
  if (mOnEvent) mOnEvent(event);
}

void RecordingWidget::Update() {
  Widget::Update();
  Record("update");
  if (mOnUpdate) mOnUpdate();
}

void RecordingWidget::Draw(Graphics* g) {
  ++mDrawCount;
  if (mLog != nullptr) mLog->push_back(mName + " draw");
  if (mFill) {
    g->SetColor(*mFill);
    const Rect r = mFillRect.value_or(Rect(0, 0, mWidth, mHeight));
    g->FillRect(r.mX, r.mY, r.mWidth, r.mHeight);
  }
}

// Uses the same colour as Draw but ignores mFillRect and leaves mDrawCount alone.
void RecordingWidget::DrawOverlay(Graphics* g) {
  if (mLog != nullptr) mLog->push_back(mName + " overlay");
  if (mFill) {
    g->SetColor(*mFill);
    g->FillRect(0, 0, mWidth, mHeight);
  }
}

void RecordingWidget::GotFocus() {
  Widget::GotFocus();
  Record("gotfocus");
}

void RecordingWidget::LostFocus() {
  Widget::LostFocus();
  Record("lostfocus");
}

void RecordingWidget::KeyChar(char c) { Record("char " + std::to_string(static_cast<int>(c))); }

void RecordingWidget::KeyDown(int key, bool repeat) {
  // Logged before the base call, so anything the base handler triggers shows up after this line in
  // the log.
  Record("key " + std::to_string(key));
  Widget::KeyDown(key, repeat);
}

void RecordingWidget::KeyUp(int key) { Record("keyup " + std::to_string(key)); }
void RecordingWidget::MouseEnter() { Record("enter"); }
void RecordingWidget::MouseLeave() { Record("leave"); }

void RecordingWidget::MouseMove(int x, int y) {
  Record("move " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingWidget::MouseDown(int x, int y, int button, int clicks) {
  Record("down " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) +
         " " + std::to_string(clicks));
}

void RecordingWidget::MouseUp(int x, int y, int button, int clicks) {
  Record("up " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) +
         " " + std::to_string(clicks));
}

void RecordingWidget::MouseUp(int x, int y) {
  Record("up " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingWidget::MouseDrag(int x, int y) {
  Record("drag " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingWidget::MouseWheel(int delta) { Record("wheel " + std::to_string(delta)); }

bool RecordingWidget::IsHitAt(int, int) { return !mRefuseHits; }

}  // namespace Wexo::testing

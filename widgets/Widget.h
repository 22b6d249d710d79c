#pragma once
// The base of everything shown that takes input: visibility, the enabled state, focus, the
// over and pressed states, indexed colours, hit insets, tab links, the input operations the
// manager calls and small text helpers for subclasses.

#include <memory>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "widgets/WidgetContainer.h"

namespace Wexo {

class Image;

struct Insets {
  int mLeft = 0;
  int mTop = 0;
  int mRight = 0;
  int mBottom = 0;
};

class Widget : public WidgetContainer {
 public:
  bool mVisible = true;
  bool mMouseVisible = true;
  bool mDisabled = false;
  bool mHasFocus = false;
  bool mIsDown = false;
  bool mIsOver = false;
  bool mHasTransparentParts = false;
  std::vector<Color> mColors;
  Insets mMouseInsets;
  bool mHandCursorOnHover = false;
  bool mWantsFocus = false;
  Widget* mTabPrev = nullptr;
  Widget* mTabNext = nullptr;

  Widget();
  ~Widget() override;

  void Update() override;

  virtual void OrderChanged();
  virtual void SetVisible(bool visible);
  // count groups of four (or three) ints; a null array with a positive count assigns nothing.
  virtual void AssignColorsRGBA(const int* values, int count);
  virtual void AssignColorsRGB(const int* values, int count);
  // A negative index stores nothing.
  virtual void SetColor(int index, const Color& color);
  virtual const Color& GetColorOr(int index, const Color& fallback);
  virtual const Color& GetColor(int index);
  virtual void SetDisabled(bool disabled);
  virtual void ShowHandCursor(bool show);
  virtual void ResizeRect(const Rect& rect);
  virtual void Resize(int x, int y, int width, int height);
  virtual void Move(int x, int y);
  virtual bool WantsFocus();
  virtual void DrawOverlayPriority(Graphics* g, int priority);
  virtual void DrawOverlay(Graphics* g);
  virtual void GotFocus();
  virtual void LostFocus();
  // Asked by the widget manager before it hands this widget a key, a typed character or a
  // mouse button's press or release: a widget that refuses one never sees it. `repeat`: the
  // key's press came while it was held already (the keyboard repeating it). All true here.
  virtual bool TakesKey(int key, bool down, bool repeat);
  virtual bool TakesChar(char c);
  virtual bool TakesButton(int code, bool down);
  virtual void KeyChar(char c);
  // `repeat`: the keyboard repeating a key held already, as the widget manager tells it.
  virtual void KeyDown(int key, bool repeat);
  virtual void KeyUp(int key);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseMove(int x, int y);
  // button: 0 left, 1 right, 2 middle.
  virtual void MouseDown(int x, int y, int button, int clicks);
  // Click codes: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
  virtual void MouseDownCode(int x, int y, int code);
  virtual void MouseUp(int x, int y, int button, int clicks);
  virtual void MouseUpCode(int x, int y, int code);
  virtual void MouseUp(int x, int y);
  virtual void MouseDrag(int x, int y);
  virtual void MouseWheel(int delta);
  virtual bool IsHitAt(int x, int y);
  // y is the baseline; the rectangles returned cover what was drawn.
  virtual Rect DrawCenteredTextShadowed(Graphics* g, int y, const std::string& text,
                                        const Color& color, const Color& shadowColor,
                                        const Point& offset);
  virtual Rect DrawCenteredText(Graphics* g, int y, const std::string& text);
  virtual int DrawMarkupText(Graphics* g, const std::string& text, int x, int y, int width,
                             int justification, bool draw, int position, int length);
  virtual int DrawFlowedText(Graphics* g, const Rect& rect, const std::string& text,
                             int lineSpacing, int justification);
  virtual int MeasureFlowedText(Graphics* g, int width, const std::string& text,
                                int lineSpacing);
  virtual int CountDigits(int n);
  // n below 0 draws nothing.
  virtual void DrawDigitsFromStrip(Graphics* g, int n, int x, int y, Image* strip, int spacing);
  virtual bool Contains(int x, int y);
  virtual Rect GetInnerRect();

  // Shared with whoever keeps a pointer to this widget that may outlive it (a dialog's caller,
  // a modal loop): reads false once the widget is destroyed.
  std::shared_ptr<const bool> GetLivenessToken() const { return mAlive; }

 private:
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// A widget pointer that knows when its widget is gone.
class WidgetRef {
 public:
  WidgetRef() = default;
  explicit WidgetRef(Widget* widget)
      : mWidget(widget), mAlive(widget != nullptr ? widget->GetLivenessToken() : nullptr) {}
  // Null once the widget was destroyed.
  Widget* Get() const { return mAlive != nullptr && *mAlive ? mWidget : nullptr; }

 private:
  Widget* mWidget = nullptr;
  std::shared_ptr<const bool> mAlive;
};

// Defined here so that the hit test, which asks it of every child it passes, can have the
// compiler check for this version and inline it.
inline Rect Widget::GetInnerRect() {
  return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
              mWidth - mMouseInsets.mRight - mMouseInsets.mLeft,
              mHeight - mMouseInsets.mBottom - mMouseInsets.mTop);
}

}  // namespace Wexo

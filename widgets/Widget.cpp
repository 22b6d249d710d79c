/*
 * Gives a widget its default behaviour: setters that trigger repainting, translation of click
 * codes into button calls, Tab navigation, and helpers that draw text and digits. The setters
 * store the new state, mark the affected area dirty through the parent chain and, where the widget
 * under the mouse may have changed, ask the manager to look again. A widget also works without a
 * manager, so the manager calls sit behind null checks. Many input handlers are empty or accept
 * everything, ready for subclasses to override.
 */
#include "widgets/Widget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/w32/user.h"
#include "widgets/AppLink.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

// GetColor hands out a reference to this, so it needs static lifetime.
const Color kOpaqueBlack(0, 0, 0, 255);

// Switches the colour-markup flag on for one text call and puts the caller's back.
class MarkupScope {
 public:
  explicit MarkupScope(Graphics* g) : mGraphics(g), mPrevious(g->mWriteColorCodes) {
    g->mWriteColorCodes = true;
  }
  // Restores the flag when the text call throws as well as on a normal return.
  ~MarkupScope() { mGraphics->mWriteColorCodes = mPrevious; }
  MarkupScope(const MarkupScope&) = delete;
  MarkupScope& operator=(const MarkupScope&) = delete;

 private:
  Graphics* mGraphics;
  bool mPrevious;
};

}  // namespace

Widget::Widget() { mManager = nullptr; }

// Clearing the shared flag makes WidgetRef::Get return null; the flag outlives the widget through
// its shared pointers. The parent's child list is not touched here, so the widget must be removed
// from it first.
Widget::~Widget() {
  *mAlive = false;
  mColors.clear();
}

void Widget::Update() { WidgetContainer::Update(); }

void Widget::OrderChanged() {}

void Widget::SetVisible(bool visible) {
  if (visible == mVisible) return;
  mVisible = visible;
  if (visible) {
    Invalidate();
  } else {
    // Hiding uncovers what lies behind, which a plain Invalidate of an opaque widget would not
    // repaint.
    InvalidateDeep();
  }
  // A resting mouse sends no move, yet the widget under it may now be another one.
  if (mManager != nullptr) mManager->RecheckMouseOver();
}

void Widget::AssignColorsRGBA(const int* values, int count) {
  mColors.clear();
  for (int i = 0; values != nullptr && i < count; ++i) {
    // Colour i starts at element 4 * i, so i = 2 reads elements 8 to 11. Widening the index first
    // keeps the product from overflowing an int.
    const int* v = values + static_cast<std::ptrdiff_t>(i) * 4;
    SetColor(i, Color(v[0], v[1], v[2], v[3]));
  }
  Invalidate();
}

void Widget::AssignColorsRGB(const int* values, int count) {
  mColors.clear();
  for (int i = 0; values != nullptr && i < count; ++i) {
    const int* v = values + static_cast<std::ptrdiff_t>(i) * 3;
    SetColor(i, Color(v[0], v[1], v[2], 255));
  }
  Invalidate();
}

void Widget::SetColor(int index, const Color& color) {
  if (index < 0) return;
  const auto slot = static_cast<std::size_t>(index);
  // Gaps are filled: setting index 3 on an empty list makes four entries, with 0 to 2 opaque
  // black.
  if (slot >= mColors.size()) mColors.resize(slot + 1, kOpaqueBlack);
  mColors[slot] = color;
  Invalidate();
}

// The reference points either into mColors, where a later SetColor may invalidate it by growing
// the vector, or to the caller's fallback, which must outlive its use.
const Color& Widget::GetColorOr(int index, const Color& fallback) {
  if (index < 0 || static_cast<std::size_t>(index) >= mColors.size()) return fallback;
  return mColors[static_cast<std::size_t>(index)];
}

const Color& Widget::GetColor(int index) { return GetColorOr(index, kOpaqueBlack); }

void Widget::SetDisabled(bool disabled) {
  if (disabled == mDisabled) return;
  mDisabled = disabled;
  if (disabled && mManager != nullptr) mManager->ForgetWidget(this);
  Invalidate();
  if (!disabled && mManager != nullptr &&
      Contains(mManager->mLastMouseX, mManager->mLastMouseY)) {
    mManager->TrackMousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
  }
}

void Widget::ShowHandCursor(bool show) {
  if (mManager != nullptr && mManager->mApp != nullptr) mManager->mApp->SetCursor(show ? 1 : 0);
}

void Widget::ResizeRect(const Rect& rect) { Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

void Widget::Resize(int x, int y, int width, int height) {
  if (x == mX && y == mY && width == mWidth && height == mHeight) return;
  // Must run before the fields change: the overlap with other widgets is measured from the current
  // rectangle, and the area being left has to be repainted.
  InvalidateDeep();
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  Invalidate();
  if (mManager != nullptr) mManager->RecheckMouseOver();
}

// Like ResizeRect, goes through the virtual Resize, so an override of Resize sees moves too.
void Widget::Move(int x, int y) { Resize(x, y, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

void Widget::DrawOverlayPriority(Graphics* g, int) { DrawOverlay(g); }

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

bool Widget::TakesKey(int, bool, bool) { return true; }

bool Widget::TakesChar(char) { return true; }

bool Widget::TakesButton(int, bool) { return true; }

void Widget::KeyChar(char) {}

// Tab follows mTabNext, Shift+Tab mTabPrev; a null link leaves the focus where it is. An override
// has to call this version to keep Tab navigation.
void Widget::KeyDown(int key, bool) {
  if (key != w32::VK_TAB || mManager == nullptr) return;
  Widget* target = mManager->IsKeyDown(w32::VK_SHIFT) ? mTabPrev : mTabNext;
  if (target != nullptr) mManager->SetFocus(target);
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}

// Splits a code into button and click count: 2 becomes button 0 with 2 clicks, -2 button 1 with 2
// clicks. Code 3 is tested first, or it would pass as three left clicks.
void Widget::MouseDownCode(int x, int y, int code) {
  if (code == 3) {
    MouseDown(x, y, 2, 1);
  } else if (code < 0) {
    // The negation of INT_MIN has no int; it still counts as a right click.
    MouseDown(x, y, 1, code == INT32_MIN ? INT32_MAX : -code);
  } else {
    MouseDown(x, y, 0, code);
  }
}

void Widget::MouseUp(int, int, int, int) {}

// A release reaches both MouseUp overloads, the one without a button first, so a subclass
// overriding both is called twice.
void Widget::MouseUpCode(int x, int y, int code) {
  MouseUp(x, y);
  if (code == 3) {
    MouseUp(x, y, 2, 1);
  } else if (code < 0) {
    MouseUp(x, y, 1, code == INT32_MIN ? INT32_MAX : -code);
  } else {
    MouseUp(x, y, 0, code);
  }
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

// Asked by FindChildAt after the rectangle test; returning false lets the search go on to the
// widgets behind.
bool Widget::IsHitAt(int, int) { return true; }

Rect Widget::DrawCenteredTextShadowed(Graphics* g, int y, const std::string& text,
                                      const Color& color, const Color& shadowColor,
                                      const Point& offset) {
  Font* font = g->GetFont();
  if (font == nullptr) return Rect();
  const int w = font->StringWidth(text);
  const int x = (mWidth - w) / 2;
  g->SetColor(shadowColor);
  g->DrawString(text, x + offset.mX, y + offset.mY);
  g->SetColor(color);
  g->DrawString(text, x, y);
  // Covers text and shadow together: with x = 30, w = 40 and a shadow offset of -2, the rectangle
  // starts at 28 and is 42 wide.
  return Rect(x + std::min(offset.mX, 0), y + std::min(offset.mY, 0) - font->GetAscent(),
              w + std::abs(offset.mX), font->GetHeight() + std::abs(offset.mY));
}

Rect Widget::DrawCenteredText(Graphics* g, int y, const std::string& text) {
  Font* font = g->GetFont();
  if (font == nullptr) return Rect();
  const int w = font->StringWidth(text);
  const int x = (mWidth - w) / 2;
  g->DrawString(text, x, y);
  return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

int Widget::DrawMarkupText(Graphics* g, const std::string& text, int x, int y, int width,
                           int justification, bool draw, int position, int length) {
  MarkupScope markup(g);
  return g->DrawColorMarkupText(text, x, y, width, justification, draw, position, length, -1);
}

int Widget::DrawFlowedText(Graphics* g, const Rect& rect, const std::string& text,
                           int lineSpacing, int justification) {
  MarkupScope markup(g);
  return g->DrawFlowedText(text, rect, lineSpacing, justification);
}

int Widget::MeasureFlowedText(Graphics* g, int width, const std::string& text,
                              int lineSpacing) {
  return g->MeasureFlowedText(text, width, lineSpacing);
}

// For 250, the powers 10 and 100 pass and 1000 stops the loop, giving 3. Zero and negative numbers
// give 1.
int Widget::CountDigits(int n) {
  // Powers in 64 bits: 10^10 does not fit an int.
  int digits = 1;
  for (std::int64_t power = 10; power <= n; power *= 10) ++digits;
  return digits;
}

// Draws from the highest digit down; the strip holds the glyphs 0 to 9 side by side at equal
// width. For 407 the divisor starts at 1000 and is cut to 100, 10 and 1, yielding 4, 0 and 7.
void Widget::DrawDigitsFromStrip(Graphics* g, int n, int x, int y, Image* strip, int spacing) {
  if (n < 0 || strip == nullptr) return;
  const int glyphWidth = strip->GetWidth() / 10;
  std::int64_t divisor = 1;
  for (int d = CountDigits(n); d > 0; --d) divisor *= 10;
  std::int64_t offset = 0;
  while (divisor > 1) {
    divisor /= 10;
    const int digit = static_cast<int>((n / divisor) % 10);
    const std::int64_t left = x + offset;
    // Shifts the whole strip so that the wanted glyph lands at left: with glyphs 12 wide and left
    // = 50, digit 4 puts the strip at 2, and the clip hides the other nine.
    const std::int64_t stripX = left - std::int64_t{digit} * glyphWidth;
    if (left >= INT32_MIN && left <= INT32_MAX && stripX >= INT32_MIN) {
      Graphics copy(*g);
      copy.IntersectClip(static_cast<int>(left), y, glyphWidth, strip->GetHeight());
      copy.DrawImage(strip, static_cast<int>(stripX), y);
    }
    offset += glyphWidth + spacing;
  }
}

// Takes a point in the parent's coordinates, like mX and mY. The right and bottom edges are
// outside: mX = 10 with width 5 covers 10 to 14.
bool Widget::Contains(int x, int y) {
  return x >= mX && y >= mY && static_cast<std::int64_t>(x) < std::int64_t{mX} + mWidth &&
         static_cast<std::int64_t>(y) < std::int64_t{mY} + mHeight;
}

}  // namespace Wexo

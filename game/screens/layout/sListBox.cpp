/*
 * Shows a scrolled list of text rows, with one row selected and another perhaps under the mouse.
 * mScroll is added to each row's position, so row i starts at mY + mScroll + i * mRowHeight, and
 * scrolling down makes mScroll smaller. MouseMove sets the hovered row, and MouseDown selects that
 * row without looking at its own coordinates, so a move has to come first. An index of -1 stands
 * for no selection or no hover.
 */
#include "game/screens/layout/sListBox.h"

#include <limits>

#include "game/screens/layout/LayoutFactory.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Rect.h"

namespace Wexo {

namespace {

int Saturate(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

void sListBox::LoadProperties() {
  mItemColor = Color(255, 255, 255, 0);
  mHoverColor = Color(255, 0, 0, 0);
  mSelectColor = Color(0, 255, 0, 0);
  for (const LayoutProperty& property : mProperties) {
    const std::string& key = property.key;
    if (ParseLayoutRectangle(this, property)) continue;
    if (key == "_colorItem") {
      mItemColor = LayoutColor(property.value);
    } else if (key == "_colorItemSel") {
      mHoverColor = LayoutColor(property.value);
    } else if (key == "_colorItemPres") {
      mSelectColor = LayoutColor(property.value);
    } else if (key == "_strFontName") {
      if (!BindLayoutFont(property.value, mFont)) return;
      mRowHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    }
  }
}

void sListBox::AddItem(const std::string& text) {
  if (text.empty()) return;
  mItems.push_back(text);
  Select(static_cast<int>(mItems.size()) - 1);
}

void sListBox::RemoveItem(int index) {
  if (!ValidIndex(index)) return;
  mItems.erase(mItems.begin() + index);
  // Whichever row went, the last one left becomes selected; the scroll does not change.
  if (!mItems.empty()) {
    mSelected = static_cast<int>(mItems.size()) - 1;
  } else {
    mSelected = mHover = -1;
  }
}

// FindItem returns -1 for a missing text, so this relies on ValidIndex refusing it. Of equal items
// only the first is removed.
void sListBox::RemoveItem(const std::string& text) { RemoveItem(FindItem(text)); }

int sListBox::ScrollUp(int pixels) {
  if (mItems.empty()) return 0;
  // Moves only while the first row starts above the box; the result is the distance measured
  // before the move.
  int needed = ScrollNeeded(0);
  if (needed < 0) mScroll = Saturate(static_cast<long long>(mScroll) + pixels);
  return needed;
}

int sListBox::ScrollDown(int pixels) {
  if (mItems.empty()) return 0;
  int needed = ScrollNeeded(static_cast<int>(mItems.size()) - 1);
  if (needed > 0) mScroll = Saturate(static_cast<long long>(mScroll) - pixels);
  return needed;
}

void sListBox::Select(int index) {
  if (!ValidIndex(index)) return;
  mSelected = index;
  ScrollToShow(index);
}

void sListBox::Select(const std::string& text) { Select(FindItem(text)); }

std::string sListBox::GetSelectedText() {
  return ValidIndex(mSelected) ? mItems[static_cast<std::size_t>(mSelected)] : std::string();
}

void sListBox::SetHoverFromY(int y) {
  // Without a font there are no rows to point at.
  if (mRowHeight == 0) {
    mHover = -1;
    return;
  }
  // With mY 50, mScroll -20 and rows of 20, a y of 95 gives 65 / 20, which is row 3.
  long long row = (static_cast<long long>(y) - mScroll - mY) / mRowHeight;
  mHover = row >= 0 && row < static_cast<long long>(mItems.size()) ? static_cast<int>(row) : -1;
}

// Negative when the row starts above the box, positive when it ends below it, 0 when it fits. In a
// box 100 high with rows of 20 and no scroll, row 5 gives 100 + 20 - 100 = 20, and ScrollToShow
// then sets mScroll to -20.
int sListBox::ScrollNeeded(int index) {
  long long top = static_cast<long long>(mScroll) + static_cast<long long>(index) * mRowHeight;
  if (top < 0) return Saturate(top);
  long long excess = (static_cast<long long>(mY) + top + mRowHeight) -
                     (static_cast<long long>(mY) + mHeight);
  return excess > 0 ? Saturate(excess) : 0;
}

int sListBox::ScrollToShow(int index) {
  int r = ScrollNeeded(index);
  mScroll = Saturate(static_cast<long long>(mScroll) - r);
  return r;
}

int sListBox::FindItem(const std::string& text) {
  for (std::size_t i = 0; i < mItems.size(); ++i) {
    if (mItems[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// The scroll is kept until the next item is added and scrolled into view.
int sListBox::Clear() {
  mItems.clear();
  mSelected = mHover = -1;
  return -1;
}

void sListBox::DrawRow(Graphics* g, int index, bool outline) {
  int rowY = Saturate(static_cast<long long>(mY) + mScroll +
                      static_cast<long long>(index) * mRowHeight);
  g->DrawFlowedText(mItems[static_cast<std::size_t>(index)], Rect(mX, rowY, mWidth, mRowHeight),
                    mRowHeight, 0);
  if (outline) {
    g->DrawRect(Rect(mX, rowY, Saturate(static_cast<long long>(mWidth) - 2), mRowHeight - 2));
  }
}

void sListBox::Draw(Graphics* g) {
  if (!mVisible || mFont == nullptr) return;
  // The clip cuts off rows scrolled out of the box and is reset at the end. Each row is drawn in
  // the item colour first, then the selected and hovered ones again on top in their own colours.
  g->IntersectClip(mX, mY, mWidth, mHeight);
  g->SetFont(mFont);
  g->SetColor(mItemColor);
  for (std::size_t i = 0; i < mItems.size(); ++i) DrawRow(g, static_cast<int>(i), false);
  if (ValidIndex(mSelected)) {
    g->SetColor(mSelectColor);
    DrawRow(g, mSelected, true);
  }
  // A hover left behind by a removal may point past the last item; it counts as none.
  if (ValidIndex(mHover) && mHover != mSelected) {
    g->SetColor(mHoverColor);
    DrawRow(g, mHover, true);
  }
  g->ResetClip();
}

void sListBox::MouseMove(int x, int y) {
  if (!mVisible || !Contains(x, y)) {
    mHover = -1;
    return;
  }
  SetHoverFromY(y);
  RequestFocus(false);
}

bool sListBox::MouseDown(int, int, int) {
  if (!ValidIndex(mHover)) return false;
  Select(mHover);
  if (ValidIndex(mSelected) && mListener != nullptr) mListener->OnSelect(mName, GetSelectedText());
  return true;
}

void sListBox::MouseWheel(int, int, int delta) {
  if (delta > 0) {
    ScrollUp(delta);
  } else if (delta < 0) {
    // The smallest int has no positive counterpart, so negating it would overflow; the largest int
    // is used instead.
    ScrollDown(delta == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -delta);
  }
}

}  // namespace Wexo

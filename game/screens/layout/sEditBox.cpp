/*
 * Keeps a line of text and its caret in step as keys, typed characters and the mouse change them.
 * mCaretIndex is the character just left of the caret, -1 before the first, and mCaret.mX is the
 * caret's distance from the box's left edge. The two must change together: MoveCaret shifts them
 * by one character, while CaretToEnd and PlaceCaretAtX set both anew.
 */
#include "game/screens/layout/sEditBox.h"

#include "base/StringUtils.h"
#include "game/screens/layout/LayoutFactory.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

// Takes the space, digits, plain letters and codes from 192 up. Where char is signed those high
// codes are negative, hence the unsigned cast.
bool Accepted(char c) {
  auto code = static_cast<unsigned char>(c);
  return code == 32 || (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
         (code >= 97 && code <= 122) || code >= 192;
}

}  // namespace

void sEditBox::LoadProperties() {
  mColor = Color(255, 255, 255, 0);
  for (const LayoutProperty& property : mProperties) {
    const std::string& key = property.key;
    if (ParseLayoutRectangle(this, property)) continue;
    if (key == "_colorItem") {
      mColor = LayoutColor(property.value);
    } else if (key == "_strFontName") {
      if (!BindLayoutFont(property.value, mFont)) return;
    } else if (key == "_intNumChar") {
      mMaxLength = AtoiSaturated(property.value.c_str());
    }
  }
  mCaret.mHeight = mHeight;
}

int sEditBox::CharWidth(char c) const { return mFont != nullptr ? mFont->CharWidth(c) : 0; }

int sEditBox::TextWidth() const { return mFont != nullptr ? mFont->StringWidth(mText) : 0; }

void sEditBox::SetText(const std::string& text) {
  mText = text;
  CaretToEnd();
}

int sEditBox::CaretToEnd() {
  mCaret.mX = TextWidth();
  mCaretIndex = static_cast<int>(mText.size()) - 1;
  return mCaretIndex;
}

void sEditBox::MoveCaret(bool left) {
  if (left) {
    if (mCaretIndex < 0) return;
    // The index names the character being crossed, so its width is taken off before the index
    // drops; moving right raises the index first.
    mCaret.mX -= CharWidth(mText[static_cast<std::size_t>(mCaretIndex)]);
    --mCaretIndex;
  } else {
    if (mCaretIndex >= static_cast<int>(mText.size()) - 1) return;
    ++mCaretIndex;
    mCaret.mX += CharWidth(mText[static_cast<std::size_t>(mCaretIndex)]);
  }
}

void sEditBox::PlaceCaretAtX(int px) {
  long long a = static_cast<long long>(px) - mX;
  if (a <= 0) {
    mCaret.mX = 0;
    mCaretIndex = -1;
    return;
  }
  if (TextWidth() < a) {
    CaretToEnd();
    return;
  }
  int x = 0;
  for (std::size_t i = 0; i < mText.size(); ++i) {
    int c = CharWidth(mText[i]);
    if (a - c <= 0) {
      // The caret goes to the nearer side of the character. With widths of 10 and a = 14, the
      // first character leaves a = 4, then 5 < 6 puts the caret before the second, at x 10 and
      // index 0; a leftover of 5 would put it after.
      if ((c >> 1) < c - a) {
        mCaret.mX = x;
        mCaretIndex = static_cast<int>(i) - 1;
      } else {
        mCaret.mX = x + c;
        mCaretIndex = static_cast<int>(i);
      }
      return;
    }
    a -= c;
    x += c;
  }
  CaretToEnd();
}

void sEditBox::Draw(Graphics* g) {
  if (!mText.empty() && mFont != nullptr) {
    long long ascent = mFont->GetAscent();
    g->SetFont(mFont);
    g->SetColor(mColor);
    // With ascent 12 and height 20 the offset from mY is (12 + 20 - 2 - 1) >> 1 = 14.
    g->DrawString(mText, mX,
                  static_cast<int>(mY + ((ascent + mHeight - ascent / 6 - 1) >> 1)));
  }
  g->SetColor(mColor);
  g->FillRect(static_cast<int>(static_cast<long long>(mX) + mCaret.mX), mY + mCaret.mY, 3,
              mCaret.mHeight);
}

void sEditBox::MouseMove(int x, int y) {
  if (!mVisible || !Contains(x, y)) {
    mDragging = false;
    return;
  }
  if (mDragging) PlaceCaretAtX(x);
  RequestFocus(false);
}

bool sEditBox::MouseDown(int x, int y, int) {
  if (mVisible && Contains(x, y)) {
    mDragging = true;
    PlaceCaretAtX(x);
  }
  return false;
}

bool sEditBox::MouseUp(int, int, int) {
  mDragging = false;
  return false;
}

bool sEditBox::PassFocusTo(sObject* other) {
  if (mDragging) return false;
  return sUnkn::PassFocusTo(other);
}

void sEditBox::KeyDown(int keyCode) {
  switch (keyCode) {
    case 8:
      if (mCaretIndex >= 0) {
        // MoveCaret changes the index and measures the character while it is still in the text, so
        // the index is saved first and the erase comes last.
        auto removed = static_cast<std::size_t>(mCaretIndex);
        MoveCaret(true);
        mText.erase(removed, 1);
      }
      break;
    case 35:
      CaretToEnd();
      break;
    case 36:
      mCaret.mX = 0;
      mCaretIndex = -1;
      break;
    case 37:
      MoveCaret(true);
      break;
    case 39:
      MoveCaret(false);
      break;
    case 46:
      if (mCaretIndex < static_cast<int>(mText.size()) - 1) {
        // Only text right of the caret goes, so its index and x stay right.
        mText.erase(static_cast<std::size_t>(mCaretIndex + 1), 1);
      }
      break;
    default:
      break;
  }
}

void sEditBox::KeyChar(char c) {
  if (static_cast<long long>(mText.size()) >= mMaxLength || !Accepted(c)) return;
  // Inserted before the caret moves, because MoveCaret stops at the end of the text and measures
  // the new character.
  mText.insert(static_cast<std::size_t>(mCaretIndex + 1), 1, c);
  MoveCaret(false);
}

}  // namespace Wexo

#pragma once
// A one-line text field with a caret and a length limit.

#include <string>

#include "game/screens/layout/sObject.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Wexo {

struct sEditBox : sUnkn {
  void LoadProperties() override;
  void Draw(Graphics* g) override;
  void MouseMove(int x, int y) override;
  bool MouseDown(int x, int y, int clickCode) override;
  bool MouseUp(int x, int y, int clickCode) override;
  void KeyDown(int keyCode) override;
  void KeyChar(char c) override;
  bool PassFocusTo(sObject* other) override;

  virtual void PlaceCaretAtX(int px);
  virtual void MoveCaret(bool left);
  virtual void SetText(const std::string& text);
  virtual std::string GetText() { return mText; }
  virtual int CaretToEnd();

  // Without a font every character is 0 wide: the caret index moves, its x stays 0.
  int CharWidth(char c) const;
  int TextWidth() const;

  std::string mText;
  Rect mCaret = Rect(0, 0, 3, 0);
  Color mColor = Color(255, 255, 255, 0);
  Font* mFont = nullptr;
  int mMaxLength = 0;
  int mCaretIndex = -1;
  bool mDragging = false;
};

}  // namespace Wexo

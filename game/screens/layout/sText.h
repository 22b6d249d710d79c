#pragma once
// A text of the layout text table, word-wrapped into the object's rectangle.

#include <string>

#include "game/screens/layout/sObject.h"
#include "graphics/Color.h"

namespace Wexo {

struct sText : sObject {
  void LoadProperties() override;
  void Draw(Graphics* g) override;
  virtual void SetFont(Font* font) { mFont = font; }

  std::string mText;
  std::string mFontName;
  int mAlign = 0;
  int mLineSpacing = 0;
  Color mColor = Color(255, 255, 255, 0);
  Font* mFont = nullptr;
};

}  // namespace Wexo

#pragma once
// A font with set metrics and a fixed advance per character, for exact layout checks. Drawing
// logs each string and fills every glyph cell (advance x height, from the baseline minus the
// ascent, inside the clip) with the colour, so pixel probes land on known cells.

#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"

namespace Wexo::testing {

struct DrawnString {
  int mX = 0;  // as handed to the font, before the Graphics' translation
  int mY = 0;
  std::string mText;
  Color mColor;
};

class FixedFont : public Font {
 public:
  // Ascent 12, height 16, top padding 2, no extra line spacing, 6 pixels per character.
  FixedFont();
  FixedFont(int advance, int ascentPixels, int heightPixels, int padding = 0,
            int lineSpacing = 0);

  int mAdvance;
  // What this font drew, unless mLog is set.
  std::vector<DrawnString> mDrawn;
  // Where drawn strings go instead; duplicates share it.
  std::vector<DrawnString>* mLog = nullptr;

  int StringWidth(const std::string& text) override;
  int CharWidth(char c) override;
  int KernedCharWidth(char c, char previous) override;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override;
  Font* Duplicate() override { return new FixedFont(*this); }
};

}  // namespace Wexo::testing

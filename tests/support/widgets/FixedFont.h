#pragma once
// A font with set metrics and a fixed advance per character, for exact layout checks. Drawing
// logs each string and fills every glyph cell (advance x height, from the baseline minus the
// ascent) with the colour, so pixel probes land on known cells.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Font.h"

namespace Wexo::testing {

struct DrawnString {
  int mX = 0;  // as handed to the font, before the Graphics' translation
  int mY = 0;
  std::string mText;
  std::uint32_t mColor = 0;  // 0xAARRGGBB
};

class FixedFont : public Font {
 public:
  int mAdvance = 6;
  // Shared by a font and its duplicates.
  std::vector<DrawnString>* mLog = nullptr;

  // Ascent 12, height 16, top padding 2, no extra line spacing, 6 pixels per character.
  FixedFont();

  int StringWidth(const std::string& text) override;
  int CharWidth(char c) override;
  int KernedCharWidth(char c, char previous) override;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override;
  Font* Duplicate() override;
};

// Makes every default widget font a FixedFont for one scope, all logging into one list.
class ScopedFixedFonts {
 public:
  ScopedFixedFonts();
  ~ScopedFixedFonts();
  ScopedFixedFonts(const ScopedFixedFonts&) = delete;
  ScopedFixedFonts& operator=(const ScopedFixedFonts&) = delete;

  // Every font made in this scope, with its face, points and character set.
  struct Made {
    std::string mFace;
    int mPoints = 0;
    int mCharSet = 0;
  };
  static std::vector<Made>& MadeFonts();
  static std::vector<DrawnString>& Log();
};

}  // namespace Wexo::testing

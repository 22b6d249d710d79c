#pragma once
// The abstract font: vertical metrics, string and character widths, one line of text drawn
// through a Graphics, and copies of itself.

#include <string>

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Wexo {

class Graphics;

class Font {
 public:
  int ascent = 0;
  // Empty rows at the top of the ascent.
  int ascentPadding = 0;
  int height = 0;
  // Added to height between lines; may be negative.
  int lineSpacingOffset = 0;

  Font() = default;
  Font(const Font& other) = default;
  Font& operator=(const Font&) = delete;
  virtual ~Font() = default;

  virtual int GetAscent();
  virtual int GetTopPadding();
  virtual int GetDescent();
  virtual int GetHeight();
  virtual int GetExtraLineSpacing();
  virtual int GetLineSpacing();
  virtual int StringWidth(const std::string& text);
  virtual int CharWidth(char c);
  // previous 0 means "no previous character".
  virtual int KernedCharWidth(char c, char previous);
  // y is the baseline; the font applies the Graphics' translation itself.
  virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                          const Rect& clip);
  virtual Font* Duplicate() = 0;
};

}  // namespace Wexo

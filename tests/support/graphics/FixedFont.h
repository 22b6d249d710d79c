#pragma once
// A font with set metrics and a fixed advance per character that logs what it is asked to draw.

#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"

namespace Wexo::testing {

class FixedFont : public Font {
 public:
  struct Drawn {
    std::string text;
    int x;
    int y;
    Color colour;
  };

  FixedFont(int advance, int ascentPixels, int heightPixels, int padding = 0,
            int lineSpacing = 0);

  int mAdvance;
  std::vector<Drawn> mDrawn;

  int StringWidth(const std::string& text) override;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                  const Rect& clip) override;
  Font* Duplicate() override { return new FixedFont(*this); }
};

}  // namespace Wexo::testing

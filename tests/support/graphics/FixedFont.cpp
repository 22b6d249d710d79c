#include "tests/support/graphics/FixedFont.h"

namespace Wexo::testing {

FixedFont::FixedFont(int advance, int ascentPixels, int heightPixels, int padding,
                     int lineSpacing)
    : mAdvance(advance) {
  ascent = ascentPixels;
  height = heightPixels;
  ascentPadding = padding;
  lineSpacingOffset = lineSpacing;
}

int FixedFont::StringWidth(const std::string& text) {
  return static_cast<int>(text.size()) * mAdvance;
}

void FixedFont::DrawString(Graphics*, int x, int y, const std::string& text, const Color& colour,
                           const Rect&) {
  mDrawn.push_back(Drawn{text, x, y, colour});
}

}  // namespace Wexo::testing

/*
 * Measures and draws text as a row of equal cells, with no kerning. A string's width is its length
 * times the advance, so "abc" at the default advance of 6 is 18 wide, and DrawString fills cells
 * at that same spacing.
 */
#include "tests/support/graphics/FixedFont.h"

#include <algorithm>

#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo::testing {

FixedFont::FixedFont() : FixedFont(6, 12, 16, 2) {}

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

int FixedFont::CharWidth(char) { return mAdvance; }

int FixedFont::KernedCharWidth(char, char) { return mAdvance; }

// The string is logged before any clipping, so text wholly outside the clip still leaves an entry.
void FixedFont::DrawString(Graphics* g, int x, int y, const std::string& text,
                           const Color& color, const Rect& clip) {
  (mLog != nullptr ? *mLog : mDrawn).push_back(DrawnString{x, y, text, color});
  // Positions of widgets placed anywhere: work in doubles, and only cells that meet the clip
  // (which lies inside the image) are filled.
  const double left = static_cast<double>(x) + g->mTransX;
  // The given y is the baseline: with ascent 12, height 16 and no translation, y 20 fills rows 8
  // to 23.
  const double top = static_cast<double>(y) - ascent + g->mTransY;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const double cellLeft = left + static_cast<double>(i) * mAdvance;
    const double l = std::max<double>(cellLeft, clip.mX);
    const double t = std::max<double>(top, clip.mY);
    const double r = std::min<double>(cellLeft + mAdvance, static_cast<double>(clip.mX) + clip.mWidth);
    const double b = std::min<double>(top + height, static_cast<double>(clip.mY) + clip.mHeight);
    // A cell that misses the clip is dropped here, before the casts to int below.
    if (l >= r || t >= b) continue;
    g->mDestImage->FillRect(Rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                                 static_cast<int>(b - t)),
                            color, g->GetDrawMode());
  }
}

}  // namespace Wexo::testing

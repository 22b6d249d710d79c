/*
 * Gives text predictable sizes: a character takes mAdvance whatever it is, and drawing fills a
 * clipped block for each one instead of a glyph. While a ScopedFixedFonts exists, the widget font
 * factory makes these fonts, and requests and drawn strings collect in two static lists.
 */
#include "tests/support/widgets/FixedFont.h"

#include <algorithm>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetFont.h"

namespace Wexo::testing {

FixedFont::FixedFont() {
  ascent = 12;
  ascentPadding = 2;
  height = 16;
  lineSpacingOffset = 0;
}

int FixedFont::StringWidth(const std::string& text) {
  return static_cast<int>(text.size()) * mAdvance;
}

int FixedFont::CharWidth(char) { return mAdvance; }

int FixedFont::KernedCharWidth(char, char) { return mAdvance; }

void FixedFont::DrawString(Graphics* g, int x, int y, const std::string& text,
                           const Color& color, const Rect& clip) {
  // The log keeps x and y as passed, before the translation, and records text even when the clip
  // hides it.
  if (mLog != nullptr) {
    mLog->push_back(DrawnString{x, y, text, static_cast<std::uint32_t>(color.ToInt())});
  }
  // Positions of widgets placed anywhere: work in doubles, and only cells that meet the clip
  // (which lies inside the image) are filled.
  const double left = static_cast<double>(x) + g->mTransX;
  // y is the baseline: with ascent 12, height 16 and no translation, y = 20 fills rows 8 to 23.
  const double top = static_cast<double>(y) - ascent + g->mTransY;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const double cellLeft = left + static_cast<double>(i) * mAdvance;
    const double l = std::max<double>(cellLeft, clip.mX);
    const double t = std::max<double>(top, clip.mY);
    const double r = std::min<double>(cellLeft + mAdvance, static_cast<double>(clip.mX) + clip.mWidth);
    const double b = std::min<double>(top + height, static_cast<double>(clip.mY) + clip.mHeight);
    // An empty overlap is skipped, so FillRect gets no negative size.
    if (l >= r || t >= b) continue;
    g->mDestImage->FillRect(Rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                                 static_cast<int>(b - t)),
                            color, g->GetDrawMode());
  }
}

Font* FixedFont::Duplicate() { return new FixedFont(*this); }

namespace {

Font* MakeFixedFont(AppLink*, const std::string& face, int points, int charSet) {
  ScopedFixedFonts::MadeFonts().push_back(ScopedFixedFonts::Made{face, points, charSet});
  auto* font = new FixedFont();
  font->mLog = &ScopedFixedFonts::Log();
  return font;
}

// Holds a single factory to put back, so scopes must not overlap.
WidgetFontFactory gPrevious = nullptr;

}  // namespace

std::vector<ScopedFixedFonts::Made>& ScopedFixedFonts::MadeFonts() {
  static std::vector<Made> made;
  return made;
}

std::vector<DrawnString>& ScopedFixedFonts::Log() {
  static std::vector<DrawnString> log;
  return log;
}

ScopedFixedFonts::ScopedFixedFonts() {
  // Both lists outlive a scope, so entries left by earlier drawing are dropped here.
  MadeFonts().clear();
  Log().clear();
  gPrevious = SetWidgetFontFactory(&MakeFixedFont);
}

ScopedFixedFonts::~ScopedFixedFonts() {
  SetWidgetFontFactory(gPrevious);
  MadeFonts().clear();
  Log().clear();
}

}  // namespace Wexo::testing

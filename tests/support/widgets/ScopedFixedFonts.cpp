/*
 * Swaps the widget font factory for one that builds a logging FixedFont, and puts the earlier
 * factory back when the scope ends.
 */
#include "tests/support/widgets/ScopedFixedFonts.h"

#include "widgets/WidgetFont.h"

namespace Wexo::testing {

namespace {

Font* MakeFixedFont(AppLink*, const std::string& face, int points, int charSet) {
  ScopedFixedFonts::MadeFonts().push_back(ScopedFixedFonts::Made{face, points, charSet});
  auto* font = new FixedFont();
  font->mLog = &ScopedFixedFonts::Log();
  return font;
}

// A single slot, so scopes must not overlap: an inner one would overwrite the factory the outer
// one has to restore.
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

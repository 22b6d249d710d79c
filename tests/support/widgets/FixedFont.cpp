#include "tests/support/widgets/FixedFont.h"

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
  if (mLog != nullptr) {
    mLog->push_back(DrawnString{x, y, text, static_cast<std::uint32_t>(color.ToInt())});
  }
  const int left = x + static_cast<int>(g->mTransX);
  const int top = y - ascent + static_cast<int>(g->mTransY);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Rect cell(left + static_cast<int>(i) * mAdvance, top, mAdvance, height);
    const Rect visible = Rect::Intersection(cell, clip);
    if (visible.mWidth > 0 && visible.mHeight > 0) {
      g->mDestImage->FillRect(visible, color, g->GetDrawMode());
    }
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

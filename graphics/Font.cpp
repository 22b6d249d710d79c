/*
 * Answers the vertical metrics from the stored fields, while the text methods measure and draw
 * nothing by default; CharWidth and KernedCharWidth both lead to StringWidth, so a derived font
 * that overrides it changes all three.
 */
#include "graphics/Font.h"

namespace Wexo {

int Font::GetAscent() { return ascent; }
int Font::GetTopPadding() { return ascentPadding; }
int Font::GetDescent() { return height - ascent; }
int Font::GetHeight() { return height; }
int Font::GetExtraLineSpacing() { return lineSpacingOffset; }
int Font::GetLineSpacing() { return height + lineSpacingOffset; }
int Font::StringWidth(const std::string&) { return 0; }
int Font::CharWidth(char c) { return StringWidth(std::string(1, c)); }
int Font::KernedCharWidth(char c, char) { return CharWidth(c); }
void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) {}

}  // namespace Wexo

// Splits the input into a width, a line spacing and a text; draws the text flowed into a small
// destination and measures it, and the two heights must agree.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace {

// Advances that differ per character, with kerning, so lines break in varied places.
class VariedFont : public Wexo::Font {
 public:
  VariedFont() {
    ascent = 9;
    height = 13;
    ascentPadding = 2;
    lineSpacingOffset = -1;
  }
  int StringWidth(const std::string& text) override {
    int width = 0;
    char previous = 0;
    for (char c : text) {
      width += KernedCharWidth(c, previous);
      previous = c;
    }
    return width;
  }
  int KernedCharWidth(char c, char previous) override {
    const int advance = static_cast<unsigned char>(c) % 9;
    return previous != 0 && previous == c ? advance - 1 : advance;
  }
  Font* Duplicate() override { return new VariedFont(*this); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = (data[0] | (data[1] << 8)) % 1200 - 100;
  const int spacing = static_cast<std::int8_t>(data[2]);
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  VariedFont font;
  Wexo::MemoryImage dest(nullptr);
  dest.Create(40, 30);
  Wexo::Graphics g(&dest);
  g.SetFont(&font);
  const int drawn = g.DrawFlowedText(text, Wexo::Rect(0, 0, width, 30), spacing, data[0] % 3 - 1);
  const int measured = g.MeasureFlowedText(text, width, spacing);
  if (drawn != measured) std::abort();
  return 0;
}

// Reads the input as a widths file for a 64 x 16 glyph image, then measures and draws every
// byte.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"

// No result is compared: an input passes if reading the widths, measuring, and drawing before and
// after the scale change all finish without a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "widths.txt");
  std::vector<std::uint32_t> pixels(64 * 16);
  // From i = 415 the product (16808745) spills past 24 bits, but the top byte is already 0xFF, so
  // each pixel stays opaque.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (i * 40503u);
  Wexo::MemoryImage strip(nullptr);
  strip.SetPixels(pixels.data(), 64, 16);
  Wexo::ImageFont font(&strip, name);
  // The explicit length keeps byte 0 as a character of the string instead of its end.
  std::string all(256, '\0');
  for (int c = 0; c < 256; ++c) all[static_cast<std::size_t>(c)] = static_cast<char>(c);
  font.StringWidth(all);
  Wexo::MemoryImage dest(nullptr);
  dest.Create(128, 32);
  Wexo::Graphics g(&dest);
  font.DrawString(&g, 1, 20, all, Wexo::Color::White, g.mClipRect);
  font.SetScale(1.5);
  font.DrawString(&g, 1, 20, all, Wexo::Color::White, g.mClipRect);
  return 0;
}

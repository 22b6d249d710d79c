#pragma once
// The file writing shared by the sample-data writers: whole files written only when their bytes
// changed, and pictures as uncompressed 32-bit TGA files.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplegen {

using Bytes = std::vector<std::uint8_t>;

struct Pixel {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t alpha;
};

// Whole or not at all; false, with a message on stderr, when the file cannot be written.
bool WriteIfChanged(const std::string& path, const Bytes& bytes);
bool WriteIfChanged(const std::string& path, const std::string& text);

// Top row first; `pixel` gives the colour at (x, y).
Bytes TgaPicture(int width, int height, const std::function<Pixel(int, int)>& pixel);

}  // namespace samplegen

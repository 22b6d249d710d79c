#pragma once
// TGA files built from code, byte for byte as given: the decoder tests shape odd headers with
// it, the sample data writes its pictures with it.

#include <cstdint>
#include <vector>

namespace Wexo {

// The header fields, then id, colour map and pixel bytes as given.
struct TgaFixture {
  std::vector<std::uint8_t> id;
  int colorMapType = 0;
  int imageType = 2;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  std::vector<std::uint8_t> colorMap;
  int width = 1;
  int height = 1;
  int bitsPerPixel = 24;
  int descriptor = 0x20;
  std::vector<std::uint8_t> pixels;
};
std::vector<std::uint8_t> EncodeTga(const TgaFixture& fixture);

// Run-length packets for raw pixel bytes of `bytesPerPixel`: runs of equal pixels become run
// packets, the rest raw packets; packets cross rows freely.
std::vector<std::uint8_t> RunLengthTgaPixels(const std::vector<std::uint8_t>& pixels,
                                             int bytesPerPixel);

// A 32-bit picture, top row first, from 0xAARRGGBB words; run-length packed when `packed`.
std::vector<std::uint8_t> EncodeTga32(int width, int height, const std::vector<std::uint32_t>& argb,
                                      bool packed = true);

}  // namespace Wexo

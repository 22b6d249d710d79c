#pragma once
// Windows cursor masks to SDL's. Windows draws a pixel from an AND and an XOR bit (0/0 black,
// 0/1 white, 1/0 transparent, 1/1 inverted); SDL from a mask and a data bit (1/1 black, 1/0
// white, 0/0 transparent, 0/1 inverted). So SDL's mask is NOT AND, its data NOT (AND XOR XOR).
// Windows rows are padded to 16 bits, SDL rows to 8.

#include <cstdint>
#include <vector>

namespace w32::host {

struct SdlCursorMasks {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> mask;
};

SdlCursorMasks ConvertCursorMasks(const std::uint8_t* andMask, const std::uint8_t* xorMask,
                                  int width, int height);

}  // namespace w32::host

/*
 * Converts a pair of 1-bit cursor masks byte by byte, dropping the source's row padding and
 * combining its AND and XOR bits into SDL's two masks.
 */
#include "platform/src/host/CursorMasks.h"

namespace w32::host {

SdlCursorMasks ConvertCursorMasks(const std::uint8_t* andMask, const std::uint8_t* xorMask,
                                  int width, int height) {
  SdlCursorMasks out;
  if (!andMask || !xorMask || width <= 0 || height <= 0) return out;
  const std::size_t sdlRow = (static_cast<std::size_t>(width) + 7) / 8;
  // A width of 17 takes 3 bytes in an SDL row but 4 in a Windows row; the fourth is skipped.
  const std::size_t winRow = (static_cast<std::size_t>(width) + 15) / 16 * 2;
  out.data.assign(sdlRow * static_cast<std::size_t>(height), 0);
  out.mask.assign(sdlRow * static_cast<std::size_t>(height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t x = 0; x < sdlRow; ++x) {
      const std::uint8_t a = andMask[y * winRow + x];
      const std::uint8_t b = xorMask[y * winRow + x];
      out.mask[y * sdlRow + x] = static_cast<std::uint8_t>(~a);
      out.data[y * sdlRow + x] = static_cast<std::uint8_t>(~(a ^ b));
    }
  }
  return out;
}

}  // namespace w32::host

#include "app/AppCursors.h"

#include <array>
#include <cstdint>

namespace Wexo {
namespace {

// Pictures: 'X' black, '.' white, anything else transparent. Rows past the picture are empty.
using Picture = std::array<const char*, 22>;

constexpr Picture kHand = {
    "          ..",          "         .XX.",         "         .XX.",
    "         .XX.",         "         .XX.",         "         .XX...",
    "         .XX.XX...",    "         .XX.XX.XX..",  "      .. .XX.XX.XX.X.",
    "     .XX..XXXXXXXXX.X.", "     .XXX.XXXXXXXXXXX.", "      .XX.XXXXXXXXXXX.",
    "       .XXXXXXXXXXXXX.", "       .XXXXXXXXXXXXX.", "        .XXXXXXXXXXX.",
    "        .XXXXXXXXXXX.",  "         .XXXXXXXXX.",  "         .XXXXXXXXX.",
    "         ...........",  "",                      "",
    "",
};

constexpr Picture kDrag = {
    "               .",        "              .X.",       "             .XXX.",
    "            .XXXXX.",     "           .....X.....",  "               X",
    "           .   X   .",    "          .X   X   X.",  "         .XX...X...XX.",
    "        .XXXXXXXXXXXXX.", "         .XX...X...XX.",  "          .X   X   X.",
    "           .   X   .",    "               X",        "           .....X.....",
    "            .XXXXX.",     "             .XXX.",      "              .X.",
    "               .",        "",                        "",
    "",
};

w32::HCURSOR FromPicture(const Picture& picture, int hotX, int hotY) {
  // Rows of 32 pixels, 4 bytes each, most significant bit first. A clear AND bit draws the XOR
  // colour (0 black, 1 white); a set AND bit with a clear XOR bit leaves the screen.
  std::uint8_t andMask[32 * 4];
  std::uint8_t xorMask[32 * 4] = {};
  for (std::uint8_t& byte : andMask) byte = 0xFF;
  for (int y = 0; y < static_cast<int>(picture.size()); ++y) {
    const char* row = picture[static_cast<std::size_t>(y)];
    for (int x = 0; x < 32 && row[x] != '\0'; ++x) {
      if (row[x] != 'X' && row[x] != '.') continue;
      std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
      andMask[y * 4 + x / 8] = static_cast<std::uint8_t>(andMask[y * 4 + x / 8] & ~bit);
      if (row[x] == '.') xorMask[y * 4 + x / 8] = static_cast<std::uint8_t>(xorMask[y * 4 + x / 8] | bit);
    }
  }
  return w32::CreateCursor(nullptr, hotX, hotY, 32, 32, andMask, xorMask);
}

}  // namespace

w32::HCURSOR CreateHandCursor() { return FromPicture(kHand, 11, 4); }
w32::HCURSOR CreateDragCursor() { return FromPicture(kDrag, 15, 10); }

}  // namespace Wexo

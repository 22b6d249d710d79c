#pragma once
// Per-pixel arithmetic shared by the software drawing of memory images: the saturation table
// of the additive modes and the normal blend of a colour of some weight over a pixel. All on
// 8-bit channels held in unsigned 32-bit words; divisions truncate.

#include <algorithm>
#include <array>
#include <cstdint>

namespace Wexo {

// Entry i = min(i, 255): the sum of two channels saturates with one look-up.
inline constexpr std::array<std::uint8_t, 512> kClampTable = [] {
  std::array<std::uint8_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 255 ? i : 255);
  return table;
}();

constexpr std::uint32_t ChannelR(std::uint32_t argb) { return (argb >> 16) & 0xFFu; }
constexpr std::uint32_t ChannelG(std::uint32_t argb) { return (argb >> 8) & 0xFFu; }
constexpr std::uint32_t ChannelB(std::uint32_t argb) { return argb & 0xFFu; }
constexpr std::uint32_t ChannelA(std::uint32_t argb) { return argb >> 24; }

constexpr std::uint32_t PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                 std::uint32_t b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Colour (r, g, b) of weight w over the pixel d: the new alpha A = da + (255 - da) w / 255,
// the colour's share f = w 255 / A, each channel (c f + d (256 - f)) >> 8. A weight of 0 over
// a clear pixel would divide by zero; like any weight of 0 it leaves the pixel as it is.
constexpr std::uint32_t BlendNormal(std::uint32_t d, std::uint32_t r, std::uint32_t g,
                                    std::uint32_t b, std::uint32_t w) {
  const std::uint32_t da = ChannelA(d);
  const std::uint32_t a = da + (255u - da) * w / 255u;
  if (a == 0 || w == 0) return d;
  // Where a equals w (over a clear pixel and at full weight, among others) the share is
  // exactly 255, without the division.
  const std::uint32_t f = a == w ? 255u : w * 255u / a;
  const std::uint32_t nf = 256u - f;
  return PackArgb(a, (r * f + ChannelR(d) * nf) >> 8, (g * f + ChannelG(d) * nf) >> 8,
                  (b * f + ChannelB(d) * nf) >> 8);
}

// The untinted normal blend of the pixel s by its own alpha; a clear one leaves d.
constexpr std::uint32_t BlendPixel(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sa = ChannelA(s);
  return sa != 0 ? BlendNormal(d, ChannelR(s), ChannelG(s), ChannelB(s), sa) : d;
}

// Channel sums saturated at 255, the destination alpha kept.
constexpr std::uint32_t AddSaturated(std::uint32_t d, std::uint32_t kr, std::uint32_t kg,
                                     std::uint32_t kb) {
  return (d & 0xFF000000u) |
         (std::uint32_t{kClampTable[ChannelR(d) + std::min(kr, 255u)]} << 16) |
         (std::uint32_t{kClampTable[ChannelG(d) + std::min(kg, 255u)]} << 8) |
         std::uint32_t{kClampTable[ChannelB(d) + std::min(kb, 255u)]};
}

}  // namespace Wexo

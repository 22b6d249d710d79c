/*
 * Builds TGA images in memory as byte vectors. EncodeTga writes the fixed 18-byte header, then the
 * three variable parts in the order a reader expects, and checks none of the fields against each
 * other. EncodeTga32 fills such a header for a 32-bit picture, turns the words into bytes, sends
 * them through RunLengthTgaPixels when packing, and leaves the layout to EncodeTga.
 */
#include "tools/imagewriter/TgaWriter.h"

#include <cstring>

namespace Wexo {

namespace {

// Low byte first, as TGA stores its words: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
void PushU16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::vector<std::uint8_t> EncodeTga(const TgaFixture& fixture) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(fixture.id.size()));
  out.push_back(static_cast<std::uint8_t>(fixture.colorMapType));
  out.push_back(static_cast<std::uint8_t>(fixture.imageType));
  PushU16(out, fixture.mapFirst);
  PushU16(out, fixture.mapLength);
  out.push_back(static_cast<std::uint8_t>(fixture.mapEntryBits));
  // The picture's x and y origin, fixed at zero.
  PushU16(out, 0);
  PushU16(out, 0);
  PushU16(out, fixture.width);
  PushU16(out, fixture.height);
  out.push_back(static_cast<std::uint8_t>(fixture.bitsPerPixel));
  out.push_back(static_cast<std::uint8_t>(fixture.descriptor));
  out.insert(out.end(), fixture.id.begin(), fixture.id.end());
  out.insert(out.end(), fixture.colorMap.begin(), fixture.colorMap.end());
  out.insert(out.end(), fixture.pixels.begin(), fixture.pixels.end());
  return out;
}

std::vector<std::uint8_t> RunLengthTgaPixels(const std::vector<std::uint8_t>& pixels,
                                             int bytesPerPixel) {
  // Must not be zero, as it divides the size; leftover bytes short of a whole pixel are ignored.
  const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t count = pixels.size() / bpp;
  auto same = [&](std::size_t a, std::size_t b) {
    return std::memcmp(&pixels[a * bpp], &pixels[b * bpp], bpp) == 0;
  };
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      // The top bit marks a run and the low seven hold its length less one, hence the limit of
      // 128: five equal pixels give 0x84 and one pixel.
      out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), pixels.begin() + static_cast<long>(i * bpp),
                 pixels.begin() + static_cast<long>((i + 1) * bpp));
      i += run;
      continue;
    }
    // Raw pixels stop before the next equal pair, so that it can start a run: A B C C gives 0x01 A
    // B, then 0x81 C.
    std::size_t raw = 1;
    while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
    out.push_back(static_cast<std::uint8_t>(raw - 1));
    out.insert(out.end(), pixels.begin() + static_cast<long>(i * bpp),
               pixels.begin() + static_cast<long>((i + raw) * bpp));
    i += raw;
  }
  return out;
}

std::vector<std::uint8_t> EncodeTga32(int width, int height, const std::vector<std::uint32_t>& argb,
                                      bool packed) {
  TgaFixture header;
  header.imageType = packed ? 10 : 2;
  header.width = width;
  header.height = height;
  header.bitsPerPixel = 32;
  header.descriptor = 0x28;  // top row first, 8 alpha bits
  std::vector<std::uint8_t> raw;
  raw.reserve(argb.size() * 4);
  for (const std::uint32_t p : argb) {
    // Lowest byte first gives the blue, green, red, alpha order of TGA.
    raw.insert(raw.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                           static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)});
  }
  header.pixels = packed ? RunLengthTgaPixels(raw, 4) : std::move(raw);
  return EncodeTga(header);
}

}  // namespace Wexo

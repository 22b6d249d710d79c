/*
 * Loads a TGA picture into memory and copies rectangles of it, scaled when the sizes differ, into
 * a caller's pixel buffer. LoadFromFile hands the file's bytes to AttachBuffer, which checks them
 * against the header and points mPixels at raw rows, either inside the file block or in a block
 * expanded from run-length packets. The rectangle operations check their arguments with CheckWalk,
 * then run TgaScaledWalk with their own lambdas for sampling a source pixel and merging the result
 * into a destination word. DitherToBits changes the loaded pixels in place, so later conversions
 * see the reduced colours.
 */
#include "formats/TGAImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/j2k/j2k_codec.h"
#include "platform/w32/crt.h"

namespace {

constexpr std::size_t kHeaderSize = 18;
// A picture at the size limit, stored run-length at its worst (one packet byte per pixel),
// plus the largest id field and colour map; anything longer is refused before reading.
constexpr long kMaxFileSize = 18 + 255 + 65535L * 4 + j2k::kMaxImagePixels * 5 + 65536;

// TGA stores its 16-bit fields low byte first, so the bytes 0x40 0x01 give 320.
int LoadU16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// Takes 1 to 4 bytes, low byte first, and leaves the missing high bytes zero, so a channel's shift
// counts from the lowest bit of the pixel's first byte. StorePixel reverses this for the same byte
// count.
std::uint32_t LoadPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{p[i]} << (8 * i);
  return value;
}

void StorePixel(std::uint8_t* p, int bytes, std::uint32_t value) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One destination channel: d bits at shift t.
struct Channel {
  int bits;
  int shift;
  // Must hold before Mask or Place is used: more than 8 bits would make the shift in Place
  // negative, and a channel reaching past bit 31 would not fit the word.
  bool Valid() const { return bits >= 1 && bits <= 8 && shift >= 0 && shift + bits <= 32; }
  std::uint32_t Mask() const { return ((1u << bits) - 1u) << shift; }
  // Cuts the low bits off without rounding: with 5 bits at shift 10, 255 becomes 31 and lands as
  // 0x7C00. A value over 255 would spill into the bits above the channel.
  std::uint32_t Place(std::uint32_t value8) const {
    return (value8 >> (8 - bits)) << shift;
  }
};

// The rectangle arguments shared by the conversions, checked against the picture.
struct Walk {
  int srcX, srcY, srcWidth, srcHeight;
  std::uint8_t* dest;
  int destX, destY, destWidth, destHeight, destBytes, destPitch;
};

// Fills in a negative destination width or height from the source, then tests the whole rectangle.
// TgaScaledWalk divides by the destination sizes and checks nothing itself, so it may run only
// after this returns true. The length of the destination buffer is not known here; the caller must
// provide room for the rectangle.
bool CheckWalk(Walk& w, int width, int height) {
  if (w.destWidth < 0) w.destWidth = w.srcWidth;
  if (w.destHeight < 0) w.destHeight = w.srcHeight;
  // The sums are 64-bit because a large srcX plus srcWidth could overflow an int and slip under
  // the limit.
  return w.dest != nullptr && w.srcX >= 0 && w.srcY >= 0 && w.srcWidth > 0 && w.srcHeight > 0 &&
         std::int64_t{w.srcX} + w.srcWidth <= width &&
         std::int64_t{w.srcY} + w.srcHeight <= height && w.destX >= 0 && w.destY >= 0 &&
         w.destWidth > 0 && w.destHeight > 0 && w.destBytes >= 1 && w.destBytes <= 4 &&
         w.destPitch >= 0;
}

// Walks the source rectangle into the destination rectangle in 16.16 steps. Each destination
// pixel averages a block of source pixels (the integer part of each step, at least one) of up to
// four 8-bit values that `sample` takes from a source pixel; `write` then updates the
// destination word with the averages.
template <class Sample, class Write>
void TgaScaledWalk(const Walk& w, const std::uint8_t* pixels, int width, int height,
                   int bytesPerPixel, bool topDown, Sample sample, Write write) {
  // Shrinking 100 columns to 40 gives a step of 2.5 (163840) and blocks of 2: destination column 1
  // averages source columns 2 and 3, column 2 averages 5 and 6, and column 4 is passed over.
  // Enlarging gives a step below one, so blocks are one pixel and source pixels repeat.
  const std::int64_t hStep = std::int64_t{w.srcWidth} * 65536 / w.destWidth;
  const std::int64_t vStep = std::int64_t{w.srcHeight} * 65536 / w.destHeight;
  const int blockWidth = std::max<int>(1, static_cast<int>(hStep >> 16));
  const int blockHeight = std::max<int>(1, static_cast<int>(vStep >> 16));
  // Replaces a division per value by a multiplication, and rounds down: a block of 3 has scale
  // 21845, so three values of 255 average to 254. The product stays within 255 * 65536 and fits 32
  // bits.
  const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(blockWidth * blockHeight);
  for (int dy = 0; dy < w.destHeight; ++dy) {
    const int sy = std::min<int>(static_cast<int>((dy * vStep) >> 16), w.srcHeight - blockHeight);
    std::uint8_t* destRow =
        w.dest + static_cast<std::size_t>(w.destY + dy) * static_cast<std::size_t>(w.destPitch);
    for (int dx = 0; dx < w.destWidth; ++dx) {
      const int sx = std::min<int>(static_cast<int>((dx * hStep) >> 16), w.srcWidth - blockWidth);
      std::uint32_t sum[4] = {};
      for (int by = 0; by < blockHeight; ++by) {
        const int pictureRow = w.srcY + std::max(sy, 0) + by;
        // Callers count rows from the top, while a picture not marked top-down has its bottom row
        // first. The flip uses the height of the whole picture, not of the rectangle: with 100
        // rows, picture row 0 is file row 99.
        const int fileRow = topDown ? pictureRow : height - 1 - pictureRow;
        const std::uint8_t* p =
            pixels + (static_cast<std::size_t>(fileRow) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(w.srcX + std::max(sx, 0))) *
                         static_cast<std::size_t>(bytesPerPixel);
        for (int bx = 0; bx < blockWidth; ++bx, p += bytesPerPixel) {
          std::uint32_t values[4] = {};
          sample(p, values);
          for (int i = 0; i < 4; ++i) sum[i] += values[i];
        }
      }
      std::uint32_t average[4];
      for (int i = 0; i < 4; ++i) average[i] = (sum[i] * scale) >> 16;
      std::uint8_t* d = destRow + static_cast<std::size_t>(w.destX + dx) *
                                      static_cast<std::size_t>(w.destBytes);
      // The old word is read first so that `write` can keep the bits outside its own channels.
      StorePixel(d, w.destBytes, write(LoadPixel(d, w.destBytes), average));
    }
  }
}

// Source channel of b bits at shift s, brought to 8 bits by shifting (a 5-bit 31 gives 248).
std::uint32_t Widen(std::uint32_t pixel, int bits, int shift) {
  return ((pixel >> shift) & ((1u << bits) - 1u)) << (8 - bits);
}

}  // namespace

// Each macro repeats the one before it four times with a growing offset, so the last line yields 4
// * 64 = 256 entries of three bytes.
const std::uint8_t TgaGreyPalette[256 * 3] = {
#define WEXO_GREY4(i) i, i, i, (i) + 1, (i) + 1, (i) + 1, (i) + 2, (i) + 2, (i) + 2, (i) + 3, (i) + 3, (i) + 3
#define WEXO_GREY16(i) WEXO_GREY4(i), WEXO_GREY4((i) + 4), WEXO_GREY4((i) + 8), WEXO_GREY4((i) + 12)
#define WEXO_GREY64(i) WEXO_GREY16(i), WEXO_GREY16((i) + 16), WEXO_GREY16((i) + 32), WEXO_GREY16((i) + 48)
    WEXO_GREY64(0), WEXO_GREY64(64), WEXO_GREY64(128), WEXO_GREY64(192)
#undef WEXO_GREY64
#undef WEXO_GREY16
#undef WEXO_GREY4
};

// The match may fall anywhere in the first 263 bytes of the name, so "a.tga.bak" is accepted too.
// The caller owns the returned reader.
cTGAImage* cTGAImage::CreateForFile(const char* name) {
  if (name == nullptr) return nullptr;
  std::string lower(name, strnlen(name, 263));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(".tga") != std::string::npos ? new cTGAImage() : nullptr;
}

cTGAImage::~cTGAImage() { FreeData(); }

// mPixels points into one of the two blocks and is therefore cleared, not freed. Clearing all
// three makes a second call harmless and turns the picture operations into no-ops; the width,
// height and depth keep their last values.
int cTGAImage::FreeData() {
  std::free(mFileBytes);
  std::free(mDecodedPixels);
  mFileBytes = nullptr;
  mDecodedPixels = nullptr;
  mPixels = nullptr;
  return 0;
}

int cTGAImage::LoadFromFile(const char* name) {
  std::FILE* file = plat::fopen(name, "rb");
  if (file == nullptr) return 1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::uint8_t* bytes = nullptr;
  if (size > 0 && size <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0) {
    bytes = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (bytes != nullptr &&
        std::fread(bytes, 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
      std::free(bytes);
      bytes = nullptr;
    }
  }
  std::fclose(file);
  // A failure up to here leaves an earlier picture loaded, whereas AttachBuffer drops it before it
  // looks at the new bytes.
  if (bytes == nullptr) return 1;
  return AttachBuffer(bytes, static_cast<std::size_t>(size));
}

// Ownership is taken before the first check, so every failing return can free the block through
// FreeData. The block must not be the one this reader already holds, because that one is freed
// first.
int cTGAImage::AttachBuffer(std::uint8_t* bytes, std::size_t size) {
  FreeData();
  mFileBytes = bytes;
  mWidth = mHeight = mBitsPerPixel = 0;
  mDescriptor = 0;
  mHasColorMap = false;
  std::memset(mHeader, 0, sizeof mHeader);
  if (bytes == nullptr || size < kHeaderSize) {
    FreeData();
    return 1;
  }
  std::memcpy(mHeader, bytes, sizeof mHeader);
  mWidth = LoadU16(bytes + 12);
  mHeight = LoadU16(bytes + 14);
  mBitsPerPixel = bytes[16];
  mDescriptor = bytes[17];

  const int idLength = bytes[0];
  const int colorMapType = bytes[1];
  const int imageType = bytes[2];
  const int mapFirst = LoadU16(bytes + 3);
  const int mapLength = LoadU16(bytes + 5);
  const int mapEntryBits = bytes[7];
  std::size_t offset = kHeaderSize + static_cast<std::size_t>(idLength);
  if (offset > size) return FreeData(), 1;

  mHasColorMap = colorMapType != 0;
  if (mHasColorMap) {
    // The map's size is worked out for every pixel depth, since the pixels start after it even
    // when its colours go unused. The offset is already known not to exceed the size, so the
    // subtraction below cannot wrap.
    const std::size_t mapBytes =
        static_cast<std::size_t>(mapLength) * static_cast<std::size_t>((mapEntryBits + 7) / 8);
    if (mapBytes > size - offset) return FreeData(), 1;
    if (mBitsPerPixel == 8) {
      if (mapEntryBits != 24) return FreeData(), 1;
      // Indices outside the map are black.
      std::memset(mPalette, 0, sizeof mPalette);
      // Lays the map out by pixel value, so later lookups need no range check: with first index 16
      // and length 16, value 16 takes entry 0, value 31 takes entry 15, and 0 to 15 stay black.
      for (int i = 0; i < 256; ++i) {
        const int entry = i - mapFirst;
        if (entry >= 0 && entry < mapLength) {
          std::memcpy(mPalette + i * 3, bytes + offset + static_cast<std::size_t>(entry) * 3, 3);
        }
      }
    }
    offset += mapBytes;
  }

  const bool supported = mBitsPerPixel == 8 || mBitsPerPixel == 16 || mBitsPerPixel == 24 ||
                         mBitsPerPixel == 32;
  // This counts as success: the getters report the header's size and depth, but mPixels stays null
  // and the conversions return without touching the destination.
  if (!supported || mWidth == 0 || mHeight == 0) return 0;  // nothing that can be converted
  // Checked before the byte counts are computed and memory is requested, because the header alone
  // decides how large those become.
  if (mWidth > j2k::kMaxImageSide || mHeight > j2k::kMaxImageSide ||
      std::int64_t{mWidth} * mHeight > j2k::kMaxImagePixels) {
    return FreeData(), 1;
  }

  const std::size_t bpp = static_cast<std::size_t>(BytesPerPixel());
  const std::size_t pixelCount = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
  const std::size_t pixelBytes = pixelCount * bpp;
  // Bit 3 of the image type marks run-length data (9, 10 and 11 are the packed forms of 1, 2 and
  // 3). Raw pixels are used where they lie, so mFileBytes has to live as long as mPixels.
  if ((imageType & 8) == 0) {
    if (pixelBytes > size - offset) return FreeData(), 1;
    mPixels = bytes + offset;
    return 0;
  }

  // Run-length packets, which may cross rows, are expanded into the raw layout.
  mDecodedPixels = static_cast<std::uint8_t*>(std::malloc(pixelBytes));
  if (mDecodedPixels == nullptr) return FreeData(), 1;
  std::size_t written = 0;
  std::size_t in = offset;
  while (written < pixelBytes) {
    if (in >= size) return FreeData(), 1;
    const std::uint8_t packet = bytes[in++];
    // The low seven bits hold the pixel count less one. The count is cut to the pixels still
    // missing, so a packet running past the picture cannot write beyond the block. At least one
    // pixel is missing while the loop runs, so each round makes progress.
    const std::size_t count =
        std::min<std::size_t>((packet & 0x7Fu) + 1u, (pixelBytes - written) / bpp);
    // A set top bit means one stored pixel repeated: in a 24-bit picture 0x83 is followed by 3
    // bytes and writes 12. With 0x03, four separate pixels follow instead.
    if (packet & 0x80) {
      if (bpp > size - in) return FreeData(), 1;
      for (std::size_t i = 0; i < count; ++i, written += bpp) {
        std::memcpy(mDecodedPixels + written, bytes + in, bpp);
      }
      in += bpp;
    } else {
      const std::size_t runBytes = ((packet & 0x7Fu) + 1u) * bpp;
      // Just the bytes still needed must be present, so a last packet that claims more pixels than
      // the picture has may be cut off by the end of the file.
      if (count * bpp > size - in) return FreeData(), 1;
      std::memcpy(mDecodedPixels + written, bytes + in, count * bpp);
      written += count * bpp;
      in += std::min(runBytes, size - in);
    }
  }
  mPixels = mDecodedPixels;
  return 0;
}

// The unnamed parameters, among them the alpha bits and shift, are ignored. The result is 0
// whether or not anything was drawn, so a caller cannot tell a refused rectangle from a finished
// one.
int cTGAImage::ConvertToRGBA(int srcX, int srcY, int srcWidth, int srcHeight, void* dest,
                             int destX, int destY, int destWidth, int destHeight, int,
                             int destBytesPerPixel, int destPitch, int redBits, int greenBits,
                             int blueBits, int, int redShift, int greenShift, int blueShift,
                             int) {
  if (!HasPixels()) return 0;
  Walk w{srcX, srcY, srcWidth, srcHeight, static_cast<std::uint8_t*>(dest), destX, destY,
         destWidth, destHeight, destBytesPerPixel, destPitch};
  if (!CheckWalk(w, mWidth, mHeight)) return 0;
  const Channel red{redBits, redShift}, green{greenBits, greenShift}, blue{blueBits, blueShift};
  // A channel that is not valid, such as one of 0 bits, is left out of the mask, so its
  // destination bits survive. Alpha bits survive as well, which lets ExtractAlpha run on the same
  // buffer before or after this.
  const std::uint32_t keep = ~((red.Valid() ? red.Mask() : 0) | (green.Valid() ? green.Mask() : 0) |
                               (blue.Valid() ? blue.Mask() : 0));
  auto write = [&](std::uint32_t old, const std::uint32_t* v) {
    std::uint32_t out = old & keep;
    if (red.Valid()) out |= red.Place(v[0]);
    if (green.Valid()) out |= green.Place(v[1]);
    if (blue.Valid()) out |= blue.Place(v[2]);
    return out;
  };
  const bool topDown = (mDescriptor & 0x20) != 0;
  const int bpp = BytesPerPixel();
  switch (mBitsPerPixel) {
    case 8: {
      const std::uint8_t* palette = mHasColorMap ? mPalette : TgaGreyPalette;
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [palette](const std::uint8_t* p, std::uint32_t* v) {
                      const std::uint8_t* entry = palette + *p * 3;
                      // The palette is blue, green, red, while the values are passed on as red,
                      // green, blue. Looking colours up before averaging matters, as an average of
                      // indices would name an unrelated colour.
                      v[0] = entry[2];
                      v[1] = entry[1];
                      v[2] = entry[0];
                    },
                    write);
      break;
    }
    case 16:
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [](const std::uint8_t* p, std::uint32_t* v) {
                      const std::uint32_t pixel = LoadPixel(p, 2);
                      // Five bits per channel with red on top: 0x7C00 gives red 248 and no green
                      // or blue. The highest bit is not used.
                      v[0] = Widen(pixel, 5, 10);
                      v[1] = Widen(pixel, 5, 5);
                      v[2] = Widen(pixel, 5, 0);
                    },
                    write);
      break;
    case 24:
    case 32:
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [](const std::uint8_t* p, std::uint32_t* v) {
                      v[0] = p[2];
                      v[1] = p[1];
                      v[2] = p[0];
                    },
                    write);
      break;
    default:
      break;
  }
  return 0;
}

// Writes one channel and keeps all other destination bits. The source of the value depends on the
// depth: the fourth byte of a 32-bit pixel, the first byte of a 24-bit pixel, or the first byte of
// the palette entry, which equals the pixel value under the grey palette.
int cTGAImage::ExtractAlpha(int srcX, int srcY, int srcWidth, int srcHeight, void* dest,
                            int destX, int destY, int destWidth, int destHeight, int,
                            int destBytesPerPixel, int destPitch, int bits, int shift) {
  if (!HasPixels()) return 0;
  Walk w{srcX, srcY, srcWidth, srcHeight, static_cast<std::uint8_t*>(dest), destX, destY,
         destWidth, destHeight, destBytesPerPixel, destPitch};
  const Channel channel{bits, shift};
  if (!CheckWalk(w, mWidth, mHeight) || !channel.Valid()) return 0;
  auto write = [&](std::uint32_t old, const std::uint32_t* v) {
    return (old & ~channel.Mask()) | channel.Place(v[0]);
  };
  const bool topDown = (mDescriptor & 0x20) != 0;
  const int bpp = BytesPerPixel();
  switch (mBitsPerPixel) {
    case 8: {
      const std::uint8_t* palette = mHasColorMap ? mPalette : TgaGreyPalette;
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [palette](const std::uint8_t* p, std::uint32_t* v) { v[0] = palette[*p * 3]; },
                    write);
      break;
    }
    case 24:
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [](const std::uint8_t* p, std::uint32_t* v) { v[0] = p[0]; }, write);
      break;
    case 32:
      TgaScaledWalk(w, mPixels, mWidth, mHeight, bpp, topDown,
                    [](const std::uint8_t* p, std::uint32_t* v) { v[0] = p[3]; }, write);
      break;
    default:
      // 16-bit pixels carry no alpha worth the name; the destination stays as it was.
      break;
  }
  return 0;
}

// Fills the channel with ones where the picture shows a colour and with zeros where it shows
// black; other depths than 8 bits leave the destination alone.
int cTGAImage::MakeColorKeyMask(int srcX, int srcY, int srcWidth, int srcHeight, void* dest,
                                int destX, int destY, int destWidth, int destHeight, int,
                                int destBytesPerPixel, int destPitch, int bits, int shift) {
  if (!HasPixels() || mBitsPerPixel != 8) return 0;
  Walk w{srcX, srcY, srcWidth, srcHeight, static_cast<std::uint8_t*>(dest), destX, destY,
         destWidth, destHeight, destBytesPerPixel, destPitch};
  const Channel channel{bits, shift};
  if (!CheckWalk(w, mWidth, mHeight) || !channel.Valid()) return 0;
  const std::uint8_t* palette = mHasColorMap ? mPalette : TgaGreyPalette;
  TgaScaledWalk(w, mPixels, mWidth, mHeight, 1, (mDescriptor & 0x20) != 0,
                [palette](const std::uint8_t* p, std::uint32_t* v) {
                  const std::uint8_t* entry = palette + *p * 3;
                  v[0] = entry[2];
                  v[1] = entry[1];
                  v[2] = entry[0];
                },
                [&](std::uint32_t old, const std::uint32_t* v) {
                  // The test sees the averages of a block, not single pixels: in a 2 by 2 block,
                  // one value of 200 among three zeros averages to 50 and sets the mask, while a
                  // lone 3 rounds down to 0 and counts as black.
                  const bool black = v[0] == 0 && v[1] == 0 && v[2] == 0;
                  return (old & ~channel.Mask()) | (black ? 0u : channel.Mask());
                });
  return 0;
}

// Reduces each colour byte to the given number of high bits and carries the rounding error to the
// next pixel visited. The counts apply to the bytes in stored order, so the first is for blue. A
// count outside 1 to 7 leaves its byte unchanged, as is the fourth byte of a 32-bit pixel.
void cTGAImage::DitherToBits(int firstBits, int secondBits, int thirdBits) {
  if (!HasPixels() || (mBitsPerPixel != 24 && mBitsPerPixel != 32)) return;
  const int bits[3] = {firstBits, secondBits, thirdBits};
  bool reduces = false;
  for (int b : bits) reduces |= b >= 1 && b < 8;
  if (!reduces) return;
  const int bpp = BytesPerPixel();
  int error[3] = {};
  for (int row = 0; row < mHeight; ++row) {
    std::uint8_t* rowBytes = mPixels + static_cast<std::size_t>(row) * mWidth * bpp;
    // Alternating directions make the path a snake: row 0 ends at column 0 and row 1 starts there,
    // so the carried error lands on a neighbouring pixel.
    const bool rightToLeft = row % 2 == 0;
    for (int i = 0; i < mWidth; ++i) {
      std::uint8_t* p = rowBytes + static_cast<std::size_t>(rightToLeft ? mWidth - 1 - i : i) * bpp;
      for (int c = 0; c < 3; ++c) {
        const int b = bits[c];
        if (b < 1 || b >= 8) continue;
        const int value = p[c];
        // Half a step is added before the low bits are cut. With 5 bits and two pixels of 100, the
        // first sums to 104 and is stored as 104 with error -4; the second sums to 100 and is
        // stored as 96, which brings the error back to 0.
        const int sum = value + error[c] + (1 << (7 - b));
        const int result = std::clamp(sum & ~((1 << (8 - b)) - 1), 0, 256 - (1 << (8 - b)));
        // The highest 5-bit result is 248, but a sum of 256 or more counts as 255 here. Otherwise
        // each white pixel would add 7 to the error and brighten the darker pixels after it.
        error[c] += value - (sum >= 256 ? 255 : result);
        p[c] = static_cast<std::uint8_t>(result);
      }
    }
  }
}

// Looks at the colours the pixels really use, so a black palette entry that no pixel refers to
// does not count. It stops at the first black pixel.
bool cTGAImage::IsTransparentPalette() {
  if (!HasPixels() || mBitsPerPixel != 8) return false;
  const std::uint8_t* palette = mHasColorMap ? mPalette : TgaGreyPalette;
  const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = palette + mPixels[i] * 3;
    if (entry[0] == 0 && entry[1] == 0 && entry[2] == 0) return true;
  }
  return false;
}

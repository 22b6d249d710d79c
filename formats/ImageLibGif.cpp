// GIF decoding (the first image of a file) through the pack layer.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "formats/ImageLib.h"
#include "formats/ImageLibInternal.h"
#include "formats/PakFile.h"

namespace ImageLib {
namespace {

// Together these fix the table sizes: codes are at most 12 bits wide, so 4096 entries cover them
// all, and the stack has room for a string as long as the table plus one byte.
constexpr int kMaxCodes = 4096;
constexpr int kStackSize = 4097;
constexpr int kMaxMinimumCodeSize = 11;  // larger sizes would not fit the 4096-entry tables

struct GifDecodeState {
  std::uint8_t block[256];
  std::int16_t prefix[kMaxCodes];
  std::uint8_t suffix[kMaxCodes];
  std::uint8_t stack[kStackSize];
  // Always 256 words: an index beyond the file's table (or with no table) gives 0x00000000.
  std::uint32_t palette[256];
  std::uint32_t reservoir;
  int reservoirBits;
  int blockLength;
  int blockPosition;
  int codeWidth;
  int codeMask;
  int nextCode;
  int previousCode;
  int firstByte;
  int transparentIndex;
  int row;
  int pass;
  int rowsWritten;
};

// Returns -1 when no byte could be read, which keeps a failed read apart from a real 0 byte.
int ReadByte(Wexo::PakFileHandle* file) {
  std::uint8_t byte = 0;
  return Wexo::PakFileRead(&byte, 1, 1, file) == 1 ? byte : -1;
}

// Low byte first: 0x40 0x01 gives 0x0140, which is 320.
int LoadU16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// One data sub-block: its count byte, then up to that many bytes. Returns the bytes actually
// read, so a short final block never hands over stale bytes.
int GifReadDataBlock(Wexo::PakFileHandle* file, std::uint8_t* buffer) {
  const int count = ReadByte(file);
  // The terminator (count 0) and a failed read both give 0, so callers end the same way on either.
  // A count is at most 255, so a 256-byte buffer holds any sub-block.
  if (count <= 0) return 0;
  return Wexo::PakFileRead(buffer, 1, count, file);
}

bool ReadColorTable(Wexo::PakFileHandle* file, int flags, std::uint32_t* palette) {
  // The low three bits give the size as a power of two: 0 means 2 entries, 7 means 256.
  const int entries = 1 << ((flags & 7) + 1);
  std::uint8_t rgb[256 * 3];
  if (Wexo::PakFileRead(rgb, 3, entries, file) != entries) return false;
  // A second table replaces the first completely. Without the clearing, a short local table would
  // leave colours of the global one behind it.
  std::memset(palette, 0, 256 * sizeof(std::uint32_t));
  for (int i = 0; i < entries; ++i) {
    palette[i] = 0xFF000000u | std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 |
                 rgb[i * 3 + 2];
  }
  return true;
}

// The row after `row` in the file's row order; -1 after the last.
int NextRow(GifDecodeState& s, bool interlaced, int height) {
  // In file order the row simply counts up. Interlaced rows come in four passes: for height 10 the
  // order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  if (!interlaced) return s.row + 1 < height ? s.row + 1 : -1;
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  int next = s.row + kStep[s.pass];
  // A loop, because a low picture can have passes with no row at all: for height 3 the pass that
  // starts at row 4 is skipped and row 2 follows row 0.
  while (next >= height) {
    if (++s.pass >= 4) return -1;
    next = kStart[s.pass];
  }
  return next;
}

// Decodes the LZW data into the rows of `bits`. Returns when the picture is complete or the
// data end or break off; pixels not reached stay 0.
void DecodeLzw(Wexo::PakFileHandle* file, GifDecodeState& s, int minimumCodeSize, int width,
               int height, bool interlaced, std::uint32_t* bits) {
  // Codes below clearCode stand for single bytes, the next two are the clear and end codes, and
  // strings are added from clearCode + 2 on.
  const int clearCode = 1 << minimumCodeSize;
  const int endCode = clearCode + 1;
  s.codeWidth = minimumCodeSize + 1;
  s.codeMask = (1 << s.codeWidth) - 1;
  s.nextCode = clearCode + 2;
  s.previousCode = -1;
  s.firstByte = 0;
  for (int code = 0; code < clearCode; ++code) {
    s.prefix[code] = 0;
    s.suffix[code] = static_cast<std::uint8_t>(code);
  }
  int sp = 0;
  auto push = [&](std::uint8_t value) {
    // Failing here instead of writing past the stack also ends the walk along a prefix chain that
    // never reaches a single-byte code.
    if (sp >= kStackSize) return false;
    s.stack[sp++] = value;
    return true;
  };

  s.row = 0;
  s.pass = 0;
  s.rowsWritten = 0;
  while (s.row >= 0) {
    std::uint32_t* out = bits + static_cast<std::size_t>(s.row) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      // One code can yield many pixels, so a new one is decoded only when the stack is empty. A
      // string may run on into the next row, as sp lives outside both loops.
      while (sp == 0) {
        if (s.reservoirBits < s.codeWidth) {
          if (s.blockPosition >= s.blockLength) {
            s.blockLength = GifReadDataBlock(file, s.block);
            s.blockPosition = 0;
            if (s.blockLength <= 0) return;
          }
          // Codes are packed from the lowest bit up and may straddle bytes and sub-blocks. At most
          // 11 bits are waiting when a byte is added, so the 32-bit reservoir cannot overflow.
          s.reservoir |= std::uint32_t{s.block[s.blockPosition++]} << s.reservoirBits;
          s.reservoirBits += 8;
          continue;
        }
        int code = static_cast<int>(s.reservoir & static_cast<std::uint32_t>(s.codeMask));
        s.reservoir >>= s.codeWidth;
        s.reservoirBits -= s.codeWidth;
        // A code may equal nextCode, the entry about to be made, but nothing beyond it can be
        // known yet.
        if (code > s.nextCode || code == endCode) return;
        if (code == clearCode) {
          s.codeWidth = minimumCodeSize + 1;
          s.codeMask = (1 << s.codeWidth) - 1;
          s.nextCode = clearCode + 2;
          s.previousCode = -1;
          continue;
        }
        if (s.previousCode == -1) {
          push(s.suffix[code]);
          s.previousCode = code;
          s.firstByte = s.suffix[code];
          continue;
        }
        const int incoming = code;
        // This code names the entry that this very step creates: the previous string followed by
        // its own first byte. That byte is last in the string, so it is pushed first, and the walk
        // goes on from the previous code.
        if (code == s.nextCode) {
          if (!push(static_cast<std::uint8_t>(s.firstByte))) return;
          code = s.previousCode;
        }
        // Each entry holds its last byte and the code of the rest, so the walk pushes the string
        // backwards and the pops give it forwards.
        while (code >= clearCode) {
          if (!push(s.suffix[code])) return;
          code = s.prefix[code];
        }
        s.firstByte = s.suffix[code];
        if (s.nextCode >= kMaxCodes) return;  // table full and no clear code came
        if (!push(static_cast<std::uint8_t>(s.firstByte))) return;
        // The new entry is the previous string plus the first byte of the current one.
        s.prefix[s.nextCode] = static_cast<std::int16_t>(s.previousCode);
        s.suffix[s.nextCode] = static_cast<std::uint8_t>(s.firstByte);
        ++s.nextCode;
        // Codes grow by a bit once nextCode no longer fits: at 512 with 9 bits the width becomes
        // 10 and the mask 511 + 512 = 1023. At 4096 the width stays at 12.
        if ((s.nextCode & s.codeMask) == 0 && s.nextCode < kMaxCodes) {
          ++s.codeWidth;
          s.codeMask += s.nextCode;
        }
        s.previousCode = incoming;
      }
      const int index = s.stack[--sp];
      // Without transparency the index is -1, which no byte value matches.
      out[x] = index == s.transparentIndex ? 0u : s.palette[index];
    }
    ++s.rowsWritten;
    s.row = NextRow(s, interlaced, height);
  }
}

// Closes the file on every way out of DecodeGif.
struct GifFile {
  explicit GifFile(const std::string& path) : handle(Wexo::PakFileOpen(path.c_str(), "rb")) {}
  ~GifFile() {
    if (handle != nullptr) Wexo::PakFileClose(handle);
  }
  Wexo::PakFileHandle* handle;
};

}  // namespace

// Failures up to the pixel allocation give null. After that a picture is returned even if its data
// break off, with the missing pixels left at 0.
Image* DecodeGif(const std::string& path) {
  GifFile gif(path);
  Wexo::PakFileHandle* file = gif.handle;
  if (file == nullptr) return nullptr;
  std::uint8_t header[13];
  if (Wexo::PakFileRead(header, 1, 13, file) != 13) return nullptr;
  // Only five characters are compared, so the letter after the version number is not checked.
  if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return nullptr;

  // The parentheses zero the whole state. DecodeLzw relies on this, as it does not itself reset
  // the reservoir or the block position.
  auto state = std::unique_ptr<GifDecodeState>(new (std::nothrow) GifDecodeState());
  if (state == nullptr) return nullptr;
  GifDecodeState& s = *state;
  s.transparentIndex = -1;
  const int screenFlags = header[10];
  if ((screenFlags & 0x80) && !ReadColorTable(file, screenFlags, s.palette)) return nullptr;

  // Walks the blocks up to the first image descriptor. An extension has to be read to its
  // terminator, or its data would be taken for block introducers.
  for (;;) {
    const int introducer = ReadByte(file);
    if (introducer < 0 || introducer == ';') return nullptr;
    if (introducer == ',') break;
    if (introducer != '!') continue;
    const int label = ReadByte(file);
    int lastLength = 0;
    std::uint8_t last[256];
    for (;;) {
      const int length = GifReadDataBlock(file, s.block);
      if (length <= 0) break;
      std::memcpy(last, s.block, static_cast<std::size_t>(length));
      lastLength = length;
    }
    // Graphic control: the transparency byte counts only when its sub-block holds it.
    if (label == 0xF9 && lastLength >= 4 && (last[0] & 1)) s.transparentIndex = last[3];
  }

  std::uint8_t descriptor[9];
  if (Wexo::PakFileRead(descriptor, 1, 9, file) != 9) return nullptr;
  // The picture takes the size of the image itself; its offset and the screen size are not used.
  const int width = LoadU16(descriptor + 4);
  const int height = LoadU16(descriptor + 6);
  const int flags = descriptor[8];
  if (width == 0 || height == 0) return nullptr;
  if ((flags & 0x80) && !ReadColorTable(file, flags, s.palette)) return nullptr;
  // A failed read counts as 0, so the shifts in DecodeLzw never get a negative count.
  const int minimumCodeSize = std::max(ReadByte(file), 0);
  if (minimumCodeSize > kMaxMinimumCodeSize) return nullptr;

  // The default zero fill is needed here, because DecodeLzw may stop before it has written every
  // pixel.
  std::uint32_t* bits = detail::AllocatePixels(width, height);
  if (bits == nullptr) return nullptr;
  DecodeLzw(file, s, minimumCodeSize, width, height, (flags & 0x40) != 0, bits);
  return detail::WrapPixels(width, height, bits);
}

}  // namespace ImageLib

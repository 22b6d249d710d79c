// What keeps a picture file from loading, told from its bytes without decoding it: the kind it
// starts as and whether its own structure reaches its last byte.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "formats/ImageLib.h"

namespace ImageLib {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

bool EndsWith(const std::uint8_t* data, std::size_t size, std::uint8_t a, std::uint8_t b) {
  return size >= 2 && data[size - 2] == a && data[size - 1] == b;
}

// PNG: the chunks, each a length, a type, the data and a check word, up to "IEND".
bool PngIsWhole(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 8;
  while (size - at >= 12) {
    const std::uint32_t length = BigEndian32(data + at);
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    if (length > size - at - 12) return false;
    at += 12 + std::size_t{length};
  }
  return false;
}

// JPEG 2000 in its file form: boxes of a 32-bit length (1: a 64-bit length follows; 0: up to
// the end of the file).
bool Jp2IsWhole(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 8) return false;
    std::uint64_t length = BigEndian32(data + at);
    if (length == 0) return true;
    if (length == 1) {
      if (size - at < 16) return false;
      length = std::uint64_t{BigEndian32(data + at + 8)} << 32 | BigEndian32(data + at + 12);
    }
    if (length < 8 || length > size - at) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

constexpr std::size_t kTgaHeaderSize = 18;

// TGA has no signature: a header of a kind the reader knows stands for one.
bool TgaHeaderIsPlausible(const std::uint8_t* data) {
  const int colorMapType = data[1];
  const int imageType = data[2];
  const int bits = data[16];
  const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                         imageType == 10 || imageType == 11;
  return colorMapType <= 1 && knownType && (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32) &&
         (data[12] | data[13]) != 0 && (data[14] | data[15]) != 0;
}

// Whether the id field, the colour map and every pixel (raw, or in run-length packets) lie
// inside the file.
bool TgaIsWhole(const std::uint8_t* data, std::size_t size) {
  std::size_t at = kTgaHeaderSize + data[0];
  if (data[1] == 1) at += std::size_t{static_cast<std::uint16_t>(data[5] | data[6] << 8)} * ((data[7] + 7u) / 8u);
  const std::size_t pixelBytes = (data[16] + 7u) / 8u;
  const std::size_t pixels = std::size_t{static_cast<std::uint16_t>(data[12] | data[13] << 8)} *
                             static_cast<std::uint16_t>(data[14] | data[15] << 8);
  if (at > size) return false;
  if ((data[2] & 8) == 0) return pixels * pixelBytes <= size - at;
  for (std::size_t done = 0; done < pixels;) {
    if (at >= size) return false;
    const std::uint8_t packet = data[at++];
    const std::size_t count = (packet & 0x7Fu) + 1u;
    const std::size_t bytes = (packet & 0x80u) != 0 ? pixelBytes : count * pixelBytes;
    if (bytes > size - at) return false;
    at += bytes;
    done += count;
  }
  return true;
}

// Whether the file's extension is ".tga", in any letter case.
bool NamedTga(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".tga";
}

}  // namespace

std::string PictureFileFault(const std::string& path) {
  if (const char* kind = Wexo::NonFileKind(path.c_str())) return std::string(kind) + ", not a file";
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(path.c_str(), bytes, length)) return errno == ENOENT ? "missing" : "unreadable";
  const std::uint8_t* data = bytes.get();
  const auto size = static_cast<std::size_t>(length);
  if (size == 0) return "empty";
  bool whole = true;
  if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) {
    whole = PngIsWhole(data, size);
  } else if (StartsWith(data, size, "\xFF\xD8\xFF", 3) || StartsWith(data, size, "\xFF\x4F\xFF\x51", 4)) {
    // A JPEG and a JPEG 2000 code stream both close with the end-of-image marker.
    whole = EndsWith(data, size, 0xFF, 0xD9);
  } else if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    whole = data[size - 1] == 0x3B;
  } else if (StartsWith(data, size, "\0\0\0\x0CjP  ", 8)) {
    whole = Jp2IsWhole(data, size);
  } else if (NamedTga(path) && size < kTgaHeaderSize) {
    whole = false;
  } else if (NamedTga(path) && TgaHeaderIsPlausible(data)) {
    whole = TgaIsWhole(data, size);
  } else {
    return "not a picture";
  }
  return whole ? "a damaged picture" : "cut short";
}

}  // namespace ImageLib

#pragma once
// Image files to decoded pictures and back: TGA, JPEG, PNG, GIF and JPEG 2000 are read (all but
// TGA through the pack layer), PNG and JPEG are written.

#include <cstdint>
#include <string>

#include "platform/j2k/j2k_codec.h"

namespace ImageLib {

// The largest picture any decoder accepts, checked before the pixels are allocated.
inline constexpr int kMaxImageSide = j2k::kMaxImageSide;
inline constexpr std::int64_t kMaxImagePixels = j2k::kMaxImagePixels;

// A decoded picture: width x height words 0xAARRGGBB, top row first.
class Image {
 public:
  Image() = default;
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int mWidth = 0;
  int mHeight = 0;
  std::uint32_t* mBits = nullptr;  // new[]; freed by the destructor
};

// The colour of a picture built from an alpha file alone. Per thread, because pictures are
// loaded on the main and the loading thread at once.
extern thread_local int gAlphaImageColor;

// Tries the formats in a fixed order on the name's base (the extension decides which), then,
// when `lookForAlphaImage` is on, merges the alpha file "_" + file name. A new picture the
// caller owns, or null.
Image* LoadAnyImage(const std::string& name, bool lookForAlphaImage);

// What keeps the picture file at `path` (named with its extension) from loading, in words that
// follow "it is": "a folder, not a file" (or another thing that is no file), "missing",
// "unreadable", "empty", "cut short" (its own structure reaches past its last byte), "not a
// picture" (no kind this library reads), or "a damaged picture". Told from the file's bytes on
// the disk, without decoding them.
std::string PictureFileFault(const std::string& path);

// Each decodes the one file in its format (the path used as given); a new picture or null.
Image* DecodeTga(const std::string& path);
Image* DecodeJpeg(const std::string& path);
Image* DecodePng(const std::string& path);
Image* DecodeGif(const std::string& path);
Image* DecodeJ2k(const std::string& path);

// Write a picture to a disk file, whole or not at all; false when the file cannot be created or
// the library reports an error (no file is then left behind).
bool WriteJpegFile(const std::string& path, Image* image);
bool WritePngFile(const std::string& path, Image* image);

// Loads and frees the optional JPEG 2000 library "j2k-codec.dll". Its functions are looked up
// on the first decode; an unusable library is freed then, and later decodes fail at once.
void LoadJ2kCodec();
void FreeJ2kCodec();

// Test hook: the next decode looks the library's functions up again.
void ResetJ2kCodecLookupForTesting();

}  // namespace ImageLib

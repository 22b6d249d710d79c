#pragma once
// The JPEG 2000 decoder library "j2k-codec.dll": the function types of its nine exports, looked
// up by their decorated names, and the stream callbacks of its custom-stream open. The library
// is an in-process module of the platform layer over OpenJPEG.

#include <cstdint>

namespace j2k {

// The largest picture any image decoder of the program accepts: no side above kMaxImageSide and
// no more than kMaxImagePixels pixels (1024 x 1024). Checked before anything of that size is
// allocated. The game's largest pictures are its 800 x 600 screens; every decoder's work grows
// with the pixels a header declares, and a few hundred bytes declaring many millions of them
// kept a decoder busy for seconds. The side stays long for strips: a font row is 2668 x 24,
// and a font scaled in memory is one image as wide as all its glyphs.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 1048576;

// The version this library reports (major.minor in the top bytes).
inline constexpr unsigned kVersion = 0x120000;

// The stream behind a custom-stream open. The library seeks to 0 and reads the whole stream
// through `read` before it returns.
struct J2kStreamCallbacks {
  // Moves the stream to `offset` bytes from its start; 0 on success.
  int (*seek)(void* user, int offset);
  // Reads up to `size` bytes; returns the count read (0 at the end).
  int (*read)(void* buffer, int size, void* user);
  // Called with the user value when the library no longer needs the stream.
  void (*close)(void* user);
};

using J2kHandle = void*;

// "_J2K_getVersion@0"
using J2kGetVersionFunction = unsigned (*)();
// "_J2K_OpenCustom@8": null on failure (bad data, unsupported stream, picture over the limit).
using J2kOpenCustomFunction = J2kHandle (*)(void* user, const J2kStreamCallbacks* callbacks);
// "_J2K_OpenFile@4"
using J2kOpenFileFunction = J2kHandle (*)(const char* fileName);
// "_J2K_Close@4"
using J2kCloseFunction = void (*)(J2kHandle handle);
// "_J2K_GetInfo@16": width, height and component count; 0 on success.
using J2kGetInfoFunction = int (*)(J2kHandle handle, int* width, int* height, int* components);
// "_J2K_GetResolutionDimensions@16": the size of resolution level n (ceil(size / 2^n)).
using J2kGetResolutionDimensionsFunction = int (*)(J2kHandle handle, int level, int* width,
                                                   int* height);
// "_J2K_Decode@20": decodes into `buffer` rows of `pitch` bytes, one 0x00RRGGBB word per pixel.
// Only the options "bpp=4,rl=0" are understood. 0 on success, else an error code.
using J2kDecodeFunction = int (*)(J2kHandle handle, void* buffer, const char* options,
                                  int bufferSize, int pitch);
// "_J2K_getLastError@0": the code of the last failure of the calling thread (0: none).
using J2kGetLastErrorFunction = int (*)();
// "_J2K_getErrorStr@4": the text of an error code.
using J2kGetErrorStrFunction = const char* (*)(int code);

// Error codes.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorBadHandle = 1;
inline constexpr int kErrorBadArgument = 2;
inline constexpr int kErrorBadOptions = 3;
inline constexpr int kErrorStream = 4;
inline constexpr int kErrorBadData = 5;
inline constexpr int kErrorTooLarge = 6;
inline constexpr int kErrorUnsupported = 7;
inline constexpr int kErrorBufferTooSmall = 8;
inline constexpr int kErrorOutOfMemory = 9;

}  // namespace j2k

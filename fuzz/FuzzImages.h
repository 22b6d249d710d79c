#pragma once
// The shared body of the image decoder targets: the input goes to a file of the decoder's
// extension, is decoded through the image library's public entry, and every pixel of a decoded
// image is read, so uninitialised or short pixel arrays show up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "formats/ImageLib.h"

namespace wexo_fuzz {

// Reads every pixel of the picture. The loop is left out of the coverage the fuzzer steers by
// (it has one path, and counting each pixel took most of a run on large pictures); the address
// checks still see every read.
__attribute__((no_sanitize("coverage"))) inline void ReadPixels(const ImageLib::Image& image) {
  std::uint32_t sum = 0;
  const std::size_t count = static_cast<std::size_t>(image.mWidth) * static_cast<std::size_t>(image.mHeight);
  for (std::size_t i = 0; i < count; ++i) sum += image.mBits[i];
  volatile std::uint32_t sink = sum;
  (void)sink;
}

inline void DecodeAndReadPixels(const std::uint8_t* data, std::size_t size, const char* fileName,
                                ImageLib::Image* (*decode)(const std::string&)) {
  const std::string name = WriteInput(data, size, fileName);
  std::unique_ptr<ImageLib::Image> image(decode(name));
  if (image != nullptr) ReadPixels(*image);
}

}  // namespace wexo_fuzz

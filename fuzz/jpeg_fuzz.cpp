// Decodes the input as a jpg file through the image library's public entry.

#include <cstdint>

#include "fuzz/FuzzImages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::DecodeAndReadPixels(data, size, "fuzz.jpg", ImageLib::DecodeJpeg);
  return 0;
}

// Decodes the input as a j2k file through the image library's public entry.

#include <cstdint>

#include "fuzz/FuzzImages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    ImageLib::LoadJ2kCodec();
    return true;
  }();
  (void)loaded;
  wexo_fuzz::DecodeAndReadPixels(data, size, "fuzz.j2k", ImageLib::DecodeJ2k);
  return 0;
}

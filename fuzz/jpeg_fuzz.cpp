// Decodes the input as a jpg file through the image library's public entry.

#include <cstdint>
#include <memory>

#include "fuzz/FuzzFiles.h"
#include "resources/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "fuzz.jpg");
  std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeJpeg(name));
  if (image != nullptr) {
    // Every pixel is read, so uninitialised or short pixel arrays show up.
    std::uint32_t sum = 0;
    const std::size_t count = static_cast<std::size_t>(image->mWidth) * image->mHeight;
    for (std::size_t i = 0; i < count; ++i) sum += image->mBits[i];
    volatile std::uint32_t sink = sum;
    (void)sink;
  }
  return 0;
}

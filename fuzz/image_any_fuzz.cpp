// The image library's loader by name: which files lie beside the name, what the name's
// extension asks for and the alpha companion "_" + file name. The input, in order: a byte whose
// low three bits pick the picture's own file (none, .tga, .jpg, .png, .gif, .j2k, .jp2, or .TGA)
// and whose next three bits pick the companion's; a byte whose low three bits pick the
// extension the name carries (none, .tga, .jpg, .png, .gif, .j2k, .jp2, .bmp), whose bit 3 puts
// the name after a backslash instead of a slash and whose bit 4 asks for the companion; four
// bytes of the colour an alpha-only picture takes; a 16-bit length and that many bytes of the
// picture's file; the rest is the companion's file. Every pixel of a picture loaded is read,
// so short or unequal merges show; and the picture's file is told of as a failed load tells it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzImages.h"
#include "formats/ImageLib.h"

namespace {

constexpr const char* kFileExtensions[] = {nullptr, ".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2", ".TGA"};
constexpr const char* kNameExtensions[] = {"", ".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2", ".bmp"};

// The folder's name holds a dot, so a dot before the last separator is no extension.
const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = wexo_fuzz::FuzzFolder() + "/pics.v2";
    std::filesystem::create_directory(path);
    return path;
  }();
  return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    ImageLib::LoadJ2kCodec();
    return true;
  }();
  (void)loaded;
  if (size < 8) return 0;
  const std::string& folder = Folder();
  // The files of the previous input go first.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  const int own = data[0] & 7;
  const int companion = (data[0] >> 3) & 7;
  const int asked = data[1] & 7;
  const bool backslash = (data[1] & 8) != 0;
  const bool lookForAlpha = (data[1] & 16) != 0;
  ImageLib::gAlphaImageColor = static_cast<int>(static_cast<std::uint32_t>(data[2]) | data[3] << 8 |
                                                data[4] << 16 | static_cast<std::uint32_t>(data[5]) << 24);
  std::size_t ownSize = static_cast<std::size_t>(data[6]) | static_cast<std::size_t>(data[7]) << 8;
  const std::uint8_t* rest = data + 8;
  std::size_t left = size - 8;
  if (ownSize > left) ownSize = left;
  if (kFileExtensions[own] != nullptr) Write(folder + "/pic" + kFileExtensions[own], rest, ownSize);
  if (kFileExtensions[companion] != nullptr) {
    Write(folder + "/_pic" + kFileExtensions[companion], rest + ownSize, left - ownSize);
  }
  const std::string name = folder + (backslash ? "\\" : "/") + "pic" + kNameExtensions[asked];
  std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(name, lookForAlpha));
  if (image != nullptr) wexo_fuzz::ReadPixels(*image);
  // What a failed load would say of the file, read from its bytes without the decoders.
  if (kFileExtensions[own] != nullptr) (void)ImageLib::PictureFileFault(folder + "/pic" + kFileExtensions[own]);
  return 0;
}

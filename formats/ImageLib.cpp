/*
 * Turns picture files into 0xAARRGGBB images that the caller owns. LoadAnyImage tries the decoders
 * one after another until one yields a picture, then merges a separate alpha file if asked.
 * DecodeTga shows the path of the pixels: AllocatePixels checks the size and allocates, the reader
 * fills the buffer, and WrapPixels hands it to an Image that frees it.
 */
#include "formats/ImageLib.h"

#include <memory>
#include <new>
#include <strings.h>

#include "formats/ImageLibInternal.h"
#include "formats/TGAImage.h"

namespace ImageLib {

thread_local int gAlphaImageColor = 0xFFFFFF;

Image::~Image() { delete[] mBits; }

namespace detail {

// The sides are checked first, so the 64-bit product cannot overflow.
bool FitsImageLimits(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// Null means a size out of range or no memory. Without Fill::Zeroed the pixels are uninitialised,
// so the caller must write each one.
std::uint32_t* AllocatePixels(int width, int height, Fill fill) {
  if (!FitsImageLimits(width, height)) return nullptr;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (fill == Fill::Zeroed) return new (std::nothrow) std::uint32_t[count]();
  return new (std::nothrow) std::uint32_t[count];
}

// Takes over bits even on failure, so the caller must not free them after this call.
Image* WrapPixels(int width, int height, std::uint32_t* bits) {
  auto* image = new (std::nothrow) Image();
  if (image == nullptr) {
    delete[] bits;
    return nullptr;
  }
  image->mWidth = width;
  image->mHeight = height;
  image->mBits = bits;
  return image;
}

// An empty picture passes without pixels; one with both sides above zero needs mBits.
bool WritableImage(const Image* image) {
  return image != nullptr && image->mWidth >= 0 && image->mHeight >= 0 &&
         (image->mBits != nullptr || image->mWidth == 0 || image->mHeight == 0);
}

}  // namespace detail

Image* DecodeTga(const std::string& path) {
  std::unique_ptr<cTGAImage> reader(cTGAImage::CreateForFile(path.c_str()));
  if (reader == nullptr || reader->LoadFromFile(path.c_str()) != 0) return nullptr;
  const int depth = reader->GetBitsPerPixel();
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  const int width = reader->GetWidth();
  const int height = reader->GetHeight();
  std::uint32_t* bits = detail::AllocatePixels(width, height);
  if (bits == nullptr) return nullptr;
  reader->ConvertToRGBA(0, 0, width, height, bits, 0, 0, width, height, 0, 4, width * 4, 8, 8, 8,
                        8, 16, 8, 0, 24);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Alpha is read from 32-bit files; the other depths are made fully opaque.
  if (depth == 32) {
    reader->ExtractAlpha(0, 0, width, height, bits, 0, 0, width, height, 0, 4, width * 4, 8, 24);
  } else {
    for (std::size_t i = 0; i < count; ++i) bits[i] |= 0xFF000000u;
  }
  return detail::WrapPixels(width, height, bits);
}

Image* LoadAnyImage(const std::string& name, bool lookForAlphaImage) {
  const std::size_t dot = name.rfind('.');
  const std::size_t backslash = name.rfind('\\');
  const std::size_t slash = name.rfind('/');
  std::size_t separator = std::string::npos;
  if (backslash != std::string::npos) separator = backslash;
  if (slash != std::string::npos && (separator == std::string::npos || slash > separator)) {
    separator = slash;
  }
  std::string base = name;
  std::string extension;
  // A dot counts only after the last separator, so "a.b/pic" has no extension and every format may
  // be tried.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    base = name.substr(0, dot);
    extension = name.substr(dot);
  }
  auto allows = [&extension](const char* ext) {
    return extension.empty() || strcasecmp(extension.c_str(), ext) == 0;
  };

  // TGA and JPEG are tried whatever the extension, so an existing pic.tga wins when "pic.png" is
  // asked for.
  Image* image = DecodeTga(base + ".tga");
  if (image == nullptr) image = DecodeJpeg(base + ".jpg");
  if (image == nullptr && allows(".png")) image = DecodePng(base + ".png");
  if (image == nullptr && allows(".gif")) image = DecodeGif(base + ".gif");
  if (image == nullptr && allows(".j2k")) image = DecodeJ2k(base + ".j2k");
  if (image == nullptr && allows(".jp2")) image = DecodeJ2k(base + ".jp2");

  if (!lookForAlphaImage) return image;
  const std::string directory = separator == std::string::npos ? "" : name.substr(0, separator + 1);
  const std::string file = separator == std::string::npos ? name : name.substr(separator + 1);
  // For "art/pic.png" this asks for "art/_pic.png"; passing false stops the recursion after one
  // level.
  Image* alpha = LoadAnyImage(directory + "_" + file, false);
  if (alpha == nullptr) return image;
  const std::size_t count =
      static_cast<std::size_t>(alpha->mWidth) * static_cast<std::size_t>(alpha->mHeight);
  if (image == nullptr) {
    const std::uint32_t color = static_cast<std::uint32_t>(gAlphaImageColor);
    // The lowest byte becomes alpha: 0xFF000080 with the default colour gives 0x80FFFFFF. The
    // colour's top byte must be 0, or it would mix into the alpha.
    for (std::size_t i = 0; i < count; ++i) alpha->mBits[i] = (alpha->mBits[i] << 24) | color;
    return alpha;
  }
  // Equal sizes are required because count comes from the alpha picture; otherwise the picture
  // keeps its own alpha.
  if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
    for (std::size_t i = 0; i < count; ++i) {
      image->mBits[i] = (image->mBits[i] & 0x00FFFFFFu) | (alpha->mBits[i] << 24);
    }
  }
  delete alpha;
  return image;
}

}  // namespace ImageLib

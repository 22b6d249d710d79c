#pragma once
// Read access to the pixels of a source image for the software blits: the 32-bit words, or
// the palette entry of each index byte for a source in palette form, both addressed with the
// image width as row length.

#include <cstddef>
#include <cstdint>

#include "graphics/MemoryImage.h"

namespace Wexo {

struct WordPixels {
  const std::uint32_t* mBits;
  std::uint32_t operator[](std::size_t i) const { return mBits[i]; }
};

struct PalettePixels {
  const std::uint32_t* mPalette;
  const std::uint8_t* mIndices;
  std::uint32_t operator[](std::size_t i) const { return mPalette[mIndices[i]]; }
};

// Calls body(pixels) with the source's palette form when it has one, else with its 32-bit
// pixels; false, calling nothing, when neither can be had.
template <typename Body>
bool WithSourcePixels(MemoryImage& src, Body&& body) {
  if (src.mPalette != nullptr && src.mPaletteIndices != nullptr) {
    body(PalettePixels{src.mPalette, src.mPaletteIndices});
    return true;
  }
  const std::uint32_t* bits = src.GetPixels();
  if (bits == nullptr) return false;
  body(WordPixels{bits});
  return true;
}

// True when r lies wholly inside the image and is at least one pixel wide and high.
inline bool SourceRectInside(const Image& image, const Rect& r) {
  return r.mWidth >= 1 && r.mHeight >= 1 && r.mX >= 0 && r.mY >= 0 &&
         static_cast<std::int64_t>(r.mX) + r.mWidth <= image.mWidth &&
         static_cast<std::int64_t>(r.mY) + r.mHeight <= image.mHeight;
}

}  // namespace Wexo

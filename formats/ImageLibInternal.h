#pragma once
// Helpers shared by the image decoders.

#include <cstdint>

#include "formats/ImageLib.h"

namespace ImageLib::detail {

// True when a picture of this size may be decoded.
bool FitsImageLimits(std::int64_t width, std::int64_t height);

// Pixels for a picture within the limits; null when over them or out of memory. Decoders that
// write every pixel before they succeed skip the zero fill.
enum class Fill { Zeroed, Uninitialised };
std::uint32_t* AllocatePixels(int width, int height, Fill fill = Fill::Zeroed);

// Wraps pixels from AllocatePixels in a picture.
Image* WrapPixels(int width, int height, std::uint32_t* bits);

// True when the writers can take the picture: sizes not negative, pixels behind any picture that
// is not empty.
bool WritableImage(const Image* image);

}  // namespace ImageLib::detail

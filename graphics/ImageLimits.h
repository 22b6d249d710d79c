#pragma once
// The largest picture the program handles: the image decoders' limits, so that an image made
// in memory can never be larger than one read from a file.

#include <cstdint>

#include "formats/ImageLib.h"

namespace Wexo {

constexpr int kMaxImageSide = ImageLib::kMaxImageSide;
constexpr std::int64_t kMaxImagePixels = ImageLib::kMaxImagePixels;

// No image can hold more tiles along one axis than it has pixels, and a ping-pong table over
// them has at most twice as many frames.
constexpr int kMaxAnimationTiles = kMaxImageSide;
constexpr int kMaxAnimationFrames = 2 * kMaxAnimationTiles;

}  // namespace Wexo

#pragma once
// The largest picture the program handles: no side above kMaxImageSide and no more than
// kMaxImagePixels pixels, the same limits the image decoders apply before allocating.

#include <cstdint>

namespace Wexo {

constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = 16777216;

// No image can hold more tiles along one axis than it has pixels, and a ping-pong table over
// them has at most twice as many frames.
constexpr int kMaxAnimationTiles = kMaxImageSide;
constexpr int kMaxAnimationFrames = 2 * kMaxAnimationTiles;

}  // namespace Wexo

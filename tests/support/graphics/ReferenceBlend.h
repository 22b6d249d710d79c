#pragma once
// A plain per-pixel model of the memory images' blends, written channel by channel from the
// formulas, for comparing the fast paths against; and small helpers that build images from
// pixel lists.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

namespace Wexo::testing {

using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// An image holding the given pixels; commit scans its transparency.
std::unique_ptr<MemoryImage> MakeImage(int width, int height, const Pixels& pixels,
                                       bool commit = true);
std::unique_ptr<MemoryImage> MakeFilled(int width, int height, std::uint32_t pixel,
                                        bool commit = true);
Pixels PixelsOf(MemoryImage& image);

// Colour (r, g, b) of weight w over d by the normal blend; weight 0 over alpha 0 keeps d.
std::uint32_t ReferenceBlend(std::uint32_t d, int r, int g, int b, int w);

// One pixel of a plain blit. opaqueDest: the destination's flags say opaque (the alpha-run
// rule applies to untinted normal blits); weighted: the source has partly transparent pixels.
std::uint32_t ReferencePaintPixel(std::uint32_t d, std::uint32_t s, const Color& color, int mode,
                                  bool opaqueDest, bool weighted);

// A whole blit of src's rectangle to (x, y) of dest (row lengths destWidth and srcWidth).
void ReferencePaint(Pixels& dest, int destWidth, const Pixels& src, int srcWidth, int x, int y,
                    const Rect& srcRect, const Color& color, int mode, bool opaqueDest,
                    bool weighted);

}  // namespace Wexo::testing

#pragma once
// A per-channel reference of the software blits' pixel formulas for the display's tests,
// written field by field in 64-bit arithmetic apart from the packed forms the blitters use,
// and the surface formats the blits are checked on.

#include <cstdint>
#include <vector>

#include "graphics/Color.h"
#include "tests/support/display/SurfaceTarget.h"

namespace display_test {

// 565, 555, 4-4-4, 32-bit with red highest and 32-bit with blue highest.
const std::vector<PixelFormat>& BlitFormats();

// A channel's field of a pixel, down at bit 0, and its largest value.
std::uint32_t FieldOf(std::uint32_t pixel, std::uint32_t mask);
std::uint32_t FieldMax(std::uint32_t mask);

// An ARGB pixel as the source's native table holds it: each channel premultiplied by
// (alpha + 1) / 256, cut to its field, alpha in the top byte.
std::uint32_t NativeOf(const PixelFormat& f, std::uint32_t argb);

// The pixel a normal blit leaves at destination d for source ARGB pixel p under a colour.
std::uint32_t RefBlit(const PixelFormat& f, const Wexo::Color& colour, std::uint32_t d,
                      std::uint32_t p);
// The same for an additive blit.
std::uint32_t RefBlitAdditive(const PixelFormat& f, const Wexo::Color& colour, std::uint32_t d,
                              std::uint32_t p);
// The same for the untinted blit of a source whose pixels change often (plain ARGB, no
// tables), on a display whose channels run blue lowest and red highest or not.
std::uint32_t RefTransient(const PixelFormat& f, bool rgbOrder, std::uint32_t d,
                           std::uint32_t p);

// Writes pixels, as the surface stores them, over the target's whole surface.
void WriteRaw(SurfaceTarget& target, const std::vector<std::uint32_t>& raw);

}  // namespace display_test

#pragma once
// The records every triangle rasterizer takes: three fixed-point vertices, the texture as the
// rasterizers read it and the draw colour. They live only for one call, so their layout is
// free; the field order follows the order the rasterizers are written against.

#include <cstdint>

namespace Wexo {

// A vertex in fixed point: x, y in 16.16 pixels, the colour channels as value << 16 (8.16),
// u, v in 16.16 texels. Fields a rasterizer does not need are left as the buffer held them.
struct RasterVertex {
  std::int32_t x;
  std::int32_t y;
  std::int32_t a;
  std::int32_t r;
  std::int32_t g;
  std::int32_t b;
  std::int32_t u;
  std::int32_t v;
};

// The texture of a textured triangle. The rasterizers read the texels, the width and the texel
// count only: a texel index is valid when it is below the count, whatever u and v were.
struct RasterTexture {
  const std::uint32_t* texels;  // 0xAARRGGBB, rows of width texels one after the other
  std::int32_t shift;           // 16 - floor(log2(width)), 16 for a width below 2
  std::int32_t uLimit;          // (width - 1) << 16
  std::int32_t vLimit;          // (height - 1) << 16
  std::int32_t width;
  std::uint32_t count;  // width x height, 0 when the image has no pixels
  std::int32_t height;
};

// The draw colour, 0..255 per channel.
struct RasterColor {
  std::int32_t a;
  std::int32_t r;
  std::int32_t g;
  std::int32_t b;
};

// One member of the rasterizer family: draws one triangle of three consecutive records into
// the destination (bits is row 0, column 0; pitch in bytes) and leaves the records unchanged.
using TriangleRasterizer = void (*)(const RasterVertex* records, void* bits, std::uint32_t pitch,
                                    const RasterTexture* texture, const RasterColor* colour);

// Feature bits of a table index.
constexpr int RASTER_BILINEAR = 0x01;
constexpr int RASTER_MODULATE = 0x02;
constexpr int RASTER_VERTEX_COLORS = 0x04;
constexpr int RASTER_BLEND = 0x08;
constexpr int RASTER_TEXTURED = 0x10;

}  // namespace Wexo

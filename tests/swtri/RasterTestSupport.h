#pragma once
// Small helpers for the rasterizer tests: destinations of each format with padded pitches,
// records in pixel units, and a saved copy of the rasterizer table for tests that instrument it.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/SoftwareTriangles.h"
#include "swtri/TriangleRasterizers.h"
#include "tests/swtri/RasterReference.h"

namespace Wexo::testing_swtri {

using reference::Format;

inline int BytesPerPixel(Format f) {
  return f == Format::k565 || f == Format::k555 ? 2 : 4;
}

inline int BlockOf(Format f) {
  switch (f) {
    case Format::k8888:
      return 0;
    case Format::k888:
      return 1;
    case Format::k565:
      return 2;
    case Format::k555:
      return 3;
  }
  return 0;
}

inline int FormatCode(Format f) {
  switch (f) {
    case Format::k8888:
      return kPixelFormatARGB8888;
    case Format::k888:
      return kPixelFormatRGB888;
    case Format::k565:
      return kPixelFormatRGB565;
    case Format::k555:
      return kPixelFormatRGB555;
  }
  return 0;
}

// A destination of width x height pixels whose rows are pitch bytes apart (pitch may carry
// padding and odd bytes, which the members skip).
struct Canvas {
  Format format;
  int width;
  int height;
  std::uint32_t pitch;
  std::vector<std::uint8_t> bytes;

  Canvas(Format f, int w, int h, int extraPitch = 0)
      : format(f),
        width(w),
        height(h),
        pitch(static_cast<std::uint32_t>(w * BytesPerPixel(f) + extraPitch)),
        bytes(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h) + 8, 0) {}

  void* Bits() { return bytes.data(); }
  std::size_t Offset(int x, int y) const {
    const int bpp = BytesPerPixel(format);
    return static_cast<std::size_t>(y) * (pitch / bpp) * bpp + static_cast<std::size_t>(x) * bpp;
  }
  std::uint32_t Get(int x, int y) const {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + Offset(x, y), BytesPerPixel(format));
    return value;
  }
  void Set(int x, int y, std::uint32_t value) {
    std::memcpy(bytes.data() + Offset(x, y), &value, BytesPerPixel(format));
  }
  void FillPixels(std::uint32_t value) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, value);
  }
};

// 16.16 from pixels.
inline std::int32_t Fx(double pixels) { return static_cast<std::int32_t>(std::lround(pixels * 65536.0)); }

inline RasterVertex Vertex(double x, double y, double u = 0, double v = 0,
                           std::uint32_t argb = 0) {
  RasterVertex r{};
  r.x = Fx(x);
  r.y = Fx(y);
  r.u = Fx(u);
  r.v = Fx(v);
  r.a = static_cast<std::int32_t>((argb >> 24) << 16);
  r.r = static_cast<std::int32_t>(((argb >> 16) & 255) << 16);
  r.g = static_cast<std::int32_t>(((argb >> 8) & 255) << 16);
  r.b = static_cast<std::int32_t>((argb & 255) << 16);
  return r;
}

inline RasterTexture Texture(const std::vector<std::uint32_t>& texels, int width, int height) {
  RasterTexture t{};
  t.texels = texels.empty() ? nullptr : texels.data();
  t.width = width;
  t.height = height;
  t.count = static_cast<std::uint32_t>(texels.size());
  return t;
}

// Keeps the table as it was around a test that writes its own entries.
class SavedRasterizerTable {
 public:
  SavedRasterizerTable() { std::copy(std::begin(gTriangleRasterizers), std::end(gTriangleRasterizers), saved_.begin()); }
  ~SavedRasterizerTable() { std::copy(saved_.begin(), saved_.end(), std::begin(gTriangleRasterizers)); }
  SavedRasterizerTable(const SavedRasterizerTable&) = delete;
  SavedRasterizerTable& operator=(const SavedRasterizerTable&) = delete;

 private:
  std::array<TriangleRasterizer, kTriangleRasterizerCount> saved_{};
};

}  // namespace Wexo::testing_swtri

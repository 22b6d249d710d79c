#pragma once
// A surface image to draw on in the display's tests: varied opaque colours on a surface of a
// chosen pixel format, each row padded with guard bytes, and its pixels as the surface stores
// them.

#include <cstdint>
#include <memory>
#include <vector>

#include "display/DDImage.h"
#include "graphics/MemoryImage.h"
#include "tests/support/display/DisplayFixture.h"

namespace display_test {

struct PixelFormat {
  const char* name;
  int bits;
  std::uint32_t mask[3];  // red, green, blue
};

inline constexpr PixelFormat kFormat565{"565", 16, {0xF800, 0x07E0, 0x001F}};
inline constexpr PixelFormat kFormat555{"555", 16, {0x7C00, 0x03E0, 0x001F}};
inline constexpr PixelFormat kFormat444{"444", 16, {0x0F00, 0x00F0, 0x000F}};
inline constexpr PixelFormat kFormat32{"32", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}};
inline constexpr PixelFormat kFormat32Bgr{"32bgr", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}};

// Position of a mask's lowest bit, and its number of bits.
int MaskShift(std::uint32_t mask);
int MaskWidth(std::uint32_t mask);

class SurfaceTarget {
 public:
  // The display of the format is opened; the image holds varied opaque colours on a surface.
  SurfaceTarget(const PixelFormat& format, int width, int height);
  SurfaceTarget(const SurfaceTarget&) = delete;
  SurfaceTarget& operator=(const SurfaceTarget&) = delete;

  // A new image of these pixels, on a surface (guard bytes set) unless withSurface is false.
  void MakeImage(const std::vector<std::uint32_t>& pixels, bool withSurface = true);
  bool GuardsIntact();
  // The surface's pixels as stored, row by row; empty when it cannot be locked.
  std::vector<std::uint32_t> Raw();
  std::uint32_t At(const std::vector<std::uint32_t>& raw, int x, int y) const {
    return raw[static_cast<std::size_t>(y * width + x)];
  }

  PixelFormat format;
  SurfaceDisplay display;
  int width;
  int height;
  std::unique_ptr<Wexo::DDImage> image;
  // Raw() right after MakeImage.
  std::vector<std::uint32_t> before;

 private:
  template <typename Visit>
  void ForEachGuard(Visit visit);
};

// A memory image holding the pixels.
std::unique_ptr<Wexo::MemoryImage> MakeMemoryImage(int width, int height,
                                                   const std::vector<std::uint32_t>& pixels);

// A surface the layer makes in a depth the display does not draw into (8-bit palette
// or 24/32-bit RGB), for an image to adopt; null when the layer refuses it.
w32::IDirectDrawSurface* MakeSurfaceOfDepth(Wexo::DDInterface& display, int bits, int w, int h);
// Every byte of a surface, rows with their padding; empty when it cannot be locked.
std::vector<std::uint8_t> SurfaceBytes(w32::IDirectDrawSurface* surface);

}  // namespace display_test

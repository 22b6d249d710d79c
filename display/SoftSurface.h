#pragma once
// The pixels of a locked surface as the software drawing reaches them: the address of a pixel,
// the channel masks of the lock and the 16-bit spread form. Shared by the fills, the lines and
// the blits, which all draw straight into a surface held by DDImage::LockSurface.

#include <cstddef>
#include <cstdint>

#include "platform/dx/ddraw.h"

namespace Wexo {

struct SoftSurface {
  std::uint8_t* base = nullptr;
  std::ptrdiff_t pitch = 0;
  int bytes = 0;  // per pixel: 2 or 4
  int width = 0;
  int height = 0;
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue

  // False when the lock gave no pixels or a depth other than 16 or 32 bits.
  bool Open(const w32::DDSURFACEDESC& desc) {
    const w32::DWORD depth = desc.ddpfPixelFormat.dwRGBBitCount;
    if (desc.lpSurface == nullptr || (depth != 16 && depth != 32)) return false;
    base = static_cast<std::uint8_t*>(desc.lpSurface);
    pitch = desc.lPitch;
    bytes = depth == 16 ? 2 : 4;
    width = static_cast<int>(desc.dwWidth > 0x7FFFFFFF ? 0x7FFFFFFF : desc.dwWidth);
    height = static_cast<int>(desc.dwHeight > 0x7FFFFFFF ? 0x7FFFFFFF : desc.dwHeight);
    masks[0] = desc.ddpfPixelFormat.dwRBitMask;
    masks[1] = desc.ddpfPixelFormat.dwGBitMask;
    masks[2] = desc.ddpfPixelFormat.dwBBitMask;
    return true;
  }

  bool Is16() const { return bytes == 2; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // Rows start on whole pixels: the pitch counts in pixels, truncated.
  std::uint8_t* At(int x, int y) const {
    const std::ptrdiff_t rowPixels = pitch / bytes;
    return base + (rowPixels * y + x) * bytes;
  }
  std::uint32_t Get(int x, int y) const {
    if (bytes == 2) return *reinterpret_cast<const std::uint16_t*>(At(x, y));
    return *reinterpret_cast<const std::uint32_t*>(At(x, y));
  }
  void Set(int x, int y, std::uint32_t p) const {
    if (bytes == 2) {
      *reinterpret_cast<std::uint16_t*>(At(x, y)) = static_cast<std::uint16_t>(p);
    } else {
      *reinterpret_cast<std::uint32_t*>(At(x, y)) = p;
    }
  }

  // The spread mask of the 565 and 555 formulas; 0 for any other 16-bit mask set.
  std::uint32_t SpreadMask() const {
    if (masks[1] == 0x07E0) return 0x07E0F81Fu;
    if (masks[1] == 0x03E0) return 0x03E07C1Fu;
    return 0;
  }
};

inline std::uint32_t Spread(std::uint32_t p, std::uint32_t k) { return ((p << 16) | p) & k; }
inline std::uint32_t Fold(std::uint32_t v) { return ((v >> 16) | v) & 0xFFFFu; }

}  // namespace Wexo

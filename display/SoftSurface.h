#pragma once
// The pixels of a locked surface as the software drawing reaches them: the address of a pixel,
// the channel masks of the lock and the 16-bit spread form. Shared by the fills, the lines and
// the blits, which all draw straight into a surface held by DDImage::LockSurface.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/DDInterface.h"
#include "graphics/Color.h"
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
  // The rectangle lies wholly on the surface and has pixels.
  bool ContainsRect(int x, int y, int w, int h) const {
    return w >= 1 && h >= 1 && x >= 0 && y >= 0 && std::int64_t{x} + w <= width &&
           std::int64_t{y} + h <= height;
  }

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

// A colour's channels (red, green, blue) and alpha as the pixel formulas take them: whatever
// the colour holds, a value of 0..255.
inline std::uint32_t ColorChannel(const Color& c, int i) {
  return static_cast<std::uint32_t>(i == 0 ? c.GetRed() : i == 1 ? c.GetGreen() : c.GetBlue()) &
         0xFFu;
}
inline std::uint32_t ColorAlpha(const Color& c) {
  return static_cast<std::uint32_t>(c.GetAlpha()) & 0xFFu;
}

inline std::uint32_t Spread(std::uint32_t p, std::uint32_t k) { return ((p << 16) | p) & k; }
inline std::uint32_t Fold(std::uint32_t v) { return ((v >> 16) | v) & 0xFFFFu; }

// Additive drawing: each channel of a pixel, brought down to its field, gets an amount added
// and is looked up in the display's saturation table, so a sum stops at full intensity.
class SaturatedAdd {
 public:
  SaturatedAdd(const SoftSurface& s, const DDInterface& display) {
    const int shifts[3] = {display.mRedShift, display.mGreenShift, display.mBlueShift};
    tables_[0] = &display.mRedAddTable;
    tables_[1] = &display.mGreenAddTable;
    tables_[2] = &display.mBlueAddTable;
    for (int i = 0; i < 3; ++i) {
      mask_[i] = s.masks[i];
      shift_[i] = shifts[i] >= 0 && shifts[i] < 32 ? shifts[i] : 0;
    }
  }

  int Shift(int i) const { return shift_[i]; }
  // The channel's value in a pixel, down at bit 0.
  std::uint32_t Field(std::uint32_t p, int i) const { return (p & mask_[i]) >> shift_[i]; }

  std::uint32_t Add(std::uint32_t d, const std::uint32_t add[3]) const {
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const std::vector<std::int32_t>& table = *tables_[i];
      const std::size_t index = std::size_t{Field(d, i)} + add[i];
      // Without tables (a display not set up) the channel saturates at its field; a table
      // sized for other masks than the lock's is not read past its end.
      const std::uint32_t sum =
          table.empty()
              ? static_cast<std::uint32_t>(std::min<std::size_t>(index, mask_[i] >> shift_[i]))
              : static_cast<std::uint32_t>(table[std::min(index, table.size() - 1)]);
      out |= (sum << shift_[i]) & mask_[i];
    }
    return out;
  }

 private:
  const std::vector<std::int32_t>* tables_[3];
  std::uint32_t mask_[3] = {0, 0, 0};
  int shift_[3] = {0, 0, 0};
};

}  // namespace Wexo

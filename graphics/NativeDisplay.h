#pragma once
// The display's pixel format, as the memory images convert to and from it. The display fills
// it when it initialises; every field is 0 before that.

#include <cstdint>

namespace Wexo {

class NativeDisplay {
 public:
  virtual ~NativeDisplay() = default;

  int mRGBBits = 0;
  std::uint32_t mRedMask = 0;
  std::uint32_t mGreenMask = 0;
  std::uint32_t mBlueMask = 0;
  int mRedBits = 0;
  int mGreenBits = 0;
  int mBlueBits = 0;
  // Position of each mask's lowest set bit.
  int mRedShift = 0;
  int mGreenShift = 0;
  int mBlueShift = 0;
};

}  // namespace Wexo

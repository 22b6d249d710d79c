/*
 * Carries pixels to a surface and back: a FormatCase becomes the pixel format for CreateSurface,
 * Fill locks the surface and stores values through StorePixel, and Read locks it again and gathers
 * them through LoadPixel. Both step from row to row by the pitch that Lock returns, and both take
 * the pixel size from the caller, which must match the surface's format. What Read says about the
 * guards means something only after Fill, which writes them. Ref holds one reference to an
 * interface and gives it up when it goes.
 */
#pragma once
// Surfaces of the DirectDraw layer for tests: every pixel format the layer takes, surfaces
// filled with a pattern through Lock, and guard bytes in each row's padding that a blit must
// never touch.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dx/ddraw.h"
#include "platform/testing/faults.h"

namespace ddraw_test {

using namespace w32;
namespace wt = w32::testing;

struct FormatCase {
  const char* name;
  int bits;
  DWORD red;
  DWORD green;
  DWORD blue;
  bool palette;

  int Bytes() const { return bits / 8; }
  // The bits a pixel's colour lies in.
  std::uint32_t ColorBits() const {
    // A palette format has no masks, so the whole index byte counts. With masks, 565 gives 0xFFFF
    // and 555 gives 0x7FFF, without the unused top bit.
    if (palette) return 0xFF;
    return red | green | blue;
  }
  DDPIXELFORMAT ToDD() const {
    DDPIXELFORMAT pf{};
    pf.dwSize = DDPIXELFORMAT_SIZE;
    pf.dwRGBBitCount = static_cast<DWORD>(bits);
    if (palette) {
      pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    } else {
      pf.dwFlags = DDPF_RGB;
      pf.dwRBitMask = red;
      pf.dwGBitMask = green;
      pf.dwBBitMask = blue;
    }
    return pf;
  }
};

// The tests pick formats by index (0 is 565, 4 is pal8, 5 is rgb32), so the order must stay and a
// new format belongs at the end.
inline const FormatCase kFormats[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F, false},
    {"555", 16, 0x7C00, 0x03E0, 0x001F, false},
    {"444", 16, 0x0F00, 0x00F0, 0x000F, false},
    {"888", 24, 0xFF0000, 0x00FF00, 0x0000FF, false},
    {"pal8", 8, 0, 0, 0, true},
    {"rgb32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, false},
    {"bgr32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, false},
};

constexpr std::uint8_t kGuard = 0xA5;

inline IDirectDraw7* CreateDD() {
  void* dd = nullptr;
  if (DirectDrawCreateEx(nullptr, &dd, IID_IDirectDraw7, nullptr) != DD_OK) return nullptr;
  return static_cast<IDirectDraw7*>(dd);
}

// Null when creation fails; otherwise the caller owns the reference, usually by handing it to a
// Ref.
inline IDirectDrawSurface7* CreateSurface(IDirectDraw7* dd, const FormatCase& f, int width,
                                          int height,
                                          DWORD caps = DDSCAPS_OFFSCREENPLAIN |
                                                       DDSCAPS_SYSTEMMEMORY) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = caps;
  desc.ddpfPixelFormat = f.ToDD();
  IDirectDrawSurface7* surface = nullptr;
  if (dd->CreateSurface(&desc, &surface, nullptr) != DD_OK) return nullptr;
  return surface;
}

// A pixel value of the pattern: every colour bit of the format varies.
inline std::uint32_t Pattern(const FormatCase& f, int x, int y, std::uint32_t seed = 1) {
  std::uint32_t v = (static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y) * 104729u +
                     seed) * 2654435761u;
  // Folds high bits into the low ones, so that narrow masks such as 0x001F also see the product's
  // upper part.
  v ^= v >> 13;
  return v & f.ColorBits();
}

inline std::uint32_t LoadPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  // Lowest byte first whatever the host's byte order: the bytes 34 12 load as 0x1234.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

inline void StorePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes value(x, y) into every pixel and the guard byte into each row's padding.
inline void Fill(IDirectDrawSurface7* s, int bytes,
                 const std::function<std::uint32_t(int, int)>& value) {
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  // A failed ASSERT leaves only Fill; the calling test goes on with the failure recorded.
  ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  auto* base = static_cast<std::uint8_t*>(d.lpSurface);
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      StorePixel(row + x * bytes, bytes, value(static_cast<int>(x), static_cast<int>(y)));
    }
    // With 13 pixels of 2 bytes and a pitch of 28, bytes 26 and 27 get the guard. The pitch must
    // not be less than the pixel bytes, or the unsigned difference wraps.
    std::memset(row + d.dwWidth * bytes, kGuard, static_cast<std::size_t>(d.lPitch) - d.dwWidth * bytes);
  }
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// Every pixel, row by row; and whether every padding byte still holds the guard.
inline std::vector<std::uint32_t> Read(IDirectDrawSurface7* s, int bytes, bool* guardsIntact = nullptr) {
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  std::vector<std::uint32_t> out;
  if (s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) {
    // ASSERT cannot be used in a function that returns a value. The caller's guardsIntact stays as
    // it was on this path.
    ADD_FAILURE() << "Lock failed";
    return out;
  }
  auto* base = static_cast<const std::uint8_t*>(d.lpSurface);
  bool intact = true;
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    for (DWORD x = 0; x < d.dwWidth; ++x) out.push_back(LoadPixel(row + x * bytes, bytes));
    for (DWORD i = d.dwWidth * bytes; i < static_cast<DWORD>(d.lPitch); ++i) {
      intact = intact && row[i] == kGuard;
    }
  }
  s->Unlock(nullptr);
  if (guardsIntact != nullptr) *guardsIntact = intact;
  return out;
}

// Releases an interface at the end of a scope.
template <typename T>
class Ref {
 public:
  explicit Ref(T* p = nullptr) : p_(p) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  // Lets go of the held reference first, because the callee overwrites the pointer; the reference
  // it stores then belongs to this Ref.
  T** out() {
    reset();
    return &p_;
  }
  // Takes over the caller's reference to p without adding one.
  void reset(T* p = nullptr) {
    if (p_ != nullptr) p_->Release();
    p_ = p;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_;
};

}  // namespace ddraw_test

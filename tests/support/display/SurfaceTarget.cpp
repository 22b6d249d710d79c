/*
 * Builds an image on a surface of a chosen pixel format and lets tests see both its stored pixels
 * and the bytes beyond each row. MakeImage widens the pitch, builds the surface, fills the extra
 * bytes with a guard value and then records the pixels in before. After drawing, a test compares
 * Raw with before and asks GuardsIntact whether a write ran past a row's end. The free functions
 * make plain memory images and surfaces of other depths, and copy out a surface's bytes.
 */
#include "tests/support/display/SurfaceTarget.h"

#include <gtest/gtest.h>

namespace display_test {

namespace wt = w32::testing;

namespace {
constexpr std::uint8_t kGuard = 0x5A;
constexpr int kPad = 8;
}  // namespace

// Counts the zero bits below the lowest set one: 0x07E0 gives 5. An empty mask gives 32, which is
// not a usable shift.
int MaskShift(std::uint32_t mask) {
  int s = 0;
  while (s < 32 && ((mask >> s) & 1u) == 0) ++s;
  return s;
}

// Counts the first unbroken run of ones, so 0x07E0 gives 6 (bits 5 to 10). An empty mask starts at
// 32 and gives 0.
int MaskWidth(std::uint32_t mask) {
  int n = 0;
  for (int s = MaskShift(mask); s < 32 && ((mask >> s) & 1u) != 0; ++s) ++n;
  return n;
}

SurfaceTarget::SurfaceTarget(const PixelFormat& f, int w, int h)
    : format(f), display(f.bits, f.mask[0], f.mask[1], f.mask[2]), width(w), height(h) {
  EXPECT_TRUE(display.Open());
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Steps the colour by a fixed amount per pixel and forces alpha to 255, so pixel 0 is
    // 0xFF103050 and pixel 1 is 0xFF3B4F57.
    p[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x2B1F07 + 0x103050);
  }
  MakeImage(p);
}

void SurfaceTarget::MakeImage(const std::vector<std::uint32_t>& pixels, bool withSurface) {
  // Works for as long as it is in scope, so it must be alive when BuildSurface creates the surface
  // below.
  wt::PadSurfacePitch pad(kPad);
  image = std::make_unique<Wexo::DDImage>(display.display.get());
  image->SetPixels(pixels.data(), width, height);
  // Cleared ahead of the early return, so an image without a surface does not keep the previous
  // image's pixels here.
  before.clear();
  if (!withSurface) return;
  EXPECT_TRUE(image->BuildSurface());
  ForEachGuard([](std::uint8_t& b) { b = kGuard; });
  before = Raw();
}

// Visits the bytes from the end of a row's pixels up to the pitch. A 565 row 10 pixels wide has
// its guards from byte 20 on, a 32-bit one from byte 40. If the lock fails the test is marked
// failed and nothing is visited, so GuardsIntact then returns true.
template <typename Visit>
void SurfaceTarget::ForEachGuard(Visit visit) {
  if (!image->LockSurface()) {
    ADD_FAILURE() << "surface not locked";
    return;
  }
  const w32::DDSURFACEDESC& desc = image->mLockedSurfaceDesc;
  auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
  const int rowBytes = width * (format.bits / 8);
  for (int y = 0; y < height; ++y) {
    for (int x = rowBytes; x < desc.lPitch; ++x) visit(base[y * desc.lPitch + x]);
  }
  image->UnlockSurface();
}

bool SurfaceTarget::GuardsIntact() {
  bool intact = true;
  ForEachGuard([&](std::uint8_t& b) { intact = intact && b == kGuard; });
  return intact;
}

std::vector<std::uint32_t> SurfaceTarget::Raw() {
  std::vector<std::uint32_t> out;
  if (!image->LockSurface()) return out;
  const w32::DDSURFACEDESC& desc = image->mLockedSurfaceDesc;
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    for (int x = 0; x < width; ++x) {
      // 16-bit pixels are widened unchanged, not converted to ARGB, so results compare directly
      // with values in the surface's own format.
      out.push_back(format.bits == 16 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                      : reinterpret_cast<const std::uint32_t*>(row)[x]);
    }
  }
  image->UnlockSurface();
  return out;
}

std::unique_ptr<Wexo::MemoryImage> MakeMemoryImage(int width, int height,
                                                   const std::vector<std::uint32_t>& pixels) {
  auto image = std::make_unique<Wexo::MemoryImage>();
  image->SetPixels(pixels.data(), width, height);
  return image;
}

w32::IDirectDrawSurface* MakeSurfaceOfDepth(Wexo::DDInterface& display, int bits, int w, int h) {
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT | w32::DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<w32::DWORD>(w);
  desc.dwHeight = static_cast<w32::DWORD>(h);
  desc.ddsCaps.dwCaps = w32::DDSCAPS_SYSTEMMEMORY;
  desc.ddpfPixelFormat.dwSize = w32::DDPIXELFORMAT_SIZE;
  desc.ddpfPixelFormat.dwRGBBitCount = static_cast<w32::DWORD>(bits);
  if (bits == 8) {
    // Palette surfaces carry indices, so no channel masks are set for them.
    desc.ddpfPixelFormat.dwFlags = w32::DDPF_PALETTEINDEXED8;
  } else {
    desc.ddpfPixelFormat.dwFlags = w32::DDPF_RGB;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
    desc.ddpfPixelFormat.dwBBitMask = 0xFF;
  }
  w32::IDirectDrawSurface* surface = nullptr;
  // Goes to mDD7 directly, so the display must have been opened with version 7.
  if (display.mDD7->CreateSurface(&desc, &surface, nullptr) != w32::DD_OK) return nullptr;
  return surface;
}

std::vector<std::uint8_t> SurfaceBytes(w32::IDirectDrawSurface* surface) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  std::vector<std::uint8_t> out;
  if (surface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr) != w32::DD_OK) return out;
  const auto* bytes = static_cast<const std::uint8_t*>(desc.lpSurface);
  // Lock fills in the pitch and height, so the copy covers the padding as well as the pixels.
  out.assign(bytes, bytes + static_cast<std::size_t>(desc.lPitch) * desc.dwHeight);
  surface->Unlock(nullptr);
  return out;
}

}  // namespace display_test

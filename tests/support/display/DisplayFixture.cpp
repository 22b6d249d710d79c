#include "tests/support/display/DisplayFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/w32/user.h"

namespace display_test {

SurfaceDisplay::SurfaceDisplay(int bits, w32::DWORD red, w32::DWORD green, w32::DWORD blue)
    : desktop(bits, red, green, blue) {
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "SurfaceDisplayTest";
  w32::RegisterClassA(&windowClass);
  window = w32::CreateWindowExA(0, "SurfaceDisplayTest", "display",
                                w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, nullptr, nullptr);
  display = std::make_unique<Wexo::DDInterface>(&app);
  app.nativeDisplay = display.get();
}

SurfaceDisplay::~SurfaceDisplay() {
  display.reset();
  if (window != nullptr) w32::DestroyWindow(window);
}

bool SurfaceDisplay::Open(bool withVersion7) {
  Wexo::DDInterface& d = *display;
  if (withVersion7) {
    void* dd7 = nullptr;
    if (w32::DirectDrawCreateEx(nullptr, &dd7, w32::IID_IDirectDraw7, nullptr) != w32::DD_OK) {
      return false;
    }
    d.mDD7 = static_cast<w32::IDirectDraw7*>(dd7);
    void* dd = nullptr;
    if (d.mDD7->QueryInterface(w32::IID_IDirectDraw, &dd) != w32::DD_OK) return false;
    d.mDD = static_cast<w32::IDirectDraw*>(dd);
  } else if (w32::DirectDrawCreate(nullptr, &d.mDD, nullptr) != w32::DD_OK) {
    return false;
  }
  if (d.mDD->SetCooperativeLevel(window, w32::DDSCL_NORMAL) != w32::DD_OK) return false;
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  desc.dwFlags = w32::DDSD_CAPS;
  desc.ddsCaps.dwCaps = w32::DDSCAPS_PRIMARYSURFACE;
  primaryResult = d.CreateSurface(&desc, &d.mPrimarySurface);
  if (primaryResult != w32::DD_OK) return false;
  w32::DDSURFACEDESC2 format{};
  format.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (d.mPrimarySurface->GetSurfaceDesc(&format) != w32::DD_OK) return false;
  d.MeasurePixelFormat(format.ddpfPixelFormat);
  // The saturation tables of the additive drawing, as the set-up makes them.
  auto table = [](int bits) {
    const std::int32_t max = bits > 0 && bits <= 16 ? (std::int32_t{1} << bits) - 1 : 0;
    std::vector<std::int32_t> t(static_cast<std::size_t>(2 * max + 1));
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::min(static_cast<std::int32_t>(i), max);
    return t;
  };
  d.mRedAddTable = table(d.mRedBits);
  d.mGreenAddTable = table(d.mGreenBits);
  d.mBlueAddTable = table(d.mBlueBits);
  return true;
}

}  // namespace display_test

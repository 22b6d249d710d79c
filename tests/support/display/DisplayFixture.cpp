/*
 * Drives the DirectDraw layer by hand and writes the results straight into a DDInterface's
 * members. SurfaceDisplay creates a window and a display on it; Open then makes the DirectDraw
 * object, the primary surface, the measured pixel format and the additive tables, in that order,
 * since each step uses what an earlier one left. OpenWindowed3D runs a similar chain on a caller's
 * display, adds a draw surface and the state fields, and finishes by starting the renderer.
 * DrawSurfacePixel32 reads that draw surface back, so it needs OpenWindowed3D to have succeeded.
 */
#include "tests/support/display/DisplayFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/D3DInterface.h"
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
  // GetNativeDisplay answers null until this line, so also while the DDInterface constructor runs.
  app.nativeDisplay = display.get();
}

SurfaceDisplay::~SurfaceDisplay() {
  // Members are destroyed only after this body, so without the explicit reset the window would go
  // while the display opened on it still existed.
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
    // Asks the version 7 object for its older interface, so both mDD7 and mDD are set. The other
    // branch sets mDD alone, which is not enough for MakeSurfaceOfDepth.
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
  // Kept in a member before the check so a test can see the exact code. If Open returns false and
  // this is still DD_OK, a different step failed.
  primaryResult = d.CreateSurface(&desc, &d.mPrimarySurface);
  if (primaryResult != w32::DD_OK) return false;
  w32::DDSURFACEDESC2 format{};
  format.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (d.mPrimarySurface->GetSurfaceDesc(&format) != w32::DD_OK) return false;
  d.MeasurePixelFormat(format.ddpfPixelFormat);
  // The saturation tables of the additive drawing, as the set-up makes them.
  auto table = [](int bits) {
    // Indexed by the sum of two channel values, so it needs 2 * max + 1 entries. With 5 bits max
    // is 31 and there are 63 entries: 10 + 12 gives 22, while 20 + 20 gives 31. A bit count
    // outside 1 to 16 gives a single entry of 0.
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

int OpenWindowed3D(Wexo::DDInterface& d, w32::HWND window, int width, int height) {
  // Holds the code of the phase in progress, so each early return reports the right failure: first
  // creation, then surfaces, and last the renderer.
  int result = Wexo::RESULT_DD_CREATE_FAIL;
  void* dd7 = nullptr;
  if (w32::DirectDrawCreateEx(nullptr, &dd7, w32::IID_IDirectDraw7, nullptr) != w32::DD_OK) {
    return result;
  }
  d.mDD7 = static_cast<w32::IDirectDraw7*>(dd7);
  void* dd = nullptr;
  if (d.mDD7->QueryInterface(w32::IID_IDirectDraw, &dd) != w32::DD_OK) return result;
  d.mDD = static_cast<w32::IDirectDraw*>(dd);
  d.mDD->SetCooperativeLevel(window, w32::DDSCL_NORMAL);
  result = Wexo::RESULT_SURFACE_FAIL;
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  desc.dwFlags = w32::DDSD_CAPS;
  desc.ddsCaps.dwCaps = w32::DDSCAPS_PRIMARYSURFACE | w32::DDSCAPS_3DDEVICE;
  if (d.CreateSurface(&desc, &d.mPrimarySurface) != w32::DD_OK) return result;
  w32::DDSURFACEDESC2 format{};
  format.dwSize = w32::DDSURFACEDESC2_SIZE;
  d.mPrimarySurface->GetSurfaceDesc(&format);
  d.MeasurePixelFormat(format.ddpfPixelFormat);
  w32::DDSURFACEDESC2 draw{};
  draw.dwSize = w32::DDSURFACEDESC2_SIZE;
  draw.dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT;
  draw.dwWidth = static_cast<w32::DWORD>(width);
  draw.dwHeight = static_cast<w32::DWORD>(height);
  // The 3D device capability is what allows a surface to be a render target.
  draw.ddsCaps.dwCaps =
      w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_VIDEOMEMORY | w32::DDSCAPS_3DDEVICE;
  if (d.CreateSurface(&draw, &d.mDrawSurface) != w32::DD_OK) return result;
  // InitFromDisplay takes no arguments, so the window, size and mode flags are put in the display
  // before it is called.
  d.mHWnd = window;
  d.mWidth = width;
  d.mHeight = height;
  d.mIsWindowed = true;
  d.mPresentationRect = Wexo::Rect(0, 0, width, height);
  d.mIs3D = true;
  d.mInitialized = true;
  // A global, cleared so that a failure recorded by an earlier test does not carry over into this
  // one.
  Wexo::gD3DRenderTargetFailed = false;
  result = d.mD3DInterface->InitFromDisplay() ? Wexo::RESULT_OK : Wexo::RESULT_3D_FAIL;
  return result;
}

std::uint32_t DrawSurfacePixel32(Wexo::DDInterface& d, int x, int y) {
  // The scene has to be finished before the lock, so that the drawing issued so far is in the
  // surface when it is read.
  d.mD3DInterface->EndScene();
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (d.mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr) !=
      w32::DD_OK) {
    return 0xDEADBEEF;
  }
  // Rows are lPitch bytes apart, which can be more than four times the width. Neither x nor y is
  // checked against the surface.
  const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
  // Dropping the top byte keeps real pixels at or below 0xFFFFFF, so none can be mistaken for the
  // 0xDEADBEEF of a failed lock.
  const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  d.mDrawSurface->Unlock(nullptr);
  return value;
}

}  // namespace display_test

#pragma once
// The display's tests: an application answering the display's questions with fixed settings,
// and a display opened on the DirectDraw layer over a desktop of a chosen pixel format, without
// the rest of its set-up, so surface images can be made on it.

#include <cstdint>
#include <memory>
#include <string>

#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "platform/testing/faults.h"

namespace display_test {

class FakeDisplayApp : public Wexo::DisplayAppLink {
 public:
  void RegisterImage(Wexo::MemoryImage*) override { ++registered; }
  void UnregisterImage(Wexo::MemoryImage*) override { --registered; }
  void ReleaseImageTextures(Wexo::MemoryImage*) override {}
  bool IsHardwareDrawing() override { return hardware; }
  Wexo::NativeDisplay* GetNativeDisplay() override { return nativeDisplay; }
  bool CopyTexturesToBits(Wexo::MemoryImage*) override { return false; }
  void RequestPooledImagePrune() override {}
  bool IsScreenSurfaceImage(const Wexo::Image*) override { return false; }
  int DisplayWidth() override { return width; }
  int DisplayHeight() override { return height; }
  int DisplayColorDepth() override { return colorDepth; }
  Wexo::ReducedFraction DisplayAspect() override { return {3, 4}; }
  int MinVideoMemoryMb() override { return 6; }
  int RecommendedVideoMemoryMb() override { return 14; }
  bool AllowPageFlip() override { return pageFlip; }
  bool SystemDialogShown() override { return systemDialog; }
  bool WaitForVSync() override { return false; }
  bool Hardware3DFromSettings() override { return stored3D; }
  void SetVSyncBroken(bool broken) override { vsyncBroken = broken; }
  bool StoreSettingString(const std::string&, const std::string&) override { return false; }
  void RecordOrReplayString(std::string&) override {}
  void RecordOrReplayBool(bool&) override {}

  int width = 320;
  int height = 240;
  int colorDepth = 32;
  bool pageFlip = true;
  bool systemDialog = false;
  bool stored3D = false;
  int registered = 0;
  bool vsyncBroken = false;
  bool hardware = false;
  Wexo::NativeDisplay* nativeDisplay = nullptr;
};

// A desktop of the given format (bits 16 or 32 with masks, or 24) and a display whose
// DirectDraw object, windowed primary surface and pixel format are set, as a successful
// set-up leaves them.
class SurfaceDisplay {
 public:
  SurfaceDisplay(int bits, w32::DWORD red, w32::DWORD green, w32::DWORD blue);
  ~SurfaceDisplay();
  SurfaceDisplay(const SurfaceDisplay&) = delete;
  SurfaceDisplay& operator=(const SurfaceDisplay&) = delete;

  // False when the layer refused a step (the primary's result in primaryResult).
  bool Open(bool withVersion7 = true);

  w32::testing::NullHostSession host;
  w32::testing::DesktopFormat desktop;
  FakeDisplayApp app;
  w32::HWND window = nullptr;
  std::unique_ptr<Wexo::DDInterface> display;
  w32::HRESULT primaryResult = w32::DD_OK;
};

// Opens DirectDraw, a windowed primary and a draw surface the device can render into on the
// window, as the display's set-up leaves them with 3D, then sets the renderer up; a display
// result (RESULT_OK or the failing step's).
int OpenWindowed3D(Wexo::DDInterface& d, w32::HWND window, int width, int height);

// Ends the renderer's scene and reads the 32-bit draw surface's pixel at (x, y) as 0xRRGGBB;
// 0xDEADBEEF when the surface cannot be locked.
std::uint32_t DrawSurfacePixel32(Wexo::DDInterface& d, int x, int y);

}  // namespace display_test

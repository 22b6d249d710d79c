// The DirectDraw layer over the SDL host under SDL's dummy video driver: a blit to the windowed
// primary reaches the desktop window, converted from the desktop's 16-bit format, and the refresh
// rate is the one SDL reports.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "tests/platform/ddraw_fixture.h"
#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace ddraw_test;

class DDrawSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the variable when its video part starts, so it must be set before the desktop host
    // comes up.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows_ = std::make_unique<wexo_test::HostWindows>();
    // Skipping here leaves SetUp and keeps the test body from running, but TearDown still runs,
    // with window_ and dd_ still null.
    if (!UseDesktopHost()) GTEST_SKIP() << "SDL's dummy video driver is not available";
    window_ = CreateWindowExA(0, "MainWindow", "DirectDraw", 0x80000000, 10, 10, 64, 48, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    windows_->Pump();
    dd_.reset(CreateDD());
    ASSERT_TRUE(dd_);
  }
  void TearDown() override {
    // The DirectDraw object goes before the windows and the host it was made on.
    dd_.reset();
    windows_.reset();
  }

  std::unique_ptr<wexo_test::HostWindows> windows_;
  HWND window_ = nullptr;
  Ref<IDirectDraw7> dd_;
};

TEST_F(DDrawSdl, BlitToTheWindowedPrimaryReachesTheDesktopWindow) {
  wt::DesktopDepth depth(16);
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Ref<IDirectDrawSurface7> primary;
  ASSERT_EQ(dd_->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
  const FormatCase& f = kFormats[0];
  Ref<IDirectDrawSurface7> frame(CreateSurface(dd_.get(), f, 64, 48));
  // Pure red on the left half and pure blue on the right, so that swapped channels or a mirrored
  // row would show.
  Fill(frame.get(), 2, [](int x, int) { return x < 32 ? 0xF800u : 0x001Fu; });
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  // A blit to the primary takes screen coordinates, so the client origin is added to the 64x48
  // target.
  RECT to{origin.x, origin.y, origin.x + 64, origin.y + 48};
  ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);

  SDL_Window* sdlWindow = nullptr;
  // The SDL id of the window is not known here, so ids 1 to 63 are tried and the title decides.
  for (Uint32 id = 1; id < 64 && sdlWindow == nullptr; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == "DirectDraw") sdlWindow = w;
  }
  ASSERT_NE(sdlWindow, nullptr);
  int w = 0, h = 0;
  const std::vector<std::uint32_t> back = wexo_test::ShownPixels(sdlWindow, w, h);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  // Full 5-bit channels must widen to full 8-bit ones: 0xF800 becomes 0xFF0000 at x = 0 and 0x001F
  // becomes 0x0000FF at x = 63. The top byte is masked off as it carries no colour.
  EXPECT_EQ(back[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(back[63] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DDrawSdl, MonitorFrequencyIsSdlsAndFailsWhenItKnowsNone) {
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  DWORD hertz = 0;
  const HRESULT hr = dd_->GetMonitorFrequency(&hertz);
  // SDL gives a refresh rate of 0 when it knows none, and the layer must then refuse instead of
  // reporting 0 hertz. Which branch runs depends on the video driver.
  if (mode.refresh_rate > 0) {
    ASSERT_EQ(hr, DD_OK);
    EXPECT_EQ(hertz, static_cast<DWORD>(mode.refresh_rate));
  } else {
    EXPECT_EQ(hr, DDERR_UNSUPPORTED);
  }
}

}  // namespace

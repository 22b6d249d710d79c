// A primary drawn on by another thread is shown by the main thread's next message pump, never
// by the drawing thread itself; drawing from both threads at once stays consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/ddraw_fixture.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace ddraw_test;
using wexo_test::HostWindows;

constexpr DWORD kPopup = 0x80000000;

// Pumps until the host has shown more than `count` frames; false when that never happens.
bool PumpUntilShown(HostWindows& windows, int count) {
  for (int i = 0; i < 5000; ++i) {
    windows.Pump();
    if (windows.Session().FrameCount() > count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(DDrawPresentThreaded, BlitFromAnotherThreadIsShownAtTheNextMainThreadPump) {
  HostWindows windows;
  HWND window = windows.Create("MainWindow", kPopup, 100, 50, 32, 16);
  Ref<IDirectDraw7> dd(CreateDD());
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Ref<IDirectDrawSurface7> primary;
  ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> frame(CreateSurface(dd.get(), f, 32, 16));
  Fill(frame.get(), 4, [&](int x, int y) { return Pattern(f, x, y); });

  const int before = windows.Session().FrameCount();
  std::thread drawer([&] {
    RECT to{100, 50, 132, 66};
    EXPECT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  });
  drawer.join();
  EXPECT_EQ(windows.Session().FrameCount(), before);  // nothing shown off the main thread
  ASSERT_TRUE(PumpUntilShown(windows, before));
  const auto shown = windows.Session().Frames().back();
  ASSERT_EQ(shown.width, 32);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(shown.pixels[y * 32 + x] & 0xFFFFFF, Pattern(f, x, y));
  }
  // Nothing more is pending: the next pump shows nothing.
  windows.Pump();
  EXPECT_FALSE(wt::PresentPendingFrames());
}

TEST(DDrawPresentThreaded, CursorLikeThreadAndMainThreadDrawTogether) {
  HostWindows windows;
  HWND window = windows.Create("MainWindow", kPopup, 0, 0, 64, 64);
  Ref<IDirectDraw7> dd(CreateDD());
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Ref<IDirectDrawSurface7> primary;
  ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> frame(CreateSurface(dd.get(), f, 64, 64));
  Ref<IDirectDrawSurface7> cursor(CreateSurface(dd.get(), f, 8, 8));
  Fill(frame.get(), 4, [](int, int) { return 0x112233u; });
  Fill(cursor.get(), 4, [](int, int) { return 0xFFFFFFu; });

  std::atomic<bool> stop{false};
  std::thread mover([&] {
    for (int i = 0; !stop.load(); ++i) {
      RECT to{i % 56, (i / 7) % 56, i % 56 + 8, (i / 7) % 56 + 8};
      primary->Blt(&to, cursor.get(), nullptr, DDBLT_WAIT, nullptr);
    }
  });
  RECT client{0, 0, 64, 64};
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(primary->Blt(&client, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    windows.Pump();
  }
  stop = true;
  mover.join();
  PumpUntilShown(windows, 0);
  // Every pixel shown is either the frame's or the cursor's.
  const auto last = windows.Session().Frames().back();
  for (std::uint32_t p : last.pixels) {
    const std::uint32_t c = p & 0xFFFFFF;
    ASSERT_TRUE(c == 0x112233u || c == 0xFFFFFFu) << std::hex << p;
  }
}

}  // namespace

namespace {

TEST(DDrawPresentThreaded, FlipsOnTheMainThreadWhileAnotherThreadReadsAndDrawsTheScreen) {
  HostWindows windows;
  HWND window = windows.Create("MainWindow", kPopup, 0, 0, 64, 48);
  Ref<IDirectDraw7> dd(CreateDD());
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(64, 48, 16), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  Ref<IDirectDrawSurface7> primary;
  ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  Ref<IDirectDrawSurface7> back;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
  const FormatCase& f = kFormats[0];
  Ref<IDirectDrawSurface7> cursor(CreateSurface(dd.get(), f, 8, 8));
  Fill(cursor.get(), 2, [](int, int) { return 0xFFFFu; });

  std::atomic<bool> stop{false};
  std::atomic<int> blits{0};
  std::thread mover([&] {
    for (int i = 0; !stop.load(); ++i) {
      DDSURFACEDESC2 d{};
      d.dwSize = DDSURFACEDESC2_SIZE;
      EXPECT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
      RECT to{i % 56, i % 40, i % 56 + 8, i % 40 + 8};
      primary->Blt(&to, cursor.get(), nullptr, DDBLT_WAIT, nullptr);
      ++blits;
    }
  });
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    windows.Pump();
  }
  // However the threads were scheduled, one blit lands after the last flip, so the pump below
  // has a frame of the other thread's to present.
  const int seen = blits.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (blits.load() <= seen && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  stop = true;
  mover.join();
  // That blit is handed to the main thread through the presenter: a later pump shows it.
  PumpUntilShown(windows, 300);
  EXPECT_GT(windows.Session().FrameCount(), 300);
}

}  // namespace

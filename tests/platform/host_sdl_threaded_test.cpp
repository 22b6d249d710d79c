// The SDL host (SDL's dummy video driver) across threads: window calls of another thread reach
// SDL only through the main thread, in their order, and a window the main thread closed
// meanwhile is left alone; input and window calls from a second thread while the window closes
// and opens again, many times, never reach a window that is gone.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;

constexpr DWORD kCaptioned = 0x82CA0000;

// Windows whose procedure keeps no record: the window layer calls a procedure on the thread
// that sends it a message (the test fixture's recording one is the main thread's).
// Registered anew in each test: a session forgets its classes.
const char* QuietClass() {
  WNDCLASSA quiet{};
  quiet.lpfnWndProc = &DefWindowProcA;
  quiet.lpszClassName = "QuietWindow";
  RegisterClassA(&quiet);
  return "QuietWindow";
}

class HostSdlThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows_ = std::make_unique<wexo_test::HostWindows>();
    if (!UseDesktopHost()) GTEST_SKIP() << "SDL's dummy video driver is not available";
  }
  void TearDown() override { windows_.reset(); }

  static SDL_Window* SdlWindowOf(const char* title) {
    for (Uint32 id = 1; id < 64; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::string(SDL_GetWindowTitle(w)) == title) return w;
    }
    return nullptr;
  }

  static bool Hidden(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0;
  }

  std::unique_ptr<wexo_test::HostWindows> windows_;
};

TEST_F(HostSdlThreads, AnotherThreadsWindowCallsWaitForTheMainThread) {
  HWND window = CreateWindowExA(0, "MainWindow", "Before", kCaptioned, 10, 10, 64, 48, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SDL_Window* sdl = SdlWindowOf("Before");
  ASSERT_NE(sdl, nullptr);
  ASSERT_TRUE(Hidden(sdl));

  std::thread worker([&] {
    SetWindowTextA(window, "After");
    ShowWindow(window, SW_SHOWNA);
  });
  worker.join();
  // Nothing reached SDL from the worker.
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Before");
  EXPECT_TRUE(Hidden(sdl));

  windows_->Pump();
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "After");
  EXPECT_FALSE(Hidden(sdl));

  // Work handed over for a window the main thread closes first finds it gone.
  std::thread late([&] {
    SetWindowTextA(window, "Gone");
    ShowWindow(window, SW_SHOWNA);
  });
  late.join();
  DestroyWindow(window);
  windows_->Pump();
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "After");
  EXPECT_TRUE(Hidden(sdl));
}

TEST_F(HostSdlThreads, InputFromAnotherThreadWhileTheWindowClosesManyTimes) {
  std::atomic<HWND> current{nullptr};
  std::atomic<Uint32> sdlId{0};
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::thread input([&] {
    int step = 0;
    while (!stop.load()) {
      HWND window = current.load();
      if (window == nullptr) {
        std::this_thread::yield();
        continue;
      }
      SDL_Event motion = wexo_test::MotionEvent(step % 60, step % 40);
      motion.motion.windowID = sdlId.load();
      SDL_PushEvent(&motion);
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(window, &at);
      ShowWindow(window, (step & 1) ? SW_SHOWNA : SW_SHOW);
      SetWindowTextA(window, (step & 2) ? "Busy" : "Live");
      SetWindowPos(window, nullptr, 10 + step % 7, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ++step;
      calls.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // a person's input rate
    }
  });

  const char* quiet = QuietClass();
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) {
    HWND window = CreateWindowExA(0, quiet, "Live", kCaptioned, 10, 10, 64, 48, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SDL_Window* sdl = SdlWindowOf("Live");
    ASSERT_NE(sdl, nullptr);
    sdlId = SDL_GetWindowID(sdl);
    current = window;
    // The input thread is busy on the window when it closes.
    const long before = calls.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls.load() < before + 3 && std::chrono::steady_clock::now() < deadline) {
      windows_->Pump();
    }
    ASSERT_GE(calls.load(), before + 3) << "round " << round;
    DestroyWindow(window);
    current = nullptr;
    // What the input thread handed over for the closed window comes after the close: the
    // desktop window, kept for the next one and hidden, stays hidden.
    for (int i = 0; i < 3; ++i) windows_->Pump();
    ASSERT_TRUE(Hidden(sdl)) << "round " << round;
  }
  stop = true;
  input.join();
  windows_->Pump();
}

}  // namespace

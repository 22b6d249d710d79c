// An idle message pump allocates nothing: the main loop pumps hundreds of times a second.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {
// Replaces the global operator new with one that counts, then runs a window with a timer through
// 1000 rounds of the message loop. The counter is read after the start-up messages are drained and
// again at the end; the two must be equal.
std::atomic<long> gAllocations{0};
}  // namespace

// A request for 0 bytes still needs a valid pointer, and malloc(0) may return null.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace w32;

LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // This pair validates the window. Without it WM_PAINT would keep coming and the PeekMessageA
    // loops would not end.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(HostIdle, PumpingAnEmptyQueueAllocatesNothing) {
  w32::testing::ManualClock clock;
  w32::testing::NullHostSession session;
  WNDCLASSA c{};
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = &QuietProc;
  c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  c.lpszClassName = "MainWindow";
  ASSERT_NE(RegisterClassA(&c), 0);
  HWND window = CreateWindowExA(0, "MainWindow", "Idle", 0x82CA0000, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  SetTimer(window, 100, 10, nullptr);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Creating and first showing the window may allocate, so counting starts here.
  const long before = gAllocations.load();
  for (int i = 0; i < 1000; ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    clock.Advance(3);  // timers come due now and then
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace

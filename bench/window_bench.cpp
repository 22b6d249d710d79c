// The window layer's hot paths beside a reference doing the same work: presenting a 640 x 480
// frame through the SDL host (dummy video driver) beside a memcpy of its bytes, and mouse moves
// going from host events to a window procedure beside the same records through a locked deque.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/testing/faults_host.h"
#include "platform/w32/user.h"

namespace {

using namespace w32;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMoves = 1000;

// A window procedure is a plain function pointer with no room for a benchmark's own state, so the
// records it takes go into this one shared deque, which BM_MessageRoundTrip empties before each
// timed round.
std::deque<MSG>& Received() {
  static std::deque<MSG> received;
  return received;
}

LRESULT QueueingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    Received().push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
    return 0;
  }
  if (message == WM_SETCURSOR) return TRUE;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA c{};
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = &QueueingProc;
  c.lpszClassName = "BenchWindow";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "BenchWindow", "Bench", WS_POPUP, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

std::vector<std::uint32_t> Frame() {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
  // The index stays below the alpha byte: the last pixel is 307,199, or 0x4AFFF, so each pixel is
  // opaque and differs from the others.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
  return frame;
}

void BM_PresentFrame_SdlDummy(benchmark::State& state) {
  // SDL reads this variable when its video part starts, so it has to be set before UseDesktopHost.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing::NullHostSession session;
  if (!UseDesktopHost()) {
    state.SkipWithError("no SDL video driver");
    return;
  }
  HWND window = MakeWindow();
  const std::vector<std::uint32_t> frame = Frame();
  for (auto _ : state) {
    if (!PresentWindowFrame(window, frame.data(), kWidth, kHeight, kWidth * 4)) {
      state.SkipWithError("present failed");
      break;
    }
  }
  // 640 x 480 pixels of 4 bytes make 1,228,800 bytes a round, counted the same way in
  // BM_Memcpy_Frame so that the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size() * 4));
  DestroyWindow(window);
}
BENCHMARK(BM_PresentFrame_SdlDummy);

void BM_Memcpy_Frame(benchmark::State& state) {
  const std::vector<std::uint32_t> frame = Frame();
  std::vector<std::uint32_t> target(frame.size());
  for (auto _ : state) {
    std::memcpy(target.data(), frame.data(), frame.size() * 4);
    // The copy is not read afterwards, so without these two calls the compiler could drop the
    // memcpy.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size() * 4));
}
BENCHMARK(BM_Memcpy_Frame);

void BM_MessageRoundTrip(benchmark::State& state) {
  testing::NullHostSession session;
  HWND window = MakeWindow();
  std::vector<SDL_Event> moves(kMoves);
  for (int i = 0; i < kMoves; ++i) {
    SDL_Event& e = moves[static_cast<std::size_t>(i)];
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    // x and y wrap at different lengths: move 700 lands at (60, 220).
    e.motion.x = i % kWidth;
    e.motion.y = i % kHeight;
  }
  // Messages left from creating and showing the window are taken out first, so they do not count
  // in the first timed round.
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  for (auto _ : state) {
    // Filling the queue and emptying the record are kept off the clock; only the pump and the
    // dispatch are timed.
    state.PauseTiming();
    for (const SDL_Event& e : moves) session.Inject(window, e);
    Received().clear();
    state.ResumeTiming();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    benchmark::DoNotOptimize(Received().size());
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
  DestroyWindow(window);
}
BENCHMARK(BM_MessageRoundTrip);

void BM_LockedDeque_RoundTrip(benchmark::State& state) {
  std::mutex lock;
  std::deque<MSG> queue;
  std::deque<MSG> received;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; ++i) {
      // The lock is taken for each record, not once round the loop, to cost what a queue shared
      // between threads would.
      std::lock_guard guard(lock);
      queue.push_back(MSG{nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(i % kWidth), static_cast<WORD>(i % kHeight)), 0, POINT{0, 0}});
    }
    for (;;) {
      MSG msg;
      {
        // The inner block frees the lock before the record is stored; break leaves through the
        // guard too, so an empty queue is not left locked.
        std::lock_guard guard(lock);
        if (queue.empty()) break;
        msg = queue.front();
        queue.pop_front();
      }
      received.push_back(msg);
    }
    benchmark::DoNotOptimize(received.size());
    received.clear();
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_LockedDeque_RoundTrip);

}  // namespace

BENCHMARK_MAIN();

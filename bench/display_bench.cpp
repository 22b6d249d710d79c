// Presenting a 640 x 480 frame through the display on the null host (a windowed blit of the
// draw surface onto the primary, then the host's copy of the frame) beside memcpy of the same
// bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::int64_t kBytes = std::int64_t{kWidth} * kHeight * 4;

class BenchApp : public Wexo::DisplayAppLink {
 public:
  void RegisterImage(Wexo::MemoryImage*) override {}
  void UnregisterImage(Wexo::MemoryImage*) override {}
  void ReleaseImageTextures(Wexo::MemoryImage*) override {}
  bool IsHardwareDrawing() override { return false; }
  Wexo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
  bool CopyTexturesToBits(Wexo::MemoryImage*) override { return false; }
  void RequestPooledImagePrune() override {}
  bool IsScreenSurfaceImage(const Wexo::Image*) override { return false; }
  int DisplayWidth() override { return kWidth; }
  int DisplayHeight() override { return kHeight; }
  int DisplayColorDepth() override { return 32; }
  Wexo::ReducedFraction DisplayAspect() override { return {3, 4}; }
  int MinVideoMemoryMb() override { return 6; }
  int RecommendedVideoMemoryMb() override { return 14; }
  bool AllowPageFlip() override { return true; }
  bool SystemDialogShown() override { return false; }
  bool WaitForVSync() override { return false; }
  bool Hardware3DFromSettings() override { return false; }
  void SetVSyncBroken(bool) override {}
  bool StoreSettingString(const std::string&, const std::string&) override { return false; }
  void RecordOrReplayString(std::string&) override {}
  void RecordOrReplayBool(bool&) override {}
};

void BM_PresentFrame640x480(benchmark::State& state) {
  w32::testing::NullHostSession host;
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "DisplayBench";
  w32::RegisterClassA(&windowClass);
  w32::HWND window =
      w32::CreateWindowExA(0, "DisplayBench", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0,
                           kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  BenchApp app;
  Wexo::DDInterface display(&app);
  if (display.Init(window, true) != Wexo::RESULT_OK) {
    state.SkipWithError("the display could not be set up");
    return;
  }
  // The intended path: each presentation reaches the host as one frame.
  const int before = host.FrameCount();
  if (!display.Redraw() || host.FrameCount() != before + 1) {
    state.SkipWithError("a presentation did not reach the host");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(display.Redraw());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PresentFrame640x480);

void BM_MemcpyFrame640x480(benchmark::State& state) {
  std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth * kHeight), 0xFF123456u);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<std::size_t>(kBytes));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpyFrame640x480);

}  // namespace

BENCHMARK_MAIN();

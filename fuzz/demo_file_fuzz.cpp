// Demo files of any bytes: the header, markers and stream walk either refuse the file with one
// of their texts or give a state whose stream then plays, update by update, without reading
// past its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/WexoAppBase.h"
#include "platform/testing/faults_host.h"

namespace {

constexpr int kMaxUpdates = 100000;

// Counts what playback hands to the widgets.
class CountingWidgetManager : public Wexo::StandInWidgetManager {
 public:
  void KeyDown(int key) override { calls += key >= 0 && key < 256 ? 1 : 1000000; }
  void KeyUp(int key) override { calls += key >= 0 && key < 256 ? 1 : 1000000; }
  void KeyChar(char) override { ++calls; }
  void MouseMove(int x, int y) override { calls += x < 4096 + 64 * kMaxUpdates && y >= -64 * kMaxUpdates ? 1 : 0; }
  void MouseDown(int, int, int code) override { calls += code >= -4 && code <= 3 ? 1 : 1000000; }
  void MouseUp(int, int, int code) override { calls += code >= -4 && code <= 3 ? 1 : 1000000; }
  void MouseWheel(std::int8_t) override { ++calls; }
  long calls = 0;
};

struct Harness {
  w32::testing::NullHostSession host;
  Wexo::WexoAppBase app;
  Harness() {
    auto widgets = std::make_unique<CountingWidgetManager>();
    manager = widgets.get();
    app.SetWidgetManager(std::move(widgets));
  }
  CountingWidgetManager* manager = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  Wexo::WexoAppBase& app = harness->app;
  app.versionText.clear();
  app.shutDown = false;
  app.closedByUser = false;
  app.playingDemo = true;
  app.recording = false;
  app.minimized = false;
  app.activeApp = true;
  app.muteCount = 0;
  app.autoMuteCount = 0;
  app.lastDemoMouseX = 0;
  app.lastDemoMouseY = 0;
  harness->manager->calls = 0;

  Wexo::DemoRecorder recorder(app);
  std::string error;
  if (!recorder.ParseDemoFile(data, size, error)) {
    if (error != "Invalid demo file." && error.rfind("This demo file appears to be for '", 0) != 0) {
      std::abort();
    }
    return 0;
  }
  if (recorder.demoStream.ByteSize() > static_cast<int>(size)) std::abort();
  const int last = recorder.demoTotalUpdates < 0 || recorder.demoTotalUpdates > kMaxUpdates
                       ? kMaxUpdates
                       : recorder.demoTotalUpdates;
  for (int update = 0; update <= last && !app.shutDown; ++update) {
    app.updateCount = update;
    recorder.PlayDemoInput(app);
    if (recorder.StreamEnded()) break;
    // Replays made inside the update, as a diverged run might call them.
    if (recorder.RecordDueAt(update) && (update & 1) != 0) {
      bool flag = false;
      recorder.RecordOrReplayBool(flag);
    }
    if (recorder.demoStream.ReadBitPosition() > recorder.demoStream.DataBitSize() + 32) {
      std::abort();
    }
  }
  if (harness->manager->calls >= 1000000) std::abort();
  return 0;
}

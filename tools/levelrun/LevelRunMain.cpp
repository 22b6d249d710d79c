// Command line of the level runner:
//   levelrun MAP [--ticks N] [--input FILE] [--every K] [--seed S] [--context-seed S] [--no-drop]
//            [--draw]
// Loads the map on the null host with a manual clock, steps it N ticks (default 100) on the
// input timeline and prints a JSON line of the state every K ticks (never by default) and at
// the end. Exit codes: 0 done, 1 a bad argument or timeline line, 2 a map it cannot read.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/FileUtils.h"
#include "game/screens/LevelObjectClasses.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/ScriptedBodies.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: levelrun MAP [--ticks N] [--input FILE] [--every K] [--seed S] [--context-seed S] "
               "[--no-drop] [--draw]\n");
  return 1;
}

template <typename T>
bool ParseNumber(const char* text, T& value) {
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<T>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string map = argv[1];
  int ticks = 100;
  int every = 0;
  std::string input;
  bool draw = false;
  Wexo::LevelRunOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    bool ok = true;
    if (arg == "--ticks" && hasValue) {
      ok = ParseNumber(argv[++i], ticks) && ticks >= 0;
    } else if (arg == "--every" && hasValue) {
      ok = ParseNumber(argv[++i], every) && every >= 0;
    } else if (arg == "--input" && hasValue) {
      input = argv[++i];
    } else if (arg == "--seed" && hasValue) {
      ok = ParseNumber(argv[++i], options.seed);
    } else if (arg == "--context-seed" && hasValue) {
      ok = ParseNumber(argv[++i], options.contextSeed);
    } else if (arg == "--no-drop") {
      options.noDrop = true;
    } else if (arg == "--draw") {
      draw = true;
    } else {
      ok = false;
    }
    if (!ok) return Usage();
  }

  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  if (!Wexo::IsMapFile(map)) {
    std::fprintf(stderr, "cannot read map: %s\n", map.c_str());
    return 2;
  }
  std::vector<Wexo::TimelineEvent> timeline;
  if (!input.empty()) {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t length = 0;
    if (!Wexo::ReadWholeFileBytes(input.c_str(), data, length)) {
      std::fprintf(stderr, "cannot read timeline: %s\n", input.c_str());
      return 1;
    }
    Wexo::TimelineError error;
    const std::string_view text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
    if (!Wexo::ParseTimeline(text, timeline, error)) {
      std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), error.line, error.message.c_str());
      return 1;
    }
  }

  Wexo::RegisterLevelObjectClasses();
  Wexo::RegisterScriptedBodies();
  std::unique_ptr<Wexo::MemoryImage> canvas;
  std::unique_ptr<Wexo::Graphics> graphics;
  if (draw) {
    canvas = std::make_unique<Wexo::MemoryImage>();
    canvas->Create(800, 600);
    graphics = std::make_unique<Wexo::Graphics>(canvas.get());
    options.graphics = graphics.get();
  }
  {
    Wexo::LevelRunner runner(options);
    runner.Load(map);
    runner.SetTimeline(std::move(timeline));
    for (int tick = 1; tick <= ticks; ++tick) {
      runner.Tick();
      if (every > 0 && tick % every == 0 && tick != ticks) std::printf("%s\n", runner.Report().c_str());
    }
    std::printf("%s\n", runner.Report().c_str());
  }
  Wexo::RestoreScriptedBodies();
  return 0;
}

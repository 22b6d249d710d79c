#pragma once
// Scripted runs of the game on a fresh copy of the generated sample data (the shared headless
// runner), with each failed step reported to the test, and a trace of what the run showed.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/app/GameApp.h"
#include "game/screens/menus/GameGlobals.h"
#include "tests/game/SampleSolutionFile.h"
#include "tests/support/platform/host_events.h"
#include "tools/samplerun/SampleRunner.h"

namespace wexo_sample_run {

using Wexo::headless::SampleApp;

class SampleRun : public Wexo::headless::SampleRunner {
 public:
  // Copies the generated data into a scratch folder; `prepare` changes the copy before start.
  explicit SampleRun(const std::function<void()>& prepare = {})
      : SampleRunner(WEXO_FIRST_DATA_DIR, prepare) {}
  ~SampleRun() override { Close(); }

  bool WaitForScreen(int id, int updates = 3000) {
    const bool shown = SampleRunner::WaitForScreen(id, updates);
    EXPECT_TRUE(shown) << failure;
    return shown;
  }
  Wexo::CBaseDialog* WaitForDialog(int id, int updates = 3000) {
    Wexo::CBaseDialog* dialog = SampleRunner::WaitForDialog(id, updates);
    EXPECT_NE(dialog, nullptr) << failure;
    return dialog;
  }
  bool ClickOn(const Wexo::LayoutObjectList& objects, const std::string& name) {
    const bool clicked = SampleRunner::ClickOn(objects, name);
    EXPECT_TRUE(clicked) << failure;
    return clicked;
  }
  bool ClickScreen(int id, const std::string& name) {
    const bool clicked = SampleRunner::ClickScreen(id, name);
    EXPECT_TRUE(clicked) << failure;
    return clicked;
  }
  bool ClickDialog(int id, const std::string& name) {
    const bool clicked = SampleRunner::ClickDialog(id, name);
    EXPECT_TRUE(clicked) << failure;
    return clicked;
  }
  // The level on screen played by the way the build wrote for it (Right held where it wrote
  // none) until the hero reaches the gate.
  bool PlayLevel(int track, int level) {
    std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
    const int updates = way != nullptr ? static_cast<int>(way->solution().budgetMs / 10) * 2 : 12000;
    const bool won = SampleRunner::PlayLevel(way.get(), updates);
    EXPECT_TRUE(won) << wexo_sample_levels::MapName(track, level) << ": " << failure;
    return won;
  }

  // Clicks the final story's lines on until the win screen takes over.
  bool ClickThroughFinalStory() {
    for (int i = 0; i < 200 && !ShowsScreen(Wexo::SCREEN_WIN); ++i) {
      Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, 400, 300));
      RunUpdates(2);
      Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, 400, 300));
      RunUpdates(40);
    }
    const bool shown = ShowsScreen(Wexo::SCREEN_WIN);
    EXPECT_TRUE(shown) << "the final story never gave way to the win screen";
    return shown;
  }

  // What the run showed, to hold a run against the playback of its demo: the hash of every
  // presented frame and each change of the filled screen slots, each with the update count it
  // followed, and the update count at the first step after the start-up loading handed over.
  struct Trace {
    std::vector<std::pair<int, std::size_t>> frames;
    std::vector<std::pair<int, std::string>> screens;
    int handOverUpdate = -1;
  };
  // The entries past an update count, so that two traces are compared from the same point on.
  template <typename Entry>
  static std::vector<Entry> After(const std::vector<Entry>& entries, int update) {
    std::vector<Entry> kept;
    for (const Entry& entry : entries) {
      if (entry.first > update) kept.push_back(entry);
    }
    return kept;
  }

  // The lower right corner, where a playback shows the demo's time left: the frame hashes of
  // every traced run leave it out.
  static constexpr int kCornerWidth = 200;
  static constexpr int kCornerHeight = 80;

  bool tracing = false;
  Trace trace;

 private:
  // The host keeps only its last 16 frames, and copies them all when asked: the loop's frames
  // are noted with their number and update count as they are presented, and hashed in batches
  // well before the host drops them.
  static constexpr std::size_t kFramesPerBatch = 8;

  struct PendingFrame {
    int number;
    int update;
  };

  void OnStepped() override {
    if (!tracing) return;
    if (trace.handOverUpdate < 0 && app->loadCompleted) trace.handOverUpdate = app->updateCount;
    const std::string slots = Slots();
    if (trace.screens.empty() || trace.screens.back().second != slots) {
      trace.screens.emplace_back(app->updateCount, slots);
    }
  }
  // Called on the loop's thread right after it presented a frame. Frames before the hand-over
  // are not compared: the start-up loading thread draws beside them. The cursor thread's
  // frames (the pointer moved while the loop was busy) follow the wall clock and are not noted.
  void OnPresented() override {
    if (!tracing || !app->loadCompleted) return;
    pendingFrames_.push_back({sandbox.host.FrameCount(), app->updateCount});
    if (pendingFrames_.size() >= kFramesPerBatch) HashPendingFrames();
  }
  void OnClosing() override { HashPendingFrames(); }
  void HashPendingFrames() {
    if (pendingFrames_.empty()) return;
    const std::vector<w32::testing::NullHostSession::Frame> frames = sandbox.host.Frames();
    const int newest = sandbox.host.FrameCount();
    for (const PendingFrame& pending : pendingFrames_) {
      const int back = newest - pending.number;
      EXPECT_LT(back, static_cast<int>(frames.size())) << "frame " << pending.number << " went untraced";
      if (back < 0 || back >= static_cast<int>(frames.size())) continue;
      trace.frames.emplace_back(pending.update, HashFrame(frames[frames.size() - 1 - static_cast<std::size_t>(back)]));
    }
    pendingFrames_.clear();
  }
  static std::size_t HashFrame(const w32::testing::NullHostSession::Frame& frame) {
    std::size_t hash = 0;
    for (int y = 0; y < frame.height; ++y) {
      const int width = y < frame.height - kCornerHeight ? frame.width : std::max(0, frame.width - kCornerWidth);
      const std::string_view row(
          reinterpret_cast<const char*>(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)),
          static_cast<std::size_t>(width) * sizeof(frame.pixels[0]));
      hash ^= std::hash<std::string_view>{}(row) + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
    }
    return hash;
  }

  std::vector<PendingFrame> pendingFrames_;
};

}  // namespace wexo_sample_run

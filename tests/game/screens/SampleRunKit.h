#pragma once
// Scripted runs of the game on a fresh copy of the generated sample data: the application made
// as the program's entry makes it, on the null host with the manual clock, driven only through
// desktop input (so a demo records every step), and watched through its screen slots, its
// dialogs and the host's message boxes and frames.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/screens/CBaseDialog.h"
#include "game/screens/CFade.h"
#include "game/screens/LayoutFactory.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/platform/host_events.h"

namespace wexo_sample_run {

// The application as the entry makes it, except that the scratch copy stays the working folder.
class SampleApp : public Wexo::GameApp {
 public:
  SampleApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
  // A level being built presents its loading screen from inside one update, many frames in
  // one step of the loop: a watcher sees each frame as it is presented.
  void PresentScreen(const Wexo::Rect* rect) override {
    GameApp::PresentScreen(rect);
    if (onPresent) onPresent();
  }
  std::function<void()> onPresent;
};

// Dialog ids the scripted runs look for, and the layout section each one is built on.
struct DialogName {
  int id;
  const char* section;
};

class SampleRun {
 public:
  // Copies the generated data into a scratch folder; `prepare` changes the copy before start.
  explicit SampleRun(const std::function<void()>& prepare = {}) {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    if (prepare) prepare();
  }
  ~SampleRun() { Close(); }
  SampleRun(const SampleRun&) = delete;
  SampleRun& operator=(const SampleRun&) = delete;

  // Construction, Init and the start of the loop as the entry's Start does them. False (with the
  // exit code kept) when the program ended on the way.
  bool Start() {
    try {
      app = std::make_unique<SampleApp>();
      if (!recordTo.empty()) {
        app->recording = true;
        app->demoFileName = recordTo;
      } else if (!playFrom.empty()) {
        app->playingDemo = true;
        app->demoFileName = playFrom;
      }
      if (tracing) {
        const std::thread::id loop = std::this_thread::get_id();
        app->onPresent = [this, loop] {
          if (std::this_thread::get_id() == loop) NoteFrame();
        };
      }
      app->Init();
      demoFile = app->demoFileName;
      std::replace(demoFile.begin(), demoFile.end(), '\\', '/');
      if (app->shutDown) {
        ended = true;
        return false;
      }
      app->LaunchLoader();
      w32::ShowWindow(app->mainWindow, w32::SW_SHOW);
      w32::SetFocus(app->mainWindow);
      app->loopStartTime = w32::timeGetTime();
      app->lastTimerTick = app->loopStartTime;
      app->lastInputTime = app->loopStartTime;
      app->loopRunning = true;
      return true;
    } catch (const w32::ProcessExit& exit) {
      exitCode = static_cast<int>(exit.code);
      ended = true;
      return false;
    }
  }

  // One pass of the main loop, the clock moved on first; false once the program ended. The clock
  // runs ahead of the loop's own sleeps, so the loop runs several updates between two frames, as
  // on a machine that draws slower than it updates.
  bool Step() {
    if (ended || app == nullptr) return false;
    try {
      sandbox.clock.Advance(kStepMilliseconds);
      bool updated = false;
      app->AppStep(updated);
      if (app->shutDown) ended = true;
      if (tracing) TraceStep();
    } catch (const w32::ProcessExit& exit) {
      exitCode = static_cast<int>(exit.code);
      ended = true;
    }
    return !ended;
  }

  // Steps until `done` holds, at most `updates` further updates; false when the budget ran out
  // or the program ended first.
  bool RunUntil(const std::function<bool()>& done, int updates = 3000) {
    const int limit = app == nullptr ? 0 : app->updateCount + updates;
    while (!done()) {
      if (!Step() || app->updateCount > limit) return false;
    }
    return true;
  }
  // Steps until the start-up loading handed over to the loading screen. The loading thread runs
  // on real time while the loop's updates follow the manual clock, so this waits by the wall
  // clock (two minutes at most); false when the program ended first.
  bool RunUntilHandOver() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(Wexo::gLoadingDone == 2 && ShowsScreen(Wexo::SCREEN_LOADING))) {
      if (!Step() || std::chrono::steady_clock::now() > until) return false;
    }
    return true;
  }
  void RunUpdates(int updates) {
    const int until = app->updateCount + updates;
    RunUntil([&] { return app->updateCount >= until; }, updates + 1);
  }

  // The only filled screen slot (the level-loading screen builds the level into its slot
  // beside itself) with the fade at rest: the screen of that id.
  bool ShowsScreen(int id) const {
    if (app == nullptr || app->GetScene(id) == nullptr) return false;
    for (int slot = 0; slot < Wexo::SCREEN_COUNT; ++slot) {
      const bool beside = id == Wexo::SCREEN_LOAD_LEVEL && slot == Wexo::SCREEN_GAME;
      if (slot != id && !beside && app->GetScene(slot) != nullptr) return false;
    }
    return app->fade == nullptr || app->fade->mState == Wexo::CFade::FADE_IDLE;
  }
  bool WaitForScreen(int id, int updates = 3000) {
    const bool shown = RunUntil([&] { return ShowsScreen(id); }, updates);
    EXPECT_TRUE(shown) << "screen " << id << " not reached; slots: " << Slots();
    return shown;
  }
  std::string Slots() const {
    std::string text;
    for (int slot = 0; slot < Wexo::SCREEN_COUNT; ++slot) {
      if (app != nullptr && app->GetScene(slot) != nullptr) text += std::to_string(slot) + " ";
    }
    return text + (ended ? "(ended)" : "");
  }

  // The open dialog of that id once its opening fade is over, or null.
  Wexo::CBaseDialog* OpenDialog(int id) const {
    auto* dialog = app == nullptr ? nullptr : dynamic_cast<Wexo::CBaseDialog*>(app->GetDialog(id));
    if (dialog == nullptr || dialog->mFade.mMode != Wexo::DialogFade::IDLE) return nullptr;
    return dialog;
  }
  Wexo::CBaseDialog* WaitForDialog(int id, int updates = 3000) {
    Wexo::CBaseDialog* dialog = nullptr;
    RunUntil([&] { return (dialog = OpenDialog(id)) != nullptr; }, updates);
    EXPECT_NE(dialog, nullptr) << "dialog " << id << " not opened";
    return dialog;
  }

  // A press and release of the left button on the middle of the named object of the dialog, or
  // of the screen of that slot, through the host's input, once the object shows.
  bool ClickOn(const Wexo::LayoutObjectList& objects, const std::string& name) {
    Wexo::sObject* object = Wexo::FindObject(name, objects);
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return false;
    const bool shown = RunUntil([&] { return object->mVisible; });
    EXPECT_TRUE(shown) << name << " stays hidden";
    if (!shown) return false;
    const int x = object->mX + object->mWidth / 2;
    const int y = object->mY + object->mHeight / 2;
    Inject(wexo_test::MotionEvent(x, y));
    Step();
    Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
    RunUpdates(2);
    Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, x, y));
    RunUpdates(2);
    return true;
  }
  // Waits for the screen with no dialog over it.
  bool ClickScreen(int id, const std::string& name) {
    if (!WaitForScreen(id)) return false;
    const bool uncovered = RunUntil([&] { return app->GetDialogCount() == 0; });
    EXPECT_TRUE(uncovered) << "a dialog stays over screen " << id;
    if (!uncovered) return false;
    return ClickOn(app->GetScene(id)->mObjects, name);
  }
  bool ClickDialog(int id, const std::string& name) {
    Wexo::CBaseDialog* dialog = WaitForDialog(id);
    return dialog != nullptr && ClickOn(dialog->mObjects, name);
  }

  void Key(bool down, SDL_Keycode key, SDL_Scancode scancode) {
    Inject(wexo_test::KeyEvent(down, key, scancode));
  }
  void Press(SDL_Keycode key, SDL_Scancode scancode) {
    Key(true, key, scancode);
    RunUpdates(2);
    Key(false, key, scancode);
    RunUpdates(2);
  }
  void Type(const std::string& text) {
    Inject(wexo_test::TextEvent(text));
    RunUpdates(2);
  }
  void Inject(const SDL_Event& event) { sandbox.host.Inject(app->mainWindow, event); }

  // Ends the program as closing its window does, then runs the rest of the entry.
  void Close() {
    if (app == nullptr) return;
    try {
      if (!ended) {
        w32::PostMessageA(app->mainWindow, w32::WM_CLOSE, 0, 0);
        RunUntil([] { return false; }, 200);
      }
      app->loopRunning = false;
      app->JoinLoader();
      HashPendingFrames();
      app.reset();
    } catch (const w32::ProcessExit& exit) {
      exitCode = static_cast<int>(exit.code);
      app.release();
    }
    ended = true;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : sandbox.host.Boxes()) texts.push_back(box.captionUtf8 + ": " + box.textUtf8);
    return texts;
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

  static constexpr w32::DWORD kStepMilliseconds = 10;
  // The lower right corner, where a playback shows the demo's time left: the frame hashes of
  // every traced run leave it out.
  static constexpr int kCornerWidth = 200;
  static constexpr int kCornerHeight = 80;

  // Set before Start: the demo file the run records to (written when the program ends), or
  // the one it plays back instead of taking the host's input; names in the data folder, as
  // the program's own options give them.
  std::string recordTo;
  std::string playFrom;
  // The demo file's whole path, once started.
  std::string demoFile;
  bool tracing = false;
  Trace trace;

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-sample-run"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<SampleApp> app;
  bool ended = false;
  int exitCode = -1;

 private:
  // The host keeps only its last 16 frames, and copies them all when asked: the loop's frames
  // are noted with their number and update count as they are presented, and hashed in batches
  // well before the host drops them.
  static constexpr std::size_t kFramesPerBatch = 8;

  struct PendingFrame {
    int number;
    int update;
  };

  void TraceStep() {
    if (trace.handOverUpdate < 0 && app->loadCompleted) trace.handOverUpdate = app->updateCount;
    const std::string slots = Slots();
    if (trace.screens.empty() || trace.screens.back().second != slots) {
      trace.screens.emplace_back(app->updateCount, slots);
    }
  }
  // Called on the loop's thread right after it presented a frame. Frames before the hand-over
  // are not compared: the start-up loading thread draws beside them. The cursor thread's
  // frames (the pointer moved while the loop was busy) follow the wall clock and are not noted.
  void NoteFrame() {
    if (!app->loadCompleted) return;
    pendingFrames_.push_back({sandbox.host.FrameCount(), app->updateCount});
    if (pendingFrames_.size() >= kFramesPerBatch) HashPendingFrames();
  }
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

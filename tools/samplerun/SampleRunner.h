#pragma once
// Scripted runs of the game on a fresh copy of the generated sample data: the application made
// as the program's entry makes it, on the null host with the manual clock, driven only through
// desktop input (so a demo records every step), and watched through its screen slots, its
// dialogs and the host's message boxes and frames. The tests and the gallery tool share it.

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CBaseDialog.h"
#include "platform/w32/kernel.h"
#include "tools/samplerun/GameGlobalsReset.h"
#include "tools/samplerun/HostSandbox.h"

namespace Wexo {
class SolutionPlayer;
}

namespace Wexo::headless {

// The application as the entry makes it, except that the scratch copy stays the working folder.
class SampleApp : public Wexo::GameApp {
 public:
  SampleApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
  // A level being built presents its loading screen from inside one update, many frames in
  // one step of the loop: a watcher sees each frame as it is presented.
  void PresentScreen(const Wexo::Rect* rect) override {
    if (!Drawing()) return;
    GameApp::PresentScreen(rect);
    if (onPresent) onPresent();
  }
  // Right before each update of the loop, however it is run (a step, a wait for a frame): a
  // player steering the hero sees every update, as the program's own input handling does.
  void TickOnce() override {
    if (beforeUpdate) beforeUpdate();
    GameApp::TickOnce();
  }
  // Off, the loop's frames are neither drawn nor presented, as if nothing had changed on screen,
  // and nothing is presented at all: drawing is most of a headless run's time (far more under
  // the sanitizers), and a run that looks at no picture does not need it. The level loading
  // screen still draws its progress, unpresented.
  bool DrawDirtyWidgets() override {
    if (Drawing()) return GameApp::DrawDirtyWidgets();
    updatedSinceDraw = false;
    return false;
  }
  // The start-up loading begins once `loadingHeld` is clear: a run decides how many updates it
  // lasts, as a machine busy with other work does.
  void LoadResourcesInBackground() override {
    loadingHeld.wait(true);
    GameApp::LoadResourcesInBackground();
  }
  void LetLoadingGo() {
    loadingHeld = false;
    loadingHeld.notify_all();
  }
  std::atomic<bool> loadingHeld{false};
  std::function<void()> onPresent;
  std::function<void()> beforeUpdate;
  bool drawing = true;
  // Also off while the update count is past `undrawnAfter` and short of `drawnFrom`. Decided by
  // the count at each drawing, not where a caller's steps end, so that a recording and its
  // playback, whose updates come in steps of their own, leave out the same frames; a frame
  // drawn in a step without an update counts as its update's.
  int undrawnAfter = std::numeric_limits<int>::max();
  int drawnFrom = std::numeric_limits<int>::max();

 private:
  bool Drawing() const { return drawing && (updateCount <= undrawnAfter || updateCount >= drawnFrom); }
};

// For a run's `prepare`: the copy's only profile, named `name`, standing on level `level` of
// track `track` (both from 0) past the opening story. A level that costs stars is bought, or the
// map passes it by for the next free one.
void MakeProfileOnLevel(const char* name, int track, int level);

class SampleRunner {
 public:
  // Copies the data folder `dataDir` into a scratch folder as "data"; `prepare` changes the copy
  // before the start.
  explicit SampleRunner(const std::string& dataDir, const std::function<void()>& prepare = {});
  virtual ~SampleRunner();
  SampleRunner(const SampleRunner&) = delete;
  SampleRunner& operator=(const SampleRunner&) = delete;

  // Construction, Init and the start of the loop as the entry's Start does them. False (with the
  // exit code kept) when the program ended on the way.
  bool Start();
  // One pass of the main loop, the clock moved on first; false once the program ended. The clock
  // runs ahead of the loop's own sleeps, so the loop runs several updates between two frames, as
  // on a machine that draws slower than it updates.
  bool Step();
  // Steps until `done` holds, at most `updates` further updates; false when the budget ran out
  // or the program ended first.
  bool RunUntil(const std::function<bool()>& done, int updates = 3000);
  // Steps until the start-up loading handed over to the loading screen. The loading thread runs
  // on real time while the loop's updates follow the manual clock, so this waits by the wall
  // clock (two minutes at most); false when the program ended first. With `loadingUpdates` set,
  // the loading lasts as long in every run.
  bool RunUntilHandOver();
  void RunUpdates(int updates);

  // The only filled screen slot (the level-loading screen builds the level into its slot
  // beside itself) with the fade at rest: the screen of that id.
  bool ShowsScreen(int id) const;
  // The filled slots, for messages.
  std::string Slots() const;
  // The open dialog of that id once its opening fade is over, or null.
  Wexo::CBaseDialog* OpenDialog(int id) const;

  // Steps until the focused screen or dialog takes new presses (it has shown for a while), as a
  // player waits to see it before pressing; false when the budget ran out.
  bool WaitUntilPressesTaken();

  // The steps below note why they failed in `failure`.
  bool WaitForScreen(int id, int updates = 3000);
  Wexo::CBaseDialog* WaitForDialog(int id, int updates = 3000);
  // A press and release of the left button on the middle of the named object of the dialog, or
  // of the screen of that slot, through the host's input, once the object shows and presses
  // are taken.
  bool ClickOn(const Wexo::LayoutObjectList& objects, const std::string& name);
  // Waits for the screen with no dialog over it.
  bool ClickScreen(int id, const std::string& name);
  bool ClickDialog(int id, const std::string& name);
  // From the main menu into the level the current profile stands on: the menu's "Start", the
  // map's "Play" and the level loading screen's "Click here". The level screen once it shows, or
  // null.
  Wexo::cGame* PlayFromMainMenu();
  // The level on screen played as a player plays it: its story skipped when one shows, then the
  // way's keys pressed and released (see keysThroughHost; through the host they are the
  // profile's keys), or Right held without a way, until the hero reaches the gate, loses a life
  // or the updates run out. Every key is up again afterwards. Whether the gate was reached.
  bool PlayLevel(Wexo::SolutionPlayer* way, int updates);

  void Key(bool down, SDL_Keycode key, SDL_Scancode scancode);
  // A press or release of the key the current profile gives the hero's control slot, through
  // the host; false when that key is none the runner can press.
  bool SlotKey(int slot, bool down);
  // A key's press and release, and typed text, once presses are taken.
  void Press(SDL_Keycode key, SDL_Scancode scancode);
  void Type(const std::string& text);
  void Inject(const SDL_Event& event);

  // Steps until the host presented at least two more frames, so the newest shows the present
  // state wholly (a busy machine runs several updates between two frames); that frame, or an
  // empty one when the run ended first.
  w32::testing::NullHostSession::Frame FreshFrame();

  // Ends the program as closing its window does, then runs the rest of the entry.
  void Close();

  std::vector<std::string> BoxTexts() const;

  static constexpr w32::DWORD kStepMilliseconds = 10;
  // How PlayLevel presses the way's keys: through the host as a player does (taken when the loop
  // next pumps its messages, which at the application's normal speed is the next update), or
  // straight into the hero's control slots before each update, at any speed.
  bool keysThroughHost = true;

  // Set before Start: the demo file the run records to (written when the program ends), or
  // the one it plays back instead of taking the host's input; names in the data folder, as
  // the program's own options give them.
  std::string recordTo;
  std::string playFrom;
  // Set before Start: how many updates the start-up loading lasts. Negative (the default): it
  // runs beside the loop as in the program, as long as the machine takes. Otherwise it begins
  // only after that many updates (or ten times as many steps of the loop, where a playback
  // holds its updates for the demo's hand-over) and the loop steps on only once it has ended.
  int loadingUpdates = -1;
  // The demo file's whole path, once started.
  std::string demoFile;

  AppSandbox sandbox;
  WorkingFolder folder{"wexo-sample-run"};
  GameGlobalsReset globals;
  std::unique_ptr<SampleApp> app;
  bool ended = false;
  int exitCode = -1;
  std::string failure;

 protected:
  // Called on the loop's thread right after it presented a frame.
  virtual void OnPresented() {}
  // Called after each step of the loop.
  virtual void OnStepped() {}
  // Called when the program's loop has ended, before the application goes.
  virtual void OnClosing() {}
};

}  // namespace Wexo::headless

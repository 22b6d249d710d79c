/*
 * Drives the whole application through a script, one loop pass at a time. Start builds and
 * initialises the application, Step moves the manual clock and runs one pass, and RunUntil repeats
 * Step until a condition holds or an update budget is spent; the waits, clicks and level play are
 * built on these. Input goes in as injected desktop events, except when PlayLevel steers the hero
 * directly. An exit thrown by the program is caught in Start, Step or Close and kept as exitCode,
 * with ended set. Close joins the loader before the application is destroyed.
 */
#include "tools/samplerun/SampleRunner.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "game/screens/menus/GameGlobals.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CBaseDialog.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/CFade.h"
#include "game/world/cHero.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"
#include "tools/levelrun/Solution.h"
#include "widgets/WidgetManager.h"

namespace Wexo::headless {

namespace {

// Whether the widget takes a new press now, for a player who waits to see what comes: a screen
// or dialog once its gate is open, the level always (its keys steer the hero), any other widget
// always.
bool TakesPressesNow(const Widget* widget) {
  // Tested first, so the level is never held up by a gate. A null widget fails all three casts and
  // counts as taking presses, so a wait does not hang on missing focus.
  if (dynamic_cast<const cGame*>(widget) != nullptr) return true;
  if (const auto* screen = dynamic_cast<const CBaseMenu*>(widget)) return screen->mPressGate.IsOpen();
  if (const auto* dialog = dynamic_cast<const CBaseDialog*>(widget)) return dialog->mPressGate.IsOpen();
  return true;
}

}  // namespace

// Clearing first makes the new profile the only one. Clearing again after the save leaves nothing
// in memory, so what remains of it is what SaveProfiles wrote. If the profile cannot be created,
// nothing is saved.
void MakeProfileOnLevel(const char* name, int track, int level) {
  Wexo::ClearProfiles();
  if (!Wexo::CreateProfile(name, false, true)) return;
  Wexo::PlayerProfile& player = *Wexo::CurrentProfile();
  player.track = player.openTrack = track;
  player.level = player.openLevel = level;
  player.newGame = 0;
  if (Wexo::LevelRecord* record = Wexo::LevelRecordAt(player, track, level)) record->bought = 1;
  Wexo::SaveProfiles();
  Wexo::ClearProfiles();
}

// The member folder has already changed the current directory when this body runs, so "data" lands
// in the scratch folder. A relative dataDir would be looked up there too: pass an absolute path.
SampleRunner::SampleRunner(const std::string& dataDir, const std::function<void()>& prepare) {
  std::filesystem::copy(dataDir, "data", std::filesystem::copy_options::recursive);
  if (prepare) prepare();
}

// By now a derived class's part is gone, so Close would call the empty OnClosing of this class. A
// derived class that needs its own must call Close earlier, for example in its destructor.
SampleRunner::~SampleRunner() { Close(); }

bool SampleRunner::Start() {
  try {
    app = std::make_unique<SampleApp>();
    if (!recordTo.empty()) {
      app->recording = true;
      app->demoFileName = recordTo;
    } else if (!playFrom.empty()) {
      app->playingDemo = true;
      app->demoFileName = playFrom;
    }
    // Must be set before LaunchLoader: the loading thread waits on this flag, and once it has
    // passed the wait it can no longer be held.
    app->loadingHeld = loadingUpdates >= 0;
    const std::thread::id loop = std::this_thread::get_id();
    app->onPresent = [this, loop] {
      // Frames presented from another thread are not passed on, so OnPresented needs no locking
      // against the loop.
      if (std::this_thread::get_id() == loop) OnPresented();
    };
    app->Init();
    demoFile = app->demoFileName;
    // The name is read back after Init and given forward slashes, so that it works as a path on
    // the host.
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

// ended is set before OnStepped runs, so the hook can see that this was the last step. A step cut
// short by a thrown exit skips the hook.
bool SampleRunner::Step() {
  if (ended || app == nullptr) return false;
  try {
    sandbox.clock.Advance(kStepMilliseconds);
    bool updated = false;
    app->AppStep(updated);
    if (app->shutDown) ended = true;
    OnStepped();
  } catch (const w32::ProcessExit& exit) {
    exitCode = static_cast<int>(exit.code);
    ended = true;
  }
  return !ended;
}

// done is asked before the first step, so a condition that already holds costs nothing. With
// updateCount 100 and a budget of 5 the limit is 105, and the step that brings the count to 106 or
// more returns false without asking done again. Steps that run no update use up no budget.
bool SampleRunner::RunUntil(const std::function<bool()>& done, int updates) {
  const int limit = app == nullptr ? 0 : app->updateCount + updates;
  while (!done()) {
    if (!Step() || app->updateCount > limit) return false;
  }
  return true;
}

bool SampleRunner::RunUntilHandOver() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  if (app != nullptr && app->loadingHeld) {
    // A playback runs no update past its recorded hand-over while the loading lasts: there the
    // loading ends after as many steps as its updates would have taken several times over.
    for (int steps = 0; app->updateCount < loadingUpdates && steps < 10 * loadingUpdates; ++steps) {
      if (!Step()) return false;
    }
    app->LetLoadingGo();
    // Waits without stepping, so however long the thread takes in real time, the update count
    // stays where it was when the loading was let go.
    while (!app->loaderFinished) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  while (!(Wexo::gLoadingDone == 2 && ShowsScreen(Wexo::SCREEN_LOADING))) {
    if (!Step() || std::chrono::steady_clock::now() > until) return false;
  }
  return true;
}

void SampleRunner::RunUpdates(int updates) {
  if (app == nullptr) return;
  const int until = app->updateCount + updates;
  // The extra update keeps the budget clear of the goal: from 100 with 2 updates the goal is 102
  // and the limit 103. One step may run several updates, so the count can end past the goal.
  RunUntil([&] { return app->updateCount >= until; }, updates + 1);
}

bool SampleRunner::ShowsScreen(int id) const {
  if (app == nullptr || app->GetScene(id) == nullptr) return false;
  for (int slot = 0; slot < Wexo::SCREEN_COUNT; ++slot) {
    // The exception works one way only: the level may stand beside its loading screen, but the
    // game screen does not count as shown until the loading screen's slot is empty.
    const bool beside = id == Wexo::SCREEN_LOAD_LEVEL && slot == Wexo::SCREEN_GAME;
    if (slot != id && !beside && app->GetScene(slot) != nullptr) return false;
  }
  return app->fade == nullptr || app->fade->mState == Wexo::CFade::FADE_IDLE;
}

// Slots 2 and 5 filled in an ended run give "2 5 (ended)".
std::string SampleRunner::Slots() const {
  std::string text;
  for (int slot = 0; slot < Wexo::SCREEN_COUNT; ++slot) {
    if (app != nullptr && app->GetScene(slot) != nullptr) text += std::to_string(slot) + " ";
  }
  return text + (ended ? "(ended)" : "");
}

Wexo::CBaseDialog* SampleRunner::OpenDialog(int id) const {
  auto* dialog = app == nullptr ? nullptr : dynamic_cast<Wexo::CBaseDialog*>(app->GetDialog(id));
  if (dialog == nullptr || dialog->mFade.mMode != Wexo::DialogFade::IDLE) return nullptr;
  return dialog;
}

// failure is written only when a wait fails and is not cleared by a later success, so read it only
// after a false result.
bool SampleRunner::WaitForScreen(int id, int updates) {
  const bool shown = RunUntil([&] { return ShowsScreen(id); }, updates);
  if (!shown) failure = "screen " + std::to_string(id) + " not reached; slots: " + Slots();
  return shown;
}

Wexo::CBaseDialog* SampleRunner::WaitForDialog(int id, int updates) {
  Wexo::CBaseDialog* dialog = nullptr;
  // The condition stores what it finds, so the pointer is the one from the last check, and null if
  // that check failed.
  RunUntil([&] { return (dialog = OpenDialog(id)) != nullptr; }, updates);
  if (dialog == nullptr) failure = "dialog " + std::to_string(id) + " not opened";
  return dialog;
}

bool SampleRunner::ClickOn(const Wexo::LayoutObjectList& objects, const std::string& name) {
  Wexo::sObject* object = Wexo::FindObject(name, objects);
  if (object == nullptr) {
    failure = "no object " + name;
    return false;
  }
  if (!RunUntil([&] { return object->mVisible; })) {
    failure = name + " stays hidden";
    return false;
  }
  if (!WaitUntilPressesTaken()) {
    failure = name + ": its screen never takes a press";
    return false;
  }
  // Worked out after the waits, so an object that moved meanwhile is hit where it is now. An
  // object at 100 with width 51 is clicked at 125. The coordinates go to the host unscaled.
  const int x = object->mX + object->mWidth / 2;
  const int y = object->mY + object->mHeight / 2;
  Inject(MotionEvent(x, y));
  // The pointer's move gets a loop pass of its own before the button goes down.
  Step();
  Inject(ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
  RunUpdates(2);
  Inject(ButtonEvent(false, SDL_BUTTON_LEFT, x, y));
  RunUpdates(2);
  return true;
}

Wexo::cGame* SampleRunner::PlayFromMainMenu() {
  // The chain stops at the first step that fails, and failure keeps that step's message.
  if (!ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart") || !ClickScreen(Wexo::SCREEN_MAP, "btnPlay") ||
      !ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere") || !WaitForScreen(Wexo::SCREEN_GAME)) {
    return nullptr;
  }
  auto* game = dynamic_cast<Wexo::cGame*>(app->GetScene(Wexo::SCREEN_GAME));
  if (game == nullptr) failure = "the level's slot holds another screen";
  return game;
}

namespace {

// The keys a profile may give the hero's actions, as the host receives them.
struct HostKey {
  int vk;
  SDL_Keycode key;
  SDL_Scancode scancode;
};
// A profile key with no row here cannot be pressed, and SlotKey returns false for it. Codes 17 and
// 16 are sent as the left Ctrl and left Shift keys.
constexpr HostKey kHostKeys[] = {
    {37, SDLK_LEFT, SDL_SCANCODE_LEFT},     {39, SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {38, SDLK_UP, SDL_SCANCODE_UP},         {40, SDLK_DOWN, SDL_SCANCODE_DOWN},
    {32, SDLK_SPACE, SDL_SCANCODE_SPACE},   {17, SDLK_LCTRL, SDL_SCANCODE_LCTRL},
    {16, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
};
// The hero's control slot of each profile action: left, right, up, down, jump, slink, walk.
constexpr int kActionSlots[Wexo::kProfileKeyCount] = {0, 1, 2, 3, 4, 6, 8};

// Goes from slot to action to the profile's key: slot 6 is action 5, and if keys[5] is 17 the
// result is the left Ctrl row. Slots 5 and 7 belong to no action and give null.
const HostKey* HostKeyOfSlot(int slot) {
  const Wexo::PlayerProfile& profile = Wexo::GameProfile();
  for (int action = 0; action < Wexo::kProfileKeyCount; ++action) {
    if (kActionSlots[action] != slot) continue;
    for (const HostKey& key : kHostKeys) {
      if (key.vk == profile.keys[action]) return &key;
    }
  }
  return nullptr;
}

}  // namespace

bool SampleRunner::SlotKey(int slot, bool down) {
  const HostKey* key = HostKeyOfSlot(slot);
  if (key == nullptr) return false;
  Key(down, key->key, key->scancode);
  return true;
}

bool SampleRunner::PlayLevel(Wexo::SolutionPlayer* way, int updates) {
  if (!WaitForScreen(Wexo::SCREEN_GAME)) return false;
  auto* game = dynamic_cast<Wexo::cGame*>(app->GetScene(Wexo::SCREEN_GAME));
  if (game == nullptr || game->mHero == nullptr) {
    failure = "no level with a hero on screen";
    return false;
  }
  // The skip button is looked for once, after these updates. If it is not visible by then it is
  // not clicked, and the story has to end by itself within the next wait.
  RunUpdates(20);
  Wexo::sObject* skip = Wexo::FindObject("btnSkip", game->mObjects);
  if (skip != nullptr && skip->mVisible && !ClickOn(game->mObjects, "btnSkip")) return false;
  if (!RunUntil([&] { return game->mStoryDone; }, 3000)) {
    failure = "the level's story does not end";
    return false;
  }
  // Taken after the story, so only a life lost from here on counts.
  const int lives = game->mLives;
  std::vector<int> down;
  int unmapped = -1;
  // Keeps down as the list of held slots, each at most once: pressing 1 and 3 and releasing 1
  // leaves 3. A slot without a usable key is remembered and the play goes on; it is reported at
  // the end.
  auto keys = [&](int slot, bool pressed) {
    if (!SlotKey(slot, pressed)) {
      unmapped = slot;
      return;
    }
    down.erase(std::remove(down.begin(), down.end(), slot), down.end());
    if (pressed) down.push_back(slot);
  };
  if (way == nullptr) keys(1, true);
  if (way != nullptr && !keysThroughHost) {
    app->beforeUpdate = [&] {
      // The check stops the steering once another screen has taken the level's slot, as a single
      // step can run further updates after that.
      if (app->GetScene(Wexo::SCREEN_GAME) == game) way->Steer(*game);
    };
  }
  const int limit = app->updateCount + updates;
  bool won = false;
  bool lost = false;
  Wexo::GroundWatch ground;
  while (!won && !lost && !ground.breach() && app->updateCount <= limit) {
    // Through the host the way steers once before each step, however many updates that step then
    // runs.
    if (way != nullptr && keysThroughHost) way->Steer(*game, keys);
    if (!Step()) break;
    ground.Check(*game, app->updateCount);
    won = game->IsExitReached();
    lost = game->mLives < lives || game->mHero->mDeathState != 0;
  }
  // The hook refers to local variables of this call, so it must be gone before the return. The
  // loop after it ends because each release takes its slot out of down.
  app->beforeUpdate = nullptr;
  while (!down.empty()) keys(down.back(), false);
  // An unusable key, and below it a ground breach, fails the run even if the gate was reached.
  if (unmapped >= 0) {
    failure = "the profile gives the hero's slot " + std::to_string(unmapped) + " a key the runner cannot press";
    return false;
  }
  if (ground.breach()) {
    failure = ground.breach()->Text();
    return false;
  }
  // If the gate is reached in the same step that costs a life, the run counts as won.
  if (!won) {
    failure = std::string(lost ? "a life was lost" : "the gate was not reached") + " with the hero at " +
              std::to_string(static_cast<int>(game->mHero->mX)) + ", " +
              std::to_string(static_cast<int>(game->mHero->mY)) +
              (way != nullptr ? ", waiting at line " + std::to_string(way->WaitingLine()) : std::string());
  }
  return won;
}

bool SampleRunner::ClickScreen(int id, const std::string& name) {
  if (!WaitForScreen(id)) return false;
  if (!RunUntil([&] { return app->GetDialogCount() == 0; })) {
    failure = "a dialog stays over screen " + std::to_string(id);
    return false;
  }
  return ClickOn(app->GetScene(id)->mObjects, name);
}

bool SampleRunner::ClickDialog(int id, const std::string& name) {
  Wexo::CBaseDialog* dialog = WaitForDialog(id);
  return dialog != nullptr && ClickOn(dialog->mObjects, name);
}

void SampleRunner::Key(bool down, SDL_Keycode key, SDL_Scancode scancode) {
  Inject(KeyEvent(down, key, scancode));
}

bool SampleRunner::WaitUntilPressesTaken() {
  // Without a widget manager there is nothing to wait for, and presses count as taken.
  return RunUntil([&] {
    const Wexo::WidgetManager* manager = app->GetToolkitWidgetManager();
    return manager == nullptr || TakesPressesNow(manager->mFocusWidget);
  });
}

void SampleRunner::Press(SDL_Keycode key, SDL_Scancode scancode) {
  // The result is not looked at: if the budget runs out, the key is sent all the same.
  WaitUntilPressesTaken();
  Key(true, key, scancode);
  RunUpdates(2);
  Key(false, key, scancode);
  RunUpdates(2);
}

void SampleRunner::Type(const std::string& text) {
  WaitUntilPressesTaken();
  Inject(TextEvent(text));
  RunUpdates(2);
}

// Needs a live application, as the window comes from app, which is null before Start and after
// Close.
void SampleRunner::Inject(const SDL_Event& event) { sandbox.host.Inject(app->mainWindow, event); }

w32::testing::NullHostSession::Frame SampleRunner::FreshFrame() {
  const int seen = sandbox.host.FrameCount();
  // While the application's drawing is off no frame is presented, so this spends its whole budget
  // and returns an empty frame.
  if (!RunUntil([&] { return sandbox.host.FrameCount() >= seen + 2; })) return {};
  std::vector<w32::testing::NullHostSession::Frame> frames = sandbox.host.Frames();
  if (frames.empty()) return {};
  return std::move(frames.back());
}

void SampleRunner::Close() {
  // app is null after the first Close, so a further call, such as the destructor's, does nothing.
  if (app == nullptr) return;
  // A loading still held would keep the end waiting for it.
  app->LetLoadingGo();
  try {
    if (!ended) {
      w32::PostMessageA(app->mainWindow, w32::WM_CLOSE, 0, 0);
      // The condition never holds: this steps until the program ends itself, or gives up after
      // about 200 updates.
      RunUntil([] { return false; }, 200);
    }
    app->loopRunning = false;
    // The loading thread uses the application, so it must have ended before app is destroyed.
    app->JoinLoader();
    OnClosing();
    app.reset();
  } catch (const w32::ProcessExit& exit) {
    exitCode = static_cast<int>(exit.code);
    // An exit thrown during the shutdown stops it there, as it would a real process: the pointer
    // is dropped without running the application's destructor.
    app.release();
  }
  ended = true;
}

std::vector<std::string> SampleRunner::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : sandbox.host.Boxes()) texts.push_back(box.captionUtf8 + ": " + box.textUtf8);
  return texts;
}

}  // namespace Wexo::headless

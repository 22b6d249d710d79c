// The window procedure: what it answers at once, what it queues, and what the queue handler
// makes of each message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/samplerun/HostSandbox.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Sends Win32 messages to the main window of a TestApp and checks two stages: what the window
// procedure does during the send, and what changes once the queue is handled. Most tests call
// Send, look at Queued() or at flags set at once, then call HandleAll and compare the widgets'
// call log or the app's state. Tests that need a fresh queue or fresh counters for each row build
// their own TestApp and attach a window to it before sending.
class WindowProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    wexo_test::AttachMainWindow(*app);
    app->loopRunning = true;
  }
  // Runs before the fixture's members are destroyed, so the flag is already set when the app's
  // destructor runs.
  void TearDown() override { app->loaderFinished = true; }

  // SendMessageA returns only after the window procedure has run, so a test can check the queue
  // straight afterwards. The result is the procedure's own answer.
  w32::LRESULT Send(w32::UINT message, w32::WPARAM wParam = 0, w32::LPARAM lParam = 0) {
    return w32::SendMessageA(app->mainWindow, message, wParam, lParam);
  }
  void HandleAll() {
    // Runs until the handler reports nothing left, so messages queued while handling others are
    // drained too.
    while (app->HandleQueuedMessage()) {
    }
  }

  // Declared before the app, so it is built first and destroyed last; the app lives wholly inside
  // the sandbox.
  AppSandbox sandbox;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
};

TEST_F(WindowProcedure, AdmitsMessagesToTheQueueByItsRules) {
  struct Case {
    const char* name;
    std::vector<w32::UINT> sent;
    std::vector<w32::UINT> queued;
    bool systemDialog;
  };
  // Timer ticks collapse only when adjacent, but colour and display changes share one place in the
  // whole queue: the display change is dropped because a colour change already waits, even with a
  // key between them.
  const std::vector<Case> cases = {
      {"nothing after a close",
       {w32::WM_CLOSE, w32::WM_KEYDOWN, w32::WM_CLOSE, w32::WM_TIMER},
       {w32::WM_CLOSE},
       false},
      {"timer ticks in a row collapse", {w32::WM_TIMER, w32::WM_TIMER}, {w32::WM_TIMER}, false},
      {"a tick after a key stays",
       {w32::WM_TIMER, w32::WM_KEYDOWN, w32::WM_TIMER},
       {w32::WM_TIMER, w32::WM_KEYDOWN, w32::WM_TIMER},
       false},
      {"colour and display changes once anywhere",
       {w32::WM_SYSCOLORCHANGE, w32::WM_KEYDOWN, w32::WM_DISPLAYCHANGE, w32::WM_SYSCOLORCHANGE},
       {w32::WM_SYSCOLORCHANGE, w32::WM_KEYDOWN},
       false},
      {"dead keys and middle double clicks never",
       {w32::WM_DEADCHAR, w32::WM_MBUTTONDBLCLK, w32::WM_MOUSEWHEEL},
       {w32::WM_MOUSEWHEEL},
       false},
      {"nothing while a system dialog is up",
       {w32::WM_KEYDOWN, w32::WM_MOUSEMOVE, w32::WM_CLOSE},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each row keeps one row's queue out of the next; nothing is handled here, so
    // Queued() shows all that was admitted.
    TestApp local;
    wexo_test::AttachMainWindow(local);
    local.systemDialogShown = c.systemDialog;
    for (w32::UINT message : c.sent) w32::SendMessageA(local.mainWindow, message, 'A', 0);
    EXPECT_EQ(local.Queued(), c.queued);
  }
  // A key-down the application's hook takes is not queued.
  struct Hooked : TestApp {
    // Takes 'H' and lets 'J' through. Queued() lists message numbers without their keys, so the
    // single entry shows that one of the two was held back.
    bool KeyDownHook(int key, bool, bool) override { return key == 'H'; }
  } hooked;
  wexo_test::AttachMainWindow(hooked);
  w32::SendMessageA(hooked.mainWindow, w32::WM_KEYDOWN, 'H', 0);
  w32::SendMessageA(hooked.mainWindow, w32::WM_KEYDOWN, 'J', 0);
  EXPECT_EQ(hooked.Queued(), (std::vector<w32::UINT>{w32::WM_KEYDOWN}));
}

TEST_F(WindowProcedure, AltF4QueuesACloseThatShutsDownOnTheNextStep) {
  Send(w32::WM_SYSKEYDOWN, w32::VK_F4, 0);
  // The close is queued behind the key that caused it, and the window and the app stay up until
  // the queue is handled.
  EXPECT_EQ(app->Queued(), (std::vector<w32::UINT>{w32::WM_SYSKEYDOWN, w32::WM_CLOSE}));
  EXPECT_TRUE(w32::IsWindow(app->mainWindow));
  EXPECT_FALSE(app->shutDown);
  HandleAll();
  EXPECT_TRUE(app->shutDown);
  EXPECT_TRUE(app->closedByUser);
}

TEST_F(WindowProcedure, WheelDeltaIsCountedInWholeNotches) {
  struct Case {
    short delta;
    const char* call;
  };
  // One notch is 120, and the division drops the remainder: -240 gives -2, 360 gives 3, and 60
  // gives 0 but still makes a call.
  for (Case c : {Case{-240, "MouseWheel -2"}, Case{60, "MouseWheel 0"}, Case{360, "MouseWheel 3"}}) {
    app->widgets().calls.clear();
    // The delta travels in the high word. Going through WORD first stops a negative value from
    // spreading its sign into higher bits: -240 becomes 0xFF10, then 0xFF100000.
    Send(w32::WM_MOUSEWHEEL, static_cast<w32::WPARAM>(static_cast<w32::WORD>(c.delta)) << 16, 0);
    HandleAll();
    EXPECT_EQ(app->widgets().calls, (std::vector<std::string>{c.call}));
  }
}

TEST_F(WindowProcedure, MouseButtonsMapCodesAndKeepCaptureWhileAnotherButtonIsHeld) {
  struct Case {
    w32::UINT message;
    int heldBefore;
    const char* call;
    bool captured;
  };
  // The held bits are 1 for left, 2 for right and 4 for middle, and they include the button being
  // released. Left up with 1 | 2 held keeps the capture because right is still down; with 1 alone
  // the capture ends.
  const Case cases[] = {
      {w32::WM_LBUTTONDOWN, 0, "MouseDown -5,3 1", true},
      {w32::WM_LBUTTONDBLCLK, 0, "MouseDown -5,3 2", true},
      {w32::WM_RBUTTONDOWN, 0, "MouseDown -5,3 -1", true},
      {w32::WM_RBUTTONDBLCLK, 0, "MouseDown -5,3 -2", true},
      {w32::WM_MBUTTONDOWN, 0, "MouseDown -5,3 3", true},
      {w32::WM_LBUTTONUP, 1 | 2, "MouseUp -5,3 1", true},
      {w32::WM_LBUTTONUP, 1, "MouseUp -5,3 1", false},
      {w32::WM_RBUTTONUP, 2 | 4, "MouseUp -5,3 -1", true},
      {w32::WM_RBUTTONUP, 2, "MouseUp -5,3 -1", false},
      {w32::WM_MBUTTONUP, 4 | 1, "MouseUp -5,3 3", true},
      {w32::WM_MBUTTONUP, 4, "MouseUp -5,3 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Each row starts without capture, so a button-down must take it itself; the button-up rows
    // get it back below, as an earlier press would have left it.
    w32::ReleaseCapture();
    if (c.message == w32::WM_LBUTTONUP || c.message == w32::WM_RBUTTONUP ||
        c.message == w32::WM_MBUTTONUP) {
      w32::SetCapture(app->mainWindow);
    }
    app->widgets().heldButtons = c.heldBefore;
    app->widgets().calls.clear();
    // The low word 0xFFFB is -5 as a signed 16-bit number and the high word is 3. A negative x, as
    // seen when dragging outside the window, must keep its sign.
    Send(c.message, 0, 0x0003FFFB);
    HandleAll();
    // A button message first reports the position as a move, so front and back must be two
    // separate calls.
    ASSERT_GE(app->widgets().calls.size(), 2u);
    EXPECT_EQ(app->widgets().calls.front(), "MouseMove -5,3");
    EXPECT_EQ(app->widgets().calls.back(), c.call);
    EXPECT_EQ(w32::GetCapture() == app->mainWindow, c.captured);
  }
  EXPECT_TRUE(app->mouseInWindow);
}

TEST_F(WindowProcedure, KeysReachTheWidgetsAndTrackCtrlAndAlt) {
  Send(w32::WM_KEYDOWN, w32::VK_CONTROL, 0);
  // Checked before HandleAll: the modifier flags change during the send, while the widget calls
  // wait for the queue.
  EXPECT_TRUE(app->ctrlDown);
  Send(w32::WM_SYSKEYDOWN, w32::VK_MENU, 0);
  EXPECT_TRUE(app->altDown);
  Send(w32::WM_CHAR, 0xE9, 0);
  Send(w32::WM_KEYUP, w32::VK_CONTROL, 0);
  EXPECT_FALSE(app->ctrlDown);
  HandleAll();
  EXPECT_EQ(app->widgets().calls,
            (std::vector<std::string>{"KeyDown 17", "KeyDown 18", "KeyChar 233", "KeyUp 17"}));
}

TEST_F(WindowProcedure, MinimisingAndDeactivatingInAnyOrderEndUnmutedWithOneCallPerChange) {
  const std::vector<std::vector<std::pair<w32::UINT, w32::WPARAM>>> orders = {
      {{w32::WM_SIZE, w32::SIZE_MINIMIZED},
       {w32::WM_ACTIVATEAPP, 0},
       {w32::WM_SIZE, w32::SIZE_RESTORED},
       {w32::WM_ACTIVATEAPP, 1}},
      {{w32::WM_ACTIVATEAPP, 0},
       {w32::WM_SIZE, w32::SIZE_MINIMIZED},
       {w32::WM_ACTIVATEAPP, 1},
       {w32::WM_SIZE, w32::SIZE_RESTORED}},
      {{w32::WM_SIZE, w32::SIZE_MINIMIZED},
       {w32::WM_ACTIVATEAPP, 0},
       {w32::WM_ACTIVATEAPP, 1},
       {w32::WM_SIZE, w32::SIZE_RESTORED}},
  };
  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    TestApp local;
    wexo_test::AttachMainWindow(local);
    for (auto [message, wParam] : orders[i]) {
      w32::SendMessageA(local.mainWindow, message, wParam, 0);
      // Draining after each message makes every change take effect before the next arrives.
      while (local.HandleQueuedMessage()) {
      }
    }
    EXPECT_EQ(local.muteCount, 0);
    EXPECT_EQ(local.autoMuteCount, 0);
    // Minimising and deactivating overlap in each order, yet they count as one loss and one return
    // of focus, and both mute counters come back to zero.
    EXPECT_EQ(local.lostFocus, 1);
    EXPECT_EQ(local.gotFocus, 1);
    EXPECT_FALSE(local.minimized);
    EXPECT_FALSE(local.iconic);
  }
}

TEST_F(WindowProcedure, PlaybackIgnoresRealInputButAcceptsTheClose) {
  // During playback the key, the move and the minimising have no effect, even after draining; only
  // the close gets through.
  app->playingDemo = true;
  Send(w32::WM_KEYDOWN, 'A', 0);
  Send(w32::WM_MOUSEMOVE, 0, 0x00100010);
  Send(w32::WM_SIZE, w32::SIZE_MINIMIZED, 0);
  HandleAll();
  EXPECT_TRUE(app->widgets().calls.empty());
  EXPECT_FALSE(app->minimized);
  Send(w32::WM_CLOSE);
  HandleAll();
  EXPECT_TRUE(app->shutDown);
  EXPECT_TRUE(app->closedByUser);
}

TEST_F(WindowProcedure, EndSessionShutsDownOnlyWhenTheSessionEnds) {
  // wParam tells whether the session really ends. The shutdown happens within the send, with no
  // queue handling, and does not count as closed by the user.
  Send(w32::WM_ENDSESSION, 0, 0);
  EXPECT_FALSE(app->shutDown);
  Send(w32::WM_ENDSESSION, 1, 0);
  EXPECT_TRUE(app->shutDown);
  EXPECT_FALSE(app->closedByUser);
}

TEST_F(WindowProcedure, ScreenSaverAndMonitorPowerWaitForTheLoading) {
  w32::ShowWindow(app->mainWindow, w32::SW_SHOW);
  w32::SetActiveWindow(app->mainWindow);
  struct Case {
    bool loaded;
    bool windowedActual;
    bool screenSaver;
    bool powerReachesDefault;
  };
  // The screen saver is allowed only when loading is complete and the app is windowed; the first
  // and last rows each lack one of the two.
  for (Case c : {Case{false, true, false, false}, Case{true, true, true, true},
                 Case{true, false, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.loaded << c.windowedActual);
    app->loadCompleted = c.loaded;
    app->windowedActual = c.windowedActual;
    // The desktop asks the active window once a second.
    sandbox.clock.Advance(1500);
    w32::MSG message;
    while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageA(&message);
    }
    EXPECT_EQ(sandbox.host.ScreenSaverAllowed(), c.screenSaver);
    // Cleared for each row, so a non-zero tick can come only from this row's request. It is noted
    // even before loading is complete.
    app->monitorPowerRequestTick = 0;
    Send(w32::WM_SYSCOMMAND, w32::SC_MONITORPOWER, 2);
    EXPECT_NE(app->monitorPowerRequestTick, 0u);
  }
}

TEST_F(WindowProcedure, AltKeysTheApplicationHandlesAreSwallowed) {
  // An answer of 0 tells Windows that the key was processed.
  EXPECT_EQ(Send(w32::WM_SYSCHAR, 'R', 0), 0);
  EXPECT_EQ(Send(w32::WM_SYSCHAR, '\r', 0), 0);
  EXPECT_TRUE(app->SwallowsAltKey('r'));
  EXPECT_FALSE(app->SwallowsAltKey('x'));
}

// A key whose release was lost on its way is released to the widgets once, however often the
// application looks, and the release goes into the demo being made as if it had come.
TEST_F(WindowProcedure, ALostReleaseIsReleasedOnceAndRecorded) {
  app->recording = true;
  // Both keys go in through the sandbox's host instead of Send, so the host knows them as held and
  // can later let one go without an event.
  sandbox.host.Inject(app->mainWindow, Wexo::headless::KeyEvent(true, SDLK_b, SDL_SCANCODE_B));
  sandbox.host.Inject(app->mainWindow, Wexo::headless::KeyEvent(true, SDLK_c, SDL_SCANCODE_C));
  w32::MSG message{};
  while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageA(&message);
  HandleAll();
  sandbox.host.LetGoUnseen(SDL_SCANCODE_B);
  // The second look comes before the first release has been handled and must not add another. C is
  // still held, so only B (66) gets a KeyUp.
  app->ReleaseKeysLetGo();
  app->ReleaseKeysLetGo();
  HandleAll();
  EXPECT_EQ(app->widgets().calls, (std::vector<std::string>{"KeyDown 66", "KeyDown 67", "KeyUp 66"}));
  std::vector<std::pair<w32::UINT, w32::WPARAM>> recorded;
  for (const w32::MSG& m : app->fakeDemo().recorded) recorded.emplace_back(m.message, m.wParam);
  EXPECT_EQ(recorded, (std::vector<std::pair<w32::UINT, w32::WPARAM>>{
                          {w32::WM_KEYDOWN, 'B'}, {w32::WM_KEYDOWN, 'C'}, {w32::WM_KEYUP, 'B'}}));
}

TEST_F(WindowProcedure, RecordingWritesQueuedMessagesButNotTheModeSwitchKey) {
  app->recording = true;
  app->forcedFullScreen = true;  // Alt+Enter is an ordinary key then
  Send(w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
  Send(w32::WM_KEYDOWN, 'B', 0);
  Send(w32::WM_ACTIVATEAPP, 1, 0);
  HandleAll();
  // Activation of another window is not recorded.
  w32::HWND other = w32::CreateWindowExA(0, "MainWindow", "other", w32::WS_POPUP, 0, 0, 10, 10,
                                         nullptr, nullptr, nullptr, nullptr);
  // The second window carries the same app pointer, so what sets its activation apart is the
  // window it was sent to.
  w32::SetWindowLongPtrA(other, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(app.get()));
  w32::SendMessageA(other, w32::WM_ACTIVATEAPP, 1, 0);
  HandleAll();
  std::vector<w32::UINT> recorded;
  for (const w32::MSG& m : app->fakeDemo().recorded) recorded.push_back(m.message);
  // Two activations were sent but one is expected, the main window's. The Alt+Enter key-down is in
  // the list because full screen is forced.
  EXPECT_EQ(recorded,
            (std::vector<w32::UINT>{w32::WM_SYSKEYDOWN, w32::WM_KEYDOWN, w32::WM_ACTIVATEAPP}));
}

}  // namespace

// Screen-saver mode: the message filter's table of what ends the saver, and the windowed idle
// check's threshold, suspension and return.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ScreenSaver.h"
#include "app/WexoAppBase.h"
#include "platform/testing/faults_ui.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Packs a position the way mouse messages carry it, with x in the low word and y in the high word:
// (9, 9) becomes 0x00090009. The masks keep a negative x from spilling into y.
w32::LPARAM Point(int x, int y) {
  return static_cast<w32::LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                  static_cast<std::uint32_t>(x & 0xFFFF));
}

class ScreenSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filter's state is shared by the process and not held in the app, so it is reset both
    // before and after each test.
    Wexo::ResetScreenSaverState();
    wexo_test::AttachMainWindow(*app);
    other = w32::CreateWindowExA(0, "MainWindow", "other", w32::WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    // Five seconds back lies well outside the one-second grace after a power-off request. Tests of
    // the grace set their own tick.
    app->monitorPowerRequestTick = w32::GetTickCount() - 5000;
  }
  void TearDown() override {
    app->loaderFinished = true;
    Wexo::ResetScreenSaverState();
  }

  struct Outcome {
    bool handled;
    bool closePosted;
  };
  // Runs one message through the filter and reports whether it was swallowed and whether it caused
  // a WM_CLOSE to be posted. A null window stands for the main window.
  Outcome Filter(w32::UINT message, w32::WPARAM wParam = 0, w32::LPARAM lParam = 0,
                 w32::HWND window = nullptr) {
    if (window == nullptr) window = app->mainWindow;
    // A value the filter would not produce by chance, so the check for 0 proves that a swallowed
    // message also had its result written.
    w32::LRESULT result = 12345;
    const bool handled =
        Wexo::ScreenSaverFilter(app.get(), window, message, wParam, lParam, result);
    if (handled) {
      EXPECT_EQ(result, 0);
    }
    bool posted = false;
    w32::MSG msg;
    // Empties the queue completely, so a close posted by one call is not counted for the next.
    while (w32::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      posted = posted || msg.message == w32::WM_CLOSE;
    }
    return {handled, posted};
  }

  AppSandbox sandbox;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
  w32::HWND other = nullptr;
};

TEST_F(ScreenSaver, JitterIsSwallowedAndTheFourthMoveToANewPlaceEndsTheSaver) {
  EXPECT_FALSE(Filter(w32::WM_CREATE).handled);
  // The cursor starts at (0, 0): moves there do not count.
  for (int i = 0; i < 3; ++i) {
    Outcome same = Filter(w32::WM_MOUSEMOVE, 0, Point(0, 0));
    EXPECT_TRUE(same.handled);
    EXPECT_FALSE(same.closePosted);
  }
  // Three moves, each to a new place, are still taken as jitter. The fourth move, to (9, 9), is
  // passed on and posts the close.
  for (int i = 1; i <= 3; ++i) {
    Outcome move = Filter(w32::WM_MOUSEMOVE, 0, Point(i, i));
    EXPECT_TRUE(move.handled) << i;
    EXPECT_FALSE(move.closePosted) << i;
  }
  Outcome fourth = Filter(w32::WM_MOUSEMOVE, 0, Point(9, 9));
  EXPECT_FALSE(fourth.handled);
  EXPECT_TRUE(fourth.closePosted);
  // Once closing, everything passes.
  EXPECT_FALSE(Filter(w32::WM_SYSCOMMAND, w32::SC_CLOSE).handled);
  // A further new position posts no second close and is no longer swallowed, because the filter is
  // already closing.
  EXPECT_FALSE(Filter(w32::WM_MOUSEMOVE, 0, Point(1, 1)).handled);
}

TEST_F(ScreenSaver, FilterTable) {
  struct Case {
    const char* name;
    w32::UINT message;
    w32::WPARAM wParam;
    bool otherWindow;
    bool justPoweredOff;
    Outcome expected;
  };
  // The expected pair is {handled, closePosted}. Messages that end the saver are passed on as
  // well, so they read {false, true}. The saver command carries extra low bits because Windows
  // uses the low four bits of a WM_SYSCOMMAND value itself, and they have to be masked off before
  // comparing.
  const std::vector<Case> cases = {
      {"key", w32::WM_KEYDOWN, 'A', false, false, {false, true}},
      {"system key", w32::WM_SYSKEYDOWN, w32::VK_MENU, false, false, {false, true}},
      {"left button", w32::WM_LBUTTONDOWN, 0, false, false, {false, true}},
      {"right button", w32::WM_RBUTTONDOWN, 0, false, false, {false, true}},
      {"middle button", w32::WM_MBUTTONDOWN, 0, false, false, {false, true}},
      {"close", w32::WM_CLOSE, 0, false, false, {false, true}},
      {"deactivation", w32::WM_ACTIVATEAPP, 0, false, false, {false, true}},
      {"window deactivation", w32::WM_ACTIVATE, 0, false, false, {false, true}},
      {"frame deactivation", w32::WM_NCACTIVATE, 0, false, false, {false, true}},
      {"activation passes", w32::WM_ACTIVATEAPP, 1, false, false, {false, false}},
      {"next window swallowed", w32::WM_SYSCOMMAND, w32::SC_NEXTWINDOW, false, false, {true, false}},
      {"previous window swallowed", w32::WM_SYSCOMMAND, w32::SC_PREVWINDOW, false, false, {true, false}},
      {"close command swallowed", w32::WM_SYSCOMMAND, w32::SC_CLOSE, false, false, {true, false}},
      {"saver command swallowed", w32::WM_SYSCOMMAND, w32::SC_SCREENSAVE | 3, false, false, {true, false}},
      {"other command passes", w32::WM_SYSCOMMAND, w32::SC_MONITORPOWER, false, false, {false, false}},
      {"key for another window", w32::WM_KEYDOWN, 'A', true, false, {false, false}},
      {"deactivation after power-off", w32::WM_ACTIVATEAPP, 0, false, true, {false, false}},
      {"close after power-off", w32::WM_CLOSE, 0, false, true, {false, false}},
      {"key after power-off still ends", w32::WM_KEYDOWN, 'A', false, true, {false, true}},
      {"paint passes", w32::WM_PAINT, 0, false, false, {false, false}},
      {"any value passes", 0xFFFFFFFFu, ~w32::WPARAM{0}, false, false, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row that ends the saver leaves the filter in its closing state, where everything passes.
    // Without the reset the rows after it would be tested against that state.
    Wexo::ResetScreenSaverState();
    // The two sides of the limit: a request 999 ms old is still within the grace, one 1000 ms old
    // is not.
    app->monitorPowerRequestTick = w32::GetTickCount() - (c.justPoweredOff ? 999 : 1000);
    Outcome got = Filter(c.message, c.wParam, 0, c.otherWindow ? other : nullptr);
    EXPECT_EQ(got.handled, c.expected.handled);
    EXPECT_EQ(got.closePosted, c.expected.closePosted);
  }
}

TEST_F(ScreenSaver, RightAfterAPowerOffRequestMovesPassAndEndNothing) {
  app->monitorPowerRequestTick = w32::GetTickCount() - 999;
  // The fourth move to a new position would end the saver; within the grace it passes.
  for (int i = 1; i <= 5; ++i) {
    Outcome move = Filter(w32::WM_MOUSEMOVE, 0, Point(10 * i, i));
    // Moves 1 to 3 are swallowed as jitter as usual. From the fourth on they pass unhandled, and
    // the grace holds back the close.
    EXPECT_EQ(move.handled, i < 4) << i;
    EXPECT_FALSE(move.closePosted) << i;
  }
  // One more millisecond makes the request 1000 ms old. The moves counted during the grace still
  // stand, so the very next one ends the saver.
  sandbox.clock.Advance(1);
  EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(99, 99)).closePosted);
}

TEST_F(ScreenSaver, TheCursorIsTakenAtTheFirstCreateOnly) {
  w32::SetCursorPos(40, 30);
  EXPECT_FALSE(Filter(w32::WM_CREATE).handled);
  // Moving the cursor between the two creates would show a second reading: (7, 7) would then be
  // the resting place and the jitter checks below would come out differently.
  w32::SetCursorPos(7, 7);
  EXPECT_FALSE(Filter(w32::WM_CREATE).handled);
  // (40, 30) is where the cursor was: staying there is no move, (7, 7) is.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(40, 30)).handled);
  EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(7, 7)).handled);
  // Going back to (40, 30) counts as a move again, so each position is compared with the one
  // before it and not with the starting point. These are moves one to three, and the next one
  // closes.
  EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(40, 30)).handled);
  EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(7, 7)).handled);
  EXPECT_TRUE(Filter(w32::WM_MOUSEMOVE, 0, Point(40, 30)).closePosted);
}

TEST_F(ScreenSaver, TheWindowProcedureRunsTheFilterOnlyInScreenSaverMode) {
  for (int i = 1; i <= 3; ++i) {
    // Sent straight to the window procedure, so no message loop is needed. Each move goes to a new
    // place, which keeps the three separate.
    EXPECT_EQ(w32::SendMessageA(app->mainWindow, w32::WM_MOUSEMOVE, 0, Point(i, 0)), 0);
  }
  // Not in the mode: the moves were queued for the widgets.
  EXPECT_EQ(app->Queued().size(), 3u);
  app->screenSaverMode = true;
  w32::SendMessageA(app->mainWindow, w32::WM_MOUSEMOVE, 0, Point(50, 50));
  // Still three: in the mode the filter swallows this first move before it can reach the widgets'
  // queue.
  EXPECT_EQ(app->Queued().size(), 3u);
}

TEST_F(ScreenSaver, IdleThresholdFollowsTheSystemTimeout) {
  app->windowedActual = true;
  struct Case {
    int timeout;
    std::uint32_t threshold;
  };
  // The threshold is the system timeout in milliseconds less two seconds, but at least 1000. So
  // 600 s gives 598000, while 2 s and 1 s would give 0 and -1000 and are both raised to 1000.
  for (const Case& c : {Case{2, 1000}, Case{1, 1000}, Case{600, 598000}}) {
    Wexo::ResetScreenSaverState();
    w32::testing::ScriptScreenSaver saver(true, c.timeout);
    Wexo::CheckScreenSaverTimeout(*app, 20000);
    EXPECT_EQ(Wexo::ScreenSaverIdleThreshold(), c.threshold) << c.timeout;
  }
}

TEST_F(ScreenSaver, AnIdleWindowedRunSuspendsAndInputBringsItBackWithOneRedraw) {
  app->windowedActual = true;
  app->lastInputTime = 20000;
  {
    // The desktop's saver is off: however long the idle time, nothing is suspended.
    w32::testing::ScriptScreenSaver off(false, 2);
    // By this time 180 seconds have passed without input, far beyond the two-second timeout, so
    // only the saver being off prevents the suspension.
    Wexo::CheckScreenSaverTimeout(*app, 200000);
    EXPECT_FALSE(Wexo::gIdleSuspended);
  }
  Wexo::ResetScreenSaverState();
  // A timeout of 10 s gives a threshold of 8000 ms. With the last input at 20000, the check at
  // 25000 finds 5000 ms idle and the one at 28001 finds 8001, just past the limit.
  w32::testing::ScriptScreenSaver saver(true, 10);
  Wexo::CheckScreenSaverTimeout(*app, 25000);
  EXPECT_FALSE(Wexo::gIdleSuspended);
  Wexo::CheckScreenSaverTimeout(*app, 28001);
  EXPECT_TRUE(Wexo::gIdleSuspended);

  // Suspended: no update runs and nothing is drawn.
  app->loadCompleted = true;
  const int updates = app->updateCount;
  app->RunUpdate();
  EXPECT_EQ(app->updateCount, updates);

  // Only 1000 ms idle at the next check, which ends the suspension and asks for one full redraw.
  app->lastInputTime = 29000;
  Wexo::CheckScreenSaverTimeout(*app, 30000);
  EXPECT_FALSE(Wexo::gIdleSuspended);
  EXPECT_EQ(app->widgets().Count("InvalidateAll"), 1);

  // Screen-saver mode and full screen never suspend.
  for (bool saverMode : {true, false}) {
    Wexo::ResetScreenSaverState();
    app->screenSaverMode = saverMode;
    // Tying the two flags together tests each reason alone: first a windowed run in screen-saver
    // mode, then a full-screen run outside it. The idle time is far beyond the threshold in both.
    app->windowedActual = saverMode;
    Wexo::CheckScreenSaverTimeout(*app, 900000);
    EXPECT_FALSE(Wexo::gIdleSuspended);
  }
}

TEST_F(ScreenSaver, ASuspendedLoopSleepsOncePerPeriodDrawsNothingAndStillHearsAClose) {
  app->windowedActual = true;
  app->loadCompleted = true;
  app->loopRunning = true;
  w32::testing::ScriptScreenSaver saver(true, 10);
  app->lastInputTime = w32::GetTickCount();
  // 20 seconds without input against a threshold of 8, so the single check below suspends the run.
  sandbox.clock.Advance(20000);
  Wexo::CheckScreenSaverTimeout(*app, w32::GetTickCount());
  ASSERT_TRUE(Wexo::gIdleSuspended);

  const int updates = app->updateCount;
  const int sleeps = app->sleepCount;
  const int renders = app->widgets().Count("Render");
  const std::uint32_t start = w32::GetTickCount();
  for (int step = 0; step < 200; ++step) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_TRUE(Wexo::gIdleSuspended);
  EXPECT_EQ(app->updateCount, updates);
  EXPECT_EQ(app->widgets().Count("Render"), renders);
  EXPECT_TRUE(app->framesAfter.empty());
  // Each sleep lasts one update period of the manual clock.
  const int slept = app->sleepCount - sleeps;
  // Guards the equation that follows, which would also hold for a loop that never slept: zero
  // sleeps and zero time.
  EXPECT_GT(slept, 10);
  EXPECT_EQ(w32::GetTickCount() - start, static_cast<std::uint32_t>(slept * app->frameTime));

  w32::PostMessageA(app->mainWindow, w32::WM_CLOSE, 0, 0);
  for (int step = 0; step < 10 && !app->shutDown; ++step) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_TRUE(app->shutDown);
}

TEST(ScreenSaverRun, StartsWithoutTheCursorTheMarkerOrTheSingleInstanceRule) {
  AppSandbox sandbox;
  Wexo::ResetScreenSaverState();
  auto app = std::make_unique<TestApp>();
  app->commandLineGiven = true;
  app->registryKey = "WexoSaverRun";
  app->screenSaverMode = true;
  // The rule has to be on beforehand, otherwise finding it off after Init would prove nothing.
  ASSERT_TRUE(app->singleInstance);
  app->Init();
  EXPECT_FALSE(app->singleInstance);
  EXPECT_EQ(app->cursorNumber, 11) << "no cursor over the saver";
  // A second app with the same registry key reads the store independently. The unfinished-run
  // marker must be missing altogether, not merely 0.
  TestApp reader;
  reader.registryKey = "WexoSaverRun";
  int marker = -1;
  EXPECT_FALSE(reader.LoadSettingInt("InProgress", marker));
  app->Shutdown();
  // The app is destroyed before the shared saver state is reset, so nothing it does on its way out
  // can leave state behind for later tests.
  app.reset();
  Wexo::ResetScreenSaverState();
}

}  // namespace

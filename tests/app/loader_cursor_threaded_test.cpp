// The real cursor thread on the real clock: it follows the pointer while the main thread is
// held up, and ends within a pass of the shutdown.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "platform/w32/sync.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"
#include "tests/support/app/AppTestKit.h"

namespace {

// The application's surroundings without the manual clock, whose sleeps would let the cursor
// thread run time forward for everyone.
struct RealClockSandbox {
  wexo_test::ScratchFolder scratch;
  w32::testing::NullHostSession host;
  w32::testing::ThrowOnExit exits;
  w32::testing::RegistryFolder registry{scratch.path() + "/config"};
};

// The display's cursor position, read as the display itself does.
w32::POINT DisplayCursor(Wexo::DDInterface& display) {
  w32::EnterCriticalSection(&display.mCritSect.mCriticalSection);
  w32::POINT at{display.mCursorX, display.mCursorY};
  w32::LeaveCriticalSection(&display.mCritSect.mCriticalSection);
  return at;
}

// Polls without asserting any duration; the bound only keeps a broken thread from hanging the
// test run.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 20000 && !condition(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

TEST(CursorThread, FollowsThePointerDuringALongDrawAndEndsAfterShutdown) {
  RealClockSandbox sandbox;
  auto app = std::make_unique<wexo_test::TestApp>();
  wexo_test::AttachMainWindow(*app);
  app->display = new Wexo::DDInterface(app.get());
  // The last frame ended long ago and the next one is not coming: the main thread is drawing.
  app->drawCount = 1;
  app->nextDrawAllowed = w32::timeGetTime() - 1000;

  app->LaunchCursorWatcher();
  app->LaunchCursorWatcher();  // once only
  ASSERT_TRUE(app->cursorThreadRunning);
  for (int step = 1; step <= 3; ++step) {
    w32::POINT screen{50 * step, 20 * step};
    w32::ClientToScreen(app->mainWindow, &screen);
    sandbox.host.SetPointer(screen.x, screen.y);
    EXPECT_TRUE(WaitFor([&] {
      w32::POINT at = DisplayCursor(*app->display);
      return at.x == 50 * step && at.y == 20 * step;
    })) << "step " << step;
  }

  app->shutDown = true;
  EXPECT_TRUE(WaitFor([&] { return !app->cursorThreadRunning; }));
  app->loaderFinished = true;
}

}  // namespace

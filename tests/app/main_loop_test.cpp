// The fixed-step loop on the manual clock: catch-up after a stall, the frame rhythm, sleeping,
// speed, pausing, the loading spacing, declined updates, deferred deletion and statistics.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <regex>
#include <vector>

#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// A widget that reports its own destruction by setting a flag the test owns. The flag must outlive
// the widget, which matters because the app may delete a queued widget several steps after it was
// handed over.
class DeathWatch : public Wexo::Widget {
 public:
  explicit DeathWatch(bool* dead) : dead_(dead) {}
  ~DeathWatch() override { *dead_ = true; }

 private:
  bool* dead_;
};

class MainLoop : public ::testing::Test {
 protected:
  // The tick count the manual clock starts from, which MainLoopAcrossWrap replaces with its
  // parameter.
  explicit MainLoop(w32::DWORD startTicks = 0x10000) : sandbox_(startTicks) {}

  // Puts the app past loading, so frames follow the normal rhythm. Tests about loading set this
  // back to false before their first step.
  void SetUp() override { app->loadCompleted = true; }
  void TearDown() override {
    // No loading thread runs in these tests: let the destructor's wait end.
    app->loaderFinished = true;
    // These flags are globals rather than members of the app, so a suspension left set here would
    // carry over into the next test of the process.
    Wexo::gIdleSuspended = false;
    Wexo::gDisplayLost = false;
  }

  // Steps until the clock moved (a sleep that is not 0); the milliseconds it moved, or -1 when
  // the budget ran out first.
  long long RunUntilSleep(int budget = 2000) {
    // Elapsed() counts nanoseconds, hence the division by 1000000 below. Whatever moves the clock
    // inside AppStep is included, so a render hook that advances it ends the wait too and adds to
    // the result.
    const std::uint64_t start = sandbox_.clockOverride.Elapsed();
    for (int i = 0; i < budget; ++i) {
      bool updated = false;
      app->AppStep(updated);
      std::uint64_t now = sandbox_.clockOverride.Elapsed();
      if (now != start) return static_cast<long long>((now - start) / 1000000);
    }
    // No real duration can be negative, so a loop that never sleeps fails the comparison instead
    // of hanging the test.
    return -1;
  }

  // Frames relative to the update count at the call.
  std::vector<int> FramesSince(int base) const {
    std::vector<int> frames;
    for (int update : app->framesAfter) {
      // The comparison is strict: a frame drawn at the base count itself belongs to the time
      // before the call and is left out.
      if (update > base) frames.push_back(update - base);
    }
    return frames;
  }

  // The sandbox's clock, replaced by one started where the test wants it.
  struct Sandbox {
    // The box is built first, so its own clock is in place before clockOverride takes over.
    // Destruction runs the other way round and removes the override first.
    explicit Sandbox(w32::DWORD startTicks) : box(), clockOverride(startTicks) {}
    AppSandbox box;
    w32::testing::ManualClock clockOverride;
  };

  // Declared before the app, so the app is created under the replaced clock and destroyed while
  // that clock still exists.
  Sandbox sandbox_;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
};

class MainLoopAcrossWrap : public MainLoop, public ::testing::WithParamInterface<w32::DWORD> {
 protected:
  MainLoopAcrossWrap() : MainLoop(GetParam()) {}
};

TEST_P(MainLoopAcrossWrap, StallCatchesUpTwentyUpdatesWithFramesBetween) {
  // Running to the first sleep brings the loop to a known resting point. The 10 ms slept is one
  // update period at normal speed.
  ASSERT_EQ(RunUntilSleep(), 10);
  const int base = app->updateCount;
  const std::size_t framesBefore = app->framesAfter.size();
  // A stall of 1000 ms is worth 100 periods of 10 ms, yet 20 updates (200 ms) are expected. The
  // rest of the backlog is dropped, as the next sleep is a full period again.
  sandbox_.clockOverride.Advance(1000);
  EXPECT_EQ(RunUntilSleep(), 10);
  EXPECT_EQ(app->updateCount - base, 20);
  // Cut by position rather than by update count, so a frame drawn before any catch-up update would
  // show up as 0 instead of being filtered out.
  std::vector<int> frames(app->framesAfter.begin() + static_cast<long>(framesBefore),
                          app->framesAfter.end());
  for (int& f : frames) f -= base;
  // Nine updates pass before a frame is forced, and nine more before the second. The last frame
  // follows the two updates that remain of the twenty.
  EXPECT_EQ(frames, (std::vector<int>{9, 18, 20}));
}

TEST_P(MainLoopAcrossWrap, QuarterSpeedRunsFiveLongerPeriods) {
  ASSERT_EQ(RunUntilSleep(), 10);
  // A quarter of the speed stretches the period from 10 to 40 ms. The same 200 ms of catch-up then
  // holds 5 updates, and frames come after every second one, with a last frame after the fifth.
  app->speed = 0.25;
  const int base = app->updateCount;
  sandbox_.clockOverride.Advance(1000);
  EXPECT_EQ(RunUntilSleep(), 40);
  EXPECT_EQ(app->updateCount - base, 5);
  EXPECT_EQ(FramesSince(base), (std::vector<int>{2, 4, 5}));
}

// The second start lies 500 ms before the 32-bit tick count returns to 0, so the 1000 ms stall
// crosses the wrap. Comparing tick values directly, instead of their unsigned difference, would
// break there.
INSTANTIATE_TEST_SUITE_P(Clock, MainLoopAcrossWrap,
                         ::testing::Values(0x10000u, 0xFFFFFFFFu - 499u));

TEST_F(MainLoop, BeforeTheHandOverTwentyUpdatesRunBeforeOneFrame) {
  // The loading phase is set up through flags alone. With the loader marked as started and
  // running, the steps have no reason to launch a thread.
  app->loadCompleted = false;
  app->loaderStarted = true;
  app->loaderRunning = true;
  ASSERT_EQ(RunUntilSleep(), 10);
  sandbox_.clockOverride.Advance(1000);
  const int base = app->updateCount;
  RunUntilSleep();
  EXPECT_EQ(app->updateCount - base, 20);
  // The same backlog as after loading gives a single frame at the end, not the 9, 18, 20 rhythm.
  EXPECT_EQ(FramesSince(base), (std::vector<int>{20}));
}

TEST_F(MainLoop, IdleSleepsTheRestOfThePeriodAndDrawsNothing) {
  // Sets the loop's position by hand, with no drawing due and an empty accumulator, so that the
  // single step allowed below reaches the sleep. Of the 10 ms period 3 have passed, which leaves
  // 7.
  app->stepState = 1;
  app->updatedSinceDraw = false;
  app->lastAccumulateTime = w32::timeGetTime();
  app->updateAccumulator = 0;
  sandbox_.clockOverride.Advance(3);
  EXPECT_EQ(RunUntilSleep(1), 7);
  EXPECT_EQ(app->updateCount, 0);
  EXPECT_TRUE(app->framesAfter.empty());
  EXPECT_EQ(app->sleepCount, 1);
}

// The demo keys multiply and divide the speed without bound.
TEST_F(MainLoop, SpeedsBeyondEveryCountRunWithoutOverflow) {
  ASSERT_EQ(RunUntilSleep(), 10);
  for (const double speed : {1e300, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(speed);
    // Every period is over at once: the largest pass count forces no frame in between.
    app->speed = speed;
    const int base = app->updateCount;
    const std::size_t frames = app->framesAfter.size();
    // Half a normal period: at normal speed this would not make an update due, so the updates
    // counted below come from the raised speed.
    sandbox_.clockOverride.Advance(5);
    for (int i = 0; i < 200; ++i) {
      bool updated = false;
      app->AppStep(updated);
    }
    EXPECT_GE(app->updateCount - base, 40);
    EXPECT_EQ(app->framesAfter.size(), frames);
  }
  {
    SCOPED_TRACE("a period longer than any sleep");
    // The period would be 10 / 1e-300 ms, far outside any integer. The sleep must be capped at the
    // largest int, which the manual clock passes in no real time.
    app->speed = 1e-300;
    app->loaderRunning = true;
    app->updatedSinceDraw = false;
    EXPECT_EQ(RunUntilSleep(), std::numeric_limits<int>::max());
    app->loaderRunning = false;
  }
}

TEST_F(MainLoop, StoppedTimeRunsNoUpdateButStillDeletesQueuedWidgets) {
  struct Case {
    double speed;
    bool paused;
  };
  // Zero speed, negative speed and a pause at normal speed all have to stop the updates without
  // blocking the rest of the step.
  for (Case c : {Case{0.0, false}, Case{-1.0, false}, Case{1.0, true}}) {
    SCOPED_TRACE(c.speed);
    TestApp local;
    local.loadCompleted = true;
    local.speed = c.speed;
    local.paused = c.paused;
    bool dead = false;
    // Queued as if from inside a step. Going back to depth 0 makes the following AppStep the
    // outermost one, which is then free to delete the widget.
    local.stepDepth = 1;
    local.DeferDeleteWidget(new DeathWatch(&dead));
    local.stepDepth = 0;
    sandbox_.clockOverride.Advance(500);
    for (int i = 0; i < 20; ++i) {
      bool updated = false;
      local.AppStep(updated);
    }
    EXPECT_EQ(local.updateCount, 0);
    EXPECT_TRUE(dead);
  }
}

TEST_F(MainLoop, WhileLoadingFramesAreSpacedAndTheStepYieldsTwiceItsTime) {
  app->loadCompleted = false;
  app->loaderStarted = true;
  app->loaderRunning = true;
  for (int i = 0; i < 400; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  ASSERT_GE(app->frameTimes.size(), 4u);
  // Starts at the second interval; the spacing between the first two frames is left unchecked.
  for (std::size_t i = 2; i < app->frameTimes.size(); ++i) {
    EXPECT_GE(app->frameTimes[i] - app->frameTimes[i - 1], 50u) << i;
  }

  struct Case {
    w32::DWORD render;
    w32::DWORD extra;
  };
  // The yield is twice the render time, up to 250 ms: 40 gives 80, while 200 would give 400 and is
  // cut to 250. RunUntilSleep also counts the render itself, so the totals are 120 and 450.
  for (Case c : {Case{40, 80}, Case{200, 250}}) {
    SCOPED_TRACE(c.render);
    app->recorder->onRender = [&] { sandbox_.clockOverride.Advance(c.render); };
    app->stepState = 1;
    app->updatedSinceDraw = true;
    app->passCount = 0;
    app->lastAccumulateTime = w32::timeGetTime();
    app->updateAccumulator = 0;
    // Permits a frame right now. Otherwise the loading spacing could hold it back and the single
    // step would measure no render.
    app->nextDrawAllowed = w32::timeGetTime();
    EXPECT_EQ(RunUntilSleep(1), static_cast<long long>(c.render + c.extra));
    // The hook refers to the loop's own Case variable, so it must be gone before that variable is.
    app->recorder->onRender = nullptr;
  }
}

TEST_F(MainLoop, IdleSuspensionBeforeTheHandOverStillHandlesACloseAndSleeps) {
  wexo_test::AttachMainWindow(*app);
  app->loadCompleted = false;
  app->loaderStarted = true;
  app->loaderRunning = true;
  Wexo::gIdleSuspended = true;
  sandbox_.clockOverride.Advance(500);
  // Repeated cycles show that the loop keeps sleeping one period at a time, even with 500 ms of
  // backlog, instead of spinning or trying to catch up.
  for (int cycle = 0; cycle < 3; ++cycle) EXPECT_EQ(RunUntilSleep(20), 10) << cycle;
  EXPECT_EQ(app->updateCount, 0);
  // Posted rather than sent, so the close takes effect only if the suspended loop still fetches
  // messages.
  w32::PostMessageA(app->mainWindow, w32::WM_CLOSE, 0, 0);
  for (int i = 0; i < 10 && !app->shutDown; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_TRUE(app->shutDown);
  EXPECT_TRUE(app->closedByUser);
}

TEST_F(MainLoop, DemoRecordDueDuringAJumpIsPlayedAndTheJumpFinishes) {
  app->playingDemo = true;
  app->jumpTargetUpdate = 50;
  // Due in the middle of the jump from 0 to 50, so the jump has to stop for the record and then go
  // on.
  app->fakeDemo().dueAt = 10;
  for (int i = 0; i < 500 && app->updateCount < 50; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_EQ(app->updateCount, 50);
  EXPECT_GT(app->fakeDemo().inputPlays, 0);
  EXPECT_EQ(app->fakeDemo().dueAt, -1);
}

TEST_F(MainLoop, DemoWaitingForTheLoaderKeepsPresenting) {
  app->playingDemo = true;
  app->loadCompleted = false;
  app->loaderStarted = true;
  app->loaderRunning = true;
  app->fakeDemo().reachedLoaderEnd = true;
  for (int i = 0; i < 600; ++i) {
    bool updated = false;
    app->AppStep(updated);
    // Adds a millisecond per step, so at least 600 ms pass in total. That leaves room for more
    // than the five frames required, even with 50 ms between them.
    sandbox_.clockOverride.Advance(1);
  }
  EXPECT_EQ(app->updateCount, 0);
  EXPECT_GE(app->framesAfter.size(), 5u);
}

TEST_F(MainLoop, WidgetsQueuedInANestedStepDieWhenThatStepEnds) {
  bool outerDead = false;
  bool innerDead = false;
  bool innerDeadAfterNestedStep = false;
  bool outerAliveAfterNestedStep = false;
  int depthOfInner = 0;
  int calls = 0;
  app->recorder->onUpdate = [&] {
    // The hook is entered again from within itself: RunUntilUpdated in the first call runs the
    // update that makes the second.
    ++calls;
    if (calls == 1) {
      app->DeferDeleteWidget(new DeathWatch(&outerDead));
      // A modal loop inside the update.
      app->RunUntilUpdated();
      // Sampled right after the nested loop returns, while the outer step is still open. The inner
      // widget must be gone by then and the outer one must not, since the code that queued it is
      // still running.
      innerDeadAfterNestedStep = innerDead;
      outerAliveAfterNestedStep = !outerDead;
    } else if (calls == 2) {
      // One level for the outer step and one for the nested step, hence 2.
      depthOfInner = app->stepDepth;
      app->DeferDeleteWidget(new DeathWatch(&innerDead));
    }
  };
  RunUntilSleep();
  // Makes updates due for the loop below in case the steps so far have run none.
  sandbox_.clockOverride.Advance(1000);
  bool updated = false;
  while (calls < 2) app->AppStep(updated);
  EXPECT_EQ(depthOfInner, 2);
  EXPECT_TRUE(innerDeadAfterNestedStep);
  EXPECT_TRUE(outerAliveAfterNestedStep);
  EXPECT_TRUE(outerDead);
}

TEST_F(MainLoop, StartAndInitDoNothingAfterShutdown) {
  app->shutDown = true;
  app->Init();
  app->Start();
  EXPECT_FALSE(app->initialized);
  EXPECT_EQ(app->mainWindow, nullptr);
  EXPECT_EQ(app->updateCount, 0);
  EXPECT_FALSE(app->loaderStarted);
}

TEST_F(MainLoop, StartRunsTheLoopAndWritesTheStatistics) {
  wexo_test::AttachMainWindow(*app);
  app->autoStartLoader = false;
  // Gives each render a cost of 2 ms. On the manual clock drawing would otherwise take no time,
  // and the draw time in the statistics could not start with a digit from 1 to 9.
  app->recorder->onRender = [&] { sandbox_.clockOverride.Advance(2); };
  app->recorder->onUpdate = [&] {
    // Shutting down from inside an update lets Start return by itself, and fixes the update count
    // in the text at exactly 30.
    if (app->updateCount == 30) app->Shutdown();
  };
  w32::testing::CaptureDebugOutput output;
  app->Start();
  EXPECT_FALSE(app->loopRunning);
  EXPECT_GE(app->updateCount, 30);
  std::string text = output.Text();
  std::regex lines(
      "Seconds       = [0-9.e+]+\r\n"
      "Sleep Count   = [0-9]+\r\n"
      "Update Count  = 30\r\n"
      "Draw Count    = [1-9][0-9]*\r\n"
      "Draw Time     = [1-9][0-9]*\r\n"
      // The cursor thread runs beside the loop and may present cursor moves on its own.
      "Screen Blt    = [0-9]+\r\n"
      "Avg FPS       = [1-9][0-9]*\r\n");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(text, match, lines)) << text;
}

}  // namespace

// Boxes and pop-ups shown from a thread other than the loop's: the loop's own state is restored
// by its next step, not by the other thread, and screen-saver log lines of several threads all
// reach the file whole.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Sleeps on the main thread, which serves the other thread's box, until `done` or a bound.
void ServeUntil(const std::atomic<bool>& done) {
  for (int i = 0; i < 100000 && !done.load(); ++i) w32::Sleep(1);
}

TEST(SystemDialogThreads, APopUpOfAnotherThreadIsFinishedByTheNextLoopStep) {
  AppSandbox sandbox;
  TestApp app;
  app.mainThreadId = w32::GetCurrentThreadId();
  app.loadCompleted = true;
  app.ctrlDown = true;
  app.updateAccumulator = 150;
  app.widgets().heldButtons = 1;

  std::atomic<bool> done{false};
  std::thread other([&] {
    app.ShowErrorPopupA("from another thread");
    done = true;
  });
  ServeUntil(done);
  ASSERT_TRUE(done.load());
  other.join();

  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "FATAL ERROR");
  EXPECT_FALSE(app.systemDialogShown);
  // Nothing of the loop's changed on the other thread.
  EXPECT_TRUE(app.ctrlDown);
  EXPECT_EQ(app.updateAccumulator, 150);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 0);
  EXPECT_EQ(app.widgets().Count("ReleaseHeldMouseButtons"), 0);

  bool updated = false;
  app.AppStep(updated);
  EXPECT_FALSE(app.ctrlDown);
  EXPECT_EQ(app.updateAccumulator, 0);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 1);
  EXPECT_EQ(app.widgets().Count("ReleaseHeldMouseButtons"), 1);
  app.AppStep(updated);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 1) << "finished once";

  // On the loop's own thread a box finishes at once.
  app.ctrlDown = true;
  app.ShowMessageBoxA("here", "caption", w32::MB_OK);
  EXPECT_FALSE(app.ctrlDown);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 2);
}

TEST(SystemDialogThreads, ScreenSaverLinesOfSeveralThreadsAllReachTheFile) {
  AppSandbox sandbox;
  char previous[1024] = {};
  w32::GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(w32::SetCurrentDirectoryA(sandbox.scratch.path().c_str()));
  std::ofstream(sandbox.scratch.path() + "/ScrError.txt") << "an older run\n";

  TestApp app;
  app.mainThreadId = w32::GetCurrentThreadId();
  app.screenSaverMode = true;
  constexpr int kThreads = 4;
  constexpr int kLines = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&app, t] {
      for (int i = 0; i < kLines; ++i) {
        app.ShowErrorPopupA("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  w32::SetCurrentDirectoryA(previous);

  EXPECT_TRUE(sandbox.host.Boxes().empty());
  std::ifstream log(sandbox.scratch.path() + "/ScrError.txt");
  std::vector<int> perThread(kThreads, 0);
  int lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
    const int t = line[7] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // The line is whole: the text, the time of day and the tick count.
    const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(perThread[t]);
    EXPECT_EQ(line.rfind(text + " ", 0), 0u) << line;
    EXPECT_EQ(line[text.size() + 3], ':') << line;
    ++perThread[t];
  }
  EXPECT_EQ(lines, kThreads * kLines) << "the older run's file was started anew, once";
}

}  // namespace

// The application across threads: a shutdown asked for on another thread, and the loading
// thread with its hand-over on the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/w32/kernel.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Drives the application loop by hand to check work that crosses threads. The first test calls
// Shutdown on a second thread and expects just a request flag until the main thread steps the
// loop. The second runs the loader on its own thread, joins it, and expects the load to count as
// complete once RunUpdate has run on the main thread.
TEST(AppThreads, AShutdownFromAnotherThreadIsCarriedOutByTheLoop) {
  AppSandbox sandbox;
  auto app = std::make_unique<TestApp>();
  app->loadCompleted = true;
  app->mainThreadId = w32::GetCurrentThreadId();
  std::thread other([&] { app->Shutdown(); });
  other.join();
  EXPECT_TRUE(app->quitRequested);
  EXPECT_FALSE(app->shutDown);
  // Three steps at most, so a shutdown that never comes fails the check below instead of looping
  // for ever.
  for (int i = 0; i < 3 && !app->shutDown; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_TRUE(app->shutDown);
}

class LoadingApp : public TestApp {
 public:
  void LoadResourcesInBackground() override {
    loaderThread = w32::GetCurrentThreadId();
    for (int i = 0; i < 5; ++i) ++loadedCount;
  }
  void OnLoaderFinished() override { finishedOn = w32::GetCurrentThreadId(); }

  std::atomic<w32::DWORD> loaderThread{0};
  w32::DWORD finishedOn = 0;
};

TEST(AppThreads, TheLoaderRunsBesideTheLoopAndHandsOverOnTheMainThread) {
  AppSandbox sandbox;
  auto app = std::make_unique<LoadingApp>();
  app->loadTotal = 10;
  EXPECT_EQ(app->GetLoadProgress(), 0.0);
  app->LaunchLoader();
  app->LaunchLoader();  // once only
  EXPECT_TRUE(app->loaderStarted);
  EXPECT_TRUE(app->loaderRunning);
  app->JoinLoader();
  EXPECT_TRUE(app->loaderFinished);
  EXPECT_NE(app->loaderThread.load(), w32::GetCurrentThreadId());
  // The loader counted 5 of loadTotal 10, so progress is 5 / 10 = 0.5.
  EXPECT_EQ(app->GetLoadProgress(), 0.5);
  EXPECT_TRUE(app->RunUpdate());
  EXPECT_TRUE(app->loadCompleted);
  EXPECT_FALSE(app->loaderRunning);
  EXPECT_EQ(app->finishedOn, w32::GetCurrentThreadId());
  EXPECT_EQ(app->GetLoadProgress(), 1.0);
}

}  // namespace

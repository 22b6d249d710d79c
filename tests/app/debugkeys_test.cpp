// The developer keys: each key with the real keyboard's modifiers gives its action and tells
// whether it was consumed; during playback they arrive through the window procedure, and their
// boxes leave the replayed input alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "platform/w32/user.h"
#include "base/FileUtils.h"
#include "resources/ModVal.h"
#include "base/Profiler.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

class DebugKeys : public ::testing::Test {
 protected:
  // The developer tools write their files into the data folder: a folder of the sandbox here.
  void SetUp() override {
    app->loadCompleted = true;
    previousDataFolder_ = Wexo::gDataFolder;
    data = sandbox.scratch.path() + "/data/";
    std::filesystem::create_directories(data);
    Wexo::gDataFolder = data;
  }
  void TearDown() override {
    app->loaderFinished = true;
    Wexo::gDataFolder = previousDataFolder_;
  }

  bool Press(int key, bool shift = false, bool ctrl = false, bool alt = false) {
    app->shiftDown = shift;
    app->ctrlDown = ctrl;
    app->altDown = alt;
    return app->HandleDebugKey(key);
  }

  // Runs a bounded number of loop steps; the updates and frames they made.
  std::pair<int, int> Steps(int count) {
    const int updates = app->updateCount;
    const std::size_t frames = app->framesAfter.size();
    for (int i = 0; i < count; ++i) {
      bool updated = false;
      app->AppStep(updated);
    }
    return {app->updateCount - updates, static_cast<int>(app->framesAfter.size() - frames)};
  }

  AppSandbox sandbox;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
  std::string data;

 private:
  std::string previousDataFolder_;
};

TEST_F(DebugKeys, F10StepsOneUpdateAtATimeAndItsModifiersChangeTheTiming) {
  // Let the loop settle into its rhythm first.
  Steps(50);
  EXPECT_TRUE(Press(w32::VK_F10));
  for (int press = 0; press < 3; ++press) {
    if (press > 0) {
      EXPECT_TRUE(Press(w32::VK_F10));
    }
    EXPECT_EQ(Steps(200), std::make_pair(1, 1)) << "press " << press;
  }

  app->updateAccumulator = 150;
  EXPECT_TRUE(Press(w32::VK_F10, /*shift=*/true));
  EXPECT_EQ(app->debugStepMode, 0);
  EXPECT_EQ(app->updateAccumulator, 0);
  EXPECT_GT(Steps(200).first, 1);

  // Ctrl is looked at before Shift.
  EXPECT_TRUE(Press(w32::VK_F10, /*shift=*/true, /*ctrl=*/true));
  EXPECT_EQ(app->speed, 0.25);
  EXPECT_EQ(app->debugStepMode, 0);
  EXPECT_TRUE(Press(w32::VK_F10, false, /*ctrl=*/true));
  EXPECT_EQ(app->speed, 1.0);
}

TEST_F(DebugKeys, ASingleStepDuringPlaybackTakesTheInputDueBeforeItsUpdate) {
  app->playingDemo = true;
  Steps(20);
  EXPECT_TRUE(Press(w32::VK_F10));
  for (int press = 0; press < 3; ++press) {
    // A record is due at exactly the update the step runs: it is fed first, not waited for.
    app->fakeDemo().dueAt = app->updateCount;
    const int plays = app->fakeDemo().inputPlays;
    if (press > 0) {
      EXPECT_TRUE(Press(w32::VK_F10));
    }
    EXPECT_EQ(Steps(100), std::make_pair(1, 1)) << press;
    EXPECT_EQ(app->fakeDemo().dueAt, -1) << press;
    EXPECT_GT(app->fakeDemo().inputPlays, plays) << press;
  }
  app->playingDemo = false;
}

TEST_F(DebugKeys, F3SwitchesAndStepsTheOverlays) {
  struct Case {
    bool shift;
    bool shown;
    int kind;
  };
  // From off, Shift shows the frame rate first; while shown it steps the kind.
  const std::vector<Case> cases = {
      {true, true, 0}, {true, true, 1}, {true, true, 0}, {false, false, 0},
      {false, true, 0}, {true, true, 1}, {false, false, 1}, {true, true, 0},
  };
  int invalidations = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    app->fpsResetRequested = false;
    EXPECT_FALSE(Press(w32::VK_F3, cases[i].shift)) << i;
    EXPECT_EQ(app->overlayShown, cases[i].shown) << i;
    if (cases[i].shown) {
      EXPECT_EQ(app->overlayKind, cases[i].kind) << i;
    }
    EXPECT_EQ(app->fpsResetRequested, cases[i].shown) << i;
    EXPECT_EQ(app->widgets().Count("InvalidateAll"), ++invalidations) << i;
  }
}

TEST_F(DebugKeys, F8AndF11AreConsumedAndShiftF8ReportsTheMode) {
  EXPECT_TRUE(Press(w32::VK_F8, /*shift=*/true));
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "Mode Switch");
  // Without a display there is nothing to switch on.
  EXPECT_EQ(boxes[0].textUtf8, "3D-Mode: OFF");

  EXPECT_TRUE(Press(w32::VK_F11));
  EXPECT_TRUE(Press(w32::VK_F11, /*shift=*/true));
  EXPECT_TRUE(std::filesystem::exists(data + "_dump/imagelist.html"));
  // Keys that are no developer key, and R without Alt, pass on untouched.
  for (int key : std::vector<int>{'R', 'A', w32::VK_F1, w32::VK_F12, 0, 255, -1}) {
    EXPECT_FALSE(Press(key, true, false, false)) << key;
  }
  EXPECT_EQ(sandbox.host.Boxes().size(), 1u);
}

TEST_F(DebugKeys, F2TwiceProfilesAndReportsEvenOnAClockThatStandsStill) {
  // The test clock's performance counter does not move between reads: measuring the
  // processor's rate against it must give up rather than wait for ever.
  EXPECT_EQ(Wexo::MeasureCpuTicksPerSecond(), 0u);

  app->updateAccumulator = 150;
  EXPECT_FALSE(Press(w32::VK_F2));
  EXPECT_TRUE(Wexo::Profiler::IsRunning());
  EXPECT_EQ(app->updateAccumulator, 0);
  EXPECT_TRUE(sandbox.host.Boxes().empty());

  { Wexo::ProfilerScope section("Update"); }
  app->updateAccumulator = 150;
  EXPECT_FALSE(Press(w32::VK_F2, /*shift=*/true));
  EXPECT_FALSE(Wexo::Profiler::IsRunning());
  EXPECT_EQ(app->updateAccumulator, 0);
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "Perf Results");
  EXPECT_EQ(boxes[0].textUtf8.rfind("Total Time:", 0), 0u) << boxes[0].textUtf8;
  EXPECT_NE(boxes[0].textUtf8.find("Update"), std::string::npos) << boxes[0].textUtf8;
}

TEST_F(DebugKeys, AltRWithNothingToReloadWarnsAndClearsTheHeldKeys) {
  // The program image was scanned already: no tunable constants are registered here.
  const std::int64_t before = Wexo::gModValReloadTime;
  Wexo::gModValReloadTime = 1;
  EXPECT_FALSE(Press('R', false, false, /*alt=*/true));
  Wexo::gModValReloadTime = before;
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "MODVAL WARNING!");
  EXPECT_NE(boxes[0].textUtf8.find("No file changes detected"), std::string::npos);
  EXPECT_EQ(app->widgets().Count("ClearHeldKeys"), 1);
}

TEST_F(DebugKeys, DuringPlaybackTheRealKeyboardDrivesThemAndBoxesKeepTheReplayedInput) {
  wexo_test::AttachMainWindow(*app);
  app->playingDemo = true;
  auto send = [&](w32::UINT message, int key) {
    w32::SendMessageA(app->mainWindow, message, static_cast<w32::WPARAM>(key), 0);
  };

  send(w32::WM_SYSKEYDOWN, w32::VK_F10);
  EXPECT_EQ(app->debugStepMode, 1);

  // Shift held on the real keyboard, whatever the replayed table says.
  send(w32::WM_KEYDOWN, w32::VK_SHIFT);
  send(w32::WM_KEYDOWN, w32::VK_F3);
  EXPECT_TRUE(app->overlayShown);
  send(w32::WM_KEYDOWN, w32::VK_F3);
  EXPECT_EQ(app->overlayKind, 1);
  send(w32::WM_KEYUP, w32::VK_SHIFT);
  send(w32::WM_KEYDOWN, w32::VK_F3);
  EXPECT_FALSE(app->overlayShown);

  // A developer box: the timing is re-synchronised, the replayed keys and buttons stay.
  app->widgets().heldButtons = 1;
  app->widgets().calls.clear();
  app->updateAccumulator = 90;
  send(w32::WM_KEYDOWN, w32::VK_SHIFT);
  send(w32::WM_KEYDOWN, w32::VK_F8);
  EXPECT_EQ(sandbox.host.Boxes().size(), 1u);
  EXPECT_EQ(app->updateAccumulator, 0);
  EXPECT_FALSE(app->systemDialogShown);
  EXPECT_EQ(app->widgets().Count("ClearHeldKeys"), 0);
  EXPECT_EQ(app->widgets().Count("ReleaseHeldMouseButtons"), 0);
  EXPECT_EQ(app->widgets().heldButtons, 1);

  // Shift+F11 with the real Shift still down: the image dump.
  send(w32::WM_KEYDOWN, w32::VK_F11);
  EXPECT_TRUE(std::filesystem::exists(data + "_dump/imagelist.html"));
  EXPECT_EQ(app->widgets().Count("ClearHeldKeys"), 0);
  app->playingDemo = false;
}

}  // namespace

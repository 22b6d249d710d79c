// The main window and the display on it: placement, full screen when the window does not fit,
// the display's failures at creation and at presentation, mode switches, and cursors.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/platform/host_events.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Runs `init` and returns the exit code it ended with, or -1 when it returned.
template <typename F>
long long ExitCodeOf(F init) {
  try {
    // Ending the process is thrown as w32::ProcessExit here, which lets a test look at the
    // application after a fatal failure. The -1 for a normal return stays apart from the exit code
    // 1 that the failure cases expect.
    init();
  } catch (const w32::ProcessExit& exit) {
    return exit.code;
  }
  return -1;
}

// Hands out applications that are not yet initialised, so a test can change size and stored
// settings before it calls Init, and offers helpers to read back the window's place and the last
// box.
class WindowAndDisplay : public ::testing::Test {
 protected:
  // Each application keeps its settings under a key of its own, so one run's saved settings
  // never reach the next.
  std::unique_ptr<TestApp> NewApp() {
    auto app = std::make_unique<TestApp>();
    app->commandLineGiven = true;
    // The names run WexoTest1, WexoTest2 and so on within a test. Reusing one would let a saved
    // mode or position from an earlier application steer the next.
    app->registryKey = "WexoTest" + std::to_string(++keys_);
    return app;
  }
  int keys_ = 0;
  void TearDown() override {
    // These two flags are global and outlive the application that set them, so they are cleared
    // here for the next test.
    Wexo::gDisplayLost = false;
    Wexo::gD3DRenderTargetFailed = false;
  }
  // Returns the outer rectangle in screen coordinates, frame included.
  w32::RECT WindowRect(w32::HWND window) {
    w32::RECT rect = {};
    w32::GetWindowRect(window, &rect);
    return rect;
  }
  // Gives an empty string when no box was shown, so a text comparison fails cleanly where back()
  // on an empty list would be undefined.
  std::string LastBoxText() {
    auto boxes = sandbox.host.Boxes();
    return boxes.empty() ? std::string() : boxes.back().textUtf8;
  }

  AppSandbox sandbox;
};

TEST_F(WindowAndDisplay, AWindowIsPlacedInsideTheWorkArea) {
  struct Case {
    int preferredX;
    int preferredY;
    int x;
    int y;
  };
  // A stored -1 for both means no remembered place, and x becomes 192, midway between the limits 4
  // and 380. A place too far left or too low is pulled in to 4 and 284, one too far right to 380,
  // whose right edge is 380 + 640 = 1020. A place that already fits is kept.
  for (Case c : {Case{-1, -1, 192, 110}, Case{-50, 900, 4, 284}, Case{500, 100, 380, 100},
                 Case{30, 40, 30, 40}}) {
    SCOPED_TRACE(::testing::Message() << c.preferredX << "," << c.preferredY);
    auto app = NewApp();
    // The place travels through the stored settings, so it has to be written before Init reads
    // them.
    app->StoreSettingInt("PreferredX", c.preferredX);
    app->StoreSettingInt("PreferredY", c.preferredY);
    app->Init();
    w32::RECT rect = WindowRect(app->mainWindow);
    EXPECT_EQ(rect.left, c.x);
    EXPECT_EQ(rect.top, c.y);
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_TRUE(app->windowedActual);
    EXPECT_TRUE(app->initialized);
  }
}

// Switched to from full screen, a window that cannot fit the screen with its frame keeps the
// size it is given and its title bar on the screen, remembered place or not.
TEST_F(WindowAndDisplay, AWindowLargerThanTheWorkAreaKeepsItsTitleBarOnIt) {
  // The work area equals the 800 by 600 desktop, and the frame set on the next line adds to the
  // window. The drawing area alone fits exactly, but the framed window does not.
  sandbox.host.SetDesktop(w32::RECT{0, 0, 800, 600}, w32::RECT{0, 0, 800, 600});
  sandbox.host.SetFrameBorders(1, 20, 1, 1);
  // The -1 stands for no remembered place and 111 for a remembered one. Both have to end at 0,0.
  for (const int preferredX : {-1, 111}) {
    SCOPED_TRACE(preferredX);
    auto app = NewApp();
    app->width = 800;
    app->height = 600;
    // Starts full screen, so that the window first comes about through ChangeDisplayMode and not
    // through Init.
    app->StoreSettingInt("ScreenMode", 1);
    app->StoreSettingInt("PreferredX", preferredX);
    app->StoreSettingInt("PreferredY", 44);
    app->Init();
    ASSERT_FALSE(app->windowedActual);
    app->ChangeDisplayMode(true);
    ASSERT_TRUE(app->windowedActual);
    const w32::RECT rect = WindowRect(app->mainWindow);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // The client area has to keep the full drawing size: the window runs over the edge of the
    // desktop rather than shrinking the picture.
    w32::RECT client = {};
    w32::GetClientRect(app->mainWindow, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
  }
}

TEST_F(WindowAndDisplay, AMovedWindowIsReopenedWhereTheUserLeftIt) {
  auto app = NewApp();
  app->Init();
  w32::ShowWindow(app->mainWindow, w32::SW_SHOW);
  // SWP_NOSIZE makes the two zeros for width and height meaningless; this is a pure move.
  w32::SetWindowPos(app->mainWindow, nullptr, 300, 200, 0, 0,
                    w32::SWP_NOSIZE | w32::SWP_NOZORDER);
  // The new position is picked up as the messages are handled, so the queue is drained before
  // preferredX and preferredY are checked.
  while (app->HandleQueuedMessage()) {
  }
  EXPECT_EQ(app->preferredX, 300);
  EXPECT_EQ(app->preferredY, 200);
  app->ChangeDisplayMode();
  // The handle is read from the application again, because the mode change may have replaced the
  // window.
  w32::RECT rect = WindowRect(app->mainWindow);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 200);
}

TEST_F(WindowAndDisplay, ADrawingAreaThatDoesNotFitStartsAndStaysFullScreen) {
  auto app = NewApp();
  app->width = 1024;
  app->height = 768;
  app->Init();
  EXPECT_TRUE(app->forcedFullScreen);
  EXPECT_FALSE(app->windowedActual);
  // Asks for a window outright. The request has to be turned down in both the actual mode and the
  // wished one.
  app->ChangeDisplayMode(true);
  EXPECT_FALSE(app->windowedActual);
  EXPECT_FALSE(app->windowed);
}

// The settings keep the mode the player chose: Alt+Enter is a choice; a window that does not fit
// the desktop, a depth the window cannot use and a window manager's maximise force full screen
// on the run only.
TEST_F(WindowAndDisplay, TheSavedModeIsThePlayersChoice) {
  // The saved values are 0 for a window and 1 for full screen. The action is a plain function
  // pointer, so its lambdas cannot capture and get the application as an argument.
  struct Case {
    const char* what;
    int savedBefore;
    void (*during)(TestApp& app);
    bool fullScreenDuring;
    int savedAfter;
  };
  const auto altEnter = [](TestApp& app) {
    w32::SendMessageA(app.mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
    w32::SendMessageA(app.mainWindow, w32::WM_SYSKEYUP, w32::VK_RETURN, 0);
    while (app.HandleQueuedMessage()) {
    }
  };
  const Case cases[] = {
      {"Alt+Enter from a window", 0, altEnter, true, 1},
      {"Alt+Enter from full screen", 1, altEnter, false, 0},
      {"the window manager maximises the window", 0,
       [](TestApp& app) {
         // Stands in for the window manager's maximise button: the switch comes from a size
         // message and not from a key, so the saved mode has to stay 0.
         w32::SendMessageA(app.mainWindow, w32::WM_SIZE, w32::SIZE_MAXIMIZED, 0);
         while (app.HandleQueuedMessage()) {
         }
       },
       true, 0},
      {"a desktop depth the window cannot use", 0,
       [](TestApp& app) {
         app.activeApp = true;
         // The depth changes only after Init opened the window at a usable depth. Losing the
         // primary surface makes PresentScreen rebuild the display, and that rebuild meets the
         // 24-bit desktop. Both conditions end with the lambda, before the settings are saved.
         w32::testing::DesktopDepth depth(24);
         w32::testing::LosePrimarySurface lost(1);
         app.PresentScreen(nullptr);
       },
       true, 0},
      {"nothing", 1, [](TestApp&) {}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto app = NewApp();
    app->StoreSettingInt("ScreenMode", c.savedBefore);
    app->Init();
    c.during(*app);
    EXPECT_EQ(app->windowedActual, !c.fullScreenDuring);
    // Saves and reads back through the settings, so the test sees what a next run would load.
    // Starting saved at -1 keeps a failed load from passing as 0 or 1.
    app->SaveRegistrySettings();
    int saved = -1;
    EXPECT_TRUE(app->LoadSettingInt("ScreenMode", saved));
    EXPECT_EQ(saved, c.savedAfter);
  }
  {
    // Kept out of the table because the size has to be set before Init, while the table's actions
    // run after it.
    SCOPED_TRACE("a drawing area larger than the desktop");
    auto app = NewApp();
    app->StoreSettingInt("ScreenMode", 0);
    app->width = 1024;
    app->height = 768;
    app->Init();
    ASSERT_TRUE(app->forcedFullScreen);
    app->SaveRegistrySettings();
    int saved = -1;
    EXPECT_TRUE(app->LoadSettingInt("ScreenMode", saved));
    EXPECT_EQ(saved, 0);
  }
}

TEST_F(WindowAndDisplay, DisplayFailuresAtCreationFallBackOrEnd) {
  // Runs one creation case: setUp changes the fresh application, Init runs with its exit caught,
  // and check gets the application and the code, where -1 means Init returned. Each block creates
  // its failures before calling this, so they hold during Init and end with the block.
  auto subject = [&](auto setUp, auto check) {
    auto app = NewApp();
    setUp(*app);
    long long code = ExitCodeOf([&] { app->Init(); });
    check(*app, code);
    app->loaderFinished = true;
  };
  {
    SCOPED_TRACE("a window on a 24-bit desktop goes full screen");
    w32::testing::DesktopDepth depth(24);
    subject([](TestApp&) {},
            [](TestApp& app, long long code) {
              EXPECT_EQ(code, -1);
              EXPECT_FALSE(app.windowedActual);
              EXPECT_TRUE(app.forcedFullScreen);
            });
  }
  {
    SCOPED_TRACE("full screen refused, then a 24-bit window");
    w32::testing::DesktopDepth depth(24);
    // Both ways out are closed: full screen is refused, and the window it falls back to cannot use
    // 24 bits. Init shows the depth message and ends with 1.
    w32::testing::RefuseExclusiveMode refused;
    subject([](TestApp& app) { app.StoreSettingInt("ScreenMode", 1); },
            [&](TestApp& app, long long code) {
              EXPECT_EQ(code, 1);
              EXPECT_TRUE(app.desktopDepthUnusable);
              EXPECT_EQ(LastBoxText(), "Please set your desktop color depth to 16 bit.");
            });
  }
  {
    SCOPED_TRACE("a refused mode falls back to a window");
    // The desktop depth is left alone here. The refused mode alone leads to the window and sets
    // desktopDepthUnusable.
    w32::testing::RefuseDisplayMode refused;
    subject([](TestApp& app) { app.StoreSettingInt("ScreenMode", 1); },
            [](TestApp& app, long long code) {
              EXPECT_EQ(code, -1);
              EXPECT_TRUE(app.windowedActual);
              EXPECT_TRUE(app.desktopDepthUnusable);
            });
  }
  {
    SCOPED_TRACE("refused 3D is switched off and the display reopened");
    // The renderer's own query of the draw surface fails; the display's query as it makes the
    // surface passes.
    const w32::testing::SurfaceMatch drawSurface{
        w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE, 0, 0, 0};
    // The 1 after the error code limits the failure to one call, and the last 1 lets the first
    // matching query pass. The display's own query therefore succeeds, the renderer's fails, and
    // the reopening without 3D is not disturbed.
    w32::testing::FailDirectDrawCall refused(w32::testing::DDCall::SurfaceQueryInterface,
                                             w32::E_NOINTERFACE, 1, drawSurface, 1);
    subject([](TestApp& app) { app.StoreSettingBool("Is3D", true); },
            [](TestApp& app, long long code) {
              EXPECT_EQ(code, -1);
              EXPECT_FALSE(app.IsHardwareDrawing());
              // The run switched 3D off itself, while hardware3DFromSettings still tells that the
              // wish for it came from the settings.
              EXPECT_TRUE(app.hardware3DChanged);
              EXPECT_TRUE(app.hardware3DFromSettings);
              EXPECT_TRUE(app.display->mInitialized);
            });
  }
  {
    SCOPED_TRACE("a surface failure with 3D off ends the program");
    w32::testing::FailDisplaySurface failing;
    subject([](TestApp&) {},
            [&](TestApp&, long long code) {
              EXPECT_EQ(code, 1);
              // A search from position 0 that must return 0 is a test for the beginning of the
              // text, so whatever follows this prefix is left open.
              EXPECT_EQ(LastBoxText().rfind("Failed to initialize DirectDraw: RESULT_SURFACE_FAIL "
                                            "CreateSurface",
                                            0),
                        0u)
                  << LastBoxText();
            });
  }
  {
    SCOPED_TRACE("a window that cannot fit is not rescued by a window");
    // 1024 by 768 needs full screen on this desktop. With exclusive mode refused there is no
    // window to fall back to, so Init ends with 1 where a smaller drawing area could go on.
    w32::testing::RefuseExclusiveMode refused;
    subject([](TestApp& app) {
              app.width = 1024;
              app.height = 768;
            },
            [&](TestApp&, long long code) {
              EXPECT_EQ(code, 1);
              EXPECT_EQ(LastBoxText().rfind(
                            "Failed to initialize DirectDraw: RESULT_EXCLUSIVE_FAIL ", 0),
                        0u)
                  << LastBoxText();
            });
  }
}

// Fails the display's first primary surface only (the hardware test's surfaces are made).
class FirstSurfaceFails : public TestApp {
 public:
  // The hook runs before each opening of the display. The first call sets up the failure and the
  // second lifts it, so the first attempt fails throughout and the retry finds working surfaces.
  void BeforeDisplayInitHook() override {
    if (++opens == 1) {
      // The match on the primary surface leaves the other surfaces alone, and kEvery keeps a
      // repeated attempt within the same opening from slipping through.
      fault.emplace(w32::testing::DDCall::CreateSurface, w32::DDERR_OUTOFVIDEOMEMORY,
                    w32::testing::FailDirectDrawCall::kEvery,
                    w32::testing::SurfaceMatch::Primary());
    } else {
      fault.reset();
    }
  }
  int opens = 0;
  // Optional, because the failure has to begin in one hook call and end in a later one, which no
  // local scope can cover.
  std::optional<w32::testing::FailDirectDrawCall> fault;
};

TEST_F(WindowAndDisplay, ASurfaceFailureWith3DOnTurns3DOff) {
  // The failure sits in a subclass, so NewApp cannot supply this application and its preparation
  // is repeated by hand.
  FirstSurfaceFails app;
  app.commandLineGiven = true;
  app.registryKey = "WexoTest";
  app.StoreSettingBool("Is3D", true);
  EXPECT_EQ(ExitCodeOf([&] { app.Init(); }), -1);
  // One failed opening with 3D and one successful opening without it. Further attempts would raise
  // the count.
  EXPECT_EQ(app.opens, 2);
  EXPECT_FALSE(app.IsHardwareDrawing());
}

TEST_F(WindowAndDisplay, ALostPresentationIsRepairedAndUpdatesGoOn) {
  auto app = NewApp();
  app->Init();
  app->loopRunning = true;
  app->activeApp = true;
  // Set beforehand so that the repair can be seen to clear it. The rebuild count and the recorded
  // widget calls are emptied for the same reason: Init may have added to them.
  Wexo::gD3DRenderTargetFailed = true;
  app->rebuilds = 0;
  app->widgets().calls.clear();
  {
    // The loss ends with this block, so the second PresentScreen below meets a working surface.
    w32::testing::LosePrimarySurface lost(1);
    app->PresentScreen(nullptr);
  }
  // The repair does not clear this flag. It stays set until a later presentation succeeds, which
  // the last check shows, and the TickOnce in between proves that updates run meanwhile.
  EXPECT_TRUE(Wexo::gDisplayLost);
  EXPECT_FALSE(Wexo::gD3DRenderTargetFailed);
  EXPECT_EQ(app->rebuilds, 1);
  EXPECT_EQ(app->widgets().Count("InvalidateAll"), 1);
  EXPECT_EQ(app->widgets().Count("SetScreenImage"), 1);
  app->TickOnce();
  EXPECT_EQ(app->updateCount, 1);
  app->PresentScreen(nullptr);
  EXPECT_FALSE(Wexo::gDisplayLost);
}

TEST_F(WindowAndDisplay, RepairsByResult) {
  {
    SCOPED_TRACE("3D refused at the repair");
    auto app = NewApp();
    app->Init();
    app->activeApp = true;
    // Pretends that the window was opened with 3D, so the rebuild asks for 3D again and runs into
    // the refusal below.
    app->display->mIs3D = true;
    // The renderer's own query of the draw surface fails as the display is rebuilt.
    const w32::testing::SurfaceMatch drawSurface{
        w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE, 0, 0, 0};
    // As at creation, the first matching query passes and the second fails.
    w32::testing::FailDirectDrawCall refused(w32::testing::DDCall::SurfaceQueryInterface,
                                             w32::E_NOINTERFACE, 1, drawSurface, 1);
    w32::testing::LosePrimarySurface lost(1);
    app->PresentScreen(nullptr);
    EXPECT_FALSE(app->IsHardwareDrawing());
  }
  {
    SCOPED_TRACE("a 24-bit desktop under an active window");
    auto app = NewApp();
    app->Init();
    app->activeApp = true;
    // Set after Init, so the window opened normally and only the repair finds the unusable depth
    // and turns to full screen.
    w32::testing::DesktopDepth depth(24);
    w32::testing::LosePrimarySurface lost(1);
    app->PresentScreen(nullptr);
    EXPECT_FALSE(app->windowedActual);
    EXPECT_TRUE(app->forcedFullScreen);
  }
  {
    SCOPED_TRACE("a window grown past the desktop with an unusable depth");
    auto app = NewApp();
    app->Init();
    app->activeApp = true;
    app->desktopDepthUnusable = true;
    // A width of 2000 no longer fits the desktop, and the flag above rules out the usual change of
    // mode. Unlike a failure at creation, which exits with 1, the repair shows the message, asks
    // for a shutdown and returns.
    app->width = 2000;
    w32::testing::LosePrimarySurface lost(1);
    app->PresentScreen(nullptr);
    EXPECT_EQ(LastBoxText(), "Please set your desktop color depth to 16 bit.");
    EXPECT_TRUE(app->shutDown);
  }
}

TEST_F(WindowAndDisplay, AltEnterAndMaximisingSwitchModes) {
  auto app = NewApp();
  app->Init();
  // Recording is on so that the test can also see which keys would end up in a demo, not just
  // which ones reach the widgets.
  app->recording = true;
  // The switch's Enter reaches nothing else: not its repeats (also once Alt is let go), its
  // character or its release, which the menus take as Enter. A fresh Enter does.
  constexpr w32::LPARAM kRepeat = w32::LPARAM{1} << 30;
  // Bit 30 of the parameter says that the key was already down, which marks a repeat. Of these six
  // messages the first switches the mode, the next three are swallowed, and the last press and
  // release pass. This gives one KeyDown 13 and one KeyUp 13, 13 being VK_RETURN, and no KeyChar.
  w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_KEYDOWN, w32::VK_RETURN, kRepeat);
  w32::SendMessageA(app->mainWindow, w32::WM_CHAR, '\r', kRepeat);
  w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYUP, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_KEYDOWN, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_KEYUP, w32::VK_RETURN, 0);
  while (app->HandleQueuedMessage()) {
  }
  EXPECT_FALSE(app->windowed);
  EXPECT_FALSE(app->windowedActual);
  EXPECT_EQ(app->widgets().Count("ClearHeldKeys"), 1);
  EXPECT_EQ(app->widgets().Count("KeyDown 13"), 1);
  EXPECT_EQ(app->widgets().Count("KeyUp 13"), 1);
  EXPECT_EQ(app->widgets().Count("KeyChar 13"), 0);
  ASSERT_EQ(app->fakeDemo().recorded.size(), 2u) << "only the fresh Enter";
  EXPECT_EQ(app->fakeDemo().recorded[0].message, w32::WM_KEYDOWN);
  EXPECT_EQ(app->fakeDemo().recorded[1].message, w32::WM_KEYUP);

  // An Enter let go unseen (the window lost the keyboard) ends with the next fresh press.
  w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_KEYDOWN, w32::VK_RETURN, 0);
  w32::SendMessageA(app->mainWindow, w32::WM_KEYUP, w32::VK_RETURN, 0);
  while (app->HandleQueuedMessage()) {
  }
  EXPECT_FALSE(app->windowedActual) << "switched twice";
  EXPECT_EQ(app->widgets().Count("KeyDown 13"), 2);
  EXPECT_EQ(app->widgets().Count("KeyUp 13"), 2);

  // Back to a window first, since maximising can only show its effect from there.
  w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
  while (app->HandleQueuedMessage()) {
  }
  EXPECT_TRUE(app->windowedActual);
  w32::SendMessageA(app->mainWindow, w32::WM_SIZE, w32::SIZE_MAXIMIZED, 0);
  while (app->HandleQueuedMessage()) {
  }
  EXPECT_FALSE(app->windowedActual);
}

// A mode switch lays the picture out anew under a pointer that stays where it is: without any
// move of its own the widgets get one at the pointer's new place in the picture, each way.
TEST_F(WindowAndDisplay, AModeSwitchMovesTheHoverToWhereThePointerNowStands) {
  auto app = NewApp();
  app->Init();
  // Alt+Enter, then whatever it posted, as the main loop takes them.
  const auto switchMode = [&] {
    w32::SendMessageA(app->mainWindow, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
    do {
      w32::MSG message;
      while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageA(&message);
    } while (app->HandleQueuedMessage());
  };
  const w32::RECT window = WindowRect(app->mainWindow);
  // Puts the pointer inside the window once. The loop does not move it again, so the moves counted
  // below come from the switches alone.
  w32::SetCursorPos(window.left + 150, window.top + 120);
  // The first pass goes from the window to full screen and the second goes back. The trace names
  // the target, as it is built before the switch.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(app->windowed ? "into full screen" : "into a window");
    app->widgets().calls.clear();
    switchMode();
    w32::POINT pointer = {0, 0};
    w32::GetCursorPos(&pointer);
    // Works out the expected place after the switch, from the screen to the new client area and
    // then to the picture. The same screen position gives a different point in each mode. The
    // count must be exactly one, so a missing move and a doubled one both fail.
    w32::ScreenToClient(app->mainWindow, &pointer);
    int x = pointer.x;
    int y = pointer.y;
    app->widgetManager->MapMouseCoordinates(x, y);
    EXPECT_EQ(app->widgets().Count("MouseMove " + std::to_string(x) + "," + std::to_string(y)), 1);
  }
  // A pointer away from the window is no move over it.
  w32::SetCursorPos(-50, -50);
  app->widgets().calls.clear();
  switchMode();
  for (const std::string& call : app->widgets().calls) EXPECT_NE(call.rfind("MouseMove", 0), 0u) << call;
}

// A full-screen picture fills the frame from its top left corner whatever place the desktop
// reports for the window: a window manager framing it, or a move left over from the window it
// replaced, must not push the picture down and leave the rows above it unpainted.
TEST_F(WindowAndDisplay, AFullScreenPictureFillsTheFrameWhereverTheDesktopPutsTheWindow) {
  sandbox.host.SetFrameBorders(1, 20, 1, 1);
  auto app = NewApp();
  app->Init();
  app->ChangeDisplayMode(false);
  ASSERT_FALSE(app->windowedActual);
  // Pairs each reported place with a colour of its own, so the second frame cannot pass by still
  // showing the first one's picture.
  struct Case {
    w32::POINT reported;  // where the desktop says the client area now stands
    std::uint32_t fill;
  };
  std::uint32_t before = 0;
  // The place 1,20 is what the frame set above would cause, and 113,84 is like a position left
  // over from a window.
  for (const Case c : {Case{{1, 20}, 0x3366CC}, Case{{113, 84}, 0xCC9933}}) {
    SCOPED_TRACE(::testing::Message() << c.reported.x << "," << c.reported.y);
    // Feeds the move in as an event of the desktop, so it takes the same way through the message
    // queue as a real one. The loop below handles it completely before something is drawn.
    sandbox.host.Inject(app->mainWindow,
                        wexo_test::WindowEvent(SDL_WINDOWEVENT_MOVED, c.reported.x, c.reported.y));
    do {
      w32::MSG message;
      while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageA(&message);
    } while (app->HandleQueuedMessage());
    app->display->GetBackBufferImage()->FillRect(Wexo::Rect(0, 0, app->width, app->height),
                                                 Wexo::Color(static_cast<int>(c.fill)), 0);
    app->PresentScreen(nullptr);
    const auto frames = sandbox.host.Frames();
    ASSERT_FALSE(frames.empty());
    const auto& frame = frames.back();
    ASSERT_EQ(frame.width, app->width);
    ASSERT_EQ(frame.height, app->height);
    // The fill as the display's pixel format keeps it; the bottom right corner is covered in
    // either place.
    const std::uint32_t filled = frame.pixels.back() & 0xFFFFFFu;
    // On the first pass this compares with 0, so a black, unpainted corner cannot serve as the
    // reference. On the second it compares with the first colour.
    EXPECT_NE(filled, before);
    before = filled;
    int unpainted = 0;
    // Each comparison adds 1 for a pixel that differs from the corner. Rows left free at the top
    // by a shifted picture would show up here.
    for (std::uint32_t pixel : frame.pixels) unpainted += (pixel & 0xFFFFFFu) != filled;
    EXPECT_EQ(unpainted, 0);
  }
}

TEST_F(WindowAndDisplay, TheCursorFollowsNumberPictureAndMode) {
  auto app = NewApp();
  app->Init();
  Wexo::MemoryImage picture;
  picture.Create(4, 4);
  // The cursor follows its number only while the pointer is in the window; the end of the test
  // covers the other case.
  app->mouseInWindow = true;
  struct Case {
    const char* name;
    int number;
    bool withPicture;
    bool custom;
    bool playback;
    int systemCursor;  // IDC number, -1 own cursor, 0 none
    bool visible;
    bool pictureShown;
  };
  // A picture is shown when customCursors is set, with number 12 even without it, and during
  // playback. In the first two cases it replaces the system cursor, while playback shows both at
  // once. Without a picture the number selects the system cursor, and 11 hides it.
  const Case cases[] = {
      {"arrow", 0, false, false, false, 32512, true, false},
      {"hand", 1, false, false, false, -1, true, false},
      {"text beam", 3, false, false, false, 32513, true, false},
      {"hourglass", 10, false, false, false, 32514, true, false},
      {"none", 11, false, false, false, 0, false, false},
      {"picture without custom cursors", 0, true, false, false, 32512, true, false},
      {"custom picture", 0, true, true, false, 0, false, true},
      {"picture 12 always", 12, true, false, false, 0, false, true},
      {"playback shows the no sign", 2, true, false, true, 32648, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties all slots so that a picture from an earlier row cannot be found under this row's
    // number.
    for (auto& image : app->cursorImages) image = nullptr;
    if (c.withPicture) app->cursorImages[c.number] = &picture;
    app->customCursors = c.custom;
    app->playingDemo = c.playback;
    app->forceRedraw = false;
    Wexo::Image* before = app->display->mCursorImage;
    app->SetCursor(c.number);
    // With 0 no system cursor is expected, so its id says nothing and visibility alone is checked.
    if (c.systemCursor != 0) {
      EXPECT_EQ(sandbox.host.CursorId(), c.systemCursor);
    }
    EXPECT_EQ(sandbox.host.CursorVisible(), c.visible);
    EXPECT_EQ(app->display->mCursorImage == &picture, c.pictureShown);
    // This flag tells whether a picture has taken over, not whether a cursor is visible. It is
    // true for number 11, where nothing shows, and false during playback, where the no sign is
    // visible.
    EXPECT_EQ(app->systemCursorShown, !c.pictureShown);
    // A redraw is due exactly when the display's picture changed. The custom picture row goes from
    // none to this picture and needs one; the two rows after it keep the same picture and need
    // none.
    EXPECT_EQ(app->forceRedraw, before != app->display->mCursorImage);
  }
  app->playingDemo = false;
  // The last row left a picture showing. With the pointer outside, ApplyCursor has to take it away
  // and return to the arrow, whatever number is set.
  app->mouseInWindow = false;
  app->ApplyCursor();
  EXPECT_EQ(sandbox.host.CursorId(), 32512);
  EXPECT_EQ(app->display->mCursorImage, nullptr);
}

}  // namespace

namespace {

TEST_F(WindowAndDisplay, PaintingShowsTheLastFrameOnlyOnceInitialised) {
  auto app = NewApp();
  app->Init();
  app->loopRunning = true;
  // Init may already have presented, so the checks count from here.
  const int presents = app->display->mPresentCount;
  app->initialized = false;
  // SendMessageA returns after the window has handled the message, so the count can be compared at
  // once without draining the queue.
  w32::SendMessageA(app->mainWindow, w32::WM_PAINT, 0, 0);
  EXPECT_EQ(app->display->mPresentCount, presents);
  app->initialized = true;
  // Handled with result 0 and exactly one presentation, now that the application is initialised.
  EXPECT_EQ(w32::SendMessageA(app->mainWindow, w32::WM_PAINT, 0, 0), 0);
  EXPECT_EQ(app->display->mPresentCount, presents + 1);
  // A hidden application is asked to paint as well, and the count must stay where the last paint
  // left it.
  app->hidden = true;
  w32::SendMessageA(app->mainWindow, w32::WM_PAINT, 0, 0);
  EXPECT_EQ(app->display->mPresentCount, presents + 1);
}

}  // namespace

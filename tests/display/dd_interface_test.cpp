// The display: result codes and names, set-up in a window and full screen with each refused
// step, presentation to the window, lost presentations, the counted surface lock and the
// software cursor's picture.

#include <gtest/gtest.h>

#include <string>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using FakeApp = display_test::FakeDisplayApp;

// Each test gets its own null host session, fake application and visible window; tests that need a
// display build a DDInterface on app and pass window to Init. The host is declared first, so it
// exists before the other members and outlives them, and SetUp can register the class and create
// the window within its session.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &w32::DefWindowProcA;
    windowClass.lpszClassName = "DisplayTest";
    w32::RegisterClassA(&windowClass);
    // A WS_POPUP window has no caption or border, so its 320 x 240 outer size is also its client
    // size, which the presentation rectangle and frame width are checked against.
    window = w32::CreateWindowExA(0, "DisplayTest", "display", w32::WS_POPUP | w32::WS_VISIBLE,
                                  0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  }

  w32::testing::NullHostSession host;
  FakeApp app;
  w32::HWND window = nullptr;
};

TEST_F(Display, ResultNames) {
  const char* names[] = {"RESULT_OK",
                         "RESULT_FAIL",
                         "RESULT_DD_CREATE_FAIL",
                         "RESULT_SURFACE_FAIL",
                         "RESULT_EXCLUSIVE_FAIL",
                         "RESULT_DISPCHANGE_FAIL",
                         "RESULT_INVALID_COLORDEPTH",
                         "RESULT_UNKNOWN",
                         "RESULT_UNKNOWN"};
  // Codes 0 to 6 have names of their own; 7 and 8 lie just past them and must give the unknown
  // name, as must -1 below.
  for (int code = 0; code < 9; ++code) {
    EXPECT_EQ(Wexo::DDInterface::ResultName(code), names[code]) << code;
  }
  EXPECT_EQ(Wexo::DDInterface::ResultName(-1), "RESULT_UNKNOWN");
}

TEST_F(Display, ASuccessfulSetUpDescribesTheDrawingArea) {
  Wexo::DDInterface display(&app);
  ASSERT_EQ(display.Init(window, true), Wexo::RESULT_OK);
  EXPECT_EQ(display.mPresentationRect, Wexo::Rect(0, 0, 320, 240));
  EXPECT_EQ(display.mRefreshRate, 60u);
  // 1000 / 60 is 16.67, and the expected value is that quotient with its fraction dropped.
  EXPECT_EQ(display.mMillisecondsPerFrame, 16u);
  EXPECT_EQ(display.mRGBBits, 32);
  EXPECT_EQ(display.mRedShift, 16);
  EXPECT_FALSE(app.vsyncBroken);
  ASSERT_NE(display.GetBackBufferImage(), nullptr);
  EXPECT_EQ(display.GetBackBufferImage()->GetWidth(), 320);
  // The screen image and the two cursor areas.
  EXPECT_EQ(display.mDDImageSet.size(), 3u);
  EXPECT_TRUE(display.HasDirectDraw());
  // A second set-up replaces the images instead of adding some.
  ASSERT_EQ(display.Init(window, true), Wexo::RESULT_OK);
  EXPECT_EQ(display.mDDImageSet.size(), 3u);
}

TEST_F(Display, RefusedStepsGiveTheirResults) {
  struct Case {
    const char* name;
    bool windowed;
    bool is3D;
    int expected;
  };
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    Wexo::DDInterface display(&app);
    // The flag is set before Init because the case is about how set-up acts on it. A fresh display
    // for each case keeps a refused set-up from affecting the next one.
    display.mIs3D = c.is3D;
    EXPECT_EQ(display.Init(window, c.windowed), c.expected);
    // A refused step has to leave a text as well as its result code; the colour-depth result is
    // exempt from this.
    if (c.expected != Wexo::RESULT_OK && c.expected != Wexo::RESULT_INVALID_COLORDEPTH) {
      EXPECT_FALSE(display.mErrorString.empty());
    }
  };
  {
    w32::testing::FailDisplayCreate fault;
    run({"creation", true, false, Wexo::RESULT_DD_CREATE_FAIL});
  }
  {
    w32::testing::FailDisplaySurface fault;
    run({"surface", true, false, Wexo::RESULT_SURFACE_FAIL});
  }
  {
    w32::testing::RefuseExclusiveMode fault;
    run({"exclusive in full screen", false, false, Wexo::RESULT_EXCLUSIVE_FAIL});
    run({"exclusive does not matter in a window", true, false, Wexo::RESULT_OK});
  }
  {
    w32::testing::RefuseDisplayMode fault;
    run({"mode", false, false, Wexo::RESULT_DISPCHANGE_FAIL});
  }
  {
    // A window has to use the desktop's own depth, while full screen sets a mode, so the same
    // desktop is refused in the first case and accepted in the second.
    w32::testing::DesktopDepth depth(24);
    run({"24-bit desktop in a window", true, false, Wexo::RESULT_INVALID_COLORDEPTH});
    run({"24-bit desktop in full screen", false, false, Wexo::RESULT_OK});
  }
  {
    // The renderer's own query of the draw surface; the display's query as it makes it passes.
    const w32::testing::SurfaceMatch drawSurface{
        w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE, 0, 0, 0};
    w32::testing::FailDirectDrawCall fault(w32::testing::DDCall::SurfaceQueryInterface,
                                           w32::E_NOINTERFACE, 1, drawSurface, 1);
    app.stored3D = true;
    run({"3D refused", true, true, Wexo::RESULT_3D_FAIL});
    app.stored3D = false;
    run({"3D not wanted", true, false, Wexo::RESULT_OK});
  }
}

TEST_F(Display, PresentingHandsTheBackBufferToTheWindow) {
  Wexo::DDInterface display(&app);
  EXPECT_FALSE(display.Redraw()) << "nothing to present before a set-up";
  ASSERT_EQ(display.Init(window, true), Wexo::RESULT_OK);
  std::uint32_t* pixels = display.GetBackBufferImage()->GetPixels();
  for (int i = 0; i < 320 * 240; ++i) pixels[i] = 0xFF123456;
  display.GetBackBufferImage()->OnPixelsChanged();
  // Counted after Init, so that only the frame from the next Redraw makes the difference of one.
  const int before = host.FrameCount();
  ASSERT_TRUE(display.Redraw());
  EXPECT_EQ(host.FrameCount(), before + 1);
  auto frames = host.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().width, 320);
  EXPECT_EQ(frames.back().pixels[100] & 0xFFFFFF, 0x123456u);
  {
    // The loss covers two presentations. The third succeeds without another Init, so the display
    // has to recover within Redraw.
    w32::testing::LosePrimarySurface lost(2);
    EXPECT_FALSE(display.Redraw());
    EXPECT_FALSE(display.Redraw());
    EXPECT_TRUE(display.Redraw());
  }
}

TEST_F(Display, TheCursorPictureReportsChanges) {
  Wexo::DDInterface display(&app);
  // No Init has been made, so the cursor calls have to work without surfaces. The return value
  // tells whether the picture changed: the same pointer a second time gives false, and taking the
  // picture away counts as a change.
  Wexo::DDImage picture(&display);
  EXPECT_TRUE(display.SetCursorBitmap(&picture));
  EXPECT_FALSE(display.SetCursorBitmap(&picture));
  EXPECT_TRUE(display.SetCursorBitmap(nullptr));
  display.SetCursorPos(10, 20);
  EXPECT_EQ(display.mCursorX, 10);
  EXPECT_EQ(display.mCursorY, 20);
}

}  // namespace

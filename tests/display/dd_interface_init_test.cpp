// Display set-up on the DirectDraw layer: results over desktops of every depth, the measured
// pixel format and saturation tables, each refused step with its exact text and a clean second
// set-up after it, full-screen aspect correction, refresh rates and the log lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using display_test::SurfaceDisplay;
namespace wt = w32::testing;

struct Desktop {
  const char* name;
  int bits;
  w32::DWORD red, green, blue;
};

const Desktop k565{"565", 16, 0xF800, 0x07E0, 0x001F};
const Desktop k555{"555", 16, 0x7C00, 0x03E0, 0x001F};
const Desktop k24{"24", 24, 0xFF0000, 0x00FF00, 0x0000FF};
const Desktop k32{"32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF};

struct OnDesktop {
  // The requested size has to be in the application before Init runs, since set-up reads it from
  // there.
  explicit OnDesktop(const Desktop& d, int width = 640, int height = 480)
      : s(d.bits, d.red, d.green, d.blue) {
    s.app.width = width;
    s.app.height = height;
  }
  Wexo::DDInterface& display() { return *s.display; }
  int Init(bool windowed) { return s.display->Init(s.window, windowed); }
  SurfaceDisplay s;
};

TEST(DisplaySetUp, WindowedOverEachDesktopDepth) {
  struct Case {
    Desktop desktop;
    int result;
    int shifts[3];
    int widths[3];
    std::size_t tables[3];
  };
  // Each table covers the sum of two channel values. Five bits hold 0 to 31, so the largest sum is
  // 62 and the table has 63 entries; six bits give 127 and eight give 511. A shift is the position
  // of the lowest bit of the channel's mask.
  const Case cases[] = {
      {k565, Wexo::RESULT_OK, {11, 5, 0}, {5, 6, 5}, {63, 127, 63}},
      {k555, Wexo::RESULT_OK, {10, 5, 0}, {5, 5, 5}, {63, 63, 63}},
      {k24, Wexo::RESULT_INVALID_COLORDEPTH, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {k32, Wexo::RESULT_OK, {16, 8, 0}, {8, 8, 8}, {511, 511, 511}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop.name);
    OnDesktop t(c.desktop);
    // The seeded text shows whether a refusal writes its own. A 24-bit desktop is refused by
    // result alone and leaves the text as it was.
    t.display().mErrorString = "earlier";
    EXPECT_EQ(t.Init(true), c.result);
    Wexo::DDInterface& d = t.display();
    if (c.result != Wexo::RESULT_OK) {
      EXPECT_EQ(d.mErrorString, "earlier");
      EXPECT_FALSE(d.mInitialized);
      EXPECT_EQ(d.mRGBBits, 0);
      continue;
    }
    EXPECT_TRUE(d.mInitialized);
    EXPECT_EQ(d.mRGBBits, c.desktop.bits);
    EXPECT_EQ(d.mRedMask, c.desktop.red);
    EXPECT_EQ(d.mGreenMask, c.desktop.green);
    EXPECT_EQ(d.mBlueMask, c.desktop.blue);
    EXPECT_EQ(d.mRedShift, c.shifts[0]);
    EXPECT_EQ(d.mGreenShift, c.shifts[1]);
    EXPECT_EQ(d.mBlueShift, c.shifts[2]);
    EXPECT_EQ(d.mRedBits, c.widths[0]);
    EXPECT_EQ(d.mGreenBits, c.widths[1]);
    EXPECT_EQ(d.mBlueBits, c.widths[2]);
    ASSERT_EQ(d.mRedAddTable.size(), c.tables[0]);
    EXPECT_EQ(d.mGreenAddTable.size(), c.tables[1]);
    EXPECT_EQ(d.mBlueAddTable.size(), c.tables[2]);
    // Half the table size, rounded down, is the channel's maximum: 63 gives 31 and 511 gives 255.
    const std::int32_t max = static_cast<std::int32_t>(c.tables[0] / 2);
    EXPECT_EQ(d.mRedAddTable[10], 10);
    // Sums up to the maximum stand for themselves and larger ones stay at it. With max = 31 this
    // reads index 40 and gets 31; with 255 it reads index 264 and gets 255.
    EXPECT_EQ(d.mRedAddTable[static_cast<std::size_t>(max) + 9], max);
    EXPECT_EQ(d.mPresentationRect, Wexo::Rect(0, 0, 640, 480));
    ASSERT_NE(d.GetBackBufferImage(), nullptr);
    // The back buffer image wraps the draw surface itself, so drawing into it needs no further
    // copy to get there.
    EXPECT_EQ(d.GetBackBufferImage()->mSurface, d.mDrawSurface);
    EXPECT_NE(d.mOldCursorAreaImage, nullptr);
    EXPECT_EQ(d.mOldCursorAreaImage->GetWidth(), 64);
  }
  OnDesktop t(k565);
  ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
  EXPECT_EQ(t.display().mRedAddTable[40], 31);
}

TEST(DisplaySetUp, AFullScreenModeOf24BitsHasNoUsablePrimary) {
  OnDesktop t(k32);
  // Here 24 bits come from the requested mode while the desktop has 32. The refusal therefore
  // arrives when the primary surface is made, with a surface result and a text, unlike the
  // windowed case.
  t.s.app.colorDepth = 24;
  EXPECT_EQ(t.Init(false), Wexo::RESULT_SURFACE_FAIL);
  EXPECT_EQ(t.display().mErrorString,
            "CreateSurface FullScreen Primary: DDERR_INVALIDPIXELFORMAT");
}

TEST(DisplaySetUp, TheOlderEntryPointAloneIsEnough) {
  // The export has to be gone before Init looks for it. Set-up then falls back on
  // DirectDrawCreate, which leaves mDD7 null and the video memory figure at 0.
  wt::RemoveExport noEx("ddraw.dll", "DirectDrawCreateEx");
  OnDesktop t(k565);
  ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
  EXPECT_EQ(t.display().mDD7, nullptr);
  EXPECT_EQ(t.display().GetAvailableVidMemMb(), 0);
  EXPECT_EQ(t.display().GetBackBufferImage()->GetWidth(), 640);
}

TEST(DisplaySetUp, EachRefusedStepGivesItsResultAndTextAndASecondSetUpIsClean) {
  // The number of surfaces one successful set-up holds. It is measured on a display that is gone
  // before the cases start, and serves as the yardstick for leaks after a failed attempt.
  int cleanSurfaces = 0;
  {
    OnDesktop t(k32);
    const int before = wt::LiveDirectDrawSurfaces();
    ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
    cleanSurfaces = wt::LiveDirectDrawSurfaces() - before;
  }
  using M = wt::SurfaceMatch;
  struct Case {
    const char* name;
    wt::DDCall call;
    M match;
    // How many matching calls pass before the fault begins. Both cursor areas match the same
    // description, so a skip of 1 lets the old one through and refuses the new one.
    int skip;
    bool windowed;
    int result;
    const char* text;
  };
  // One code serves for all the cases, so the texts differ only in the step they name.
  const w32::HRESULT code = w32::DDERR_OUTOFVIDEOMEMORY;
  // The texts are compared character for character, so a change of wording in the display code has
  // to be made here as well. The same step has its own text for windowed and full-screen set-up.
  const Case cases[] = {
      {"create", wt::DDCall::DirectDrawCreateEx, M::Any(), 0, true, 2,
       "DirectDrawCreateEx: DDERR_OUTOFVIDEOMEMORY"},
      {"query", wt::DDCall::QueryInterface, M::Any(), 0, true, 2,
       "QueryrInterface IID_IDirectDraw: DDERR_OUTOFVIDEOMEMORY"},
      {"exclusive", wt::DDCall::SetCooperativeLevel, M::Any(), 0, false, 4,
       "SetCooperativeLevel FullScreen: DDERR_OUTOFVIDEOMEMORY"},
      {"mode", wt::DDCall::SetDisplayMode, M::Any(), 0, false, 5,
       "SetDisplayMode FullScreen: DDERR_OUTOFVIDEOMEMORY"},
      {"windowed primary", wt::DDCall::CreateSurface, M::Primary(), 0, true, 3,
       "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY"},
      {"full-screen primary", wt::DDCall::CreateSurface, M::Primary(), 0, false, 3,
       "CreateSurface FullScreen Primary: DDERR_OUTOFVIDEOMEMORY"},
      {"back buffer", wt::DDCall::GetAttachedSurface, M::Any(), 0, false, 3,
       "GetAttachedSurface: DDERR_OUTOFVIDEOMEMORY"},
      {"windowed draw surface", wt::DDCall::CreateSurface, M::DrawSurface(640, 480), 0, true, 3,
       "CreateSurface Windowed DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
      {"full-screen draw surface", wt::DDCall::CreateSurface, M::DrawSurface(640, 480), 0, false,
       3, "CreateSurface FullScreen DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
      {"old cursor area", wt::DDCall::CreateSurface, M::CursorArea(), 0, true, 3,
       "CreateSurface OldCursorArea: DDERR_OUTOFVIDEOMEMORY"},
      {"new cursor area", wt::DDCall::CreateSurface, M::CursorArea(), 1, true, 3,
       "CreateSurface NewCursorArea: DDERR_OUTOFVIDEOMEMORY"},
      {"clipper", wt::DDCall::CreateClipper, M::Any(), 0, true, 1,
       "CreateClipper Windowed: DDERR_OUTOFVIDEOMEMORY"},
      {"full-screen clipper", wt::DDCall::CreateClipper, M::Any(), 0, false, 1,
       "CreateClipper FullScreen: DDERR_OUTOFVIDEOMEMORY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDesktop t(k32);
    const int before = wt::LiveDirectDrawSurfaces();
    {
      // The fault covers only this block. The set-up after it runs on the same display object,
      // with whatever the failed attempt left there.
      wt::FailDirectDrawCall fault(c.call, code, wt::FailDirectDrawCall::kEvery, c.match, c.skip);
      EXPECT_EQ(t.Init(c.windowed), c.result);
      EXPECT_EQ(t.display().mErrorString, c.text);
      EXPECT_FALSE(t.display().mInitialized);
    }
    ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
    // Each set-up ends windowed with exactly the count of a clean one. A surface kept from the
    // refused attempt, for example a primary whose back buffer failed, would show up as an extra.
    EXPECT_EQ(wt::LiveDirectDrawSurfaces() - before, cleanSurfaces);
  }
  {
    SCOPED_TRACE("neither entry point");
    wt::RemoveExport noEx("ddraw.dll", "DirectDrawCreateEx");
    wt::RemoveExport noOld("ddraw.dll", "DirectDrawCreate");
    OnDesktop t(k32);
    t.display().mErrorString = "earlier";
    EXPECT_EQ(t.Init(true), Wexo::RESULT_DD_CREATE_FAIL);
    // With neither entry point no DirectDraw call is made, so there is no error code to describe
    // and the earlier text stays.
    EXPECT_EQ(t.display().mErrorString, "earlier");
  }
  {
    SCOPED_TRACE("old entry point fails");
    wt::RemoveExport noEx("ddraw.dll", "DirectDrawCreateEx");
    // With the newer entry point removed, set-up has to reach the older one, and the text must
    // name the call that really failed.
    wt::FailDirectDrawCall fault(wt::DDCall::DirectDrawCreate, code);
    OnDesktop t(k32);
    EXPECT_EQ(t.Init(true), Wexo::RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(t.display().mErrorString, "DirectDrawCreate: DDERR_OUTOFVIDEOMEMORY");
  }
}

TEST(DisplaySetUp, ZeroSizesAreRefusedWithoutACrash) {
  for (bool windowed : {true, false}) {
    OnDesktop t(k32, 0, 480);
    const int result = t.Init(windowed);
    // Which step notices the zero width may differ between windowed and full-screen set-up, so
    // either result will do, provided that a text explains it.
    EXPECT_TRUE(result == Wexo::RESULT_SURFACE_FAIL || result == Wexo::RESULT_DISPCHANGE_FAIL)
        << result;
    EXPECT_FALSE(t.display().mErrorString.empty());
  }
}

TEST(DisplaySetUp, FullScreenWith3DIsWidenedToTheDesktopAspect) {
  struct Case {
    const char* name;
    int desktopWidth, desktopHeight;
    bool is3D;
    Wexo::Rect presentation;
    const char* displayLine;
  };
  // On 1680 by 1050 a 4:3 picture of full height is 1050 * 4 / 3 = 1400 wide, which leaves (1680 -
  // 1400) / 2 = 140 on each side. 1280 by 1024 is 5:4, narrower than 4:3, so the requested 800 by
  // 600 mode is used, as it also is without 3D.
  const Case cases[] = {
      {"wide desktop, 3D", 1680, 1050, true, Wexo::Rect(140, 0, 1400, 1050),
       "Display is           1680 x 1050 [ 8: 5]\n"},
      {"wide desktop, no 3D", 1680, 1050, false, Wexo::Rect(0, 0, 800, 600),
       "Display is            800 x  600 [ 4: 3]\n"},
      {"narrow desktop, 3D", 1280, 1024, true, Wexo::Rect(0, 0, 800, 600),
       "Display is            800 x  600 [ 4: 3]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDesktop t(k32, 800, 600);
    t.s.host.SetDesktop(w32::RECT{0, 0, c.desktopWidth, c.desktopHeight},
                        w32::RECT{0, 0, c.desktopWidth, c.desktopHeight});
    t.s.app.stored3D = true;
    t.display().mIs3D = c.is3D;
    // Both recorders must exist before Init, or the lines and calls made during set-up would be
    // missed.
    wt::CaptureDebugOutput log;
    wt::DirectDrawCallLog calls;
    const int result = t.Init(false);
    EXPECT_EQ(result, Wexo::RESULT_OK);
    Wexo::DDInterface& d = t.display();
    // The black bars: both flip buffers are cleared through a write-only lock, and only when
    // the picture is widened.
    // Counted from the primary's creation on: the hardware test's surfaces, gone by then, may
    // have lived at the same addresses.
    const std::vector<wt::DDCallRecord> records = calls.Calls();
    std::size_t first = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].call == "CreateSurface" &&
          (records[i].flags & w32::DDSCAPS_PRIMARYSURFACE) != 0 && records[i].result == w32::DD_OK) {
        // Later matches overwrite earlier ones, so this ends at the last primary that was created
        // successfully.
        first = i;
      }
    }
    // Index 0 would mean that no primary was found, or that nothing came before it, and the counts
    // below would then cover the wrong calls.
    ASSERT_GT(first, 0u);
    // The pointers serve only as addresses to match against the recorded calls.
    for (const void* buffer : {static_cast<const void*>(d.mPrimarySurface),
                               static_cast<const void*>(d.mBackBufferSurface)}) {
      int clears = 0;
      for (std::size_t i = first; i < records.size(); ++i) {
        const wt::DDCallRecord& r = records[i];
        if (r.object == buffer && r.call == "Lock" &&
            r.flags == (w32::DDLOCK_WAIT | w32::DDLOCK_WRITEONLY) && r.result == w32::DD_OK) {
          ++clears;
        }
      }
      // One clear for each buffer: if only one were cleared, old contents would show in the bars
      // at every second flip.
      EXPECT_EQ(clears, d.mAspectCorrected ? 1 : 0);
    }
    EXPECT_EQ(d.mPresentationRect, c.presentation);
    EXPECT_NE(log.Text().find(c.displayLine), std::string::npos) << log.Text();
    EXPECT_EQ(d.mD3DInterface->mD3DDevice != nullptr, c.is3D);
    w32::DDSURFACEDESC2 mode{};
    mode.dwSize = w32::DDSURFACEDESC2_SIZE;
    ASSERT_EQ(d.mPrimarySurface->GetSurfaceDesc(&mode), w32::DD_OK);
    // The primary takes the size of the display mode, so this checks the recorded size against the
    // mode really set.
    EXPECT_EQ(static_cast<int>(mode.dwWidth), d.mDisplayWidth);
    EXPECT_EQ(static_cast<int>(mode.dwHeight), d.mDisplayHeight);
    if (d.mAspectCorrected) {
      EXPECT_EQ(d.mDisplayWidth, 1680);
      for (w32::IDirectDrawSurface* buffer : {d.mPrimarySurface, d.mBackBufferSurface}) {
        w32::DDSURFACEDESC desc{};
        desc.dwSize = w32::DDSURFACEDESC_SIZE;
        ASSERT_EQ(buffer->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
        const auto* row = static_cast<const std::uint32_t*>(desc.lpSurface);
        // Columns 0 and 1679 lie in the left and right bars, which cover 0 to 139 and 1540 to
        // 1679. The top byte holds no colour and is masked off.
        EXPECT_EQ(row[0] & 0xFFFFFF, 0u);
        EXPECT_EQ(row[1679] & 0xFFFFFF, 0u);
        buffer->Unlock(nullptr);
      }
    }
  }
}

TEST(DisplaySetUp, RefreshRatesOutsideTheRangeMarkVSyncBroken) {
  struct Case {
    const char* name;
    bool fails;
    w32::DWORD hertz;
    std::uint32_t rate, milliseconds;
    bool broken;
  };
  // Accepted rates keep their value and the others are replaced: 59 becomes 60 and 120 becomes
  // 100, both marked broken. The frame time is 1000 divided by the rate, rounded down, so 75 gives
  // 13, 60 gives 16 and 100 gives 10.
  const Case cases[] = {
      {"failure", true, 0, 60, 16, true},  {"zero", false, 0, 60, 16, true},
      {"59", false, 59, 60, 16, true},     {"75", false, 75, 75, 13, false},
      {"120", false, 120, 100, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDesktop t(k32);
    wt::MonitorFrequency rate(c.hertz);
    // The fault is optional because only one case needs the query to fail; held here, it lasts
    // through the Init below.
    std::optional<wt::FailDirectDrawCall> fault;
    if (c.fails) fault.emplace(wt::DDCall::GetMonitorFrequency, w32::DDERR_UNSUPPORTED);
    ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
    EXPECT_EQ(t.display().mRefreshRate, c.rate);
    EXPECT_EQ(t.display().mMillisecondsPerFrame, c.milliseconds);
    EXPECT_EQ(t.s.app.vsyncBroken, c.broken);
  }
}

TEST(DisplaySetUp, TheLogLinesOfAWindowedSetUp) {
  OnDesktop t(k565);
  wt::CaptureDebugOutput log;
  ASSERT_EQ(t.Init(true), Wexo::RESULT_OK);
  // The whole text is compared, so an extra, missing or reordered line fails as well. Sizes are
  // padded to four places to keep the columns aligned.
  EXPECT_EQ(log.Text(),
            "Application requests  640 x  480 [ 4: 3]\n"
            "Hack aspect is                   [ 4: 3]\n"
            "Window is             640 x  480 [ 4: 3]\n"
            "Draw buffer is        640 x  480 [ 4: 3]\n");
}

TEST(DisplaySetUp, TheLogLinesOfAFullScreenSetUp) {
  OnDesktop t(k32, 800, 600);
  t.s.host.SetDesktop(w32::RECT{0, 0, 1680, 1050}, w32::RECT{0, 0, 1680, 1050});
  wt::CaptureDebugOutput log;
  ASSERT_EQ(t.Init(false), Wexo::RESULT_OK);
  // Full-screen set-up logs the desktop and the display mode where windowed set-up logs the hack
  // aspect and the window. With 3D off the wide desktop does not change the mode, which stays at
  // 800 by 600.
  EXPECT_EQ(log.Text(),
            "Application requests  800 x  600 [ 4: 3]\n"
            "Desktop is           1680 x 1050 [ 8: 5]\n"
            "Display is            800 x  600 [ 4: 3]\n"
            "Draw buffer is        800 x  600 [ 4: 3]\n");
}

TEST(DisplaySetUp, AspectComparisons) {
  using F = Wexo::ReducedFraction;
  // The question is whether the second aspect is narrower than the first: 4:3 against 8:5 compares
  // 4 * 5 = 20 with 8 * 3 = 24, so it is. Against 5:4 it is 16 to 15, so it is not, and equal
  // aspects do not count as narrower.
  EXPECT_TRUE(Wexo::IsAspectNarrower(F(8, 5), F(4, 3)));
  EXPECT_FALSE(Wexo::IsAspectNarrower(F(5, 4), F(4, 3)));
  EXPECT_FALSE(Wexo::IsAspectNarrower(F(4, 3), F(4, 3)));
  // A zero denominator on either side has no usable aspect and gives false.
  EXPECT_FALSE(Wexo::IsAspectNarrower(F(4, 0), F(4, 3)));
  EXPECT_FALSE(Wexo::IsAspectNarrower(F(4, 3), F(3, 0)));
}

}  // namespace

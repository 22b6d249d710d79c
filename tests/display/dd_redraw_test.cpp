// Presenting frames: windowed blits at the client origin, full-screen flips and blits chosen
// by the application's state, stretched presentation, lost primaries and a renderer error; the
// software cursor in frames and moved on the screen between them; the SDL host's presentation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using display_test::SurfaceDisplay;
namespace wt = w32::testing;

// Reduces a call log to its blits and flips, in order, whatever surface they were made on. A
// page-flipped frame therefore reads as a Blt into the back buffer followed by a Flip, while locks
// and other calls drop out.
std::vector<std::string> Presenting(const wt::DirectDrawCallLog& log) {
  std::vector<std::string> names;
  for (const wt::DDCallRecord& r : log.Calls()) {
    if (r.call == "Blt" || r.call == "Flip") names.push_back(r.call);
  }
  return names;
}

// Treats the pixels as one run of width * height values with no gap between rows. The writes
// bypass the image, so OnPixelsChanged has to follow them for the new colour to reach the surface.
// On null pixels the assertion ends only this function; the calling test goes on.
void Fill(Wexo::DDImage* image, std::uint32_t colour) {
  std::uint32_t* pixels = image->GetPixels();
  ASSERT_NE(pixels, nullptr);
  std::fill(pixels, pixels + image->GetWidth() * image->GetHeight(), colour);
  image->OnPixelsChanged();
}

TEST(DisplayRedraw, NothingIsPresentedBeforeASetUp) {
  SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
  EXPECT_FALSE(d.display->Redraw());
}

TEST(DisplayRedraw, AWindowedFrameLandsInTheWindow) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    // The 16-bit masks are the 5-6-5 layout. The test keeps to pure green and pure red because
    // full and empty channels come back exactly from five or six bits, which values in between
    // need not do.
    SurfaceDisplay d(bits, bits == 16 ? 0xF800 : 0xFF0000, bits == 16 ? 0x07E0 : 0xFF00,
                     bits == 16 ? 0x001F : 0xFF);
    // The window is moved away from the screen's origin, so a blit that ignored the client
    // position would miss it.
    w32::SetWindowPos(d.window, nullptr, 100, 50, 320, 240, w32::SWP_NOZORDER);
    ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
    Fill(d.display->GetBackBufferImage(), 0xFF00FF00);
    const int before = d.host.FrameCount();
    // Started after the set-up and the fill, so that their calls are not among the names compared.
    wt::DirectDrawCallLog log;
    ASSERT_TRUE(d.display->Redraw());
    EXPECT_EQ(Presenting(log), std::vector<std::string>{"Blt"});
    EXPECT_EQ(d.host.FrameCount(), before + 1);
    const auto frames = d.host.Frames();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().width, 320);
    EXPECT_EQ(frames.back().pixels[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(frames.back().pixels[320 * 240 - 1] & 0xFFFFFF, 0x00FF00u);

    // A part of the frame: only that part changes.
    std::uint32_t* pixels = d.display->GetBackBufferImage()->GetPixels();
    std::fill(pixels, pixels + 320 * 240, 0xFFFF0000u);
    d.display->GetBackBufferImage()->OnPixelsChanged();
    const Wexo::Rect area(0, 0, 10, 10);
    ASSERT_TRUE(d.display->Redraw(&area));
    const auto after = d.host.Frames();
    // Pixel 0 lies in the requested 10 x 10 area and turns red. Column 20 of row 20 lies outside
    // it and stays green, although the back buffer is red all over by now.
    EXPECT_EQ(after.back().pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(after.back().pixels[20 * 320 + 20] & 0xFFFFFF, 0x00FF00u);
  }
}

TEST(DisplayRedraw, FullScreenFlipsOrBlitsAsTheApplicationAllows) {
  struct Case {
    const char* name;
    bool pageFlip;
    bool systemDialog;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"page flip", true, false, {"Blt", "Flip"}},
      {"system dialog", true, true, {"Blt"}},
      {"no page flip", false, false, {"Blt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    // Page flipping is chosen before Init and the dialog is raised after it. The dialog case
    // therefore runs on a display set up for flipping, and shows that Redraw asks about the dialog
    // when it presents.
    d.app.pageFlip = c.pageFlip;
    ASSERT_EQ(d.display->Init(d.window, false), Wexo::RESULT_OK);
    d.app.systemDialog = c.systemDialog;
    wt::DirectDrawCallLog log;
    ASSERT_TRUE(d.display->Redraw());
    EXPECT_EQ(Presenting(log), c.calls);
    const auto calls = log.Calls();
    // A lone blit has to go straight to the primary surface. In the flipping case the blit has
    // another target, so it is not checked here.
    if (c.calls.size() == 1) {
      auto blt = std::find_if(calls.begin(), calls.end(),
                              [](const wt::DDCallRecord& r) { return r.call == "Blt"; });
      ASSERT_NE(blt, calls.end());
      EXPECT_EQ(blt->object, d.display->mPrimarySurface);
    }
  }
}

TEST(DisplayRedraw, FailuresAreReportedWithTheirStep) {
  {
    SCOPED_TRACE("lost full-screen primary");
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(d.display->Init(d.window, false), Wexo::RESULT_OK);
    // Lost only after the set-up, so that the failure comes from the presentation and the message
    // names that step.
    wt::LosePrimary lost;
    EXPECT_FALSE(d.display->Redraw());
    EXPECT_EQ(d.display->mErrorString, "Redraw FullScreen Flip: DDERR_SURFACELOST");
  }
  {
    SCOPED_TRACE("lost windowed primary");
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
    wt::LosePrimary lost;
    EXPECT_FALSE(d.display->Redraw());
    EXPECT_EQ(d.display->mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
    // The failing path has to clear this flag too, because it is part of the display and outlives
    // the call.
    EXPECT_FALSE(d.display->mInRedraw);
  }
  {
    SCOPED_TRACE("a renderer error turns 3D off");
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
    d.display->mIs3D = true;
    // The error text is a global that outlives this display. While it is set, Redraw fails, turns
    // 3D off and presents nothing; it is cleared below so that the next frame can succeed and
    // later tests do not inherit it.
    Wexo::gD3DLastError = "device lost";
    wt::DirectDrawCallLog log;
    EXPECT_FALSE(d.display->Redraw());
    EXPECT_FALSE(d.display->mIs3D);
    EXPECT_TRUE(Presenting(log).empty());
    Wexo::gD3DLastError.clear();
    d.display->mIs3D = true;
    // The flag is set by hand to stand for a scene left open by drawing; a successful Redraw must
    // leave it closed.
    d.display->mD3DInterface->mSceneBegun = true;
    EXPECT_TRUE(d.display->Redraw());
    EXPECT_FALSE(d.display->mD3DInterface->mSceneBegun);
  }
}

}  // namespace

namespace {

// A display in a 320 x 240 window with a grey frame, and a cursor picture of one colour.
struct CursorDisplay {
  // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
  // does not allow.
  CursorDisplay() {
    EXPECT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
    Fill(d.display->GetBackBufferImage(), 0xFF808080);
  }
  // rows is the number of animation steps stacked in the picture: 32 x 128 with 4 rows makes steps
  // of 32 x 32. Call it once per display, because the same cursor object is passed each time and
  // SetCursorBitmap returns false for a picture that is already set.
  void SetCursor(int width, int height, int rows, std::uint32_t colour) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), colour);
    cursor.SetPixels(pixels.data(), width, height);
    cursor.mRows = rows;
    EXPECT_TRUE(d.display->SetCursorBitmap(&cursor));
  }
  // Reads the latest frame the host received, so one must have been presented. The row length of
  // 320 is fixed, and the top byte is dropped so that only colours are compared.
  std::uint32_t Shown(int x, int y) {
    return d.host.Frames().back().pixels[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF;
  }
  // Copies the rows one by one, because the pitch may be larger than 320 pixels. The surface is
  // unlocked again before returning, since the display needs it for its next frame.
  std::vector<std::uint32_t> DrawSurfacePixels() {
    w32::DDSURFACEDESC desc{};
    desc.dwSize = w32::DDSURFACEDESC_SIZE;
    EXPECT_EQ(d.display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr),
              w32::DD_OK);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 240; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
      out.insert(out.end(), row, row + 320);
    }
    d.display->mDrawSurface->Unlock(nullptr);
    return out;
  }

  SurfaceDisplay d{32, 0xFF0000, 0xFF00, 0xFF};
  Wexo::MemoryImage cursor{nullptr};
};

TEST(DisplayCursor, TheCursorIsCentredOnItsSpotAndLeavesTheFrameAlone) {
  CursorDisplay c;
  c.SetCursor(16, 16, 1, 0xFFFF0000);
  EXPECT_FALSE(c.d.display->SetCursorBitmap(&c.cursor));
  // Flush the frame onto its surface before taking the reference.
  ASSERT_TRUE(c.d.display->Redraw());
  c.d.display->SetCursorPos(100, 80);
  const std::vector<std::uint32_t> before = c.DrawSurfacePixels();
  ASSERT_TRUE(c.d.display->Redraw());
  // Centred on (100, 80), the 16 x 16 picture starts at 100 - 8 = 92 and 80 - 8 = 72 and ends at
  // (107, 87). The columns on either side, 91 and 108, must still show the frame.
  EXPECT_EQ(c.Shown(92, 72), 0xFF0000u);
  EXPECT_EQ(c.Shown(107, 87), 0xFF0000u);
  EXPECT_EQ(c.Shown(91, 72), 0x808080u);
  EXPECT_EQ(c.Shown(108, 87), 0x808080u);
  // The cursor belongs to the shown frame only, so the draw surface must hold the same pixels as
  // before the presentation.
  EXPECT_EQ(c.DrawSurfacePixels(), before);

  // Moved: the old place shows the frame again.
  c.d.display->SetCursorPos(200, 150);
  ASSERT_TRUE(c.d.display->Redraw());
  EXPECT_EQ(c.Shown(100, 80), 0x808080u);
  EXPECT_EQ(c.Shown(200, 150), 0xFF0000u);
  EXPECT_EQ(c.DrawSurfacePixels(), before);
}

TEST(DisplayCursor, AtTheCornerOnlyThePartInsideIsDrawn) {
  CursorDisplay c;
  c.SetCursor(64, 64, 1, 0xFF0000FF);
  c.d.display->SetCursorPos(0, 0);
  ASSERT_TRUE(c.d.display->Redraw());
  // Centred on the origin, the 64 x 64 picture starts at -32, so its columns and rows 32 to 63
  // fall on 0 to 31 of the window and 32 is the first place showing the frame.
  EXPECT_EQ(c.Shown(0, 0), 0x0000FFu);
  EXPECT_EQ(c.Shown(31, 31), 0x0000FFu);
  EXPECT_EQ(c.Shown(32, 0), 0x808080u);
  EXPECT_EQ(c.Shown(0, 32), 0x808080u);
}

TEST(DisplayCursor, AnAnimatedCursorStepsThroughItsRows) {
  CursorDisplay c;
  c.SetCursor(32, 128, 4, 0xFF00FF00);
  // The picture row in mCursorFrame after each Redraw. Rows 0 to 3 last 3, 3, 4 and 3 frames and
  // then row 0 returns, so the step is not a fixed number of frames; the list runs past the wrap
  // to cover it.
  const int expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 0, 0, 0, 0};
  std::vector<int> tiles;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_TRUE(c.d.display->Redraw());
    tiles.push_back(static_cast<int>(c.d.display->mCursorFrame));
  }
  EXPECT_EQ(tiles, std::vector<int>(std::begin(expected), std::end(expected)));
}

TEST(DisplayCursor, MovingTheCursorOnTheScreenPutsTheBackgroundBack) {
  CursorDisplay c;
  // A frame of varied colours, so a wrong piece of background shows.
  Wexo::DDImage* screen = c.d.display->GetBackBufferImage();
  std::uint32_t* frame = screen->GetPixels();
  ASSERT_NE(frame, nullptr);
  for (int i = 0; i < 320 * 240; ++i) {
    // The multiplier is odd, so keeping the low 24 bits of the product gives each of the 76,800
    // pixels a colour of its own. Background put back from even one pixel away is therefore
    // noticed.
    frame[i] = 0xFF000000u | (static_cast<std::uint32_t>(i) * 0x9E3779u & 0xFFFFFFu);
  }
  screen->OnPixelsChanged();
  // A 16 x 16 picture with clear corners.
  std::vector<std::uint32_t> picture(16 * 16, 0xFF00FF00u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Clears a 4 x 4 block in each corner, so the background must show through within the
      // picture's own square as well as around it.
      if ((x < 4 || x >= 12) && (y < 4 || y >= 12)) {
        picture[static_cast<std::size_t>(y * 16 + x)] = 0;
      }
    }
  }
  c.cursor.SetPixels(picture.data(), 16, 16);
  ASSERT_TRUE(c.d.display->SetCursorBitmap(&c.cursor));
  c.d.display->SetCursorPos(100, 80);
  ASSERT_TRUE(c.d.display->Redraw());
  // Taken after the first Redraw, when the frame has reached the draw surface; everything later is
  // compared with this copy.
  const std::vector<std::uint32_t> background = c.DrawSurfacePixels();

  // The screen shows the frame with the picture centred on the cursor, nothing else.
  auto expectScreen = [&](int cx, int cy) {
    const auto frames = c.d.host.Frames();
    ASSERT_FALSE(frames.empty());
    const std::vector<std::uint32_t>& shown = frames.back().pixels;
    ASSERT_EQ(shown.size(), background.size());
    // Mismatches are counted and reported once, since a misplaced cursor could otherwise give a
    // message for each of thousands of pixels.
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Turns a screen place into a place in the picture: with the cursor at 100, column 92 is
        // picture column 0 and column 107 is column 15.
        const int px = x - (cx - 8), py = y - (cy - 8);
        const bool inside = px >= 0 && px < 16 && py >= 0 && py < 16;
        std::uint32_t want = background[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF;
        if (inside && picture[static_cast<std::size_t>(py * 16 + px)] != 0) want = 0x00FF00;
        if ((shown[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "cursor at " << cx << "," << cy;
  };
  expectScreen(100, 80);
  // The first two moves overlap the place before them, so old and new areas share pixels. The
  // third is well clear of it, and the last three are cut off by the window's edges, at the top
  // left, the bottom right and the top left again.
  const int moves[][2] = {{106, 84}, {101, 79}, {250, 200}, {2, 3}, {318, 238}, {5, 5}};
  for (const auto& m : moves) {
    const int before = c.d.host.FrameCount();
    c.d.display->SetCursorPos(m[0], m[1]);
    // Moving the cursor has to put a new frame on the screen by itself; there is no Redraw between
    // the moves.
    EXPECT_GT(c.d.host.FrameCount(), before);
    expectScreen(m[0], m[1]);
    EXPECT_EQ(c.DrawSurfacePixels(), background);
  }
  // The next frame starts from the drawn place again.
  ASSERT_TRUE(c.d.display->Redraw());
  expectScreen(5, 5);
  c.d.display->SetCursorPos(40, 30);
  expectScreen(40, 30);
}

// In full screen the cursor is composed into the back buffer before a flip; a frame blitted
// while a system dialog is shown carries none, and the draw surface never holds it.
TEST(DisplayCursor, FullScreenFramesCarryTheCursorOnlyWhenFlipped) {
  struct Case {
    const char* name;
    bool systemDialog;
    std::vector<std::string> primaryCalls;
    bool cursorShown;
  };
  const Case cases[] = {
      {"page flip", false, {"Flip"}, true},
      {"system dialog", true, {"Blt"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(d.display->Init(d.window, false), Wexo::RESULT_OK);
    Fill(d.display->GetBackBufferImage(), 0xFF808080);
    Wexo::MemoryImage cursor(nullptr);
    const std::vector<std::uint32_t> picture(16 * 16, 0xFFFF0000u);
    cursor.SetPixels(picture.data(), 16, 16);
    ASSERT_TRUE(d.display->SetCursorBitmap(&cursor));
    d.display->SetCursorPos(100, 80);
    // Raised after the set-up, so both cases start from the same full-screen display and differ
    // only in how the frame is presented.
    d.app.systemDialog = k.systemDialog;
    wt::DirectDrawCallLog log;
    ASSERT_TRUE(d.display->Redraw());
    std::vector<std::string> primaryCalls;
    bool cursorAreaTouched = false;
    for (const wt::DDCallRecord& r : log.Calls()) {
      // Only calls made on the primary are collected. Composing the cursor and the frame makes
      // further blits on other surfaces, which the expected lists leave out.
      if (r.object == d.display->mPrimarySurface && (r.call == "Blt" || r.call == "Flip")) {
        primaryCalls.push_back(r.call);
      }
      for (const void* area : {static_cast<const void*>(d.display->mOldCursorArea),
                               static_cast<const void*>(d.display->mNewCursorArea)}) {
        // The areas count as touched whether they are the target or the source of a call. Under a
        // dialog neither may appear at all, which shows that the cursor work is skipped and not
        // merely hidden.
        cursorAreaTouched = cursorAreaTouched || r.object == area || r.source == area;
      }
    }
    EXPECT_EQ(primaryCalls, k.primaryCalls);
    EXPECT_EQ(cursorAreaTouched, k.cursorShown);

    const auto frames = d.host.Frames();
    ASSERT_FALSE(frames.empty());
    const auto& shown = frames.back();
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(shown.height, 240);
    auto at = [&](int x, int y) {
      return shown.pixels[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF;
    };
    const std::uint32_t cursorColour = k.cursorShown ? 0xFF0000u : 0x808080u;
    EXPECT_EQ(at(92, 72), cursorColour);
    EXPECT_EQ(at(107, 87), cursorColour);
    EXPECT_EQ(at(91, 72), 0x808080u);
    EXPECT_EQ(at(108, 87), 0x808080u);

    w32::DDSURFACEDESC desc{};
    desc.dwSize = w32::DDSURFACEDESC_SIZE;
    ASSERT_EQ(d.display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr),
              w32::DD_OK);
    // The frame is plain grey, so any red pixel on the draw surface could only have come from the
    // cursor.
    int red = 0;
    for (int y = 0; y < 240; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
      for (int x = 0; x < 320; ++x) red += (row[x] & 0xFFFFFF) == 0xFF0000u ? 1 : 0;
    }
    d.display->mDrawSurface->Unlock(nullptr);
    EXPECT_EQ(red, 0);
    // The picture is declared after d and so destroyed before it; the display is made to let go of
    // the pointer first.
    d.display->SetCursorBitmap(nullptr);
  }
}

// Full screen widened to a wide desktop: whatever area is asked for, the whole draw buffer is
// stretched into the presentation rectangle between black bars.
TEST(DisplayRedraw, AnAspectCorrectedFrameIsStretchedWholeBetweenBlackBars) {
  SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
  // The application's size, its 3D setting and the desktop must all be in place before Init, which
  // works out the presentation rectangle from them.
  d.app.width = 800;
  d.app.height = 600;
  d.app.stored3D = true;
  d.host.SetDesktop(w32::RECT{0, 0, 1680, 1050}, w32::RECT{0, 0, 1680, 1050});
  d.display->mIs3D = true;
  ASSERT_EQ(d.display->Init(d.window, false), Wexo::RESULT_OK) << d.display->mErrorString;
  ASSERT_TRUE(d.display->mAspectCorrected);
  // 1050 / 600 is 1.75, so 800 columns become 1400, and the remaining 280 of the desktop's 1680
  // are split into bars of 140 on each side.
  ASSERT_EQ(d.display->mPresentationRect, Wexo::Rect(140, 0, 1400, 1050));
  // The left half of the draw buffer red, the right half blue.
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  ASSERT_EQ(d.display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
  for (int y = 0; y < 600; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                                 y * desc.lPitch);
    for (int x = 0; x < 800; ++x) row[x] = x < 400 ? 0xFF0000u : 0x0000FFu;
  }
  d.display->mDrawSurface->Unlock(nullptr);

  const Wexo::Rect area(0, 0, 10, 10);
  ASSERT_TRUE(d.display->Redraw(&area)) << d.display->mErrorString;
  const auto frames = d.host.Frames();
  ASSERT_FALSE(frames.empty());
  const auto& shown = frames.back();
  ASSERT_EQ(shown.width, 1680);
  ASSERT_EQ(shown.height, 1050);
  for (int y : {0, 525, 1049}) {
    SCOPED_TRACE(y);
    const std::uint32_t* row = &shown.pixels[static_cast<std::size_t>(y) * 1680];
    // The picture covers columns 140 to 1539, and these samples sit at the outer and inner edges
    // of both bars. The red and blue halves meet at 140 + 400 * 1.75 = 840; the samples below stop
    // at 835 and resume at 845, so any blending at the seam does not matter.
    for (int x : {0, 139, 1540, 1679}) EXPECT_EQ(row[x] & 0xFFFFFF, 0u) << x;
    for (int x : {140, 145, 700, 835}) EXPECT_EQ(row[x] & 0xFFFFFF, 0xFF0000u) << x;
    for (int x : {845, 1200, 1535, 1539}) EXPECT_EQ(row[x] & 0xFFFFFF, 0x0000FFu) << x;
  }
}

// Pixels of a surface of the draw-buffer size, written or read through the layer.
void FillSurface(w32::IDirectDrawSurface* surface, std::uint32_t colour) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  ASSERT_EQ(surface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
  for (w32::DWORD y = 0; y < desc.dwHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                                 y * desc.lPitch);
    // Writes 32-bit pixels, so it fits only surfaces of that depth. Each row is filled for its
    // width and the pitch is used to reach the next one.
    std::fill(row, row + desc.dwWidth, colour);
  }
  surface->Unlock(nullptr);
}

std::vector<std::uint32_t> SurfacePixels(w32::IDirectDrawSurface* surface) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  std::vector<std::uint32_t> out;
  // The fatal assertions cannot be used in a function that returns a value, so a refused lock
  // gives an empty result.
  if (surface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr) != w32::DD_OK) return out;
  for (w32::DWORD y = 0; y < desc.dwHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
    out.insert(out.end(), row, row + desc.dwWidth);
  }
  surface->Unlock(nullptr);
  return out;
}

// The screen kept on the video-memory surface: that surface is what is shown, and the cursor
// goes into it at its draw-buffer place for the presentation only.
TEST(DisplayRedraw, AVideoMemoryScreenIsPresentedWithTheCursorTakenOutAgain) {
  {
    SCOPED_TRACE("windowed");
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    w32::SetWindowPos(d.window, nullptr, 100, 50, 320, 240, w32::SWP_NOZORDER);
    ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
    d.display->SetVideoMemoryScreen(true);
    ASSERT_TRUE(d.display->mVideoMemoryScreen);
    ASSERT_NE(d.display->mBackBufferSurface, nullptr);
    ASSERT_EQ(d.display->GetBackBufferImage()->mSurface, d.display->mBackBufferSurface);
    // The two surfaces get different colours, so a frame taken from the draw surface would show
    // black where grey is expected.
    FillSurface(d.display->mBackBufferSurface, 0x00808080);
    FillSurface(d.display->mDrawSurface, 0x00000000);
    const std::vector<std::uint32_t> screen = SurfacePixels(d.display->mBackBufferSurface);
    Wexo::MemoryImage cursor(nullptr);
    const std::vector<std::uint32_t> picture(16 * 16, 0xFFFF0000u);
    cursor.SetPixels(picture.data(), 16, 16);
    ASSERT_TRUE(d.display->SetCursorBitmap(&cursor));
    // The position is written straight into the fields because SetCursorPos can present by itself,
    // and here the cursor is to go in and come out within one Redraw.
    d.display->mCursorX = 100;
    d.display->mCursorY = 80;
    ASSERT_TRUE(d.display->Redraw());
    const auto frames = d.host.Frames();
    ASSERT_FALSE(frames.empty());
    const auto& shown = frames.back();
    ASSERT_EQ(shown.width, 320);
    auto at = [&](int x, int y) {
      return shown.pixels[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF;
    };
    EXPECT_EQ(at(92, 72), 0xFF0000u);
    EXPECT_EQ(at(107, 87), 0xFF0000u);
    EXPECT_EQ(at(91, 72), 0x808080u);
    EXPECT_EQ(at(108, 88), 0x808080u);
    EXPECT_EQ(at(0, 0), 0x808080u);
    // The cursor was drawn into this same surface, so equality with the earlier copy shows that
    // the pixels under it were put back.
    EXPECT_EQ(SurfacePixels(d.display->mBackBufferSurface), screen);
    d.display->SetCursorBitmap(nullptr);
  }
  {
    SCOPED_TRACE("full screen under a system dialog");
    SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(d.display->Init(d.window, false), Wexo::RESULT_OK);
    d.display->SetVideoMemoryScreen(true);
    ASSERT_EQ(d.display->GetBackBufferImage()->mSurface, d.display->mBackBufferSurface);
    FillSurface(d.display->mBackBufferSurface, 0x0000FF00);
    FillSurface(d.display->mDrawSurface, 0x00000000);
    d.app.systemDialog = true;
    wt::DirectDrawCallLog log;
    ASSERT_TRUE(d.display->Redraw());
    EXPECT_EQ(Presenting(log), std::vector<std::string>{"Blt"});
    for (const wt::DDCallRecord& r : log.Calls()) {
      if (r.call == "Blt") {
        // The expected colour alone would not tell how it got there; the source check rules out a
        // detour through the draw surface.
        EXPECT_EQ(r.source, d.display->mBackBufferSurface);
      }
    }
    const auto frames = d.host.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().pixels[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(frames.back().pixels[320 * 240 - 1] & 0xFFFFFF, 0x00FF00u);
  }
}

TEST(DisplayRedraw, TheSdlHostUnderItsDummyDriverPresentsFramesAndTheCursor) {
  w32::testing::NullHostSession session;  // the null host again afterwards
  // SDL picks its drivers from the environment when it starts, so both variables are set before
  // the desktop host is chosen. The dummy drivers need neither a screen nor a sound device, and
  // the final 1 replaces a value already present.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!w32::UseDesktopHost()) GTEST_SKIP() << "SDL's dummy video driver is not available";
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "SdlRedrawTest";
  w32::RegisterClassA(&windowClass);
  w32::HWND window = w32::CreateWindowExA(0, "SdlRedrawTest", "display",
                                          w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, 320, 240,
                                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    // The inner block destroys the cursor, the display and the application, in that order, before
    // the window they were using is destroyed.
    display_test::FakeDisplayApp app;
    Wexo::DDInterface display(&app);
    app.nativeDisplay = &display;
    ASSERT_EQ(display.Init(window, true), Wexo::RESULT_OK) << display.mErrorString;
    Fill(display.GetBackBufferImage(), 0xFF336699);
    Wexo::MemoryImage cursor(&app);
    const std::vector<std::uint32_t> picture(16 * 16, 0xFFFF0000u);
    cursor.SetPixels(picture.data(), 16, 16);
    display.SetCursorBitmap(&cursor);
    display.SetCursorPos(50, 40);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(display.Redraw()) << display.mErrorString;
      // Each frame is followed by a move, to (60, 45), (67, 48) and (74, 51), so the host also
      // gets cursor updates between frames.
      display.SetCursorPos(60 + i * 7, 45 + i * 3);
    }
    // Three frames and three moves were made, but only the frames count as presentations.
    EXPECT_EQ(display.mPresentCount, 3);
    EXPECT_TRUE(display.mErrorString.empty()) << display.mErrorString;
    display.SetCursorBitmap(nullptr);
  }
  w32::DestroyWindow(window);
}

}  // namespace

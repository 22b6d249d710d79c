// The DirectDraw object on the null host: its entry points in "ddraw.dll", the windowed primary
// over a window's client area, full-screen modes and flip chains, presentation, the device's
// figures, and every fault hook reaching its failure.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/user.h"
#include "tests/platform/ddraw_fixture.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace ddraw_test;
using wt::DDCall;
using wt::FailDirectDrawCall;
using wt::SurfaceMatch;
using wexo_test::HostWindows;

constexpr DWORD kPopup = 0x80000000;  // no frame: the client area is the window

// Fixture state shared by the tests: a frameless 64 x 48 window whose client area starts at screen
// (100, 50), and one live DirectDraw object. Blits to the windowed primary therefore use
// rectangles such as (100, 50)-(164, 98). No cooperative level is set here, so a test picks
// windowed or exclusive mode itself. Members are destroyed in reverse order, so dd_ goes before
// the window and its host.
class DDrawDisplay : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests may use window_ and
  // dd_ without checking them again.
  void SetUp() override {
    window_ = windows_.Create("MainWindow", kPopup, 100, 50, 64, 48);
    ASSERT_NE(window_, nullptr);
    dd_.reset(CreateDD());
    ASSERT_TRUE(dd_);
  }

  // Creates a primary from the caps alone; no width or height is passed, because the size comes
  // from the desktop or the current mode. The caller owns the returned reference and normally puts
  // it in a Ref. ASSERT macros need a void function, so a failed creation is only recorded here
  // and the test goes on.
  IDirectDrawSurface7* Primary(DWORD caps = DDSCAPS_PRIMARYSURFACE, DWORD backBuffers = 0) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS | (backBuffers != 0 ? DDSD_BACKBUFFERCOUNT : 0);
    desc.ddsCaps.dwCaps = caps;
    desc.dwBackBufferCount = backBuffers;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
  }

  HostWindows windows_;
  HWND window_ = nullptr;
  Ref<IDirectDraw7> dd_;
};

TEST_F(DDrawDisplay, EntryPointsComeFromTheModule) {
  // The upper-case name must find the same module that the export hook further down calls
  // "ddraw.dll".
  HMODULE module = LoadLibraryA("DDRAW.DLL");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(module, "DirectDrawCreate"));
  auto createEx =
      reinterpret_cast<LPDIRECTDRAWCREATEEX>(GetProcAddress(module, "DirectDrawCreateEx"));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(createEx, nullptr);
  // The fixture's own dd_ is already alive, so the count is compared with a baseline instead of a
  // fixed number.
  const int before = wt::LiveDirectDrawObjects();
  IDirectDraw* old = nullptr;
  ASSERT_EQ(create(nullptr, &old, nullptr), DD_OK);
  void* seven = nullptr;
  ASSERT_EQ(createEx(nullptr, &seven, IID_IDirectDraw7, nullptr), DD_OK);
  // Starts as a non-null junk value, so the null check after the call proves that the refused
  // createEx cleared the output.
  void* refused = reinterpret_cast<void*>(1);
  EXPECT_EQ(createEx(nullptr, &refused, IID_IDirectDraw, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(refused, nullptr);
  // A non-null driver pointer asks for one particular device, where null means the active display;
  // this host has no device to match it.
  GUID driver{};
  IDirectDraw* none = nullptr;
  EXPECT_EQ(create(&driver, &none, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  // Two creations succeeded and two were refused, so exactly two more objects may exist: a refusal
  // must not leave one behind.
  EXPECT_EQ(wt::LiveDirectDrawObjects(), before + 2);
  // Zero means that creation handed out a single reference, so one Release per object brings the
  // count back to the baseline.
  EXPECT_EQ(old->Release(), 0u);
  EXPECT_EQ(static_cast<IDirectDraw7*>(seven)->Release(), 0u);
  EXPECT_EQ(wt::LiveDirectDrawObjects(), before);
  {
    // The export is hidden only while this object lives, and only the named one: DirectDrawCreate
    // must still resolve.
    wt::RemoveExport gone("ddraw.dll", "DirectDrawCreateEx");
    EXPECT_EQ(GetProcAddress(module, "DirectDrawCreateEx"), nullptr);
    EXPECT_NE(GetProcAddress(module, "DirectDrawCreate"), nullptr);
  }
  FreeLibrary(module);
}

TEST_F(DDrawDisplay, WindowedPrimarySpansTheDesktopButHoldsOnlyTheClientArea) {
  // Must precede the primary's creation: the size checks and the 800-pixel row stride used to
  // index the screen below depend on this desktop.
  windows_.Session().SetDesktop(RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600});
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  Ref<IDirectDrawSurface7> primary(Primary());
  ASSERT_TRUE(primary);
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.dwWidth, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(d.dwHeight, 600u);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
  // Asked for while the first primary is still held; only one may exist at a time, which is why
  // other tests reset theirs before making another.
  Ref<IDirectDrawSurface7> second;
  DDSURFACEDESC2 again{};
  again.dwSize = DDSURFACEDESC2_SIZE;
  again.dwFlags = DDSD_CAPS;
  again.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  EXPECT_EQ(dd_->CreateSurface(&again, second.out(), nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

  Ref<IDirectDrawClipper> clipper;
  // The clipper ties the primary to the window. It is attached before the first blit, so that the
  // blit is cut to that window's client area.
  ASSERT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);

  // This test handles the format as four bytes per pixel, and compares its pattern with the host's
  // pixels directly, without conversion.
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> frame(CreateSurface(dd_.get(), f, 64, 48));
  Fill(frame.get(), 4, [&](int x, int y) { return Pattern(f, x, y); });
  const int framesBefore = windows_.Session().FrameCount();
  // One blit covers the client area at its screen position and spills past it on every side.
  RECT whole{90, 40, 174, 108};
  // Both rectangles are 84 x 68, so nothing is stretched. Clipping has to cut 10 pixels off each
  // side of both together: screen x 90 pairs with source x -10, so the client's left edge at 100
  // pairs with source x 0. Cutting only the destination would shift the picture.
  RECT from{-10, -10, 74, 58};
  ASSERT_EQ(primary->Blt(&whole, frame.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
  // One blit to the windowed primary presents exactly one frame, even when parts of it are clipped
  // away.
  ASSERT_EQ(windows_.Session().FrameCount(), framesBefore + 1);
  const auto shown = windows_.Session().Frames().back();
  EXPECT_EQ(shown.window, window_);
  ASSERT_EQ(shown.width, 64);
  ASSERT_EQ(shown.height, 48);
  for (int y = 0; y < 48; ++y) {
    // The mask drops the top byte, which holds no colour, before comparing.
    for (int x = 0; x < 64; ++x) ASSERT_EQ(shown.pixels[y * 64 + x] & 0xFFFFFF, Pattern(f, x, y));
  }

  // Reading the screen: the client area's pixels, black around it.
  const std::vector<std::uint32_t> screen = Read(primary.get(), 4);
  // Indexes are y * 800 + x. The client area's first pixel is (100, 50) and its last is (163, 97);
  // the two black probes below lie one row above it and one column to its right.
  EXPECT_EQ(screen[50 * 800 + 100], Pattern(f, 0, 0));
  EXPECT_EQ(screen[97 * 800 + 163], Pattern(f, 63, 47));
  EXPECT_EQ(screen[49 * 800 + 100], 0u);
  EXPECT_EQ(screen[50 * 800 + 164], 0u);

  // The window moves: the same blit lands at the new client origin.
  SetWindowPos(window_, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The clipper is not set again after the move, so the window's position has to be looked up
  // afresh for the blit. The null source rectangle takes the whole frame.
  RECT moved{300, 200, 364, 248};
  ASSERT_EQ(primary->Blt(&moved, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(windows_.Session().Frames().back().pixels[0] & 0xFFFFFF, Pattern(f, 0, 0));
}

// The host keeps the last 16 frames and the primary's backing follows the client area; both
// reuse their memory from frame to frame, so a frame of another size must come out whole, with
// nothing left over from the frame whose memory it took.
TEST_F(DDrawDisplay, KeptFramesStayWholeAcrossClientAreaSizes) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  Ref<IDirectDrawSurface7> primary(Primary());
  ASSERT_TRUE(primary);
  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
  const FormatCase& f = kFormats[5];
  // As large as the largest area drawn below, 96 x 64, so one surface can serve as the source for
  // the whole run of steps.
  Ref<IDirectDrawSurface7> source(CreateSurface(dd_.get(), f, 96, 64));

  // One client size and the blits made at it. The window has no frame, so the client size is also
  // the size given to SetWindowPos.
  struct Step {
    int clientWidth, clientHeight;
    int drawnWidth, drawnHeight;  // what the blit covers from the client origin
    int frames;
  };
  // The ring fills, then frames grow, shrink, change shape at an equal pixel count, cover only
  // part of a resized client area (the rest shows black) and have a width that is no multiple
  // of four pixels.
  const Step steps[] = {
      {64, 48, 64, 48, 18}, {96, 64, 96, 64, 3}, {32, 24, 32, 24, 3}, {48, 64, 48, 64, 2},
      {64, 48, 40, 30, 2},  {37, 25, 37, 25, 2}, {96, 40, 96, 40, 2},
  };
  struct Expected {
    int width, height;
    std::vector<std::uint32_t> pixels;
  };
  // What each presentation should look like, oldest first, including those the host will have
  // dropped by the end.
  std::vector<Expected> expected;
  const int before = windows_.Session().FrameCount();
  // Changes from frame to frame and feeds the pattern, so a pixel left over from an earlier frame
  // can be told from a fresh one.
  std::uint32_t seed = 0;
  for (const Step& step : steps) {
    // The origin stays at (100, 50) through the resizes, so the blit rectangles below can start
    // from fixed coordinates.
    ASSERT_TRUE(SetWindowPos(window_, nullptr, 100, 50, step.clientWidth, step.clientHeight,
                             SWP_NOZORDER));
    for (int i = 0; i < step.frames; ++i) {
      ++seed;
      Fill(source.get(), 4, [&](int x, int y) { return Pattern(f, x, y, seed); });
      RECT to{100, 50, 100 + step.drawnWidth, 50 + step.drawnHeight};
      RECT from{0, 0, step.drawnWidth, step.drawnHeight};
      ASSERT_EQ(primary->Blt(&to, source.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
      // Built at the client size, not the drawn size. In the step that draws 40 x 30 into 64 x 48,
      // columns 40 to 63 and rows 30 to 47 are expected as 0, so old pixels showing there would
      // fail the comparison.
      Expected e{step.clientWidth, step.clientHeight, {}};
      for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
          const bool drawn = x < step.drawnWidth && y < step.drawnHeight;
          e.pixels.push_back(drawn ? Pattern(f, x, y, seed) : 0u);
        }
      }
      expected.push_back(std::move(e));
    }
  }
  // Frames handed over with a pitch wider than their rows, one of them odd: rows of every
  // alignment on both sides.
  for (const int pitch : {7 * 4 + 4, 5 * 4 + 1}) {
    // Leaves unused bytes at the end of each row. Pitch 32 gives width 7, with 28 bytes used and 4
    // spare; pitch 21 gives 21 / 4 - 1 = 4, with 16 bytes used and 5 spare.
    const int width = pitch / 4 - 1;
    const int height = 3;
    // The filler byte marks the padding: if a copy ignored the pitch, it would turn up among the
    // kept pixels.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(pitch * height), 0xA5);
    Expected e{width, height, {}};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t value = Pattern(f, x, y, ++seed);
        // Copied bytewise because with pitch 21 the second row starts at offset 21, where a 32-bit
        // store would be misaligned.
        std::memcpy(&rows[static_cast<std::size_t>(y * pitch + x * 4)], &value, 4);
        e.pixels.push_back(value);
      }
    }
    // The pitch is in bytes although the pointer is to 32-bit pixels. This call hands a frame to
    // the host directly, without going through the primary.
    ASSERT_TRUE(PresentWindowFrame(window_, reinterpret_cast<const std::uint32_t*>(rows.data()),
                                   width, height, pitch));
    expected.push_back(std::move(e));
  }

  // The counter includes frames that have left the ring: 32 from the steps and 2 handed over
  // directly make 34.
  EXPECT_EQ(windows_.Session().FrameCount(), before + static_cast<int>(expected.size()));
  const auto frames = windows_.Session().Frames();
  ASSERT_EQ(frames.size(), 16u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Lines the kept frames up with the end of the expected list. With 34 expected and 16 kept,
    // frame 0 is entry 18, the first one after the initial 18 frames of 64 x 48, so the resized
    // frames are all checked.
    const Expected& e = expected[expected.size() - frames.size() + i];
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].window, window_);
    EXPECT_EQ(frames[i].width, e.width);
    EXPECT_EQ(frames[i].height, e.height);
    // Compared without a mask, so the top byte must match too.
    EXPECT_EQ(frames[i].pixels, e.pixels);
  }
}

TEST_F(DDrawDisplay, DesktopFormatsReachThePrimary) {
  // A desktop pixel layout given by its depth and channel masks.
  struct Case {
    int bits;
    DWORD red, green, blue;
    std::uint32_t white;  // a white 64 x 48 frame as the window shows it
  };
  // Covers 5-6-5, 5-5-5 and 4-4-4 layouts in 16 bits, packed 24-bit pixels, and a 32-bit layout
  // with red in the low byte, where red and blue must change places on the way to the host.
  const Case cases[] = {
      {16, 0xF800, 0x07E0, 0x001F, 0xFFFFFFFF},
      {16, 0x7C00, 0x03E0, 0x001F, 0xFFFFFFFF},
      {16, 0x0F00, 0x00F0, 0x000F, 0xFFFFFFFF},
      {24, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFFFF},
      {32, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFFFF},
  };
  dd_->SetCooperativeLevel(window_, DDSCL_NORMAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.red);
    // Has to be in force before the primary is created. It is declared first in the loop body, so
    // the surfaces are destroyed before it, and the primary is gone by the time the next case asks
    // for one.
    wt::DesktopFormat desktop(c.bits, c.red, c.green, c.blue);
    EXPECT_EQ(wt::DesktopBitsPerPixel(), c.bits);
    Ref<IDirectDrawSurface7> primary(Primary());
    ASSERT_TRUE(primary);
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    primary->GetSurfaceDesc(&d);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(c.bits));
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.red);
    const FormatCase f{"desktop", c.bits, c.red, c.green, c.blue, false};
    Ref<IDirectDrawSurface7> frame;
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // No pixel format is given, so the surface takes the desktop's; the fill below relies on that
    // when it writes f.Bytes() per pixel.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 64;
    desc.dwHeight = 48;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd_->CreateSurface(&desc, frame.out(), nullptr), DD_OK);
    // Column 0 sets the bits of the whole colour and the other columns only those of red, so one
    // frame tests both white and the position of the red channel.
    Fill(frame.get(), f.Bytes(), [&](int x, int) { return x == 0 ? f.ColorBits() : c.red; });
    // No clipper is attached in this test; the window given to SetCooperativeLevel is the one that
    // receives the frame.
    RECT to{100, 50, 164, 98};
    ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    const auto shown = windows_.Session().Frames().back();
    // Narrow channels must widen to the full range: a 4-bit 15 has to become 255, not 240. These
    // checks are unmasked, so the top byte must be 0xFF as well.
    EXPECT_EQ(shown.pixels[0], c.white);
    EXPECT_EQ(shown.pixels[1], 0xFFFF0000u);  // pure red, converted for the host
  }
  {
    // For a palettized desktop only the reported format is checked; nothing is drawn.
    wt::DesktopDepth depth(8);
    Ref<IDirectDrawSurface7> primary(Primary());
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    primary->GetSurfaceDesc(&d);
    EXPECT_NE(d.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8, 0u);
  }
}

TEST_F(DDrawDisplay, FullScreenModesAndFlipChains) {
  struct Mode {
    DWORD width, height, bits;
    HRESULT result;
  };
  // Any nonzero size used here is accepted with 16, 24 or 32 bits; 8 and 15 bits and a zero width
  // or height are refused.
  const Mode modes[] = {{800, 600, 16, DD_OK},        {640, 480, 24, DD_OK},
                        {1680, 1050, 32, DD_OK},      {800, 600, 8, DDERR_INVALIDMODE},
                        {800, 600, 15, DDERR_INVALIDMODE}, {0, 600, 32, DDERR_INVALIDMODE},
                        {800, 0, 16, DDERR_INVALIDMODE}};
  // Must come before the cooperative level is set: changing the mode needs exclusive access.
  EXPECT_EQ(dd_->SetDisplayMode(800, 600, 16), DDERR_NOEXCLUSIVEMODE);
  // Exclusive access is granted only together with the full-screen flag.
  EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  for (const Mode& m : modes) {
    SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                 std::to_string(m.bits));
    ASSERT_EQ(dd_->SetDisplayMode(m.width, m.height, m.bits), m.result);
    if (m.result != DD_OK) continue;
    // The Ref lives for one pass of the loop, so the chain is released before the next mode is set
    // and the next primary is made.
    Ref<IDirectDrawSurface7> primary(
        Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
    ASSERT_TRUE(primary);
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    primary->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwWidth, m.width);
    EXPECT_EQ(d.dwHeight, m.height);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, m.bits);
    // 16-bit modes use the 5-6-5 layout; at 24 and 32 bits red is the third byte from the bottom.
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, m.bits == 16 ? 0xF800u : 0xFF0000u);
    EXPECT_EQ(d.dwBackBufferCount, 1u);

    // Attached surfaces are found by their caps: the back buffer matches, while a texture request
    // finds nothing in the same chain.
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    Ref<IDirectDrawSurface7> back;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
    DDSCAPS2 texture{DDSCAPS_TEXTURE, 0, 0, 0};
    Ref<IDirectDrawSurface7> none;
    EXPECT_EQ(primary->GetAttachedSurface(&texture, none.out()), DDERR_NOTFOUND);

    // Draw into the back buffer, flip: the window shows the frame at the mode's size.
    const FormatCase f{"mode", static_cast<int>(m.bits), d.ddpfPixelFormat.dwRBitMask,
                       d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask, false};
    // A single red pixel at (1, 2) on black. Its index 2 * width + 1 comes out right only if the
    // row length is that of the mode.
    Fill(back.get(), f.Bytes(), [&](int x, int y) { return x == 1 && y == 2 ? f.red : 0u; });
    const int before = windows_.Session().FrameCount();
    // Only the front surface can flip. The refused call sits between the two readings of the frame
    // count, so it must not present anything either.
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(windows_.Session().FrameCount(), before + 1);
    const auto shown = windows_.Session().Frames().back();
    ASSERT_EQ(shown.width, static_cast<int>(m.width));
    ASSERT_EQ(shown.height, static_cast<int>(m.height));
    EXPECT_EQ(shown.pixels[2 * m.width + 1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixels[0] & 0xFFFFFF, 0u);
    // The buffers swapped: the back buffer holds what the screen held (black).
    EXPECT_EQ(Read(back.get(), f.Bytes())[2 * m.width + 1], 0u);
  }
  // Back to the window: the primary spans the desktop again.
  ASSERT_EQ(dd_->RestoreDisplayMode(), DD_OK);
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  Ref<IDirectDrawSurface7> windowed(Primary());
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  windowed->GetSurfaceDesc(&d);
  EXPECT_EQ(d.dwWidth, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));
  DDSURFACEDESC2 chain{};
  chain.dwSize = DDSURFACEDESC2_SIZE;
  chain.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  chain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  chain.dwBackBufferCount = 1;
  // Released first, so that the chain below is refused for the missing exclusive level and not
  // because a primary already exists.
  windowed.reset();
  Ref<IDirectDrawSurface7> refused;
  EXPECT_EQ(dd_->CreateSurface(&chain, refused.out(), nullptr), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd_->FlipToGDISurface(), DD_OK);
}

TEST_F(DDrawDisplay, StretchIntoThePrimaryIsBilinearAndElsewhereNearest) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  // A mode of four pixels in one row, so that the whole result can be written out by hand.
  ASSERT_EQ(dd_->SetDisplayMode(4, 1, 32), DD_OK);
  Ref<IDirectDrawSurface7> primary(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  Ref<IDirectDrawSurface7> back;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> src(CreateSurface(dd_.get(), f, 2, 1));
  Ref<IDirectDrawSurface7> plain(CreateSurface(dd_.get(), f, 4, 1));
  Fill(src.get(), 4, [](int x, int) { return x == 0 ? 0u : 0xFFFFFFu; });
  DDBLTFX fx{};
  fx.dwSize = DDBLTFX_SIZE;
  // The three blits share this flag, yet their results differ: it is the destination that selects
  // the filter, with the primary and its back buffer smoothed and an off-screen surface not.
  fx.dwDDFX = DDBLTFX_ARITHSTRETCHY;
  // Stretching black and white from 2 to 4 pixels samples at (x + 0.5) / 2 - 0.5, which is -0.25,
  // 0.25, 0.75 and 1.25. The ends clamp to the source pixels; the middle ones are 255 * 0.25 =
  // 63.75 and 255 * 0.75 = 191.25, cut down to 0x3F and 0xBF.
  const std::vector<std::uint32_t> smooth{0x000000, 0x3F3F3F, 0xBFBFBF, 0xFFFFFF};
  ASSERT_EQ(primary->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Read(primary.get(), 4), smooth);
  ASSERT_EQ(back->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Read(back.get(), 4), smooth);
  ASSERT_EQ(plain->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, &fx), DD_OK);
  // Nearest sampling takes source pixel x * 2 / 4, giving 0, 0, 1, 1, so no grey appears.
  EXPECT_EQ(Read(plain.get(), 4), (std::vector<std::uint32_t>{0, 0, 0xFFFFFF, 0xFFFFFF}));
}

TEST_F(DDrawDisplay, DeviceFigures) {
  DWORD hertz = 0;
  ASSERT_EQ(dd_->GetMonitorFrequency(&hertz), DD_OK);
  EXPECT_EQ(hertz, 60u);
  windows_.Session().SetRefreshRate(75);
  ASSERT_EQ(dd_->GetMonitorFrequency(&hertz), DD_OK);
  EXPECT_EQ(hertz, 75u);
  // The override wins over the session's 75. An override of 0 is a successful answer of 0, unlike
  // a session rate of 0, which makes the call fail further down.
  for (DWORD set : {0u, 59u, 120u}) {
    wt::MonitorFrequency rate(set);
    ASSERT_EQ(dd_->GetMonitorFrequency(&hertz), DD_OK);
    EXPECT_EQ(hertz, set);
  }
  {
    FailDirectDrawCall fail(DDCall::GetMonitorFrequency, DDERR_UNSUPPORTED);
    EXPECT_EQ(dd_->GetMonitorFrequency(&hertz), DDERR_UNSUPPORTED);
  }
  windows_.Session().SetRefreshRate(0);
  EXPECT_EQ(dd_->GetMonitorFrequency(&hertz), DDERR_UNSUPPORTED);

  DDSCAPS2 video{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd_->GetAvailableVidMem(&video, &total, &free), DD_OK);
  // Sizes in bytes: 256 MiB in total, of which 192 MiB are reported free.
  EXPECT_EQ(total, 256u << 20);
  EXPECT_EQ(free, 192u << 20);
  EXPECT_EQ(dd_->GetAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);

  DDDEVICEIDENTIFIER2 id{};
  ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_STREQ(id.szDescription, "Wexo Software 3D");
  char program[MAX_DDDEVICEID_STRING] = {};
  // With a null module this gives the running program's path, which is what the device reports as
  // its driver. The buffer has the length of szDriver, so both are bound by the same limit.
  GetModuleFileNameA(nullptr, program, sizeof program);
  EXPECT_STREQ(id.szDriver, program);
  DDDEVICEIDENTIFIER2 again{};
  dd_->GetDeviceIdentifier(&again, 0);
  // The identifier has to stay the same from call to call, so that callers can compare it with a
  // stored one.
  EXPECT_TRUE(id.guidDeviceIdentifier == again.guidDeviceIdentifier);
  EXPECT_EQ(dd_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
}

// Each hook makes its call fail with the chosen code; the calls around it still work.
TEST_F(DDrawDisplay, EveryFaultHookReachesItsFailure) {
  const HRESULT code = DDERR_OUTOFVIDEOMEMORY;
  // Returns only the result code and releases a created surface at once, so the calls below do not
  // hold on to surfaces and can be repeated freely.
  auto createSurface = [&](DWORD caps, int w, int h) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddsCaps.dwCaps = caps;
    IDirectDrawSurface7* s = nullptr;
    const HRESULT hr = dd_->CreateSurface(&desc, &s, nullptr);
    if (s != nullptr) s->Release();
    return hr;
  };
  {
    // The two creation entry points have separate hooks: with this one set, CreateDD returns null
    // while DirectDrawCreate still works.
    FailDirectDrawCall fail(DDCall::DirectDrawCreateEx, code);
    EXPECT_EQ(CreateDD(), nullptr);
    IDirectDraw* old = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &old, nullptr), DD_OK);
    old->Release();
  }
  {
    FailDirectDrawCall fail(DDCall::DirectDrawCreate, code);
    IDirectDraw* old = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &old, nullptr), code);
  }
  {
    // Stands for a failure beneath both entry points, so the caller gets the general error instead
    // of a chosen code.
    wt::FailDisplayCreate fail;
    IDirectDraw* old = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &old, nullptr), DDERR_GENERIC);
    EXPECT_EQ(CreateDD(), nullptr);
  }
  {
    FailDirectDrawCall fail(DDCall::QueryInterface, code);
    void* out = nullptr;
    EXPECT_EQ(dd_->QueryInterface(IID_IDirectDraw, &out), code);
  }
  {
    FailDirectDrawCall fail(DDCall::SetCooperativeLevel, code);
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), code);
  }
  {
    // Only the exclusive request is refused; the windowed level must still be granted.
    wt::RefuseExclusiveMode refuse;
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_EXCLUSIVEMODEALREADYSET);
  }
  // The display mode hooks below need a real exclusive level; without it SetDisplayMode would
  // answer DDERR_NOEXCLUSIVEMODE.
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  {
    FailDirectDrawCall fail(DDCall::SetDisplayMode, code);
    EXPECT_EQ(dd_->SetDisplayMode(640, 480, 32), code);
  }
  {
    wt::RefuseDisplayMode refuse;
    EXPECT_EQ(dd_->SetDisplayMode(640, 480, 32), DDERR_INVALIDMODE);
  }
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 32), DD_OK);

  // Surfaces by their caps and size; skip and count choose which of them fail.
  {
    // The third argument is how many calls fail and the last how many matching calls pass first.
    // The 640 x 480 surface does not match, so it does not use up the skip.
    FailDirectDrawCall fail(DDCall::CreateSurface, code, 1, SurfaceMatch::CursorArea(), 1);
    const DWORD plain = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    EXPECT_EQ(createSurface(plain, 640, 480), DD_OK);  // the draw surface
    EXPECT_EQ(createSurface(plain, 64, 64), DD_OK);    // the first cursor area: skipped
    EXPECT_EQ(createSurface(plain, 64, 64), code);     // the second fails
    EXPECT_EQ(createSurface(plain, 64, 64), DD_OK);    // and only it
    EXPECT_EQ(fail.Failures(), 1);
  }
  {
    // The match depends on the caps as well as the size: the same 32 x 32 surface passes once
    // DDSCAPS_OFFSCREENPLAIN is added.
    FailDirectDrawCall fail(DDCall::CreateSurface, code, FailDirectDrawCall::kEvery,
                            SurfaceMatch::ImageSurface());
    EXPECT_EQ(createSurface(DDSCAPS_SYSTEMMEMORY, 32, 32), code);
    EXPECT_EQ(createSurface(DDSCAPS_VIDEOMEMORY, 32, 32), code);
    EXPECT_EQ(createSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 32, 32), DD_OK);
  }
  {
    FailDirectDrawCall fail(DDCall::CreateSurface, code, 1,
                            SurfaceMatch::VideoMemoryScreen(640, 480));
    // Video memory alone is not enough to match; the size must be that of the screen, so this call
    // does not use up the single failure.
    EXPECT_EQ(createSurface(DDSCAPS_VIDEOMEMORY, 32, 32), DD_OK);
    EXPECT_EQ(createSurface(DDSCAPS_VIDEOMEMORY, 640, 480), code);
  }
  {
    wt::FailDisplaySurface fail;
    EXPECT_EQ(createSurface(DDSCAPS_SYSTEMMEMORY, 8, 8), DDERR_OUTOFVIDEOMEMORY);
  }
  {
    FailDirectDrawCall fail(DDCall::CreateSurface, code, 1, SurfaceMatch::Primary());
    // Built by hand because the Primary helper expects success.
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Ref<IDirectDrawSurface7> s;
    EXPECT_EQ(dd_->CreateSurface(&desc, s.out(), nullptr), code);
  }
  // Created after the CreateSurface hooks have gone out of scope, and under the exclusive level
  // that a flip chain needs.
  Ref<IDirectDrawSurface7> primary(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  ASSERT_TRUE(primary);
  {
    FailDirectDrawCall fail(DDCall::GetAttachedSurface, code);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    Ref<IDirectDrawSurface7> back;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, back.out()), code);
    EXPECT_FALSE(back);
  }
  {
    FailDirectDrawCall fail(DDCall::SurfaceQueryInterface, code);
    void* out = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectDrawSurface, &out), code);
  }
  {
    FailDirectDrawCall fail(DDCall::CreateClipper, code);
    Ref<IDirectDrawClipper> clipper;
    EXPECT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), code);
  }
  {
    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    // Set only after the clipper exists, so the failure under test is that of attaching the
    // window.
    FailDirectDrawCall fail(DDCall::SetHWnd, code);
    EXPECT_EQ(clipper->SetHWnd(0, window_), code);
  }
  {
    FailDirectDrawCall fail(DDCall::CreatePalette, code);
    PALETTEENTRY entries[256] = {};
    Ref<IDirectDrawPalette> palette;
    EXPECT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, entries, palette.out(), nullptr), code);
  }
  const FormatCase& f = kFormats[5];
  // These two surfaces are the subjects of the matches below: 64 x 64 counts as a cursor area, and
  // 32 x 32 with only the system memory cap as an image surface.
  Ref<IDirectDrawSurface7> cursor(CreateSurface(dd_.get(), f, 64, 64));
  Ref<IDirectDrawSurface7> image(CreateSurface(dd_.get(), f, 32, 32, DDSCAPS_SYSTEMMEMORY));
  {
    FailDirectDrawCall fail(DDCall::Lock, DDERR_SURFACELOST, FailDirectDrawCall::kEvery,
                            SurfaceMatch::ImageSurface());
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    EXPECT_EQ(image->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    // A surface that does not match still locks, and is unlocked again so that the blits below do
    // not meet a locked surface.
    ASSERT_EQ(cursor->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    cursor->Unlock(nullptr);
  }
  {
    // Cursor blits: the cursor area as destination or as source.
    FailDirectDrawCall fail(DDCall::Blt, code, FailDirectDrawCall::kEvery,
                            SurfaceMatch::CursorArea());
    // The same size as the image, so neither blit stretches.
    RECT area{0, 0, 32, 32};
    EXPECT_EQ(cursor->Blt(&area, image.get(), nullptr, DDBLT_WAIT, nullptr), code);
    EXPECT_EQ(image->Blt(nullptr, cursor.get(), &area, DDBLT_WAIT, nullptr), code);
    Ref<IDirectDrawSurface7> other(CreateSurface(dd_.get(), f, 32, 32, DDSCAPS_SYSTEMMEMORY));
    EXPECT_EQ(image->Blt(nullptr, other.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The blit between two image surfaces went through and was not counted.
    EXPECT_EQ(fail.Failures(), 2);
  }
}

TEST_F(DDrawDisplay, LostPrimaryFailsUntilTheDisplayIsRebuilt) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(64, 48, 32), DD_OK);
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> frame(CreateSurface(dd_.get(), f, 64, 48));
  Ref<IDirectDrawSurface7> primary(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  {
    // The count is shared by the primary's calls: the Blt and the first Flip use up the two
    // losses, and the second Flip succeeds.
    wt::LosePrimarySurface lose(2);
    EXPECT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  }
  // Takes no count and stays in scope to the end of the test, so it is the new primary, not the
  // end of the hook, that makes the last calls work.
  wt::LosePrimary lose;
  EXPECT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  // The loss is limited to the primary; an off-screen surface still blits.
  EXPECT_EQ(frame->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Needed as a step of its own: the argument of the next reset is evaluated before the old
  // surface is let go, and a second primary is refused while one exists.
  primary.reset();
  primary.reset(Primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  EXPECT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
}

TEST_F(DDrawDisplay, CallLogRecordsTheSurfaceCalls) {
  wt::DirectDrawCallLog log;
  const FormatCase& f = kFormats[0];
  Ref<IDirectDrawSurface7> a(CreateSurface(dd_.get(), f, 8, 8));
  Ref<IDirectDrawSurface7> b(CreateSurface(dd_.get(), f, 8, 8));
  // Drops anything recorded while the surfaces were being made, so that the counts below start
  // from zero.
  log.Clear();
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
  a->Unlock(nullptr);
  // Asks for source colour keying although b has no key, so the blit fails. The log must record a
  // failed call too, with its source, flags and result.
  a->Blt(nullptr, b.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
  EXPECT_EQ(log.Names(a.get()), (std::vector<std::string>{"Lock", "Unlock", "Blt"}));
  const auto calls = log.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].source, b.get());
  EXPECT_EQ(calls[2].flags, DDBLT_WAIT | DDBLT_KEYSRC);
  EXPECT_EQ(calls[2].result, DDERR_COLORKEYNOTSET);
}

}  // namespace

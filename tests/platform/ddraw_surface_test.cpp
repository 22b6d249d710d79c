// Surfaces of the DirectDraw layer: formats and pitches, descriptions, the lock rules, colour
// keys, palettes, DCs, interfaces and reference counts.

#include <gtest/gtest.h>

#include "platform/w32/gdi.h"
#include "tests/platform/ddraw_fixture.h"

namespace {

using namespace ddraw_test;
using wt::NullHostSession;

class DDrawSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    dd_.reset(CreateDD());
    ASSERT_TRUE(dd_);
  }
  // Declared before dd_, so it is destroyed after it: the session outlives the DirectDraw object.
  NullHostSession session_;
  Ref<IDirectDraw7> dd_;
};

// Runs each format with and without extra padding and checks the description that Lock fills in,
// then reads the older record from the same surface to see that the two agree.
TEST_F(DDrawSurface, LockGivesTheFormatAndAPaddedPitchInEveryFormat) {
  for (const FormatCase& f : kFormats) {
    for (int padding : {0, 64}) {
      SCOPED_TRACE(std::string(f.name) + " padding " + std::to_string(padding));
      // Must exist before the surface is created, which is when the pitch is expected to take up
      // the padding; it ends with the loop step, so no padding leaks into the next case.
      wt::PadSurfacePitch pad(padding);
      Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), f, 13, 5));
      ASSERT_TRUE(s);
      DDSURFACEDESC2 d{};
      d.dwSize = DDSURFACEDESC2_SIZE;
      ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
      EXPECT_NE(d.lpSurface, nullptr);
      EXPECT_EQ(d.dwWidth, 13u);
      EXPECT_EQ(d.dwHeight, 5u);
      EXPECT_EQ(d.lPitch % 4, 0);
      // Rows are rounded up to 4 bytes and the padding comes on top: 13 pixels of 565 take 26
      // bytes, so 28 or 92; in 888 they take 39, so 40 or 104.
      EXPECT_EQ(d.lPitch, (13 * f.Bytes() + 3) / 4 * 4 + padding);
      EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(f.bits));
      // For pal8 the table holds zero masks, so these three lines also check that a palette
      // surface reports none.
      EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, f.red);
      EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, f.green);
      EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, f.blue);
      EXPECT_EQ((d.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0, f.palette);
      EXPECT_NE(d.dwFlags & DDSD_LPSURFACE, 0u);
      EXPECT_EQ(s->Unlock(nullptr), DD_OK);

      // The older description reads the same surface.
      DDSURFACEDESC old{};
      old.dwSize = DDSURFACEDESC_SIZE;
      // The pointer's type selects the overload for the old record, whose size tag differs from
      // that of the new one.
      ASSERT_EQ(s->GetSurfaceDesc(&old), DD_OK);
      EXPECT_EQ(old.dwWidth, 13u);
      EXPECT_EQ(old.lPitch, d.lPitch);
      EXPECT_EQ(old.ddpfPixelFormat.dwRBitMask, f.red);
    }
  }
}

TEST_F(DDrawSurface, LockOfARectanglePointsAtItsFirstPixel) {
  Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), kFormats[0], 10, 10));
  ASSERT_TRUE(s);
  DDSURFACEDESC2 whole{};
  whole.dwSize = DDSURFACEDESC2_SIZE;
  // This first lock only notes where the pixels start; it is undone at once because a surface
  // takes one lock at a time. The comparison below relies on the address staying the same between
  // the two locks.
  ASSERT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
  s->Unlock(nullptr);
  RECT r{3, 2, 7, 9};
  DDSURFACEDESC2 part{};
  part.dwSize = DDSURFACEDESC2_SIZE;
  ASSERT_EQ(s->Lock(&r, &part, DDLOCK_WAIT, nullptr), DD_OK);
  // Two whole rows by the pitch, then 3 pixels of 2 bytes each; with a pitch of 20 that is byte
  // 46.
  EXPECT_EQ(static_cast<std::uint8_t*>(part.lpSurface),
            static_cast<std::uint8_t*>(whole.lpSurface) + 2 * whole.lPitch + 3 * 2);
  s->Unlock(nullptr);
  // In turn: a negative left edge, a right edge of 11 on a width of 10, a width of zero, and left
  // beyond right. Right and bottom are exclusive, so 10 would still have been allowed.
  for (RECT bad : {RECT{-1, 0, 4, 4}, RECT{0, 0, 11, 4}, RECT{5, 5, 5, 6}, RECT{6, 0, 2, 4}}) {
    EXPECT_EQ(s->Lock(&bad, &part, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
  }
}

TEST_F(DDrawSurface, SurfaceWithoutAFormatTakesTheDisplays) {
  for (int bits : {16, 24, 32}) {
    // Sets the display depth for this loop step, and must come before the surface is created.
    wt::DesktopDepth depth(bits);
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // DDSD_PIXELFORMAT is left out on purpose: without that flag the layer has to choose the
    // format itself.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 4;
    desc.dwHeight = 4;
    desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
    Ref<IDirectDrawSurface7> s;
    ASSERT_EQ(dd_->CreateSurface(&desc, s.out(), nullptr), DD_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(bits));
    // Tells the layouts apart by the red mask: at 16 bits the display is 565 and not 555, and both
    // 24 and 32 bits keep red in the third byte.
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, bits == 16 ? 0xF800u : 0xFF0000u);
    EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);
  }
}

// Starts from a description of an 8x8 surface in 565 and lets each case spoil one thing, so that
// the expected error can come only from that change.
TEST_F(DDrawSurface, BadDescriptionsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(DDSURFACEDESC2&)> change;
    HRESULT expected;
  };
  // The overlapping mask 0xF000 shares its bits with the red mask 0xF800, and 0x1F0000 needs bits
  // 16 to 20 of a 16-bit pixel. The flip case adds DDSCAPS_FLIP to an off-screen surface instead
  // of a primary.
  const Case cases[] = {
      {"size tag of the old record", [](DDSURFACEDESC2& d) { d.dwSize = DDSURFACEDESC_SIZE; },
       DDERR_INVALIDPARAMS},
      {"no size", [](DDSURFACEDESC2& d) { d.dwFlags &= ~DDSD_WIDTH; }, DDERR_INVALIDPARAMS},
      {"width 0", [](DDSURFACEDESC2& d) { d.dwWidth = 0; }, DDERR_INVALIDPARAMS},
      {"huge", [](DDSURFACEDESC2& d) { d.dwWidth = 0x80000000u; }, DDERR_INVALIDPARAMS},
      {"12 bits", [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwRGBBitCount = 12; },
       DDERR_INVALIDPIXELFORMAT},
      {"overlapping masks", [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwGBitMask = 0xF000; },
       DDERR_INVALIDPIXELFORMAT},
      {"mask beyond the pixel", [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwRBitMask = 0x1F0000; },
       DDERR_INVALIDPIXELFORMAT},
      {"flip chain off screen", [](DDSURFACEDESC2& d) { d.ddsCaps.dwCaps |= DDSCAPS_FLIP; },
       DDERR_INVALIDCAPS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 8;
    desc.dwHeight = 8;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.ddpfPixelFormat = kFormats[0].ToDD();
    c.change(desc);
    // Starts as a non-null value, so that the null check below proves the failing call cleared the
    // pointer.
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(1);
    EXPECT_EQ(dd_->CreateSurface(&desc, &s, nullptr), c.expected);
    EXPECT_EQ(s, nullptr);
  }
  // The cast picks the overload, since a bare nullptr would fit both descriptions.
  EXPECT_EQ(dd_->CreateSurface(static_cast<DDSURFACEDESC2*>(nullptr), nullptr, nullptr),
            DDERR_INVALIDPARAMS);
  // The fixture makes no surface of its own, so any count above 0 would be one left behind by a
  // refused call.
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), 0);
}

// Walks one surface through its states: free, locked, free, holding a DC, free. In each busy state
// it must refuse the other uses, whether it is the source or the target of a blit.
TEST_F(DDrawSurface, LockedSurfacesAndSurfacesWithADcAreBusy) {
  Ref<IDirectDrawSurface7> a(CreateSurface(dd_.get(), kFormats[0], 8, 8));
  Ref<IDirectDrawSurface7> b(CreateSurface(dd_.get(), kFormats[0], 8, 8));
  ASSERT_TRUE(a && b);
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  EXPECT_EQ(a->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  HDC dc = nullptr;
  // Refused even with DDLOCK_WAIT: the flag must not make the call wait for a lock that this same
  // thread holds.
  EXPECT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(a->GetDC(&dc), DDERR_SURFACEBUSY);
  EXPECT_EQ(a->Unlock(nullptr), DD_OK);
  // The refused calls in between must not have counted as locks, so one Unlock frees the surface
  // and the next finds nothing to undo.
  EXPECT_EQ(a->Unlock(nullptr), DDERR_NOTLOCKED);

  ASSERT_EQ(a->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  // A second DC has its own error code, unlike the other uses of a surface that holds one.
  EXPECT_EQ(a->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(a->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(a->ReleaseDC(dc), DDERR_NODC);
  // The blit refused above now succeeds, so neither the lock nor the DC left a mark on the
  // surface.
  EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
}

// Draws a white rectangle through a DC and reads the surface back through Lock, which shows that
// both reach the same memory.
TEST_F(DDrawSurface, DcDrawsIntoTheSurfacePixels) {
  struct Case {
    int format;
    std::uint32_t white;
  };
  for (Case c : {Case{0, 0xFFFF}, Case{1, 0x7FFF}, Case{5, 0xFFFFFF}}) {
    const FormatCase& f = kFormats[c.format];
    SCOPED_TRACE(f.name);
    // Six pixels take 12 or 24 bytes, already a multiple of 4, so without this there would be no
    // padding and no guards to check.
    wt::PadSurfacePitch pad(64);
    Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), f, 6, 4));
    ASSERT_TRUE(s);
    Fill(s.get(), f.Bytes(), [](int, int) { return 0u; });
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    // Right and bottom are exclusive: this covers the two pixels (1,1) and (2,1).
    RECT r{1, 1, 3, 2};
    EXPECT_NE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    // The DC has to go back before Read, because Lock refuses a surface that still has one out.
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    // Starts false, so the check passes only if Read got its lock and set it.
    bool guards = false;
    const std::vector<std::uint32_t> px = Read(s.get(), f.Bytes(), &guards);
    EXPECT_TRUE(guards);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x < 3 && y == 1;
        // Bits outside the colour masks may hold anything after GDI has drawn, such as the top bit
        // in 555 or the top byte in rgb32, so only the colour bits are compared.
        EXPECT_EQ(px[y * 6 + x] & f.ColorBits(), inside ? c.white : 0u) << x << "," << y;
      }
    }
  }
  // Formats the GDI layer cannot draw into.
  for (int format : {2, 3, 4, 6}) {
    Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), kFormats[format], 4, 4));
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_CANTCREATEDC) << kFormats[format].name;
  }
}

TEST_F(DDrawSurface, ColorKeysAndPalettes) {
  Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), kFormats[5], 4, 4));
  DDCOLORKEY key{};
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
  DDCOLORKEY set{0x123456, 0x123456};
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &set), DD_OK);
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0x123456u);
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  s->GetSurfaceDesc(&d);
  EXPECT_NE(d.dwFlags & DDSD_CKSRCBLT, 0u);
  EXPECT_EQ(d.ddckCKSrcBlt.dwColorSpaceHighValue, 0x123456u);
  EXPECT_EQ(s->SetColorKey(0x2 /* destination key */, &set), DDERR_INVALIDPARAMS);
  // A null key removes the one that was set, and the getter goes back to its error.
  EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);

  PALETTEENTRY entries[256];
  // All four bytes vary with the index, and peFlags differs for each entry, so a lost or shifted
  // flag byte shows in the loop below.
  for (int i = 0; i < 256; ++i) {
    entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                              static_cast<BYTE>(i / 2), static_cast<BYTE>(i ^ 0x5A)};
  }
  Ref<IDirectDrawPalette> palette;
  // Refused for want of DDPCAPS_8BIT; the same entries succeed in the next call, which adds it.
  EXPECT_EQ(dd_->CreatePalette(DDPCAPS_ALLOW256, entries, palette.out(), nullptr),
            DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries,
                               palette.out(), nullptr),
            DD_OK);
  PALETTEENTRY back[256] = {};
  ASSERT_EQ(palette->GetEntries(0, 0, 256, back), DD_OK);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(back[i].peFlags, entries[i].peFlags);
  const PALETTEENTRY red{255, 0, 0, 77};
  EXPECT_EQ(palette->SetEntries(0, 255, 1, &red), DD_OK);
  // One entry at 255 is the last that fits; two would end at 257, past the 256 entries. The read
  // of 7 entries from 250 ends at 257 as well.
  EXPECT_EQ(palette->SetEntries(0, 255, 2, &red), DDERR_INVALIDPARAMS);
  EXPECT_EQ(palette->GetEntries(0, 250, 7, back), DDERR_INVALIDPARAMS);
  ASSERT_EQ(palette->GetEntries(0, 255, 1, back), DD_OK);
  EXPECT_EQ(back[0].peFlags, 77);

  // Only palette-indexed surfaces take a palette; the surface keeps its own reference.
  EXPECT_EQ(s->SetPalette(palette.get()), DDERR_NOTPALETTIZED);
  Ref<IDirectDrawSurface7> indexed(CreateSurface(dd_.get(), kFormats[4], 4, 4));
  EXPECT_EQ(indexed->SetPalette(palette.get()), DD_OK);
  // The test drops its own reference first, so the palette still alive afterwards is held by the
  // surface alone and must go with it.
  palette.reset();
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), 1);
  indexed.reset();
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), 0);
}

// Calls each entry point with a null pointer where it needs one filled, with a wrong size tag, or
// with the surface as its own flip target. The casts on some nulls select between the overloads
// for the old and the new record.
TEST_F(DDrawSurface, NullAndMistaggedArgumentsAreRefused) {
  Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), kFormats[0], 4, 4));
  DDSURFACEDESC2 wrongTag{};
  wrongTag.dwSize = DDSURFACEDESC2_SIZE + 4;
  DDSURFACEDESC oldWrongTag{};
  // The size of the new record in the old one: filling it by its tag would write past the end of
  // the smaller structure.
  oldWrongTag.dwSize = DDSURFACEDESC2_SIZE;
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"Lock", [&] { return s->Lock(nullptr, static_cast<DDSURFACEDESC2*>(nullptr), 0, nullptr); }},
      {"Lock tag", [&] { return s->Lock(nullptr, &wrongTag, 0, nullptr); }},
      {"old Lock tag", [&] { return s->Lock(nullptr, &oldWrongTag, 0, nullptr); }},
      {"GetSurfaceDesc", [&] { return s->GetSurfaceDesc(static_cast<DDSURFACEDESC2*>(nullptr)); }},
      {"GetSurfaceDesc tag", [&] { return s->GetSurfaceDesc(&wrongTag); }},
      {"GetPixelFormat", [&] { return s->GetPixelFormat(nullptr); }},
      {"GetColorKey", [&] { return s->GetColorKey(DDCKEY_SRCBLT, nullptr); }},
      {"GetAttachedSurface",
       [&] { return s->GetAttachedSurface(static_cast<DDSCAPS2*>(nullptr), nullptr); }},
      {"GetPalette", [&] { return s->GetPalette(nullptr); }},
      {"GetDC", [&] { return s->GetDC(nullptr); }},
      {"QueryInterface", [&] { return s->QueryInterface(IID_IDirectDrawSurface7, nullptr); }},
      {"Flip target", [&] { return s->Flip(s.get(), 0); }},
      {"CreateClipper", [&] { return dd_->CreateClipper(0, nullptr, nullptr); }},
      {"CreatePalette", [&] { return dd_->CreatePalette(DDPCAPS_8BIT, nullptr, nullptr, nullptr); }},
      {"GetMonitorFrequency", [&] { return dd_->GetMonitorFrequency(nullptr); }},
      {"GetDeviceIdentifier", [&] { return dd_->GetDeviceIdentifier(nullptr, 0); }},
      {"GetDisplayMode", [&] { return dd_->GetDisplayMode(nullptr); }},
      {"DirectDrawCreate", [] { return DirectDrawCreate(nullptr, nullptr, nullptr); }},
      {"DirectDrawCreateEx",
       [] { return DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), DDERR_INVALIDPARAMS) << name;
  // Only s is alive: none of the refused calls created a surface or released this one.
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), 1);
}

TEST_F(DDrawSurface, OneObjectServesBothInterfacesAndCountsReferences) {
  const int before = wt::LiveDirectDrawSurfaces();
  // A raw pointer, because this test balances the references by hand and looks at the counts that
  // Release returns.
  IDirectDrawSurface7* s = CreateSurface(dd_.get(), kFormats[0], 4, 4);
  ASSERT_NE(s, nullptr);
  void* old = nullptr;
  ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface, &old), DD_OK);
  // Both interfaces must be the same address, not a second object that wraps the first.
  EXPECT_EQ(old, s);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(s->QueryInterface(IID_IDirectDraw7, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // QueryInterface added a reference, making two: this release leaves 1 and the one through the
  // old interface leaves 0, which frees the surface.
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), before + 1);
  EXPECT_EQ(static_cast<IDirectDrawSurface*>(old)->Release(), 0u);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), before);

  void* dd = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, &dd), DD_OK);
  EXPECT_EQ(dd, dd_.get());
  // Gives back the reference that QueryInterface added; dd_ still holds its own.
  static_cast<IDirectDraw*>(dd)->Release();

  // A surface keeps the clipper given to it until the surface goes.
  Ref<IDirectDrawSurface7> owner(CreateSurface(dd_.get(), kFormats[0], 4, 4));
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  EXPECT_EQ(owner->SetClipper(clipper), DD_OK);
  // The count of 1 that remains is the surface's, so the clipper lives on until owner is reset.
  EXPECT_EQ(clipper->Release(), 1u);
  EXPECT_EQ(wt::LiveDirectDrawClippers(), 1);
  owner.reset();
  EXPECT_EQ(wt::LiveDirectDrawClippers(), 0);
}

}  // namespace

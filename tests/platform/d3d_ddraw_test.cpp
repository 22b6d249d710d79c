// The software device on the DirectDraw layer's own objects: reached through the DirectDraw
// object, rendering into its surfaces, sampling its texture surfaces and palettes, and following
// their changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dx/d3d7.h"
#include "platform/dx/ddraw.h"
#include "platform/src/dx/soft3d/Soft3d.h"
#include "platform/testing/faults.h"

namespace {

using namespace w32;
namespace D3D = w32::testing::D3D;

// Draws textures through the software device into DirectDraw surfaces, then locks the target and
// compares its pixels with the expected colours. The fixture opens a DirectDraw object for each
// test; surfaces and palettes are created from it, and querying it gives the Direct3D object that
// makes the device. Pixel memory is reached through Locked, which pairs the lock with its unlock
// around a callback. Test bodies release what they create, and TearDown then lets go of the
// DirectDraw object. The format test ends by checking the live counts, so a forgotten release of a
// device or Direct3D object fails there.
DDPIXELFORMAT Pf(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  return DDPIXELFORMAT{DDPIXELFORMAT_SIZE, flags, 0, bits, r, g, b, a};
}

// DrawPrimitive reads these as raw memory under D3DFVF_TLVERTEX, so the order and size of the
// members must match that format. Positions are already in target pixels, and an rhw of 1 means no
// perspective.
struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};

class D3dOnDirectDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    void* object = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    dd_ = static_cast<IDirectDraw7*>(object);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no object to
    // release.
    if (dd_ != nullptr) dd_->Release();
  }

  // The caller owns the returned surface and must release it. The check inside is an EXPECT
  // because ASSERT cannot be used in a function that returns a value, so a failed creation is
  // reported but does not stop the test.
  IDirectDrawSurface7* Make(int w, int h, DWORD caps, DWORD caps2, const DDPIXELFORMAT& pf) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // Names the fields of the description that are filled in; a field set without its flag would
    // not count.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddsCaps.dwCaps = caps;
    desc.ddsCaps.dwCaps2 = caps2;
    desc.ddpfPixelFormat = pf;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
  }

  // Runs `body` on the surface's locked pixels.
  template <typename F>
  void Locked(IDirectDrawSurface7* s, DWORD flags, F body) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // A null rectangle locks the whole surface. If the lock fails, this returns from Locked alone:
    // the body is skipped and the calling test carries on with the failure recorded.
    ASSERT_EQ(s->Lock(nullptr, &desc, flags | DDLOCK_WAIT, nullptr), DD_OK);
    // Row y starts at y times the pitch from the first byte; the pitch may be larger than the
    // pixels of a row need.
    body(static_cast<std::uint8_t*>(desc.lpSurface), desc.lPitch, desc);
    s->Unlock(nullptr);
  }

  IDirectDraw7* dd_ = nullptr;
};

const DDPIXELFORMAT kTargets[] = {Pf(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0),
                                  Pf(DDPF_RGB, 16, 0xF800, 0x07E0, 0x1F, 0),
                                  Pf(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x1F, 0)};

// Expects one of kTargets. The two 16-bit layouts differ in green: mask 0x07E0 has six bits,
// 0x03E0 has five.
soft3d::TargetFormat TargetFormatOf(const DDPIXELFORMAT& pf) {
  if (pf.dwRGBBitCount == 32) return soft3d::TargetFormat::X8R8G8B8;
  return pf.dwGBitMask == 0x07E0 ? soft3d::TargetFormat::R5G6B5 : soft3d::TargetFormat::X1R5G5B5;
}

TEST_F(D3dOnDirectDraw, TexturesOfEveryFormatDrawIntoEveryTarget) {
  struct Tex {
    DDPIXELFORMAT pf;
    // Narrow channels widen by repeating their top bits. 0x8F84 has red F, green 8 and blue 4,
    // giving FF, 88 and 44. In the 5-6-5 texel, green 32 becomes 128 + 2 = 0x82 and blue 8 becomes
    // 64 + 2 = 0x42. The texel's own alpha does not reach the expected colour.
    std::uint32_t raw;       // texel value written
    std::uint32_t expected;  // its colour, opaque draw
  } textures[] = {
      {Pf(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 0x80FF8040u, 0xFFFF8040u},
      {Pf(0x41, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), 0x8F84u, 0xFFFF8844u},
      {Pf(0x40, 16, 0xF800, 0x07E0, 0x001F, 0), (31u << 11) | (32u << 5) | 8u, 0xFFFF8242u},
      {Pf(0x60, 8, 0, 0, 0, 0), 5u, 0xFF204060u},
  };
  for (const DDPIXELFORMAT& tpf : kTargets) {
    IDirectDrawSurface7* target =
        Make(16, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 0, tpf);
    ASSERT_NE(target, nullptr);
    IDirect3D7* d3d = nullptr;
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
    IDirect3DDevice7* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    // With culling off, the winding of the strips cannot decide whether they are drawn.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    for (const Tex& t : textures) {
      IDirectDrawSurface7* tex =
          Make(4, 4, DDSCAPS_TEXTURE, DDSCAPS2_D3DTEXTUREMANAGE, t.pf);
      ASSERT_NE(tex, nullptr);
      IDirectDrawPalette* palette = nullptr;
      if (t.pf.dwFlags & DDPF_PALETTEINDEXED8) {
        PALETTEENTRY entries[256] = {};
        // Index 5 is the raw value written for the paletted texture, so this entry gives its
        // expected 0x204060.
        entries[5] = PALETTEENTRY{0x20, 0x40, 0x60, 0x80};
        ASSERT_EQ(dd_->CreatePalette(0x444, entries, &palette, nullptr), DD_OK);
        ASSERT_EQ(tex->SetPalette(palette), DD_OK);
      }
      int bytes = static_cast<int>(t.pf.dwRGBBitCount / 8);
      // New textures hold zeros; texel (1, 1) gets the value.
      Locked(tex, DDLOCK_WRITEONLY, [&](std::uint8_t* p, LONG pitch, const DDSURFACEDESC2&) {
        for (int y = 0; y < 4; ++y) {
          for (int x = 0; x < 4 * bytes; ++x) EXPECT_EQ(p[y * pitch + x], 0);
        }
        // One row down and one texel in is texel (1, 1). Copying just the low bytes of the value
        // relies on little-endian order: for the 8-bit texture, the single byte copied from 5u is
        // 5.
        std::memcpy(p + pitch + bytes, &t.raw, static_cast<std::size_t>(bytes));
      });
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), D3D_OK);
      ASSERT_EQ(device->SetTexture(0, tex), D3D_OK);
      // Texel (1, 1) of 4 x 4 lands on pixel (5, 5) of a quad 4 pixels per texel from (1, 1).
      TLVertex q[4] = {{0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                       {0.5f, 16.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                       {16.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                       {16.5f, 16.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
      // Pixel 5 samples at (5 - 0.5) / 16 = 0.28125, which times 4 texels is 1.125, so texel 1.
      // Pixel 1 gives 0.125, so texel 0. The quad reaches down to 16 while the target has 8 rows,
      // so its lower part is clipped away.
      ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
      // Unbound before the release below, so the device no longer refers to the texture.
      device->SetTexture(0, nullptr);
      ASSERT_EQ(device->EndScene(), D3D_OK);
      // The expected colour in the target's format.
      std::vector<std::uint8_t> one(4);
      soft3d::Target ref{one.data(), 4, 1, 1, TargetFormatOf(tpf)};
      // Writing the colour and reading it back costs it the same low bits that drawing into a
      // 16-bit target does, so both sides of the comparison are rounded alike.
      soft3d::WritePixel(ref, 0, 0, t.expected);
      Locked(target, DDLOCK_READONLY, [&](std::uint8_t* p, LONG pitch, const DDSURFACEDESC2& d) {
        soft3d::Target view{p, pitch, static_cast<int>(d.dwWidth), static_cast<int>(d.dwHeight),
                            TargetFormatOf(tpf)};
        EXPECT_EQ(soft3d::ReadPixel(view, 5, 5), soft3d::ReadPixel(ref, 0, 0));
        // The mask drops the top byte, which holds no colour.
        EXPECT_EQ(soft3d::ReadPixel(view, 1, 1) & 0xFFFFFF, 0u);  // texel (0, 0) is zero
      });
      if (palette != nullptr) palette->Release();
      tex->Release();
    }
    device->Release();
    d3d->Release();
    target->Release();
  }
  EXPECT_EQ(D3D::LiveDevices(), 0);
  EXPECT_EQ(D3D::LiveDirect3D(), 0);
}

TEST_F(D3dOnDirectDraw, ChangesToPixelsAndPalettesReachTheNextDraw) {
  IDirectDrawSurface7* target = Make(2, 1, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 0, kTargets[0]);
  IDirectDrawSurface7* rgb = Make(1, 1, DDSCAPS_TEXTURE, DDSCAPS2_TEXTUREMANAGE,
                                  Pf(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000));
  IDirectDrawSurface7* indexed =
      Make(1, 1, DDSCAPS_TEXTURE, DDSCAPS2_D3DTEXTUREMANAGE, Pf(0x60, 8, 0, 0, 0, 0));
  PALETTEENTRY entries[256] = {};
  entries[0] = PALETTEENTRY{1, 2, 3, 0xFF};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd_->CreatePalette(0x444, entries, &palette, nullptr), DD_OK);
  indexed->SetPalette(palette);
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // Covers both pixels of the 2 x 1 target with the one-texel texture and returns the colour of
  // the first. Each call binds the texture afresh and unbinds it afterwards.
  auto draw = [&](IDirectDrawSurface7* tex) {
    device->BeginScene();
    device->SetTexture(0, tex);
    TLVertex q[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                     {-0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                     {1.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                     {1.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0);
    device->SetTexture(0, nullptr);
    device->EndScene();
    std::uint32_t pixel = 0;
    Locked(target, DDLOCK_READONLY, [&](std::uint8_t* p, LONG, const DDSURFACEDESC2&) {
      // Four bytes are one whole pixel because this target uses the 32-bit format, kTargets[0].
      std::memcpy(&pixel, p, 4);
    });
    return pixel & 0xFFFFFFu;
  };
  Locked(rgb, 0, [](std::uint8_t* p, LONG, const DDSURFACEDESC2&) {
    std::uint32_t v = 0xFF102030u;
    std::memcpy(p, &v, 4);
  });
  EXPECT_EQ(draw(rgb), 0x102030u);
  // The texture has been drawn once by now, so a device that went on sampling an earlier copy of
  // it would still give 0x102030.
  Locked(rgb, 0, [](std::uint8_t* p, LONG, const DDSURFACEDESC2&) {
    std::uint32_t v = 0xFF405060u;
    std::memcpy(p, &v, 4);
  });
  EXPECT_EQ(draw(rgb), 0x405060u);
  // Nothing was written to this texture: new surfaces hold zeros, so its texel is index 0 and
  // shows entry 0.
  EXPECT_EQ(draw(indexed), 0x010203u);
  PALETTEENTRY changed{9, 8, 7, 0xFF};
  // The change goes through the palette alone. The texture's own pixels stay as they are, yet its
  // next draw has to show the new entry.
  ASSERT_EQ(palette->SetEntries(0, 0, 1, &changed), DD_OK);
  EXPECT_EQ(draw(indexed), 0x090807u);
  device->Release();
  d3d->Release();
  palette->Release();
  indexed->Release();
  rgb->Release();
  target->Release();
}

TEST_F(D3dOnDirectDraw, RefusedSurfacesAndQueryFaults) {
  IDirect3D7* d3d = nullptr;
  {
    D3D::FailQueryInterface fail;
    // Failing HRESULTs are negative, so this accepts any error code without fixing which one.
    EXPECT_LT(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), 0);
    EXPECT_EQ(d3d, nullptr);
  }
  // The same call succeeds once the fault's scope has ended.
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
  // Right pixel format, but without DDSCAPS_3DDEVICE it may not be a render target.
  IDirectDrawSurface7* plain = Make(4, 4, DDSCAPS_OFFSCREENPLAIN, 0, kTargets[0]);
  // The opposite case: the capability is there, but 24 bits per pixel is not a format the device
  // renders to. The surface itself can still be created.
  IDirectDrawSurface7* deep =
      Make(4, 4, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 0,
           Pf(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0));
  IDirect3DDevice7* device = nullptr;
  EXPECT_LT(d3d->CreateDevice(IID_IDirect3DHALDevice, plain, &device), 0);
  EXPECT_LT(d3d->CreateDevice(IID_IDirect3DHALDevice, deep, &device), 0);
  // One check covers both refusals, since neither may leave a device behind.
  EXPECT_EQ(device, nullptr);
  deep->Release();
  plain->Release();
  d3d->Release();
}

}  // namespace

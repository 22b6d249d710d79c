// The software Direct3D 7 device through its interfaces: documented default states, caps and
// texture formats, error results, the test controls, texture sampling copies and their refresh,
// viewport clipping, Clear, and the blend checks the 3D hardware test runs. Surfaces here are
// small in-memory stand-ins that report their changes as the DirectDraw layer does.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dx/d3d7.h"
#include "platform/src/dx/soft3d/Soft3d.h"
#include "platform/testing/faults_d3d.h"
#include "tests/platform/d3d_fakes.h"

namespace {

using namespace w32;
using namespace d3d_test;
namespace D3D = w32::testing::D3D;

// CreateDevice and SetRenderTarget both refuse a surface without DDSCAPS_3DDEVICE, as ErrorResults
// shows with its plain surface, so each render target here carries it.
constexpr DWORD kTargetCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
constexpr DWORD kTextureCaps = DDSCAPS_TEXTURE;

// The device reads vertices as raw memory laid out by the vertex format code, so the field order
// and sizes must match D3DFVF_TLVERTEX: 32 bytes, already in screen coordinates, with one texture
// coordinate pair.
struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};
// The same layout with a second coordinate pair, 40 bytes, for D3DFVF_TLVERTEX2 draws in which
// stage 1 samples with its own coordinates.
struct TLVertex2 {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv, tu2, tv2;
};

// A Direct3D object and a device on `target`.
struct Rig {
  // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor, hence
  // EXPECT. Tests declare the target before the rig, so the surface outlives the device that draws
  // into it.
  explicit Rig(FakeSurface& target) {
    EXPECT_EQ(dd.QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), D3D_OK);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, &target, &device), D3D_OK);
  }
  // The device goes before the Direct3D object that made it, and `dd` outlives both because
  // members are destroyed after this body has run.
  ~Rig() {
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
  }
  // The renderer's scene states: bilinear, clamped stage 0, alpha blending, no culling.
  void RendererStates() {
    // With these factors a pixel becomes source * alpha + destination * (1 - alpha), so a source
    // alpha of 0xFF replaces what was there.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    // Both stages get the same filters and first colour argument but differ in addressing: stage 0
    // clamps at the texture's edge while stage 1 repeats.
    for (DWORD s = 0; s < 2; ++s) {
      device->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTFN_LINEAR);
      device->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
      device->SetTextureStageState(s, D3DTSS_ADDRESSU, s == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
      device->SetTextureStageState(s, D3DTSS_ADDRESSV, s == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
      device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
    // Texture times vertex diffuse for both colour and alpha, so a white opaque diffuse of
    // 0xFFFFFFFF shows the texel as it is.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Stage 1 is off, but its second argument is already the result of stage 0. A test therefore
    // only has to change the colour operation to combine a second texture.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  // A quad with pixel corners at whole coordinates minus one half.
  HRESULT Quad(float x, float y, float w, float h, DWORD diffuse, float u1 = 1, float v1 = 1,
               DWORD flags = 0) {
    // Direct3D 7 puts pixel centres at whole coordinates. Quad(0, 0, 4, 4) spans -0.5 to 3.5 and
    // so covers pixels 0 to 3 exactly, and a texture of the same size maps one texel to each
    // pixel.
    float x0 = x - 0.5f, y0 = y - 0.5f;
    // Strip order is top left, bottom left, top right, bottom right. The first triangle runs
    // counter-clockwise on screen, which the default D3DCULL_CCW removes, so callers must set
    // D3DCULL_NONE before they draw with this.
    TLVertex q[4] = {{x0, y0, 0, 1, diffuse, 0, 0, 0},
                     {x0, y0 + h, 0, 1, diffuse, 0, 0, v1},
                     {x0 + w, y0, 0, 1, diffuse, 0, u1, 0},
                     {x0 + w, y0 + h, 0, 1, diffuse, 0, u1, v1}};
    // Hands back the raw result, because some tests expect this draw to fail.
    return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, flags);
  }
  FakeDirectDraw dd;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
};

TEST(D3dDevice, StatesNeverSetKeepTheDocumentedDefaults) {
  FakeSurface target(4, 4, kX8R8G8B8, kTargetCaps);
  Rig rig(target);
  struct RS {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } renderStates[] = {
      {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE}, {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
      {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO}, {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
      {D3DRENDERSTATE_SPECULARENABLE, FALSE},    {D3DRENDERSTATE_LIGHTING, TRUE},
      {D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF},
  };
  for (const RS& k : renderStates) {
    // The marker value is none of the expected defaults, so a getter that reports success without
    // writing its output is caught.
    DWORD v = 0xDEAD;
    ASSERT_EQ(rig.device->GetRenderState(k.state, &v), D3D_OK);
    EXPECT_EQ(v, k.value) << k.state;
  }
  struct TS {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
  } stageStates[] = {
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE},     {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {1, D3DTSS_COLOROP, D3DTOP_DISABLE},      {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},     {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
      {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},     {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
      {0, D3DTSS_TEXCOORDINDEX, 0},             {1, D3DTSS_TEXCOORDINDEX, 1},
      {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},   {1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
      {0, D3DTSS_MAGFILTER, D3DTFG_POINT},      {1, D3DTSS_MINFILTER, D3DTFN_POINT},
      {0, D3DTSS_MIPFILTER, D3DTFP_NONE},
  };
  // The stage and state are printed on a mismatch, since one loop checks both stages.
  for (const TS& k : stageStates) {
    DWORD v = 0xDEAD;
    ASSERT_EQ(rig.device->GetTextureStageState(k.stage, k.state, &v), D3D_OK);
    EXPECT_EQ(v, k.value) << k.stage << " " << k.state;
  }
  // Untouched defaults draw: opaque, culled counter-clockwise, no texture.
  ASSERT_EQ(rig.device->BeginScene(), D3D_OK);
  // The long edge lies on x + y = 8, and the farthest pixel, (3, 3), has a sum of 6, so the
  // triangle covers the whole 4 x 4 target.
  TLVertex cw[3] = {{-1, -1, 0, 1, 0xFF112233, 0, 0, 0}, {9, -1, 0, 1, 0xFF112233, 0, 0, 0},
                    {-1, 9, 0, 1, 0xFF112233, 0, 0, 0}};
  // Swapping the last two corners reverses the winding over the same area. This white triangle is
  // drawn second, so if culling let it through it would overwrite the first one's 0x112233.
  TLVertex ccw[3] = {cw[0], cw[2], cw[1]};
  for (TLVertex& v : ccw) v.diffuse = 0xFFFFFFFF;
  EXPECT_EQ(rig.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, cw, 3, 0), D3D_OK);
  EXPECT_EQ(rig.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, ccw, 3, 0), D3D_OK);
  EXPECT_EQ(rig.device->EndScene(), D3D_OK);
  EXPECT_EQ(target.At(1, 1), 0x112233u);
}

TEST(D3dDevice, ErrorResults) {
  FakeSurface target(4, 4, kX8R8G8B8, kTargetCaps);
  Rig rig(target);
  IDirect3DDevice7* d = rig.device;
  // Zeroed vertices are enough, because these calls test only argument checks. The 96 bytes also
  // hold the single 40-byte vertex that the D3DFVF_TLVERTEX2 case passes.
  TLVertex v[3] = {};
  // The scene checks come first, while no scene is open. The later draws need the open scene, or
  // they would all fail with D3DERR_SCENE_NOT_IN_SCENE instead of the error under test.
  EXPECT_EQ(d->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  EXPECT_EQ(d->BeginScene(), D3DERR_SCENE_IN_SCENE);
  // Each failing row has one bad argument and the rest valid, so the result points at a single
  // check. Line strips are accepted while point lists and line lists are refused.
  struct Case {
    DWORD type, fvf, flags;
    HRESULT result;
  } cases[] = {
      {D3DPT_TRIANGLELIST, 0x1C2, 0, D3DERR_INVALIDVERTEXFORMAT},
      {D3DPT_TRIANGLELIST, 0, 0, D3DERR_INVALIDVERTEXFORMAT},
      {D3DPT_POINTLIST, D3DFVF_TLVERTEX, 0, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPT_LINELIST, D3DFVF_TLVERTEX, 0, D3DERR_INVALIDPRIMITIVETYPE},
      {42, D3DFVF_TLVERTEX, 0, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, 0x10, DDERR_INVALIDPARAMS},
      {D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, D3DDP_WAIT, D3D_OK},
      {D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX2, 0, D3D_OK},
      {D3DPT_LINESTRIP, D3DFVF_TLVERTEXMASK, 0, D3D_OK},
  };
  for (const Case& k : cases) {
    // One vertex completes no line or triangle, so the accepted rows return D3D_OK without
    // painting anything.
    EXPECT_EQ(d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(k.type), k.fvf, v, 1, k.flags),
              k.result)
        << k.type << " " << k.fvf;
  }
  // A null vertex pointer is an error only when there are vertices to read; with a count of zero
  // the same pointer is accepted.
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, nullptr, 3, 0),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, nullptr, 0, 0), D3D_OK);
  // The target has no depth buffer attached, and asking to clear one fails the call even though
  // the colour part alone would be valid.
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0),
            D3DERR_ZBUFFER_NOTPRESENT);
  // A count of one promises a rectangle, so a null list is refused. A count of zero with a null
  // list means the whole viewport.
  EXPECT_EQ(d->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(4000), 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(d->SetTextureStageState(9, D3DTSS_COLOROP, 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(d->SetTexture(1, &target), DDERR_INVALIDPARAMS);  // not a texture
  EXPECT_EQ(d->EndScene(), D3D_OK);

  // Surfaces the device cannot render into, and devices it does not make.
  FakeSurface plain(4, 4, kX8R8G8B8, DDSCAPS_OFFSCREENPLAIN);
  // These two have the 3D capability, so the refusal comes from the pixel format: a palette index
  // or an alpha layout cannot be rendered into.
  FakeSurface paletted(4, 4, kPalette8, kTargetCaps);
  FakeSurface alpha4(4, 4, kA4R4G4B4, kTargetCaps);
  IDirect3DDevice7* other = nullptr;
  EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, &plain, &other), DDERR_INVALIDCAPS);
  EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, &paletted, &other),
            DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, &alpha4, &other),
            DDERR_INVALIDPIXELFORMAT);
  // An interface identifier is not a device class, so this fails although the target itself is
  // good.
  EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3D7, &target, &other), D3DERR_INVALID_DEVICE);
  // One check covers the four refused calls above, because a device returned by any of them would
  // have been stored here.
  EXPECT_EQ(other, nullptr);
  // A change of target goes through the same capability check as creation.
  EXPECT_EQ(d->SetRenderTarget(&plain, 0), DDERR_INVALIDCAPS);
  // The three formats the device does render into. The device is released inside the loop, before
  // its surface goes out of scope.
  for (const DDPIXELFORMAT& pf : {kX8R8G8B8, kR5G6B5, kX1R5G5B5}) {
    FakeSurface ok(2, 2, pf, kTargetCaps);
    ASSERT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, &ok, &other), D3D_OK);
    other->Release();
  }
}

TEST(D3dDevice, CapsAndTextureFormatsFollowTheControls) {
  FakeSurface target(4, 4, kX8R8G8B8, kTargetCaps);
  Rig rig(target);
  D3DDEVICEDESC7 caps{};
  ASSERT_EQ(rig.device->GetCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.dwMinTextureWidth, 1u);
  EXPECT_EQ(caps.dwMinTextureHeight, 1u);
  EXPECT_EQ(caps.dwMaxTextureWidth, 2048u);
  EXPECT_EQ(caps.dwMaxTextureHeight, 2048u);
  EXPECT_EQ(caps.dwMaxTextureAspectRatio, 0u);
  EXPECT_TRUE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE);
  {
    // The controls act on a device that already exists: the same `rig` reported 1, 2048 and 0 a
    // moment ago. The checks below pick up the first, fourth and fifth values given here.
    D3D::Caps limits({0, 2, 2048, 4096, 3});
    D3D::AlphaPalette none(false);
    ASSERT_EQ(rig.device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.dwMinTextureWidth, 0u);
    EXPECT_EQ(caps.dwMaxTextureHeight, 4096u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 3u);
    EXPECT_FALSE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE);
  }
  // Collects the formats offered, in order. The callback cannot capture anything, because it is
  // passed as a plain function pointer, so its state travels through the context pointer.
  auto enumerate = [&](int stopAfter) {
    struct Ctx {
      std::vector<DDPIXELFORMAT> seen;
      int stopAfter;
    } ctx{{}, stopAfter};
    HRESULT hr = rig.device->EnumTextureFormats(
        [](DDPIXELFORMAT* f, void* c) -> HRESULT {
          auto* x = static_cast<Ctx*>(c);
          x->seen.push_back(*f);
          // The size is at least 1 by now, so a stopAfter of 0 lets the enumeration run to its
          // end, while 2 cancels on the second format.
          return static_cast<int>(x->seen.size()) == x->stopAfter ? D3DENUMRET_CANCEL
                                                                  : D3DENUMRET_OK;
        },
        &ctx);
    // Cancelling from the callback is a normal way to stop, so the call still reports success.
    EXPECT_EQ(hr, D3D_OK);
    return ctx.seen;
  };
  std::vector<DDPIXELFORMAT> own = enumerate(0);
  // Must be fatal, since the loop below indexes four entries.
  ASSERT_EQ(own.size(), 4u);
  const DDPIXELFORMAT want[] = {kA8R8G8B8, kA4R4G4B4, Pf(0x40, 16, 0xF800, 0x07E0, 0x1F, 0),
                                kPalette8};
  // Compares whole descriptors byte by byte, so the size field, flags and masks count, and so does
  // the order in which the formats are offered.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&own[i], &want[i], sizeof want[i]), 0) << i;
  EXPECT_EQ(enumerate(2).size(), 2u);
  {
    D3D::TextureFormats only({kA4R4G4B4});
    ASSERT_EQ(enumerate(0).size(), 1u);
  }
}

TEST(D3dDevice, FaultControlsFailTheirCalls) {
  FakeSurface target(4, 4, kX8R8G8B8, kTargetCaps);
  FakeDirectDraw dd;
  // Starts out non-null so that the check below proves the failing call cleared it.
  void* object = &dd;
  {
    // FakeDirectDraw passes this request straight to soft3d::CreateDirect3D, so both the error and
    // the cleared pointer come from the real code rather than from the fake.
    D3D::FailQueryInterface fail;
    EXPECT_EQ(dd.QueryInterface(IID_IDirect3D7, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  Rig rig(target);
  // Quad winds counter-clockwise, so without this its successful draw further down would be culled
  // and leave the target black.
  rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  IDirect3DDevice7* other = rig.device;
  {
    // The result given to the control is handed back unchanged by the call, which lets a test pick
    // the error it wants to see.
    D3D::FailCreateDevice fail(DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, &target, &other),
              DDERR_OUTOFVIDEOMEMORY);
    D3DDEVICEDESC7 caps;
    D3D::FailGetCaps failCaps;
    EXPECT_EQ(rig.device->GetCaps(&caps), DDERR_GENERIC);
  }
  {
    // The last argument limits how many calls fail. With 1, the first draw and the first
    // BeginScene fail and the next of each works as usual.
    D3D::Fail draw(D3D::Call::DrawPrimitive, DDERR_SURFACELOST, 1);
    D3D::Fail begin(D3D::Call::BeginScene, DDERR_GENERIC, 1);
    EXPECT_EQ(rig.device->BeginScene(), DDERR_GENERIC);
    // This scene stays open across the following blocks until EndScene at the end of the test.
    ASSERT_EQ(rig.device->BeginScene(), D3D_OK);
    EXPECT_EQ(rig.Quad(0, 0, 4, 4, 0xFFFFFFFF), DDERR_SURFACELOST);
    EXPECT_EQ(target.At(0, 0), 0u);  // the failed call drew nothing
    EXPECT_EQ(rig.Quad(0, 0, 4, 4, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(draw.Failures(), 1);
    EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
  }
  {
    // Without a count the control fails each call for as long as it lives, as the three attempts
    // below show. The SetTexture control has a count of 2, so its third call succeeds.
    D3D::Fail every(D3D::Call::SetRenderState, DDERR_GENERIC);
    D3D::Fail tex(D3D::Call::SetTexture, DDERR_GENERIC, 2);
    D3D::Fail clear(D3D::Call::Clear, DDERR_GENERIC);
    D3D::Fail formats(D3D::Call::EnumTextureFormats, DDERR_GENERIC);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DDERR_GENERIC);
    }
    EXPECT_EQ(every.Failures(), 3);
    EXPECT_EQ(rig.device->SetTexture(0, nullptr), DDERR_GENERIC);
    EXPECT_EQ(rig.device->SetTexture(0, nullptr), DDERR_GENERIC);
    EXPECT_EQ(rig.device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), DDERR_GENERIC);
    // The clear colour was 0, so the white left by the earlier Quad shows that the failed Clear
    // touched no pixels.
    EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(rig.device->EnumTextureFormats([](DDPIXELFORMAT*, void*) { return D3DENUMRET_OK; },
                                             nullptr),
              DDERR_GENERIC);
  }
  {
    D3D::RefuseRenderTarget refuse;
    EXPECT_EQ(rig.device->SetRenderTarget(&target, 0), DDERR_INVALIDPARAMS);
  }
  // The same call that was just refused now works, because the control ended with its block.
  EXPECT_EQ(rig.device->SetRenderTarget(&target, 0), D3D_OK);
  EXPECT_EQ(rig.device->EndScene(), D3D_OK);
}

TEST(D3dDevice, LogRecordsCallsAndVerticesAndObjectsAreCounted) {
  FakeSurface target(4, 4, kX8R8G8B8, kTargetCaps);
  FakeSurface texture(2, 2, kA8R8G8B8, kTextureCaps);
  // The counters are shared by the process, so the test compares against their starting values
  // instead of zero.
  int devices = D3D::LiveDevices(), objects = D3D::LiveDirect3D();
  {
    // Must be created before the rig so that the QueryInterface and CreateDevice calls in the
    // rig's constructor are recorded.
    D3D::CallLog log;
    Rig rig(target);
    EXPECT_EQ(D3D::LiveDevices(), devices + 1);
    EXPECT_EQ(D3D::LiveDirect3D(), objects + 1);
    // One reference is the fake's own starting count and the other is held by the Direct3D side.
    EXPECT_EQ(rig.dd.refs, 2u);
    rig.device->BeginScene();
    rig.device->SetTexture(0, &texture);
    // Binding takes a reference on the texture, and setting the stage to null gives it back, as
    // the count of 1 below shows.
    EXPECT_EQ(texture.refs, 2u);
    rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    rig.Quad(1, 2, 3, 4, 0x80FF0000);
    rig.device->SetTexture(0, nullptr);
    EXPECT_EQ(texture.refs, 1u);
    rig.device->EndScene();
    std::vector<D3D::LoggedCall> calls = log.Calls();
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.call);
    EXPECT_EQ(names, (std::vector<std::string>{"QueryInterface", "CreateDevice", "BeginScene",
                                               "SetTexture", "SetRenderState", "DrawPrimitive",
                                               "SetTexture", "EndScene"}));
    // Index 5 is the DrawPrimitive in the name list just checked, and index 4 is the
    // SetRenderState.
    const D3D::LoggedCall& draw = calls[5];
    EXPECT_EQ(draw.args, (std::vector<std::uint64_t>{D3DPT_TRIANGLESTRIP, 0x1C4, 4, 0}));
    ASSERT_EQ(draw.vertices.size(), 4u);
    // The last strip vertex is the bottom right corner: 1 - 0.5 + 3 = 3.5 across and 2 - 0.5 + 4 =
    // 5.5 down.
    EXPECT_EQ(draw.vertices[3].x, 3.5f);
    EXPECT_EQ(draw.vertices[3].y, 5.5f);
    EXPECT_EQ(draw.vertices[3].diffuse, 0x80FF0000u);
    EXPECT_EQ(draw.vertices[3].tu, 1.0f);
    EXPECT_EQ(calls[4].args, (std::vector<std::uint64_t>{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}));
    EXPECT_EQ(log.Calls("SetTexture").size(), 2u);
  }
  // The rig was destroyed with the block, so both counts are back at their start and the target
  // has only its own reference left.
  EXPECT_EQ(D3D::LiveDevices(), devices);
  EXPECT_EQ(D3D::LiveDirect3D(), objects);
  EXPECT_EQ(target.refs, 1u);
}

TEST(D3dDevice, TexturesAreSampledThroughCopiesThatFollowChanges) {
  FakeSurface target(4, 1, kX8R8G8B8, kTargetCaps);
  Rig rig(target);
  rig.RendererStates();
  // With blending off, texture alpha cannot change the result, so each expected value is the
  // texel's colour alone.
  rig.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  // Narrow channels widen by repeating their high bits. 0x8F84 has red F, green 8 and blue 4,
  // giving FF, 88 and 44. In the 5-6-5 row green 32 becomes (32 << 2) | (32 >> 4) = 0x82 and blue
  // 8 becomes (8 << 3) | (8 >> 2) = 0x42.
  struct Case {
    DDPIXELFORMAT format;
    std::uint32_t raw;       // texel (0,0)
    std::uint32_t expected;  // its colour
  } cases[] = {
      {kA8R8G8B8, 0x80FF8040u, 0xFF8040u},
      {kA4R4G4B4, 0x8F84u, 0xFF8844u},
      {Pf(0x40, 16, 0xF800, 0x07E0, 0x1F, 0), (31u << 11) | (32u << 5) | 8u, 0xFF8242u},
  };
  rig.device->BeginScene();
  for (const Case& k : cases) {
    // A single texel means that whichever pixel is checked shows the same colour, so only the
    // format conversion is tested.
    FakeSurface tex(1, 1, k.format, kTextureCaps);
    if (k.format.dwRGBBitCount == 32) tex.Put(0, 0, k.raw);
    else tex.Put(0, 0, static_cast<std::uint16_t>(k.raw));
    rig.device->SetTexture(0, &tex);
    rig.Quad(0, 0, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(target.At(2, 0), k.expected);
    // A change through a lock shows in the next draw.
    if (k.format.dwRGBBitCount == 32) tex.Put(0, 0, 0xFF010203u);
    else tex.Put(0, 0, static_cast<std::uint16_t>(0));
    // The texture is not bound again, so the new colour can only come from the change that Unlock
    // reported.
    rig.Quad(0, 0, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(target.At(2, 0), k.format.dwRGBBitCount == 32 ? 0x010203u : 0u);
    // Unbinds before `tex` goes out of scope at the end of the pass, so the device keeps no
    // pointer to a dead surface.
    rig.device->SetTexture(0, nullptr);
  }
  // Palette textures: colour from the entry, alpha from peFlags, and palette changes show.
  FakeSurface tex(2, 1, kPalette8, kTextureCaps);
  FakePalette pal;
  pal.entries[7] = PALETTEENTRY{0xFF, 0x80, 0x40, 0x80};
  tex.SetPalette(&pal);
  // The explicit type matters: a plain 7 is an int, and Put would write four bytes instead of one
  // index.
  tex.Put<std::uint8_t>(0, 0, 7);
  tex.Put<std::uint8_t>(1, 0, 7);
  rig.device->SetTexture(0, &tex);
  rig.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  rig.Quad(0, 0, 4, 1, 0xFFFFFFFF);
  // The last loop pass left the target black, so the destination adds nothing and each channel is
  // the palette entry scaled by the alpha 0x80.
  std::uint32_t half = soft3d::Mul8(0xFF, 0x80);
  EXPECT_EQ(target.At(1, 0), (half << 16) | (soft3d::Mul8(0x80, 0x80) << 8) | soft3d::Mul8(0x40, 0x80));
  PALETTEENTRY blue{0, 0, 0xFF, 0xFF};
  // Only the palette is told about this change; the surface is neither locked nor bound again. The
  // new entry is opaque, so blue replaces the old pixel completely.
  pal.SetEntries(0, 7, 1, &blue);
  rig.Quad(0, 0, 4, 1, 0xFFFFFFFF);
  EXPECT_EQ(target.At(1, 0), 0x0000FFu);
  rig.device->SetTexture(0, nullptr);
  rig.device->EndScene();
}

TEST(D3dDevice, LaterSingleTextureDrawsIgnoreStageOneLeftSet) {
  // A two-texture draw leaves stage 1 adding; a later draw that sets no stage-1 texture must
  // look as in a fresh scene.
  FakeSurface texA(4, 4, kA8R8G8B8, kTextureCaps), texB(4, 4, kA8R8G8B8, kTextureCaps);
  // Sixteen different blue values, from 0 to 120 + 27 = 147, so a wrong texel shows. The second
  // texture is a flat grey that would brighten the result if stage 1 still took part.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      texA.Put<std::uint32_t>(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 40 + y * 9));
      texB.Put<std::uint32_t>(x, y, 0xFF202020u);
    }
  }
  // Paints the same final quad on a new target and device each time; only what happened earlier in
  // the scene differs.
  auto paint = [&](bool afterTwoTextures) {
    FakeSurface target(8, 8, kR5G6B5, kTargetCaps);
    Rig rig(target);
    rig.RendererStates();
    rig.device->BeginScene();
    if (afterTwoTextures) {
      rig.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
      rig.device->SetTexture(1, &texB);
      rig.device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
      rig.device->SetTexture(0, &texA);
      TLVertex2 q[3] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                        {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 1, 0},
                        {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 1}};
      rig.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX2, q, 3, 0);
      // Wipes the two-texture picture back to the black a new target starts with, leaving device
      // state as the only possible difference.
      rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    }
    rig.device->SetTexture(0, &texA);
    // Stage 1 keeps its add operation on purpose; only its texture is removed.
    rig.device->SetTexture(1, nullptr);
    // A diffuse alpha of 0xC0 keeps blending in play, so the comparison covers the alpha path as
    // well as the colour.
    rig.Quad(0, 0, 8, 8, 0xC0FFFFFF);
    rig.device->EndScene();
    return target.memory;
  };
  // Compares the whole buffers, including the padding at the end of each row, so a stray write
  // there would show too.
  EXPECT_EQ(paint(true), paint(false));
}

TEST(D3dDevice, ViewportAndTargetClipDrawsAndClear) {
  FakeSurface target(8, 6, kX1R5G5B5, kTargetCaps);
  Rig rig(target);
  rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  D3DVIEWPORT7 wide{2, 1, 1000, 1000, 0, 1};  // larger than the target
  ASSERT_EQ(rig.device->SetViewport(&wide), D3D_OK);
  // With no rectangles, Clear fills the viewport cut to the target: columns 2 to 7 and rows 1 to 5
  // of this 8 x 6 surface.
  ASSERT_EQ(rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0), D3D_OK);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(target.At(x, y), x >= 2 && y >= 1 ? 0xFFFFFFu : 0u);
  }
  D3DVIEWPORT7 small{1, 1, 3, 2, 0, 1};
  rig.device->SetViewport(&small);
  // Right and bottom edges are exclusive, and each rectangle is cut to the viewport, which covers
  // columns 1 to 3 and rows 1 to 2. The first leaves (1, 1) and (1, 2), the second only (3, 2), so
  // (2, 1) keeps its white.
  D3DRECT rects[2] = {{0, 0, 2, 8}, {3, 2, 9, 9}};
  ASSERT_EQ(rig.device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
  EXPECT_EQ(target.At(1, 1), 0x0000FFu);
  EXPECT_EQ(target.At(1, 2), 0x0000FFu);
  EXPECT_EQ(target.At(2, 1), 0xFFFFFFu);
  EXPECT_EQ(target.At(3, 2), 0x0000FFu);
  EXPECT_EQ(target.At(4, 2), 0xFFFFFFu);  // outside the viewport
  rig.device->BeginScene();
  // Reaches far past the target on all sides, so only clipping to the viewport limits which pixels
  // turn red.
  rig.Quad(-100, -100, 1000, 1000, 0xFFFF0000);
  rig.device->EndScene();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
      ASSERT_EQ(target.At(x, y) == 0xFF0000u, in) << x << "," << y;
    }
  }
}

// The hardware test's blend checks: two 64 x 64 draws with the device's defaults otherwise.
TEST(D3dDevice, HardwareTestBlendChecksComeOutRight) {
  // `fill` is the texture's colour and `colour` the vertex diffuse of each pass. In the first row
  // opaque blue goes down first, then red at alpha 0x80 = 128, so red keeps 128 parts of 255 and
  // blue 127. The last row reaches the same result with the alpha in the diffuse.
  struct Case {
    DWORD src, dest;
    bool alphaModulate;
    std::uint32_t fill1, colour1, fill2, colour2;
    std::uint32_t want;
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000,
       0xFFFFFFFF, (soft3d::Mul8(255, 128) << 16) | soft3d::Mul8(255, 127)},
      {D3DBLEND_ONE, D3DBLEND_ONE, false, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF,
       0x808080},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF,
       0x404040 + 0x010101 * soft3d::Mul8(0x80, 0x80)},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000,
       0x80FFFFFF, (soft3d::Mul8(255, 128) << 16) | soft3d::Mul8(255, 127)},
  };
  for (const DDPIXELFORMAT& pf : {kX8R8G8B8, kR5G6B5}) {
    for (const Case& k : cases) {
      // Larger than the 64 x 64 quad, so the check at (64, 64) can show that nothing spills past
      // its corner.
      FakeSurface target(100, 100, pf, kTargetCaps);
      FakeSurface tex(64, 64, kA8R8G8B8, kTextureCaps);
      Rig rig(target);
      IDirect3DDevice7* d = rig.device;
      ASSERT_EQ(d->BeginScene(), D3D_OK);
      ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), D3D_OK);
      d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRENDERSTATE_SRCBLEND, k.src);
      d->SetRenderState(D3DRENDERSTATE_DESTBLEND, k.dest);
      d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
      // By default stage 0 takes alpha from the texture alone, so a case that carries its alpha in
      // the vertex colour needs this.
      if (k.alphaModulate) d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      // Both passes refill the same surface, so the second draw also depends on the device
      // noticing that the texture changed.
      for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t fill = pass == 0 ? k.fill1 : k.fill2;
        for (int y = 0; y < 64; ++y) {
          for (int x = 0; x < 64; ++x) tex.Put<std::uint32_t>(x, y, fill);
        }
        d->SetTexture(0, &tex);
        ASSERT_EQ(rig.Quad(0, 0, 64, 64, pass == 0 ? k.colour1 : k.colour2, 1, 1, D3DDP_WAIT),
                  D3D_OK);
        d->SetTexture(0, nullptr);
      }
      d->EndScene();
      // The expected colour is stored in a one-pixel surface of the same format and read back the
      // same way. In a 16-bit format both sides then lose the same low bits and can be compared
      // exactly.
      FakeSurface ref(1, 1, pf, kTargetCaps);
      soft3d::Target rt{ref.memory.data(), ref.pitch, 1, 1,
                        pf.dwRGBBitCount == 32 ? soft3d::TargetFormat::X8R8G8B8
                                               : soft3d::TargetFormat::R5G6B5};
      soft3d::WritePixel(rt, 0, 0, k.want);
      // Every seventh pixel each way gives 100 samples over the quad, enough for a flat colour.
      for (int y = 0; y < 64; y += 7) {
        for (int x = 0; x < 64; x += 7) ASSERT_EQ(target.At(x, y), ref.At(0, 0)) << x << "," << y;
      }
      EXPECT_EQ(target.At(64, 64), 0u);
    }
  }
  // The clipping check: black and white stripes drawn from (-2, -2) keep their phase.
  FakeSurface target(100, 100, kX8R8G8B8, kTargetCaps);
  FakeSurface tex(64, 64, kA8R8G8B8, kTextureCaps);
  for (int y = 0; y < 64; ++y) {
    // Odd columns are white, so a shift of a single texel would swap black and white.
    for (int x = 0; x < 64; ++x) tex.Put<std::uint32_t>(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  }
  Rig rig(target);
  rig.device->BeginScene();
  rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  rig.device->SetTexture(0, &tex);
  // Pixel x shows texel x + 2, which has the same parity, so odd pixels must stay white. The quad
  // ends at pixel 61, hence the limit of 62 below.
  rig.Quad(-2, -2, 64, 64, 0xFFFFFFFF);
  rig.device->SetTexture(0, nullptr);
  rig.device->EndScene();
  for (int y = 0; y < 62; ++y) {
    for (int x = 0; x < 62; ++x) ASSERT_EQ(target.At(x, y), x % 2 ? 0xFFFFFFu : 0u) << x;
  }
}

}  // namespace

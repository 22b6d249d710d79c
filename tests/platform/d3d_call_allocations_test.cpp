// The device's calls allocate nothing on the heap once its working memory is in place, as long as
// no call log is open and no fault is armed: a frame of thousands of primitives must not pay for
// the test controls.

#include <gtest/gtest.h>

#include "platform/dx/d3d7.h"
#include "platform/testing/faults_d3d.h"
#include "tests/platform/d3d_fakes.h"
#include "tests/support/CountingNew.h"

namespace {

using namespace w32;
using namespace d3d_test;
namespace D3D = w32::testing::D3D;

struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};

// One frame as the renderer sends it: states, a texture, a strip and a fan, a line, the end.
void Frame(IDirect3DDevice7* device, IDirectDrawSurface7* texture) {
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 0, 0);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTexture(0, texture);
  device->SetTexture(1, nullptr);
  TLVertex quad[4] = {{1.5f, 2.5f, 0, 1, 0x80FFFFFFu, 0, 0, 0},
                      {1.5f, 10.5f, 0, 1, 0x80FFFFFFu, 0, 0, 1},
                      {9.5f, 2.5f, 0, 1, 0x80FFFFFFu, 0, 1, 0},
                      {9.5f, 10.5f, 0, 1, 0x80FFFFFFu, 0, 1, 1}};
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT);
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, quad, 4, 0);
  device->SetTexture(0, nullptr);
  device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, quad, 3, 0);
  device->EndScene();
}

TEST(D3dCallAllocations, AFrameAllocatesNothingWithoutLogOrFaults) {
  FakeSurface target(32, 24, kX8R8G8B8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  FakeSurface texture(8, 8, kA8R8G8B8, DDSCAPS_TEXTURE);
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t texel = 0xC0000000u | (static_cast<std::uint32_t>(i) * 0x030507u);
    texture.Put<std::uint32_t>(i % 8, i / 8, texel);
  }
  FakeDirectDraw dd;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(dd.QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), D3D_OK);
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, &target, &device), D3D_OK);

  // The first frame makes the texture's sampling copy and the device's vertex memory.
  Frame(device, &texture);
  const std::uint32_t drawn = target.At(5, 6);
  long before = wexo_test::HeapAllocations();
  Frame(device, &texture);
  EXPECT_EQ(wexo_test::HeapAllocations() - before, 0);
  EXPECT_EQ(target.At(5, 6), drawn) << "the counted frame drew the same pixels";

  // An armed fault for another call, and a refused render target switched off again, keep it so.
  {
    D3D::Fail fail(D3D::Call::EnumTextureFormats, DDERR_GENERIC, 1);
    { D3D::RefuseRenderTarget refuse(true); }
    before = wexo_test::HeapAllocations();
    Frame(device, &texture);
    EXPECT_EQ(wexo_test::HeapAllocations() - before, 0);
  }

  // With a log open the same frame is recorded, which does allocate.
  {
    D3D::CallLog log;
    Frame(device, &texture);
    EXPECT_EQ(log.Calls("DrawPrimitive").size(), 3u);
    EXPECT_EQ(log.Calls("SetRenderState").size(), 3u);
  }
  device->Release();
  d3d->Release();
}

}  // namespace

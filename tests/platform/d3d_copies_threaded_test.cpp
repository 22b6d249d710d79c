// Texture change reports arrive from any thread (images are filled on the loading thread too)
// while the drawing thread samples its own textures: the copies must stay right and the
// bookkeeping free of races.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/platform/d3d_fakes.h"

namespace {

using namespace d3d_test;

struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};

TEST(D3dCopiesThreaded, ReportsFromAnotherThreadKeepDrawnTexturesCurrent) {
  FakeSurface target(2, 2, kX8R8G8B8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  FakeSurface texture(1, 1, kA8R8G8B8, DDSCAPS_TEXTURE);
  FakeDirectDraw dd;
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(dd.QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), D3D_OK);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, &target, &device), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);

  std::atomic<bool> stop{false};
  std::thread other([&] {
    FakePalette palette;
    PALETTEENTRY entry{1, 2, 3, 4};
    for (int round = 0; !stop.load(); ++round) {
      // Surfaces made, changed, used as textures elsewhere and dropped on this thread.
      auto s = std::make_unique<FakeSurface>(4, 4, kA8R8G8B8, DDSCAPS_TEXTURE);
      s->Put<std::uint32_t>(round % 4, 0, static_cast<std::uint32_t>(round));
      palette.SetEntries(0, 0, 1, &entry);
    }
  });
  for (std::uint32_t i = 0; i < 300; ++i) {
    std::uint32_t colour = 0xFF000000u | (i * 0x010203u & 0xFFFFFFu);
    texture.Put<std::uint32_t>(0, 0, colour);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetTexture(0, &texture);
    TLVertex q[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                     {-0.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                     {1.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                     {1.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
    device->EndScene();
    ASSERT_EQ(target.At(1, 1), colour & 0xFFFFFFu) << i;
  }
  stop = true;
  other.join();
  device->SetTexture(0, nullptr);
  device->Release();
  d3d->Release();
}

}  // namespace

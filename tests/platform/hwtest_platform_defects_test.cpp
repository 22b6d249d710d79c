// Card defects of the software device, as the 3D hardware test meets them: five scenes drawn
// like its five checks (alpha, additive, alpha-additive, modulated blending, clipping at
// (-2, -2)) on a 100 x 100 target of the DirectDraw layer, each read back after its scene. A
// defect spoils exactly the scene it was set for, on every target format.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/dx/d3d7.h"
#include "platform/testing/faults.h"

namespace {

using namespace w32;
namespace wt = w32::testing;
namespace D3D = w32::testing::D3D;

struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

int Distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// One scene's picture as read back, and the depth its lock reported.
struct ReadBack {
  HRESULT lock = DD_OK;
  int bits = 0;
  std::vector<Rgb> pixels;  // 100 x 100
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * 100 + x)]; }
};

struct Format {
  const char* name;
  int bits;
  DWORD red, green, blue;
};

const Format kFormats[] = {
    {"32-bit", 32, 0xFF0000, 0xFF00, 0xFF},
    {"565", 16, 0xF800, 0x07E0, 0x001F},
    {"555", 16, 0x7C00, 0x03E0, 0x001F},
};

// The channel's bits moved to the top of a byte, low bits left 0 (5-bit white reads 248).
int Channel(std::uint32_t pixel, DWORD mask) {
  int top = 31;
  while (top > 0 && (mask & (1u << top)) == 0) --top;
  const std::uint32_t v = pixel & mask;
  const int shift = top - 7;
  return static_cast<int>(shift >= 0 ? v >> shift : v << -shift);
}

class Rig {
 public:
  explicit Rig(const Format& format) : format_(format) {
    void* object = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    dd_ = static_cast<IDirectDraw7*>(object);
    EXPECT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = desc.dwHeight = 100;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    desc.ddpfPixelFormat = {DDPIXELFORMAT_SIZE, DDPF_RGB, 0, static_cast<DWORD>(format.bits),
                            format.red, format.green, format.blue, 0};
    EXPECT_EQ(dd_->CreateSurface(&desc, &target_, nullptr), DD_OK);
    desc.dwWidth = desc.dwHeight = 64;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddpfPixelFormat = {DDPIXELFORMAT_SIZE, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32,
                            0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    EXPECT_EQ(dd_->CreateSurface(&desc, &texture_, nullptr), DD_OK);
    EXPECT_EQ(d3d_->CreateDevice(IID_IDirect3DHALDevice, target_, &device_), D3D_OK);
  }
  ~Rig() {
    // The DirectDraw object goes first, as the hardware test lets go of it; the rest keeps
    // what it needs alive.
    if (dd_ != nullptr) dd_->Release();
    if (d3d_ != nullptr) d3d_->Release();
    if (device_ != nullptr) device_->Release();
    if (target_ != nullptr) target_->Release();
    if (texture_ != nullptr) texture_->Release();
  }
  bool Ready() const { return device_ != nullptr && texture_ != nullptr; }
  // The result of the last texture upload's lock.
  HRESULT TextureLock() const { return textureLock_; }

  // Scene `n` (1-5) of the hardware test's order, then its read-back.
  ReadBack Scene(int n) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    const bool additive = n == 2;
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, additive ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                            n == 2 || n == 3 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    switch (n) {
      case 1:
        Draw(0xFF0000FF, 0xFFFFFFFF, 0, 0);
        Draw(0x80FF0000, 0xFFFFFFFF, 0, 0);
        break;
      case 2:
        Draw(0xFF404040, 0xFFFFFFFF, 0, 0);
        Draw(0xFF404040, 0xFFFFFFFF, 0, 0);
        break;
      case 3:
        Draw(0xFF404040, 0xFFFFFFFF, 0, 0);
        Draw(0x80808080, 0xFFFFFFFF, 0, 0);
        break;
      case 4:
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        Draw(0xFF0000FF, 0xFFFFFFFF, 0, 0);
        Draw(0xFFFF0000, 0x80FFFFFF, 0, 0);
        break;
      default:
        Draw(std::nullopt, 0xFFFFFFFF, -2, -2);
        break;
    }
    device_->EndScene();
    return Read();
  }

 private:
  // Fills the texture with `fill` (stripes when none: black on even columns, white on odd) and
  // draws it at (x, y).
  void Draw(std::optional<std::uint32_t> fill, DWORD diffuse, int x, int y) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    textureLock_ = texture_->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    if (textureLock_ != DD_OK) return;
    for (int row = 0; row < 64; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                                    row * desc.lPitch);
      for (int c = 0; c < 64; ++c) line[c] = fill ? *fill : (c % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF);
    }
    texture_->Unlock(nullptr);
    const float x0 = static_cast<float>(x) - 0.5f, y0 = static_cast<float>(y) - 0.5f;
    TLVertex quad[4] = {{x0, y0, 0, 1, diffuse, 0, 0, 0},
                        {x0, y0 + 64, 0, 1, diffuse, 0, 0, 1},
                        {x0 + 64, y0, 0, 1, diffuse, 0, 1, 0},
                        {x0 + 64, y0 + 64, 0, 1, diffuse, 0, 1, 1}};
    EXPECT_EQ(device_->SetTexture(0, texture_), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT),
              D3D_OK);
    device_->SetTexture(0, nullptr);
  }

  ReadBack Read() {
    ReadBack out;
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    out.lock = target_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (out.lock != DD_OK) return out;
    out.bits = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
    // The pixels are read in the target's real format whatever the lock claimed.
    for (int y = 0; y < 100; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
      for (int x = 0; x < 100; ++x) {
        std::uint32_t p = 0;
        std::memcpy(&p, row + x * (format_.bits / 8), static_cast<std::size_t>(format_.bits / 8));
        out.pixels.push_back({Channel(p, format_.red), Channel(p, format_.green),
                              Channel(p, format_.blue)});
      }
    }
    EXPECT_EQ(target_->Unlock(nullptr), DD_OK);
    return out;
  }

  Format format_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  IDirectDrawSurface7* texture_ = nullptr;
  HRESULT textureLock_ = DD_OK;
};

const Rgb kExpected[6] = {{}, {127, 0, 127}, {128, 128, 128}, {128, 128, 128}, {127, 0, 127}, {}};

// Over the 10 x 10 sample: pixels farther than 768 from the expected colour, and whether all
// are equal.
struct Verdict {
  int wrong = 0;
  bool uniform = true;
};

Verdict Judge(const ReadBack& picture, int scene) {
  Verdict v;
  if (scene == 5) {
    for (int y = 0; y < 62; ++y) {
      for (int x = 0; x < 62; ++x) {
        const Rgb want = x % 2 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        if (Distance(picture.At(x, y), want) > 768) ++v.wrong;
      }
    }
    return v;
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (Distance(picture.At(x, y), kExpected[scene]) > 768) ++v.wrong;
      if (!(picture.At(x, y) == picture.At(0, 0))) v.uniform = false;
    }
  }
  return v;
}

enum class Effect { Wrong, NotUniform, Inverted, Lock24, Lock8 };

struct DefectCase {
  const char* name;
  D3D::DefectKind kind;
  int scene;
  Effect effect;
};

const DefectCase kDefects[] = {
    {"alpha taken as one", D3D::DefectKind::AlphaAsOne, 1, Effect::Wrong},
    {"additive drops the destination", D3D::DefectKind::AddDropsDest, 2, Effect::Wrong},
    {"alpha-additive with alpha as one", D3D::DefectKind::AlphaAsOne, 3, Effect::Wrong},
    {"stage alpha operation ignored", D3D::DefectKind::StageAlphaIgnored, 4, Effect::Wrong},
    {"noise in the alpha scene", D3D::DefectKind::PixelNoise, 1, Effect::NotUniform},
    {"noise in the modulated scene", D3D::DefectKind::PixelNoise, 4, Effect::NotUniform},
    {"texel shift in the clipping scene", D3D::DefectKind::TexelShift, 5, Effect::Inverted},
    {"24-bit lock after the additive scene", D3D::DefectKind::LockReports24, 2, Effect::Lock24},
    {"8-bit lock after the clipping scene", D3D::DefectKind::LockReports8, 5, Effect::Lock8},
};

TEST(CardDefects, EachSpoilsOnlyItsOwnSceneOnEveryTargetFormat) {
  wt::NullHostSession session;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    {
      // Without a defect every scene is right, uniform and locks at its own depth.
      Rig rig(format);
      ASSERT_TRUE(rig.Ready());
      for (int scene = 1; scene <= 5; ++scene) {
        const ReadBack picture = rig.Scene(scene);
        const Verdict v = Judge(picture, scene);
        EXPECT_EQ(v.wrong, 0) << "scene " << scene;
        EXPECT_TRUE(v.uniform) << "scene " << scene;
        EXPECT_EQ(picture.bits, format.bits) << "scene " << scene;
      }
    }
    for (const DefectCase& c : kDefects) {
      SCOPED_TRACE(c.name);
      D3D::Defect defect(c.kind, c.scene);
      Rig rig(format);
      ASSERT_TRUE(rig.Ready());
      for (int scene = 1; scene <= 5; ++scene) {
        SCOPED_TRACE(scene);
        const ReadBack picture = rig.Scene(scene);
        const Verdict v = Judge(picture, scene);
        if (scene != c.scene) {
          EXPECT_EQ(v.wrong, 0);
          EXPECT_TRUE(v.uniform);
          EXPECT_EQ(picture.bits, format.bits);
          continue;
        }
        switch (c.effect) {
          case Effect::Wrong:
            EXPECT_GT(v.wrong, 0);
            break;
          case Effect::NotUniform: {
            EXPECT_EQ(v.wrong, 0);
            EXPECT_FALSE(v.uniform);
            // One pixel, in blue, by the least step the target keeps.
            const Rgb noisy = picture.At(4, 3);
            const Rgb clean = picture.At(0, 0);
            EXPECT_EQ(noisy.r, clean.r);
            EXPECT_EQ(noisy.g, clean.g);
            EXPECT_EQ(std::abs(noisy.b - clean.b), format.bits == 32 ? 1 : 8);
            break;
          }
          case Effect::Inverted:
            EXPECT_EQ(v.wrong, 62 * 62);
            break;
          case Effect::Lock24:
          case Effect::Lock8:
            EXPECT_EQ(picture.bits, c.effect == Effect::Lock24 ? 24 : 8);
            EXPECT_EQ(v.wrong, 0);
            break;
        }
      }
    }
  }
  EXPECT_EQ(D3D::LiveDevices(), 0);
  EXPECT_EQ(wt::LiveDirectDrawObjects(), 0);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), 0);
}

// The device's own locks around its drawing see the real depth even in a scene whose read-back
// is told another one, so drawing there still works; a new device starts counting scenes anew.
TEST(CardDefects, ReportedDepthNeverReachesTheDevicesOwnDrawing) {
  wt::NullHostSession session;
  D3D::Defect defect(D3D::DefectKind::LockReports24, 1);
  for (int round = 0; round < 2; ++round) {
    Rig rig(kFormats[0]);
    ASSERT_TRUE(rig.Ready());
    const ReadBack first = rig.Scene(1);
    EXPECT_EQ(first.bits, 24);
    EXPECT_EQ(Judge(first, 1).wrong, 0);
    EXPECT_EQ(rig.Scene(2).bits, 32);
  }
}

// The lock faults the hardware test's tests use: a texture lock fault meets the upload first,
// and a render-target fault that skips the device's own locks (one for the Clear and one per
// DrawPrimitive) meets the read-back after them.
TEST(LockFaults, ReachTheUploadOrTheReadBackPastTheDevicesOwnLocks) {
  wt::NullHostSession session;
  {
    Rig rig(kFormats[0]);
    ASSERT_TRUE(rig.Ready());
    wt::FailDirectDrawCall fail(wt::DDCall::Lock, DDERR_SURFACEBUSY, 1,
                                wt::SurfaceMatch::Texture());
    const ReadBack picture = rig.Scene(1);
    EXPECT_EQ(fail.Failures(), 1);
    EXPECT_EQ(picture.lock, DD_OK);
    EXPECT_EQ(rig.TextureLock(), DD_OK);  // the second upload went through
  }
  {
    Rig rig(kFormats[0]);
    ASSERT_TRUE(rig.Ready());
    wt::FailDirectDrawCall fail(wt::DDCall::Lock, DDERR_SURFACELOST, 1,
                                wt::SurfaceMatch::RenderTarget(), 3);
    const ReadBack picture = rig.Scene(1);
    EXPECT_EQ(picture.lock, DDERR_SURFACELOST);
    EXPECT_EQ(fail.Failures(), 1);
    // The next scene is untouched: the fault was used up by the read-back.
    const ReadBack next = rig.Scene(2);
    EXPECT_EQ(next.lock, DD_OK);
    EXPECT_EQ(Judge(next, 2).wrong, 0);
  }
}

}  // namespace

// One representative 640 x 480 frame on our software 3D device beside SDL's software renderer
// drawing the same triangles: a full-screen textured background (a 512 x 512 and a 128 x 512
// piece, as a 640 x 480 image is cut), 300 colour-modulated 64 x 64 sprites with partial alpha
// under alpha blending, and 2000 additive 8 x 8 particles, one quad and one texture bind each.
// Positions come from a fixed seed; some cross the edges. Ours filters bilinearly, SDL takes the
// nearest texel. Each benchmark reports frames per second.
//
// BM_Soft3d* draw the frame as the game does, through the display's 3D renderer (memory images,
// texture grids, one Paint per quad), from the scene's start to a lock of the draw surface;
// BM_Soft3dDevice* send the same quads straight to the device, so that the renderer's share
// shows.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchApp.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/dx/d3d7.h"
#include "platform/dx/ddraw.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {

using namespace w32;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Passed to DrawPrimitive as raw memory under D3DFVF_TLVERTEX, so the order and size of the fields
// must stay as that format lays them down. Positions are already in screen pixels; no transform is
// applied to them.
struct TLVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv;
};

// A screen rectangle with its tint. Texture coordinates run from (0, 0) at the top left to (u1,
// v1) at the bottom right. There is no blend field: the runners derive the blend from the texture
// index.
struct Quad {
  int texture;  // 0, 1 background pieces, 2 sprite, 3 particle
  float x, y, w, h, u1, v1;
  std::uint32_t argb;
};

// Bit flags, so that a frame can be built from any mix of parts; kAll is 1 + 2 + 4.
enum Part { kBackground = 1, kSprites = 2, kParticles = 4, kAll = 7 };

// The frame's quads in drawing order, with the blend mode (0 normal, 1 additive) of each group.
std::vector<Quad> FrameQuads(int parts) {
  std::vector<Quad> quads;
  if (parts & kBackground) {
    // The pieces are 512 texels high but the screen is 480, so v stops at 480 / 512 = 0.9375.
    // Their widths add up to 512 + 128 = 640.
    quads.push_back({0, 0, 0, 512, 480, 1.0f, 0.9375f, 0xFFFFFFFF});
    quads.push_back({1, 512, 0, 128, 480, 1.0f, 0.9375f, 0xFFFFFFFF});
  }
  // The seed is fixed, so the runners get identical quads for the same parts. The generator is
  // shared by both groups: particles drawn alone land elsewhere than in the full frame, where the
  // sprites have taken the first numbers.
  std::mt19937 rng(20240611);
  // The range reaches past the screen on each side. A sprite at x = -40 shows its right 24 pixels,
  // while one at x = 650 lies wholly outside.
  std::uniform_real_distribution<float> px(-40.0f, 660.0f), py(-40.0f, 500.0f);
  std::uniform_int_distribution<std::uint32_t> tint(128, 255);
  if (parts & kSprites) {
    for (int i = 0; i < 300; ++i) {
      // The order of the random draws is fixed: the declarators run left to right, and so does the
      // braced list below, with px before py. Changing that order changes the whole scene.
      std::uint32_t a = tint(rng), r = tint(rng), g = tint(rng), b = tint(rng);
      quads.push_back({2, px(rng), py(rng), 64, 64, 1, 1, (a << 24) | (r << 16) | (g << 8) | b});
    }
  }
  if (parts & kParticles) {
    for (int i = 0; i < 2000; ++i) {
      std::uint32_t a = tint(rng);
      quads.push_back({3, px(rng), py(rng), 8, 8, 1, 1, (a << 24) | 0xFFC080u});
    }
  }
  return quads;
}

// Makes random colours from the seed, either opaque or with alpha rising from 0 in the left column
// to 255 in the right. For w = 64, column 32 gets 32 * 255 / 63 = 129. With alpha set, w must be
// at least 2, or the division is by zero.
std::vector<std::uint32_t> Texels(int w, int h, bool alpha, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = alpha ? static_cast<std::uint32_t>((x * 255) / (w - 1)) : 255u;
      t[static_cast<std::size_t>(y) * w + x] = (a << 24) | (rng() & 0xFFFFFFu);
    }
  }
  return t;
}

struct TextureShape {
  int w, h;
  bool alpha;
};
// Indexed by Quad::texture, so the order must match the numbering there.
const TextureShape kTextures[] = {{512, 512, false}, {128, 512, false}, {64, 64, true}, {8, 8, true}};

// Draws the quads straight through Direct3D 7 calls. Setup and texture filling happen before the
// timed loop; an iteration covers the scene states, the quads and a lock of the target.
void RunDevice(benchmark::State& state, int parts) {
  void* object = nullptr;
  if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) != DD_OK) {
    state.SkipWithError("no DirectDraw");
    return;
  }
  auto* dd = static_cast<IDirectDraw7*>(object);
  // Creates a surface of the given size and format. The pointer starts as null, and the check of
  // the target further down relies on that. Textures also ask for managed placement, which the
  // render target doesn't.
  auto make = [&](int w, int h, DWORD caps, DDPIXELFORMAT pf) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddsCaps.dwCaps = caps;
    desc.ddsCaps.dwCaps2 = (caps & DDSCAPS_TEXTURE) ? DDSCAPS2_D3DTEXTUREMANAGE : 0;
    desc.ddpfPixelFormat = pf;
    IDirectDrawSurface7* s = nullptr;
    dd->CreateSurface(&desc, &s, nullptr);
    return s;
  };
  // The target needs DDSCAPS_3DDEVICE for a 3D device to be created on it. Its format has no alpha
  // mask, unlike that of the textures.
  IDirectDrawSurface7* target =
      make(kWidth, kHeight, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE,
           DDPIXELFORMAT{DDPIXELFORMAT_SIZE, DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0});
  IDirectDrawSurface7* textures[4] = {};
  for (int i = 0; i < 4; ++i) {
    const TextureShape& layout = kTextures[i];
    textures[i] = make(layout.w, layout.h, DDSCAPS_TEXTURE,
                       DDPIXELFORMAT{DDPIXELFORMAT_SIZE, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32,
                                     0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    // The seed 77 + i is the same in the three runners, so the sprite and particle texels are
    // equal in all of them.
    std::vector<std::uint32_t> texels = Texels(layout.w, layout.h, layout.alpha, 77 + i);
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    textures[i]->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    // Copies row by row because the surface's pitch may be larger than the row's width * 4 bytes.
    for (int y = 0; y < layout.h; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch,
                  texels.data() + static_cast<std::size_t>(y) * layout.w, layout.w * 4u);
    }
    textures[i]->Unlock(nullptr);
  }
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
  if (target == nullptr ||
      dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) != DD_OK ||
      d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device) != D3D_OK) {
    state.SkipWithError("no device");
    return;
  }
  std::vector<Quad> quads = FrameQuads(parts);
  for (auto _ : state) {
    device->BeginScene();
    // The renderer's scene states.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    // Without clamping, bilinear filtering at a quad's border would mix in texels from the
    // opposite edge.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Multiplies the texel's alpha by the tint's, so a texel alpha of 129 under a tint alpha of
    // 128 weighs about 0.25 in the blend.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (const Quad& q : quads) {
      bool additive = q.texture == 3;
      // Normal quads give source * alpha + target * (1 - alpha), particles source * alpha +
      // target. The background has alpha 255 in both texel and tint, so it replaces what was
      // there. States and textures are set again for each quad, and that cost is part of the
      // measurement.
      device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                             additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      device->SetTexture(0, textures[q.texture]);
      device->SetTexture(1, nullptr);
      // Direct3D 7 puts pixel centres at whole coordinates and texel centres at halves. The shift
      // lines them up: for the 512 wide piece at x = 0, pixel 0 samples u = 0.5 / 512, the middle
      // of texel 0.
      float x0 = q.x - 0.5f, y0 = q.y - 0.5f;
      // Strip order: top left, bottom left, top right, bottom right. The two triangles are 0-1-2
      // and 1-2-3.
      TLVertex v[4] = {{x0, y0, 0, 1, q.argb, 0, 0, 0},
                       {x0, y0 + q.h, 0, 1, q.argb, 0, 0, q.v1},
                       {x0 + q.w, y0, 0, 1, q.argb, 0, q.u1, 0},
                       {x0 + q.w, y0 + q.h, 0, 1, q.argb, 0, q.u1, q.v1}};
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
    }
    device->EndScene();
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // Locking for reading inside the timed loop makes any drawing still pending count towards the
    // frame.
    target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    benchmark::DoNotOptimize(desc.lpSurface);
    target->Unlock(nullptr);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  // Released from the device back to the DirectDraw object, the reverse of how they were obtained.
  device->Release();
  d3d->Release();
  for (IDirectDrawSurface7* t : textures) t->Release();
  target->Release();
  dd->Release();
}

// Draws the same scene through the display's renderer. A hidden host session and a window are set
// up first because the display is initialised on a window; the images are prepared before timing
// starts.
void RunRenderer(benchmark::State& state, int parts) {
  w32::testing::NullHostSession host;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &DefWindowProcA;
  windowClass.lpszClassName = "Soft3dBench";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "Soft3dBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, nullptr, nullptr);
  wexo_bench::RendererBenchApp app;
  {
    // This scope ends before the final DestroyWindow, so after a full run the display is gone
    // before its window is.
    Wexo::DDInterface display(&app);
    // Set before Init to ask for 3D and read again afterwards, so a display that came up without
    // 3D ends the benchmark with an error instead of timing something else.
    display.mIs3D = true;
    if (display.Init(window, true) != Wexo::RESULT_OK || !display.mIs3D ||
        display.mD3DInterface == nullptr) {
      state.SkipWithError("the display could not be set up with 3D");
      DestroyWindow(window);
      return;
    }
    Wexo::D3DInterface& renderer = *display.mD3DInterface;
    // The app outlives the display, so this pointer is cleared again before the renderer goes
    // away.
    app.renderer = &renderer;

    // The background is a 640 x 480 image (cut into a 512 and a 128 wide piece); the sprite
    // and the particle images carry the texels of the device benchmark.
    Wexo::MemoryImage images[4] = {Wexo::MemoryImage(&app), Wexo::MemoryImage(&app),
                                   Wexo::MemoryImage(&app), Wexo::MemoryImage(&app)};
    // Entry 0 is the whole background. Entry 1 is a filler that keeps the indices equal to
    // Quad::texture; quads with texture 1 are skipped below. It must stay opaque, because the
    // alpha ramp in Texels would divide by zero at width 1.
    const TextureShape shapes[4] = {{kWidth, kHeight, false}, {1, 1, false}, kTextures[2],
                                    kTextures[3]};
    for (int i = 0; i < 4; ++i) {
      const std::vector<std::uint32_t> texels = Texels(shapes[i].w, shapes[i].h, shapes[i].alpha,
                                                       77 + static_cast<std::uint32_t>(i));
      images[i].SetPixels(texels.data(), shapes[i].w, shapes[i].h);
      if (!renderer.PrepareImage(&images[i])) {
        state.SkipWithError("an image could not be prepared");
        app.renderer = nullptr;
        DestroyWindow(window);
        return;
      }
    }
    const std::vector<Quad> quads = FrameQuads(parts);
    w32::IDirectDrawSurface* target = display.mDrawSurface;
    for (auto _ : state) {
      renderer.BeginScene();
      for (const Quad& q : quads) {
        // Both background quads are the one background image, painted whole.
        if (q.texture == 1) continue;
        Wexo::MemoryImage& image = images[q.texture];
        // The whole image is painted at its own size, so the quad's w, h, u1 and v1 aren't used
        // here. Sprites and particles still match, as their images are 64 x 64 and 8 x 8 like
        // their quads.
        const Wexo::Rect source(0, 0, image.GetWidth(), image.GetHeight());
        // Unpacks the tint into red, green, blue, alpha: 0x80FFC080 becomes (255, 192, 128, 128).
        const Wexo::Color color(static_cast<int>((q.argb >> 16) & 0xFF),
                                static_cast<int>((q.argb >> 8) & 0xFF),
                                static_cast<int>(q.argb & 0xFF), static_cast<int>(q.argb >> 24));
        renderer.Paint(&image, q.x, q.y, source, color,
                       q.texture == 3 ? Wexo::DRAWMODE_ADDITIVE : Wexo::DRAWMODE_NORMAL);
      }
      renderer.EndScene();
      DDSURFACEDESC2 desc{};
      desc.dwSize = DDSURFACEDESC2_SIZE;
      target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
      benchmark::DoNotOptimize(desc.lpSurface);
      target->Unlock(nullptr);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    // The textures are released while the renderer still exists and the app still points to it.
    for (Wexo::MemoryImage& image : images) renderer.ReleaseImageTextures(&image);
    app.renderer = nullptr;
  }
  DestroyWindow(window);
}

// Draws the same quads with SDL's software renderer into a memory surface, taking the same texels
// and the same FrameQuads list as RunDevice.
void RunSdl(benchmark::State& state, int parts) {
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    if (target != nullptr) SDL_FreeSurface(target);
    return;
  }
  SDL_Texture* textures[4];
  std::vector<std::uint32_t> texels[4];
  for (int i = 0; i < 4; ++i) {
    const TextureShape& layout = kTextures[i];
    texels[i] = Texels(layout.w, layout.h, layout.alpha, 77 + i);
    // The surface borrows the pixels of texels[i] without copying them, so that vector must live
    // until the surface is freed. The texture made from it keeps its own copy.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        texels[i].data(), layout.w, layout.h, 32, layout.w * 4, SDL_PIXELFORMAT_ARGB8888);
    textures[i] = SDL_CreateTextureFromSurface(renderer, source);
    SDL_FreeSurface(source);
    // SDL takes the blend mode from the texture, so it is set once here and not per quad. The
    // background pieces are opaque, so copying them without blending gives the same picture as
    // alpha blending would.
    SDL_SetTextureBlendMode(textures[i], i < 2 ? SDL_BLENDMODE_NONE
                                       : i == 2 ? SDL_BLENDMODE_BLEND
                                                : SDL_BLENDMODE_ADD);
  }
  std::vector<Quad> quads = FrameQuads(parts);
  for (auto _ : state) {
    for (const Quad& q : quads) {
      // The casts keep the lowest eight bits of each shifted value, which picks out one channel;
      // SDL_Color takes red, green, blue, alpha.
      SDL_Color c{static_cast<Uint8>(q.argb >> 16), static_cast<Uint8>(q.argb >> 8),
                  static_cast<Uint8>(q.argb), static_cast<Uint8>(q.argb >> 24)};
      // The corners come in the order of the device's strip, but without its half-pixel shift.
      SDL_Vertex v[4] = {{{q.x, q.y}, c, {0, 0}},
                         {{q.x, q.y + q.h}, c, {0, q.v1}},
                         {{q.x + q.w, q.y}, c, {q.u1, 0}},
                         {{q.x + q.w, q.y + q.h}, c, {q.u1, q.v1}}};
      // The same two triangles as the device's strip, spelled out as a list.
      int indices[6] = {0, 1, 2, 1, 2, 3};
      SDL_RenderGeometry(renderer, textures[q.texture], v, 4, indices, 6);
    }
    // SDL may queue geometry and draw it later. Flushing inside the loop makes the time cover the
    // drawing and not just the queueing.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  // Textures go before the renderer that owns them, and the surface last, since the renderer draws
  // into it.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// One thin function per runner and part. Timing background, sprites and particles alone shows
// which kind of quad a difference in the full frame comes from.
void BM_Soft3dFrame(benchmark::State& state) { RunRenderer(state, kAll); }
void BM_SdlSoftwareFrame(benchmark::State& state) { RunSdl(state, kAll); }
void BM_Soft3dBackground(benchmark::State& state) { RunRenderer(state, kBackground); }
void BM_SdlSoftwareBackground(benchmark::State& state) { RunSdl(state, kBackground); }
void BM_Soft3dSprites(benchmark::State& state) { RunRenderer(state, kSprites); }
void BM_SdlSoftwareSprites(benchmark::State& state) { RunSdl(state, kSprites); }
void BM_Soft3dParticles(benchmark::State& state) { RunRenderer(state, kParticles); }
void BM_SdlSoftwareParticles(benchmark::State& state) { RunSdl(state, kParticles); }
void BM_Soft3dDeviceFrame(benchmark::State& state) { RunDevice(state, kAll); }
void BM_Soft3dDeviceBackground(benchmark::State& state) { RunDevice(state, kBackground); }
void BM_Soft3dDeviceSprites(benchmark::State& state) { RunDevice(state, kSprites); }
void BM_Soft3dDeviceParticles(benchmark::State& state) { RunDevice(state, kParticles); }

}  // namespace

// Registered so that each renderer benchmark is followed by its SDL counterpart in the report; the
// device runs come last.
BENCHMARK(BM_Soft3dFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dDeviceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dDeviceBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dDeviceSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soft3dDeviceParticles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

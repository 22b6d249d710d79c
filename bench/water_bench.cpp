// The water meshes: one ripple update of a 5 x 5 mesh with a wrapping scroll beside a plain loop
// that computes the same resting grid and sines and writes the same worst-case triangle count;
// and a 5 x 5 water plane over 800 x 300 drawn by our software 3D device beside SDL's software
// renderer drawing the same triangles.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/SizedImage.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/effects/WaveMesh.h"
#include "graphics/DrawMode.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {

// Times two separate costs of a water mesh: computing it and drawing it. The update pair changes
// the scroll on every iteration, so neither side can reuse the last result. The drawing pair takes
// a mesh that PlaneMesh() has already advanced and leaves it unchanged during the loop, so just
// the rasterizing is timed. WaterTexels() supplies the same texture to both renderers. The
// benchmarks that use a mesh report its triangle count, which shows whether the two drawing runs
// had equal loads.
constexpr float kMeshW = 800;
constexpr float kMeshH = 300;
constexpr int kTexture = 128;

using wexo_bench::SizedImage;

void BM_RippleMeshUpdate5x5(benchmark::State& state) {
  SizedImage image(kTexture, kTexture);
  Wexo::WaveMesh mesh;
  mesh.Build(Wexo::WaveKind::kRipple, 5, 5, &image, {0, 0}, {kMeshW, kMeshH}, {0, 0});
  float scroll = 0;
  for (auto _ : state) {
    scroll += 3.7f;
    // The vertical scroll runs at half the horizontal speed, so the texture seams cross the grid
    // at different times on the two axes.
    mesh.Update({scroll, scroll * 0.5f}, {kMeshW, kMeshH}, {0, 0});
    benchmark::DoNotOptimize(mesh.Triangles());
  }
  state.counters["triangles"] = mesh.TriangleCount();
}

struct PlainVertex {
  float x, y, u, v;
};

// The same work without the mesh: 36 resting vertices with their texture coordinates, 16
// single-precision sines on the inner ones, and 72 triangles written.
void BM_PlainSineGrid5x5(benchmark::State& state) {
  PlainVertex grid[36];
  std::vector<Wexo::TriangleVertex> out(3 * 72);
  std::int32_t phases[36];
  // Spreads the starting phases over 0 to 1999 without a random generator; the first inner vertex,
  // k = 7, gets 55433 % 2000 = 1433.
  for (int k = 0; k < 36; ++k) phases[k] = (k * 7919) % 2000;
  std::uint32_t clock = 0;
  float scroll = 0;
  for (auto _ : state) {
    clock += 10;
    scroll += 3.7f;
    // Scroll in pixels becomes a fraction of the texture: 3.7 and 131.7 both give about 0.029.
    const float su = std::fmod(scroll, static_cast<float>(kTexture)) / kTexture;
    const float sv = std::fmod(scroll * 0.5f, static_cast<float>(kTexture)) / kTexture;
    for (int i = 0; i <= 5; ++i) {
      for (int j = 0; j <= 5; ++j) {
        PlainVertex& p = grid[i * 6 + j];
        p.x = j * (kMeshW / 5);
        // Written from the resting position each time, so the sine offset added below never
        // accumulates.
        p.y = i * (kMeshH / 5);
        // Wraps into 0 to 1: the last column, j = 5, comes out equal to su, just like the first.
        p.u = std::fmod(j / 5.0f + su, 1.0f);
        p.v = std::fmod(i / 5.0f + sv, 1.0f);
        if (i > 0 && i < 5 && j > 0 && j < 5) {
          // Swings the vertex up to 8 pixels either way. A full turn takes 4000 clock units, or
          // 400 iterations at 10 each.
          p.y += 8 * Wexo::Sinf(static_cast<float>(phases[i * 6 + j] + clock) * 3.14159265f / 2000);
        }
      }
    }
    // Stands in for the volume of output, not for a drawable mesh: t = 5 joins the end of one row
    // to the start of the next. The highest index read is 24 + 6 = 30, within the 36 vertices.
    for (int t = 0; t < 72; ++t) {
      const PlainVertex& a = grid[t % 25];
      const PlainVertex& b = grid[t % 25 + 1];
      const PlainVertex& c = grid[t % 25 + 6];
      out[3 * t] = {a.x, a.y, a.u, a.v, 0};
      out[3 * t + 1] = {b.x, b.y, b.u, b.v, 0};
      out[3 * t + 2] = {c.x, c.y, c.u, c.v, 0};
    }
    benchmark::DoNotOptimize(out.data());
  }
}

std::vector<std::uint32_t> WaterTexels() {
  std::vector<std::uint32_t> texels(kTexture * kTexture);
  for (int y = 0; y < kTexture; ++y) {
    for (int x = 0; x < kTexture; ++x) {
      // Green stays within 96 to 159 and blue within 160 to 223, so neither spills into the next
      // channel. The pattern repeats every 64 texels on both axes, so the 128-texel texture wraps
      // without a seam.
      const auto shade = static_cast<std::uint32_t>(96 + ((x * 3 + y * 5) & 63));
      texels[static_cast<std::size_t>(y) * kTexture + x] = 0xFF000000u | shade << 8 | (shade + 64);
    }
  }
  return texels;
}

// A plane's mesh after some updates, its texture wrapping in both axes.
void PlaneMesh(Wexo::WaveMesh& mesh, Wexo::Image* image) {
  // Mind the argument order: the pair Build() takes first, {0, 90}, is the one Update() takes
  // last, and the scroll {40, 30} the other way round.
  mesh.Build(Wexo::WaveKind::kRipple, 5, 5, image, {0, 90}, {kMeshW, kMeshH}, {40, 30});
  for (int k = 0; k < 30; ++k) mesh.Update({40, 30}, {kMeshW, kMeshH}, {0, 90});
}

void BM_WaterPlaneDraw_Soft3d(benchmark::State& state) {
  w32::testing::NullHostSession host;
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "WaterBench";
  w32::RegisterClassA(&windowClass);
  w32::HWND window = w32::CreateWindowExA(0, "WaterBench", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, 640,
                                          480, nullptr, nullptr, nullptr, nullptr);
  wexo_bench::RendererBenchApp app;
  {
    Wexo::DDInterface display(&app);
    // Asks for 3D before Init(); the flag is tested again afterwards, so a display without 3D
    // skips the benchmark.
    display.mIs3D = true;
    if (display.Init(window, true) != Wexo::RESULT_OK || !display.mIs3D || display.mD3DInterface == nullptr) {
      state.SkipWithError("the display could not be set up with 3D");
      w32::DestroyWindow(window);
      return;
    }
    Wexo::D3DInterface& renderer = *display.mD3DInterface;
    app.renderer = &renderer;
    Wexo::MemoryImage image(&app);
    const std::vector<std::uint32_t> texels = WaterTexels();
    image.SetPixels(texels.data(), kTexture, kTexture);
    if (!renderer.PrepareImage(&image)) {
      state.SkipWithError("the image could not be prepared");
      // Cleared before the display goes out of scope, as app outlives it and must not keep a
      // pointer to its renderer.
      app.renderer = nullptr;
      w32::DestroyWindow(window);
      return;
    }
    Wexo::WaveMesh mesh;
    PlaneMesh(mesh, &image);
    for (auto _ : state) {
      renderer.BeginScene();
      renderer.PaintTriangles(&image, mesh.Triangles(), mesh.TriangleCount(), Wexo::Color::White,
                              Wexo::DRAWMODE_NORMAL, 0, 0);
      renderer.EndScene();
      w32::DDSURFACEDESC2 desc{};
      // DirectDraw requires the structure's size to be filled in before Lock().
      desc.dwSize = w32::DDSURFACEDESC2_SIZE;
      // Locking for reading waits until the surface is available, so the drawing is finished
      // within the iteration, as SDL_RenderFlush() ensures on the other side.
      display.mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr);
      benchmark::DoNotOptimize(desc.lpSurface);
      display.mDrawSurface->Unlock(nullptr);
    }
    state.counters["triangles"] = mesh.TriangleCount();
    // Done while the renderer still exists; the image and then the display are destroyed at the
    // end of this block, before the window.
    renderer.ReleaseImageTextures(&image);
    app.renderer = nullptr;
  }
  w32::DestroyWindow(window);
}

void BM_WaterPlaneDraw_SdlSoftware(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    if (target != nullptr) SDL_FreeSurface(target);
    return;
  }
  std::vector<std::uint32_t> texels = WaterTexels();
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kTexture, kTexture, 32, kTexture * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
  // The texture holds its own copy of the pixels, so the surface is no longer needed.
  SDL_FreeSurface(source);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Gives the mesh the same texture size as the 3D run; SDL draws from its own texture.
  SizedImage image(kTexture, kTexture);
  Wexo::WaveMesh mesh;
  PlaneMesh(mesh, &image);
  std::vector<SDL_Vertex> vertices;
  // Triangles() is a flat list of three vertices per triangle, converted once so that the loop
  // times drawing alone.
  for (int k = 0; k < 3 * mesh.TriangleCount(); ++k) {
    const Wexo::TriangleVertex& v = mesh.Triangles()[k];
    vertices.push_back({{v.mX, v.mY}, {255, 255, 255, 255}, {v.mU, v.mV}});
  }
  for (auto _ : state) {
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.counters["triangles"] = mesh.TriangleCount();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace

BENCHMARK(BM_RippleMeshUpdate5x5);
BENCHMARK(BM_PlainSineGrid5x5);
BENCHMARK(BM_WaterPlaneDraw_Soft3d)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterPlaneDraw_SdlSoftware)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

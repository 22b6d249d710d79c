// Textured triangles drawn in software: our strip path beside SDL's software renderer doing
// the same geometry. Both sides draw the same jittered grid of 20 x 15 cells of 32 x 32 pixels,
// two triangles each, over a 640 x 480 target from a 64 x 64 texture; the jitter keeps either
// side from taking a rectangle shortcut.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/MemoryImage.h"
#include "graphics/SoftwareTriangles.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "swtri/TriangleRasterizers.h"

namespace {

using Wexo::Color;
using Wexo::TriangleVertex;
using Wexo::kPixelFormatARGB8888;
using Wexo::kPixelFormatRGB565;
using Wexo::kPixelFormatRGB888;

// Measures fill rate on identical input for two rasterizers. Grid() builds the vertices and
// Texels() the texture, both without run-to-run variation, so RunSwtri() and RunSdl() can build
// their own copies and still draw the same thing. Each runner does its setup outside the timed
// loop, draws the whole grid once per iteration and, if setup succeeded, ends in Report(). The BM_
// functions just choose target format, texture alpha, colour and filter or blend mode. The target
// is filled once before the loop, so blending runs draw over the previous iteration's result.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 32;
constexpr int kTextureSide = 64;
constexpr double kPixelsPerFrame = double{kWidth} * kHeight;

// Three vertices per triangle, as the triangle paint hands them over one strip each.
std::vector<TriangleVertex> Grid() {
  // The fixed seed makes every call return the same grid, which the comparison depends on.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> jitter(-9.0f, 9.0f);
  const int columns = kWidth / kCell, rows = kHeight / kCell;
  // 21 x 16 = 336 grid points, stored row by row; corner(2, 1) below reads index 1 * 21 + 2 = 23.
  std::vector<float> gx((columns + 1) * (rows + 1)), gy(gx.size());
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      // Border points stay put so the mesh keeps the target's outline; inner points move up to 9
      // pixels on each axis.
      const bool inner = i > 0 && i < columns && j > 0 && j < rows;
      gx[j * (columns + 1) + i] = static_cast<float>(i * kCell) + (inner ? jitter(rng) : 0.0f);
      gy[j * (columns + 1) + i] = static_cast<float>(j * kCell) + (inner ? jitter(rng) : 0.0f);
    }
  }
  std::vector<TriangleVertex> v;
  auto corner = [&](int i, int j, float u, float t) {
    const int k = j * (columns + 1) + i;
    return TriangleVertex{gx[k], gy[k], u, t, 0};
  };
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const TriangleVertex a = corner(i, j, 0, 0), b = corner(i + 1, j, 1, 0);
      const TriangleVertex c = corner(i, j + 1, 0, 1), d = corner(i + 1, j + 1, 1, 1);
      // The two triangles share the diagonal a-d and repeat its ends, so 300 cells give 1800
      // vertices.
      v.insert(v.end(), {a, b, d, a, d, c});
    }
  }
  return v;
}

// Opaque, or with an alpha that runs across the texture (clear, partial and opaque texels).
std::vector<std::uint32_t> Texels(bool partialAlpha) {
  std::vector<std::uint32_t> t(kTextureSide * kTextureSide);
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      const std::uint32_t alpha = partialAlpha ? static_cast<std::uint32_t>((x + y) * 2 + 8) : 255u;
      // The clamp matters near the last corner: at (63, 63) the ramp gives 260, which would lose
      // its top bit in the shift and leave an alpha of 4. The colour ramps end at 63 * 4 = 252 and
      // need no clamp.
      t[y * kTextureSide + x] = ((alpha > 255 ? 255 : alpha) << 24) |
                                (static_cast<std::uint32_t>(x * 4) << 16) |
                                (static_cast<std::uint32_t>(y * 4) << 8) | 0x40u;
    }
  }
  return t;
}

// Must run after the timed loop, when iterations() holds the full count. kIsRate divides the total
// by the elapsed time, so 1000 iterations in one second show as 307.2.
void Report(benchmark::State& state) {
  state.counters["Mpixels/s"] = benchmark::Counter(
      kPixelsPerFrame * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// ---- Our side ----

void RunSwtri(benchmark::State& state, int format, bool partialAlpha, Color colour, bool bilinear) {
  Wexo::InitTriangleRasterizerTable();
  const std::vector<TriangleVertex> grid = Grid();
  const std::vector<std::uint32_t> texels = Texels(partialAlpha);
  Wexo::MemoryImage texture(nullptr);
  texture.SetPixels(texels.data(), kTextureSide, kTextureSide);
  // Sets the row pitch below: 1280 bytes for RGB565, 2560 for the two 32-bit formats.
  const int bytesPerPixel = format == kPixelFormatRGB565 ? 2 : 4;
  // Sized for 32-bit pixels whatever the format; an RGB565 run uses the first half.
  std::vector<std::uint32_t> target(kWidth * kHeight, 0xFF203040u);
  const Wexo::Rect clip(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    // One call per triangle, 600 per iteration, so the per-call setup is part of the measured
    // time.
    for (std::size_t i = 0; i < grid.size(); i += 3) {
      Wexo::DrawTriangleStripSoftware(clip, colour, &grid[i], 3, &texture, target.data(),
                                      kWidth * bytesPerPixel, format, bilinear, false);
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_SwtriCopy888(benchmark::State& state) { RunSwtri(state, kPixelFormatRGB888, false, Color::White, false); }
void BM_SwtriModulate888(benchmark::State& state) {
  RunSwtri(state, kPixelFormatRGB888, false, Color(255, 200, 150, 255), false);
}
void BM_SwtriBlend888(benchmark::State& state) { RunSwtri(state, kPixelFormatRGB888, true, Color::White, false); }
void BM_SwtriBlend8888(benchmark::State& state) { RunSwtri(state, kPixelFormatARGB8888, true, Color::White, false); }
void BM_SwtriBlendBilinear888(benchmark::State& state) {
  RunSwtri(state, kPixelFormatRGB888, true, Color::White, true);
}
void BM_SwtriCopy565(benchmark::State& state) { RunSwtri(state, kPixelFormatRGB565, false, Color::White, false); }

// ---- SDL's software renderer ----

void RunSdl(benchmark::State& state, Uint32 targetFormat, bool partialAlpha, SDL_Color colour,
            SDL_BlendMode mode) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, targetFormat);
  SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  // Covers a failed surface as well as a failed renderer; the surface still has to be freed in the
  // second case.
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    if (target != nullptr) SDL_FreeSurface(target);
    return;
  }
  std::vector<std::uint32_t> texels = Texels(partialAlpha);
  // The surface refers to the texels without copying them, so the vector has to outlive it.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      texels.data(), kTextureSide, kTextureSide, 32, kTextureSide * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
  // Set explicitly because a texture made from a surface with alpha starts out blending, which
  // would spoil the SDL_BLENDMODE_NONE runs.
  SDL_SetTextureBlendMode(texture, mode);
  SDL_FillRect(target, nullptr, 0xFF203040u);

  std::vector<SDL_Vertex> vertices;
  for (const TriangleVertex& v : Grid()) {
    vertices.push_back(SDL_Vertex{{v.mX, v.mY}, colour, {v.mU, v.mV}});
  }
  for (auto _ : state) {
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       nullptr, 0);
    // SDL may queue geometry; flushing here keeps the rasterizing inside the iteration that asked
    // for it.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
    benchmark::ClobberMemory();
  }
  Report(state);
  // The texture goes before its renderer, which would otherwise destroy it first, and the target
  // goes last because the renderer draws into it.
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(source);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

constexpr SDL_Color kWhite{255, 255, 255, 255};

void BM_SdlGeometryCopy(benchmark::State& state) {
  RunSdl(state, SDL_PIXELFORMAT_RGB888, false, kWhite, SDL_BLENDMODE_NONE);
}
void BM_SdlGeometryModulate(benchmark::State& state) {
  RunSdl(state, SDL_PIXELFORMAT_RGB888, false, SDL_Color{255, 200, 150, 255}, SDL_BLENDMODE_NONE);
}
void BM_SdlGeometryBlend(benchmark::State& state) {
  RunSdl(state, SDL_PIXELFORMAT_RGB888, true, kWhite, SDL_BLENDMODE_BLEND);
}
void BM_SdlGeometryBlendArgb(benchmark::State& state) {
  RunSdl(state, SDL_PIXELFORMAT_ARGB8888, true, kWhite, SDL_BLENDMODE_BLEND);
}

}  // namespace

// Registration order is run order, so each pair lands on neighbouring lines; the last two have no
// SDL partner here.
BENCHMARK(BM_SwtriCopy888);
BENCHMARK(BM_SdlGeometryCopy);
BENCHMARK(BM_SwtriModulate888);
BENCHMARK(BM_SdlGeometryModulate);
BENCHMARK(BM_SwtriBlend888);
BENCHMARK(BM_SdlGeometryBlend);
BENCHMARK(BM_SwtriBlend8888);
BENCHMARK(BM_SdlGeometryBlendArgb);
BENCHMARK(BM_SwtriBlendBilinear888);
BENCHMARK(BM_SwtriCopy565);

BENCHMARK_MAIN();

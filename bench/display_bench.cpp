// Presenting a 640 x 480 frame through the display on the null host (a windowed blit of the
// draw surface onto the primary, then the host's copy of the frame) beside memcpy of the same
// bytes and beside the two copies it makes by design, and through SDL's dummy video driver;
// rotated and stretched paints into surfaces beside pixman; a sprite sheet blitted onto the
// screen image beside pixman's OVER.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bench/BenchApp.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::int64_t kBytes = std::int64_t{kWidth} * kHeight * 4;

using wexo_bench::BenchApp;


void BM_PresentFrame640x480(benchmark::State& state) {
  w32::testing::NullHostSession host;
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "DisplayBench";
  w32::RegisterClassA(&windowClass);
  w32::HWND window =
      w32::CreateWindowExA(0, "DisplayBench", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0,
                           kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  BenchApp app;
  Wexo::DDInterface display(&app);
  if (display.Init(window, true) != Wexo::RESULT_OK) {
    state.SkipWithError("the display could not be set up");
    return;
  }
  // The intended path: each presentation reaches the host as one frame.
  const int before = host.FrameCount();
  if (!display.Redraw() || host.FrameCount() != before + 1) {
    state.SkipWithError("a presentation did not reach the host");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(display.Redraw());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PresentFrame640x480);

void BM_MemcpyFrame640x480(benchmark::State& state) {
  std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth * kHeight), 0xFF123456u);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<std::size_t>(kBytes));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpyFrame640x480);

// The copies a windowed presentation makes by design, without the display: the frame copied
// into the primary's backing, then into the oldest of the 16 frames the null host keeps, with
// stores that bypass the cache as the host's are. The floor of BM_PresentFrame640x480.
void BM_TwoFrameCopies640x480(benchmark::State& state) {
  constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
  constexpr int kKept = 16;
  std::vector<std::uint32_t> drawn(kPixels, 0xFF123456u);
  std::vector<std::uint32_t> backing(kPixels);
  std::vector<std::vector<std::uint32_t>> kept(kKept, std::vector<std::uint32_t>(kPixels));
  int next = 0;
  for (auto _ : state) {
    std::memcpy(backing.data(), drawn.data(), static_cast<std::size_t>(kBytes));
    std::uint32_t* to = kept[static_cast<std::size_t>(next)].data();
    next = (next + 1) % kKept;
#if defined(__SSE2__)
    for (std::size_t i = 0; i + 4 <= kPixels; i += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(backing.data() + i)));
    }
    _mm_sfence();
#else
    std::memcpy(to, backing.data(), static_cast<std::size_t>(kBytes));
#endif
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_TwoFrameCopies640x480);

// The same windowed presentation with the SDL host under its dummy video driver: the frame is
// copied into the window's surface. Reported without a target.
void BM_PresentFrameSdlDummy(benchmark::State& state) {
  w32::testing::NullHostSession host;  // back to the null host when done
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!w32::UseDesktopHost()) {
    state.SkipWithError("SDL's dummy video driver is not available");
    return;
  }
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "DisplayBenchSdl";
  w32::RegisterClassA(&windowClass);
  w32::HWND window =
      w32::CreateWindowExA(0, "DisplayBenchSdl", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0,
                           kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  {
    BenchApp app;
    Wexo::DDInterface display(&app);
    if (display.Init(window, true) != Wexo::RESULT_OK) {
      state.SkipWithError("the display could not be set up on the SDL host");
    } else if (const int before = display.mPresentCount;
               !display.Redraw() || display.mPresentCount != before + 1) {
      state.SkipWithError("a presentation did not reach the SDL host");
    } else {
      for (auto _ : state) benchmark::DoNotOptimize(display.Redraw());
      state.SetBytesProcessed(state.iterations() * kBytes);
    }
  }
  w32::DestroyWindow(window);
}
BENCHMARK(BM_PresentFrameSdlDummy);

// ---- Rotated and stretched paints into surfaces -------------------------------------------
// Our software paints into a 640 x 480 surface image on a null-host display with 3D off, each
// beside pixman doing the same work (bilinear, OVER) on buffers of the same size.

// A display opened on the null host, in the given desktop format.
struct PaintBenchDisplay {
  explicit PaintBenchDisplay(bool is565)
      : format(is565 ? 16 : 32, is565 ? 0xF800 : 0xFF0000, is565 ? 0x07E0 : 0xFF00,
               is565 ? 0x001F : 0xFF),
        display(&app) {
    w32::WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &w32::DefWindowProcA;
    windowClass.lpszClassName = "PaintBench";
    w32::RegisterClassA(&windowClass);
    window = w32::CreateWindowExA(0, "PaintBench", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0,
                                  0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ok = display.Init(window, true) == Wexo::RESULT_OK && !display.mIs3D;
  }
  w32::testing::NullHostSession host;
  w32::testing::DesktopFormat format;
  w32::HWND window = nullptr;
  BenchApp app;
  Wexo::DDInterface display;
  bool ok = false;
};

constexpr int kSprite = 256;
constexpr double kTurn = 30.0 * 3.14159265358979323846 / 180.0;
constexpr float kSpriteX = 192.0f;
constexpr float kSpriteY = 112.0f;

// An opaque picture whose outer 16 pixels fade out.
std::vector<std::uint32_t> RimmedSprite() {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kSprite * kSprite));
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const int edge = std::min(std::min(x, y), std::min(kSprite - 1 - x, kSprite - 1 - y));
      const std::uint32_t a = edge >= 16 ? 255u : static_cast<std::uint32_t>(edge * 16);
      p[static_cast<std::size_t>(y * kSprite + x)] =
          a << 24 | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
          static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 |
          static_cast<std::uint32_t>((x + y) & 0xFF);
    }
  }
  return p;
}

std::vector<std::uint32_t> Picture(int width, int height) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p[static_cast<std::size_t>(y * width + x)] =
          0xFF000000u | static_cast<std::uint32_t>(x * 0x10203 + y * 0x30102);
    }
  }
  return p;
}

std::uint32_t PremultipliedPixel(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  auto c = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return a << 24 | c(16) | c(8) | c(0);
}

// The destination image on a surface, and whether the last paint reached that surface in
// software (it keeps the surface, the memory copies are gone).
struct SurfaceDest {
  explicit SurfaceDest(Wexo::DDInterface* display) : image(display) {
    const std::vector<std::uint32_t> p = Picture(kWidth, kHeight);
    image.SetPixels(p.data(), kWidth, kHeight);
    built = image.BuildSurface();
  }
  bool DrewOnSurface() const { return image.mSurface != nullptr && image.mBits == nullptr; }
  Wexo::DDImage image;
  bool built = false;
};

void SurfaceRotated(benchmark::State& state, bool is565) {
  PaintBenchDisplay d(is565);
  if (!d.ok) {
    state.SkipWithError("the display could not be set up with 3D off");
    return;
  }
  SurfaceDest dest(&d.display);
  Wexo::MemoryImage sprite;
  const std::vector<std::uint32_t> pixels = RimmedSprite();
  sprite.SetPixels(pixels.data(), kSprite, kSprite);
  const Wexo::Rect clip(0, 0, kWidth, kHeight), src(0, 0, kSprite, kSprite);
  auto paint = [&] {
    dest.image.PaintRotated(&sprite, kSpriteX, kSpriteY, src, clip, Wexo::Color::White, 0,
                            kTurn, kSprite / 2.0f, kSprite / 2.0f);
  };
  paint();
  if (!dest.built || !dest.DrewOnSurface()) {
    state.SkipWithError("the rotated paint did not draw into the surface in software");
    return;
  }
  for (auto _ : state) paint();
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}

void BM_SurfaceRotated(benchmark::State& state) { SurfaceRotated(state, false); }
void BM_SurfaceRotated565(benchmark::State& state) { SurfaceRotated(state, true); }

void BM_PixmanRotatedBilinear(benchmark::State& state) {
  std::vector<std::uint32_t> sprite = RimmedSprite();
  for (auto& p : sprite) p = PremultipliedPixel(p);
  std::vector<std::uint32_t> frame = Picture(kWidth, kHeight);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprite.data(), kSprite * 4);
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
  // Destination pixel (X, Y) samples the sprite at R (X - x - c) + c, texels at whole
  // coordinates; pixman works on pixel and texel centres, half a pixel further.
  const double c = std::cos(kTurn), s = std::sin(kTurn);
  const double centre = kSprite / 2.0;
  const double px = 0.5 + kSpriteX + centre, py = 0.5 + kSpriteY + centre;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = pixman_double_to_fixed(c);
  transform.matrix[0][1] = pixman_double_to_fixed(-s);
  transform.matrix[0][2] = pixman_double_to_fixed(-c * px + s * py + centre + 0.5);
  transform.matrix[1][0] = pixman_double_to_fixed(s);
  transform.matrix[1][1] = pixman_double_to_fixed(c);
  transform.matrix[1][2] = pixman_double_to_fixed(-s * px - c * py + centre + 0.5);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
  // The same area as ours: the turned sprite's bounding box.
  double left = 0, top = 0, width = 0, height = 0;
  Wexo::MemoryImage::ClipRotatedPaint(Wexo::Rect(0, 0, kWidth, kHeight),
                                      Wexo::Rect(0, 0, kSprite, kSprite), kSpriteX, kSpriteY,
                                      kSprite / 2.0f, kSprite / 2.0f, kTurn, left, top, width,
                                      height);
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, x0, y0, 0, 0, x0, y0, w, h);
  }
  benchmark::DoNotOptimize(frame.data());
  pixman_image_unref(source);
  pixman_image_unref(dest);
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}

constexpr int kHalfWidth = kWidth / 2;
constexpr int kHalfHeight = kHeight / 2;

void SurfaceStretch(benchmark::State& state, bool is565, bool fast) {
  PaintBenchDisplay d(is565);
  if (!d.ok) {
    state.SkipWithError("the display could not be set up with 3D off");
    return;
  }
  SurfaceDest dest(&d.display);
  Wexo::MemoryImage picture(&d.app);
  const std::vector<std::uint32_t> pixels = Picture(kHalfWidth, kHalfHeight);
  picture.SetPixels(pixels.data(), kHalfWidth, kHalfHeight);
  const Wexo::Rect whole(0, 0, kWidth, kHeight), src(0, 0, kHalfWidth, kHalfHeight);
  auto paint = [&] {
    dest.image.PaintScaled(&picture, whole, src, whole, Wexo::Color::White, 0, fast);
  };
  paint();
  if (!dest.built || !dest.DrewOnSurface()) {
    state.SkipWithError("the stretch did not draw into the surface in software");
    return;
  }
  for (auto _ : state) paint();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_SurfaceStretchFiltered(benchmark::State& state) { SurfaceStretch(state, false, false); }
void BM_SurfaceStretchFiltered565(benchmark::State& state) {
  SurfaceStretch(state, true, false);
}
void BM_SurfaceStretchNearest(benchmark::State& state) { SurfaceStretch(state, false, true); }

void BM_PixmanScaledBilinear(benchmark::State& state) {
  std::vector<std::uint32_t> picture = Picture(kHalfWidth, kHalfHeight);
  std::vector<std::uint32_t> frame = Picture(kWidth, kHeight);
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kHalfWidth, kHalfHeight,
                                                    picture.data(), kHalfWidth * 4);
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5),
                              pixman_double_to_fixed(0.5));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
  }
  benchmark::DoNotOptimize(frame.data());
  pixman_image_unref(source);
  pixman_image_unref(dest);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// ---- Sprite sheet blits onto the screen image ---------------------------------------------
// A 640 x 480 sheet of 64 x 64 sprites (opaque bodies, partly clear rims, clear surroundings)
// drawn untinted onto the screen image of a null-host display with 3D off by DDImage::SoftPaint,
// which walks the sheet's run tables (built before timing); beside pixman's OVER of the same
// sheet, premultiplied, onto an x8r8g8b8 or r5g6b5 frame.

constexpr int kCell = 64;

std::vector<std::uint32_t> SpriteSheet() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 0u);
  std::mt19937 rng(2026);
  for (int cy = 0; cy < kHeight / kCell; ++cy) {
    for (int cx = 0; cx < kWidth / kCell; ++cx) {
      const std::uint32_t colour = static_cast<std::uint32_t>(rng()) & 0xFFFFFFu;
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          const double d = std::hypot(x + 0.5 - kCell / 2.0, y + 0.5 - kCell / 2.0);
          const double a = d <= 24.0 ? 255.0 : (d >= 28.0 ? 0.0 : 255.0 * (28.0 - d) / 4.0);
          const auto alpha = static_cast<std::uint32_t>(a);
          pixels[static_cast<std::size_t>((cy * kCell + y) * kWidth + cx * kCell + x)] =
              alpha == 0 ? 0u : (alpha << 24) | colour;
        }
      }
    }
  }
  return pixels;
}

void SoftPaintSheet(benchmark::State& state, bool is565) {
  PaintBenchDisplay d(is565);
  Wexo::DDImage* screen = d.ok ? d.display.GetBackBufferImage() : nullptr;
  if (screen == nullptr) {
    state.SkipWithError("the display could not be set up with 3D off");
    return;
  }
  Wexo::MemoryImage sheet(&d.app);
  const std::vector<std::uint32_t> pixels = SpriteSheet();
  sheet.SetPixels(pixels.data(), kWidth, kHeight);
  const Wexo::Rect whole(0, 0, kWidth, kHeight);
  screen->SoftPaint(&sheet, 0, 0, whole, Wexo::Color::White);
  // The intended path: the run walk (partly clear pixels, tables built by the first paint),
  // straight into the locked screen surface.
  if (!sheet.mHasPartialAlpha || sheet.mTransient || sheet.mAlphaRuns == nullptr ||
      sheet.mNativePixels == nullptr || screen->mSurface == nullptr ||
      screen->mLockCount != 0) {
    state.SkipWithError("the sheet was not drawn by the run walk");
    return;
  }
  for (auto _ : state) screen->SoftPaint(&sheet, 0, 0, whole, Wexo::Color::White);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_SoftPaintSheet32(benchmark::State& state) { SoftPaintSheet(state, false); }
void BM_SoftPaintSheet565(benchmark::State& state) { SoftPaintSheet(state, true); }

void PixmanOverSheet(benchmark::State& state, bool is565) {
  std::vector<std::uint32_t> sheet = SpriteSheet();
  for (auto& p : sheet) p = PremultipliedPixel(p);
  std::vector<std::uint32_t> frame32 = Picture(kWidth, kHeight);
  std::vector<std::uint16_t> frame16(frame32.size());
  for (std::size_t i = 0; i < frame32.size(); ++i) {
    const std::uint32_t p = frame32[i];
    frame16[i] = static_cast<std::uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) |
                                            (p >> 3 & 0x001F));
  }
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, sheet.data(), kWidth * 4);
  pixman_image_t* dest =
      is565 ? pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                       reinterpret_cast<std::uint32_t*>(frame16.data()),
                                       kWidth * 2)
            : pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame32.data(),
                                       kWidth * 4);
  if (source == nullptr || dest == nullptr) {
    state.SkipWithError("pixman could not wrap the buffers");
  } else {
    const std::vector<std::uint16_t> before16 = frame16;
    const std::vector<std::uint32_t> before32 = frame32;
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    if (is565 ? frame16 == before16 : frame32 == before32) {
      state.SkipWithError("pixman drew nothing");
    } else {
      for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0,
                                 kWidth, kHeight);
      }
      benchmark::DoNotOptimize(frame32.data());
      benchmark::DoNotOptimize(frame16.data());
      state.SetBytesProcessed(state.iterations() * kBytes);
    }
  }
  if (source != nullptr) pixman_image_unref(source);
  if (dest != nullptr) pixman_image_unref(dest);
}

void BM_PixmanOverSheet8888(benchmark::State& state) { PixmanOverSheet(state, false); }
void BM_PixmanOverSheet565(benchmark::State& state) { PixmanOverSheet(state, true); }

BENCHMARK(BM_SoftPaintSheet32)->UseRealTime();
BENCHMARK(BM_PixmanOverSheet8888)->UseRealTime();
BENCHMARK(BM_SoftPaintSheet565)->UseRealTime();
BENCHMARK(BM_PixmanOverSheet565)->UseRealTime();

// ---- Registration of the rotated and stretched paints ---------------------------------------

BENCHMARK(BM_SurfaceRotated)->UseRealTime();
BENCHMARK(BM_PixmanRotatedBilinear)->UseRealTime();
BENCHMARK(BM_SurfaceRotated565)->UseRealTime();
BENCHMARK(BM_SurfaceStretchFiltered)->UseRealTime();
BENCHMARK(BM_PixmanScaledBilinear)->UseRealTime();
BENCHMARK(BM_SurfaceStretchFiltered565)->UseRealTime();
BENCHMARK(BM_SurfaceStretchNearest)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

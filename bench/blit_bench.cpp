// Blits of memory images beside pixman doing the same work on the same pixels: the plain
// blit in normal (over) and additive mode, and the bilinear rotated blit; memcpy of the same
// bytes is the floor. The source is a sprite sheet with large opaque, clear and partly clear
// areas; the destination an opaque gradient. Nothing is reset between iterations, on either
// side.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "graphics/MemoryImage.h"

namespace {

using Wexo::Color;
using Wexo::MemoryImage;
using Wexo::Rect;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 32;
constexpr std::int64_t kBytes = std::int64_t{kWidth} * kHeight * 4;
constexpr double kAngle = std::numbers::pi / 6;
constexpr float kCentreX = 320;
constexpr float kCentreY = 240;

// 32 x 32 cells, each an opaque disc of radius 12 whose alpha falls to 0 over two more
// pixels, on a clear background; one colour per cell from a fixed seed.
std::vector<std::uint32_t> SpriteSheet() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 0u);
  std::mt19937 rng(2024);
  for (int cy = 0; cy < kHeight / kCell; ++cy) {
    for (int cx = 0; cx < kWidth / kCell; ++cx) {
      const std::uint32_t colour = rng() & 0xFFFFFFu;
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          const double d = std::hypot(x + 0.5 - kCell / 2.0, y + 0.5 - kCell / 2.0);
          const double a = d <= 12.0 ? 255.0 : (d >= 14.0 ? 0.0 : 255.0 * (14.0 - d) / 2.0);
          const auto alpha = static_cast<std::uint32_t>(a);
          pixels[static_cast<std::size_t>((cy * kCell + y) * kWidth + cx * kCell + x)] =
              alpha == 0 ? 0u : (alpha << 24) | colour;
        }
      }
    }
  }
  return pixels;
}

std::vector<std::uint32_t> Gradient() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<std::size_t>(y * kWidth + x)] =
          0xFF000000u | (static_cast<std::uint32_t>(x * 255 / kWidth) << 16) |
          (static_cast<std::uint32_t>(y * 255 / kHeight) << 8) | 0x40u;
  return pixels;
}

std::uint32_t Premultiplied(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  auto ch = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (ch((p >> 16) & 255) << 16) | (ch((p >> 8) & 255) << 8) | ch(p & 255);
}

struct OurImages {
  MemoryImage source{nullptr};
  MemoryImage dest{nullptr};
  OurImages() {
    const std::vector<std::uint32_t> sheet = SpriteSheet();
    const std::vector<std::uint32_t> gradient = Gradient();
    source.SetPixels(sheet.data(), kWidth, kHeight, true);
    dest.SetPixels(gradient.data(), kWidth, kHeight, true);
    source.GetAlphaRuns();
  }
};

// Words placed at the given offset within a page, so that both sides' buffers sit alike
// towards cache lines and pages; otherwise the allocator's accident would decide how many of
// the wide loads and stores straddle two lines.
class PlacedPixels {
 public:
  PlacedPixels(const std::vector<std::uint32_t>& pixels, const void* like)
      : mStorage(pixels.size() + kPageWords) {
    const auto want = reinterpret_cast<std::uintptr_t>(like) & (kPage - 1);
    std::size_t first = 0;
    while (first < kPageWords &&
           (reinterpret_cast<std::uintptr_t>(mStorage.data() + first) & (kPage - 1)) != want)
      ++first;
    mData = mStorage.data() + (first < kPageWords ? first : 0);
    std::memcpy(mData, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  }
  std::uint32_t* Data() { return mData; }

 private:
  static constexpr std::uintptr_t kPage = 4096;
  static constexpr std::size_t kPageWords = kPage / sizeof(std::uint32_t);
  std::vector<std::uint32_t> mStorage;
  std::uint32_t* mData = nullptr;
};

std::vector<std::uint32_t> PremultipliedSheet() {
  std::vector<std::uint32_t> pixels = SpriteSheet();
  for (auto& p : pixels) p = Premultiplied(p);
  return pixels;
}

// pixman's images over buffers placed like ours.
struct PixmanImages {
  PlacedPixels sourceBits;
  PlacedPixels destBits;
  pixman_image_t* source = nullptr;
  pixman_image_t* dest = nullptr;
  explicit PixmanImages(const OurImages& like)
      : sourceBits(PremultipliedSheet(), like.source.mBits),
        destBits(Gradient(), like.dest.mBits) {
    source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, sourceBits.Data(),
                                      kWidth * 4);
    dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, destBits.Data(),
                                    kWidth * 4);
  }
  ~PixmanImages() {
    pixman_image_unref(source);
    pixman_image_unref(dest);
  }
  PixmanImages(const PixmanImages&) = delete;
  PixmanImages& operator=(const PixmanImages&) = delete;
};

void BM_PaintNormal(benchmark::State& state) {
  OurImages images;
  for (auto _ : state)
    images.dest.Paint(&images.source, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, 0);
  benchmark::DoNotOptimize(images.dest.mBits);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PixmanOver(benchmark::State& state) {
  const OurImages ours;
  PixmanImages images(ours);
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_OVER, images.source, nullptr, images.dest, 0, 0, 0, 0, 0,
                             0, kWidth, kHeight);
  benchmark::DoNotOptimize(images.destBits.Data());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PaintAdditive(benchmark::State& state) {
  OurImages images;
  for (auto _ : state)
    images.dest.Paint(&images.source, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, 1);
  benchmark::DoNotOptimize(images.dest.mBits);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PixmanAdd(benchmark::State& state) {
  const OurImages ours;
  PixmanImages images(ours);
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_ADD, images.source, nullptr, images.dest, 0, 0, 0, 0, 0,
                             0, kWidth, kHeight);
  benchmark::DoNotOptimize(images.destBits.Data());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PaintRotated(benchmark::State& state) {
  OurImages images;
  for (auto _ : state)
    images.dest.PaintRotated(&images.source, 0, 0, Rect(0, 0, kWidth, kHeight),
                             Rect(0, 0, kWidth, kHeight), Color::White, 0, kAngle, kCentreX,
                             kCentreY);
  benchmark::DoNotOptimize(images.dest.mBits);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PixmanRotated(benchmark::State& state) {
  const OurImages ours;
  PixmanImages images(ours);
  // Our blit samples destination pixel (X, Y) at the source point R (X - c) + c with texels at
  // whole coordinates; pixman samples pixel centres with texel centres at half coordinates,
  // so the same point is T(p) = R p + (c + h) - R (c + h) with h = (0.5, 0.5).
  const double c = std::cos(kAngle);
  const double s = std::sin(kAngle);
  const double hx = kCentreX + 0.5;
  const double hy = kCentreY + 0.5;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = pixman_double_to_fixed(c);
  transform.matrix[0][1] = pixman_double_to_fixed(-s);
  transform.matrix[0][2] = pixman_double_to_fixed(hx - (c * hx - s * hy));
  transform.matrix[1][0] = pixman_double_to_fixed(s);
  transform.matrix[1][1] = pixman_double_to_fixed(c);
  transform.matrix[1][2] = pixman_double_to_fixed(hy - (s * hx + c * hy));
  pixman_image_set_transform(images.source, &transform);
  pixman_image_set_filter(images.source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(images.source, PIXMAN_REPEAT_NONE);
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_OVER, images.source, nullptr, images.dest, 0, 0, 0, 0, 0,
                             0, kWidth, kHeight);
  benchmark::DoNotOptimize(images.destBits.Data());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kBytes), 0x5A);
  std::vector<std::uint8_t> to(static_cast<std::size_t>(kBytes));
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_PaintNormal)->UseRealTime();
BENCHMARK(BM_PixmanOver)->UseRealTime();
BENCHMARK(BM_PaintAdditive)->UseRealTime();
BENCHMARK(BM_PixmanAdd)->UseRealTime();
BENCHMARK(BM_PaintRotated)->UseRealTime();
BENCHMARK(BM_PixmanRotated)->UseRealTime();
BENCHMARK(BM_Memcpy)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

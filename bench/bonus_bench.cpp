// Bonus and exit-gate drawing beside plain loops doing the same arithmetic: 1000 placed coins
// (two glows and one frame each) beside 3000 rotated quads computed by hand, and the gate's
// break-up grid with all 1024 pieces beside a loop writing the same 6144 triangle vertices. Both
// drawings go into an image that only keeps the vertices it is handed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/SizedImage.h"
#include "game/core/QuadDrawing.h"
#include "game/objects/PieceSet.h"
#include "game/objects/cStaticCoin.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/TriangleVertex.h"

namespace {

using namespace Wexo;

using wexo_bench::SizedImage;

// Keeps the vertices of the latest calls in one buffer allocated up front.
class VertexStore : public SizedImage {
 public:
  // Room for 4096 quads of six vertices holds a full pass: 1000 coins at three quads each take
  // 18000 of the 24576 places. No draw call has to grow the buffer inside the timed loop.
  VertexStore() : SizedImage(800, 600) {
    quads.resize(6 * 4096);
  }
  void PaintColoredTriangles(Image*, const QuadVertex* vertices, int triangleCount, const Rect&, const Color&, int,
                             float, float, bool) override {
    const std::size_t count = static_cast<std::size_t>(triangleCount) * 3;
    // A batch is never split: if the rest of the buffer is too short, it goes to the front over
    // the oldest vertices. After 4096 quads quadAt is 24576, so the next six start at 0. A single
    // call must stay within 8192 triangles, the whole buffer.
    if (quadAt + count > quads.size()) quadAt = 0;
    std::memcpy(&quads[quadAt], vertices, count * sizeof(QuadVertex));
    quadAt += count;
  }
  // The batch stays in its owner's buffer, as the reference loop's does in its own.
  void PaintTriangles(Image*, const TriangleVertex* vertices, int triangleCount, const Rect&, const Color&, int,
                      float, float, bool) override {
    lastTriangles = vertices;
    lastTriangleCount = triangleCount;
  }
  std::vector<QuadVertex> quads;
  std::size_t quadAt = 0;
  // Borrowed from the latest caller, so it is valid only while that caller's buffer lives and
  // stays in place.
  const TriangleVertex* lastTriangles = nullptr;
  int lastTriangleCount = 0;
};

struct CoinFixture {
  // The level must exist before the coins are set up with context.mLevel. The global graphics
  // pointer refers to this fixture until the destructor clears it.
  CoinFixture() : graphics(&store) {
    gLevelGraphics = &graphics;
    gLevelDrawTransform.mHalfScreenSize = {400, 300};
    context.NewLevel();
    BonusKind& kind = context.mBonusKinds[0];
    kind.mAnimation.mImage = &coinImage;
    kind.mAnimation.mFrames = 1;
    kind.mAnimation.mBbxs = 16;
    kind.mAnimation.mBbys = 16;
    for (int n = 0; n < 2; ++n) {
      BonusGlow& glow = kind.mGlows[n];
      // The reference loop repeats these numbers in its own arithmetic (200 and 40 for red, 90 and
      // -60 for alpha, 100 in the cosine, 48 as the quad's side), so a change here needs the same
      // change there.
      glow = {&glowImage, 400, 200, 180, 60, 90, 40, 40, 0, -60, 100, 48};
    }
    coins.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
      auto coin = std::make_unique<cStaticCoin>();
      coin->Setup(context.mLevel, &proto);
      coin->mX = static_cast<float>(i % 40 * 20);
      coin->mY = static_cast<float>(i / 40 * 24);
      coin->Init();
      coin->mClock = static_cast<std::uint32_t>(i * 7);
      coins.push_back(std::move(coin));
    }
  }
  ~CoinFixture() { gLevelGraphics = nullptr; }
  // Member order matters: graphics is built on the address of store, and coins, declared last, are
  // destroyed first, while the proto and context they were set up with still exist.
  VertexStore store;
  Graphics graphics;
  SizedImage coinImage{16, 16};
  SizedImage glowImage{64, 64};
  cProto proto{cStaticCoin::kTypeId};
  cContext context;
  std::vector<std::unique_ptr<cStaticCoin>> coins;
};

void BM_StaticCoinDraw_1000(benchmark::State& state) {
  CoinFixture fixture;
  for (auto _ : state) {
    for (auto& coin : fixture.coins) coin->Draw();
    benchmark::DoNotOptimize(fixture.store.quads.data());
  }
  // Items are coins here but quads in the reference, so compare the time per iteration, not the
  // items per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StaticCoinDraw_1000);

void BM_RotatedQuadReference_3000(benchmark::State& state) {
  std::vector<QuadVertex> buffer(6 * 4096);
  for (auto _ : state) {
    std::size_t at = 0;
    for (int i = 0; i < 3000; ++i) {
      const float t = static_cast<float>(i * 7);
      // Maps the cosine to 0..1 with a period of 200 in t. At i = 0, f is 1, giving red 240 and
      // alpha 30; at i = 14, t is 98 and f nearly 0, giving red 200 and alpha 90.
      const float f = 0.5f * std::cos(t * 3.14159265f / 100.0f) + 0.5f;
      const int r = std::min(255, static_cast<int>(std::lrint(200 + 40 * f)));
      const int a = std::min(255, static_cast<int>(std::lrint(90 - 60 * f)));
      const std::uint32_t color = static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 | 0xB43Cu;
      const float radians = static_cast<float>(i % 360) * 3.1415927f / 180.0f;
      const float c = std::cos(radians);
      const float s = std::sin(radians);
      const float cx = static_cast<float>(i % 40 * 20) + 400;
      const float cy = static_cast<float>(i / 40 * 24) + 300;
      const float local[4][2] = {{-24, -24}, {24, -24}, {24, 24}, {-24, 24}};
      QuadVertex corners[4];
      for (int k = 0; k < 4; ++k) {
        // Turns the corner about (cx, cy): at 90 degrees the offset (24, -24) becomes (-24, -24).
        // The comparisons give the texture corners (0,0), (1,0), (1,1) and (0,1) for k = 0 to 3.
        corners[k] = {cx + local[k][0] * c + local[k][1] * s, cy - local[k][0] * s + local[k][1] * c,
                      static_cast<float>(k == 1 || k == 2), static_cast<float>(k >= 2), color, 0};
      }
      if (at + 6 > buffer.size()) at = 0;
      for (int k : {0, 1, 2, 2, 3, 0}) buffer[at++] = corners[k];
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_RotatedQuadReference_3000);

void BM_GateBreakDraw_1024(benchmark::State& state) {
  VertexStore store;
  Graphics graphics(&store);
  gLevelGraphics = &graphics;
  gLevelDrawTransform.mHalfScreenSize = {400, 300};
  SizedImage face(128, 128);
  PieceSet set;
  set.Build(&face, 32, 32, {128, 128}, {100, 100});
  for (auto _ : state) {
    set.Draw();
    benchmark::DoNotOptimize(store.lastTriangles);
  }
  // Cleared before the local graphics it points to goes out of scope.
  gLevelGraphics = nullptr;
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_GateBreakDraw_1024);

void BM_TriangleFillReference_1024(benchmark::State& state) {
  struct Corner {
    float x, y, u, v;
  };
  std::vector<Corner> corners(1024 * 4);
  std::vector<FPoint> centres(1024);
  std::vector<std::int32_t> fadeTimers(1024, 250);
  for (int k = 0; k < 1024; ++k) {
    // Piece 33 is column 1, row 1, with its centre at (6, 6); corners 2 px to each side make the
    // pieces tile a 128 px square without gaps.
    centres[k] = {static_cast<float>(k % 32 * 4 + 2), static_cast<float>(k / 32 * 4 + 2)};
    for (int c = 0; c < 4; ++c) corners[k * 4 + c] = {c == 1 || c == 2 ? 2.0f : -2.0f, c >= 2 ? 2.0f : -2.0f, 0.5f, 0.5f};
  }
  std::vector<TriangleVertex> vertices(6 * 1024);
  const LevelDrawTransform transform = [] {
    LevelDrawTransform t;
    t.mHalfScreenSize = {400, 300};
    return t;
  }();
  for (auto _ : state) {
    TriangleVertex* out = vertices.data();
    for (int k = 0; k < 1024; ++k) {
      // Multiplying first keeps the fraction: a timer of 250 gives 255 and 125 gives 127, while
      // dividing first would give 0 for every timer from 0 to 249.
      const auto alpha = static_cast<std::uint32_t>(fadeTimers[k] * 255 / 250);
      const std::uint32_t color = alpha << 24 | 0x00FFFFFFu;
      const FPoint base{100 + centres[k].mX, 100 + centres[k].mY};
      for (int c : {0, 1, 2, 2, 3, 0}) {
        const Corner& corner = corners[k * 4 + c];
        const FPoint screen = transform.ToScreen({base.mX + corner.x, base.mY + corner.y}, {1, 1});
        *out++ = {screen.mX, screen.mY, corner.u, corner.v, color};
      }
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_TriangleFillReference_1024);

}  // namespace

BENCHMARK_MAIN();

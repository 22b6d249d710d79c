// The moving platforms and bubbles beside plain loops doing the same arithmetic: 100 elevators
// on 8-point paths, one update each through the level-object operations, beside a loop that
// evaluates the same eased progress and spline point; and 100 bubbles drawn (body, five specks,
// glow) into an image that only stores the vertices, beside a loop that computes the same 700
// turned quads with their sines and cosines into the same store.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "game/core/QuadDrawing.h"
#include "game/objects/cBubble.h"
#include "game/objects/cElevator.h"
#include "game/world/cFolder.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TriangleVertex.h"

namespace {

using namespace Wexo;

// Shared by both pairs of benchmarks: 100 platforms against 100 spline evaluations, and 100
// bubbles against 7 * 100 quads. Each benchmark reports this many items per iteration, so the
// rates within a pair compare directly.
constexpr int kCount = 100;
constexpr int kPathPoints = 8;
constexpr std::int32_t kTripTime = 100000;

// Keeps the latest vertices of every quad drawn into it, in one fixed store.
class VertexStore : public Image {
 public:
  // The size is set in the constructor so that it is in place before BM_BubbleDraw_100 builds a
  // Graphics on the store.
  VertexStore() {
    mWidth = 800;
    mHeight = 600;
  }
  // Source image, clip, colour and offsets are ignored, so a draw costs the computing of its
  // vertices plus a copy, with no pixel work.
  void PaintColoredTriangles(Image* /*src*/, const QuadVertex* vertices, int triangleCount, const Rect& /*clip*/,
                             const Color& /*color*/, int /*drawMode*/, float /*tx*/, float /*ty*/,
                             bool /*linearBlend*/) override {
    for (int i = 0; i < 3 * triangleCount; ++i) Put(vertices[i]);
  }
  // The store is a ring: after slot 8191 the next vertex goes to slot 0. A pass of 700 quads at
  // six vertices is 4200 writes, so a pass fits, and later passes overwrite the oldest vertices
  // without allocating.
  void Put(const QuadVertex& vertex) {
    store[next] = vertex;
    next = (next + 1) % store.size();
  }
  std::vector<QuadVertex> store = std::vector<QuadVertex>(8192);
  std::size_t next = 0;
};

// A zigzag with 60 between neighbours in x and y alternating between 0 and 40: point 3 is (180,
// 40), point 4 is (240, 0).
FPoint PathPoint(int i) {
  return {60.0f * static_cast<float>(i), (i % 2) != 0 ? 40.0f : 0.0f};
}

// Keeps the owning pointers of the folders, elevators and path points; the folders are handed raw
// pointers, so this struct must outlive any use of them.
struct Platforms {
  Platforms() {
    for (int k = 0; k < kCount; ++k) {
      auto folder = std::make_unique<cFolder>();
      auto elevator = std::make_unique<cElevator>();
      elevator->mX = 10.0f * static_cast<float>(k);
      elevator->mBoxX = -50;
      elevator->mBoxW = 100;
      elevator->mBoxH = 20;
      elevator->mUsePath = 1;
      elevator->mTripTime = kTripTime;
      folder->AddChild(elevator.get());
      elevator->mParent = folder.get();
      // Starts at 1 because point 0 is (0, 0), the elevator's own place; seven instances and the
      // elevator make the eight points. For elevator 2 (mX 20), point 3 lies at x 20 + 180 = 200,
      // y 40.
      for (int i = 1; i < kPathPoints; ++i) {
        auto point = std::make_unique<cInstance>();
        const FPoint p = PathPoint(i);
        point->mX = elevator->mX + p.mX;
        point->mY = p.mY;
        folder->AddChild(point.get());
        points.push_back(std::move(point));
      }
      // Init runs last, when the parent pointer, the path flag and the seven points are already in
      // place.
      elevator->Init();
      elevators.push_back(std::move(elevator));
      folders.push_back(std::move(folder));
    }
  }
  std::vector<std::unique_ptr<cFolder>> folders;
  std::vector<std::unique_ptr<cInstance>> points;
  std::vector<std::unique_ptr<cElevator>> elevators;
};

void BM_ElevatorPathUpdate_100(benchmark::State& state) {
  Platforms platforms;
  std::vector<cInstance*> objects;
  for (auto& e : platforms.elevators) objects.push_back(e.get());
  for (auto _ : state) {
    for (cInstance* object : objects) {
      object->Update();
      object->Move();
    }
    // Keeps every platform on its way out.
    if (platforms.elevators[0]->mClock > kTripTime - 1000) {
      for (auto& e : platforms.elevators) e->mClock = 0;
    }
    benchmark::DoNotOptimize(objects[0]->mX);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ElevatorPathUpdate_100);

void BM_SplineReference_100(benchmark::State& state) {
  FPoint points[kPathPoints];
  for (int i = 0; i < kPathPoints; ++i) points[i] = PathPoint(i);
  std::vector<FPoint> positions(kCount);
  std::vector<std::uint32_t> clocks(kCount, 0);
  // The platforms' easing, read at run time as theirs is.
  volatile float easing = 1.0f;
  for (auto _ : state) {
    const float power = easing;
    for (int k = 0; k < kCount; ++k) {
      clocks[k] += 10;
      // The clock goes back to 0 on passing 99000, so u stays at or below 0.99 and s below 7.
      if (clocks[k] > kTripTime - 1000) clocks[k] = 0;
      const float u = static_cast<float>(clocks[k]) / static_cast<float>(kTripTime);
      // Eases in over the first half and out, mirrored, over the second. With power 1 it is the
      // identity: u = 0.25 gives 0.5 / 2 = 0.25, and u = 0.75 gives 1 - 0.5 / 2 = 0.75.
      const float e = u < 0.5f ? std::pow(2 * u, power) / 2 : 1 - std::pow(2 * (1 - u), power) / 2;
      const float s = e * (kPathPoints - 1);
      // The whole part of s picks the segment and the rest is the place within it: e = 0.25 gives
      // s = 1.75, so i = 1 and t = 0.75.
      const int i = static_cast<int>(std::floor(s));
      const float t = s - static_cast<float>(i);
      // Clamping repeats the end points where the curve needs a neighbour beyond the path: in
      // segment 0 index -1 reads point 0, in segment 6 index 8 reads point 7.
      auto at = [&](int index) { return points[index < 0 ? 0 : (index > kPathPoints - 1 ? kPathPoints - 1 : index)]; };
      const FPoint p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
      const float t2 = t * t, t3 = t2 * t;
      // Catmull-Rom weights, which sum to 1. At t = 0 only p1 counts, so the curve passes through
      // the path points; at t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
      const float w0 = -t / 2 + t2 - t3 / 2, w1 = 1 - 2.5f * t2 + 1.5f * t3;
      const float w2 = t / 2 + 2 * t2 - 1.5f * t3, w3 = t3 / 2 - t2 / 2;
      const FPoint target{p0.mX * w0 + p1.mX * w1 + p2.mX * w2 + p3.mX * w3,
                          p0.mY * w0 + p1.mY * w1 + p2.mY * w2 + p3.mY * w3};
      positions[k] = target;
    }
    benchmark::DoNotOptimize(positions.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SplineReference_100);

void BM_BubbleDraw_100(benchmark::State& state) {
  VertexStore store;
  Graphics graphics(&store);
  // The global points at a local Graphics, so it is set back to null before this function returns.
  gLevelGraphics = &graphics;
  VertexStore body;
  VertexStore dust;
  VertexStore glow;
  std::vector<std::unique_ptr<cBubble>> bubbles;
  for (int k = 0; k < kCount; ++k) {
    auto bubble = std::make_unique<cBubble>();
    // Points into the bubble itself. This stays valid when the unique_ptr is moved into the
    // vector, because the bubble's address doesn't change.
    bubble->mProto = &bubble->mOwnProto;
    bubble->mX = 8.0f * static_cast<float>(k);
    bubble->mY = 300;
    bubble->Init();
    // The images are put in after Init, so these are the ones in place when the bubbles draw. They
    // are declared before the bubbles and so outlive them.
    bubble->mProto->mImage = &body;
    bubble->mGlowImage = &glow;
    for (BubbleSpeck& speck : bubble->mSpecks) speck.mImage = &dust;
    // The bubbles are advanced 150 updates before timing starts; the timed loop then draws without
    // updating.
    for (int i = 0; i < 150; ++i) bubble->Update();
    bubbles.push_back(std::move(bubble));
  }
  for (auto _ : state) {
    for (auto& bubble : bubbles) bubble->Draw();
    benchmark::DoNotOptimize(store.store.data());
  }
  gLevelGraphics = nullptr;
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BubbleDraw_100);

void BM_RotatedQuadReference_700(benchmark::State& state) {
  VertexStore store;
  float angle = 0.1f;
  for (auto _ : state) {
    // Seven quads stand for one bubble's body, five specks and glow, which is why the item count
    // below is kCount and not 700.
    for (int q = 0; q < 7 * kCount; ++q) {
      angle += 0.003f;
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      // The centre circles with radius 16 around a point on a row, at three times the quad's own
      // angle. That makes four sine or cosine calls per quad.
      const float ox = 8.0f * static_cast<float>(q % kCount) + std::cos(angle * 3) * 16;
      const float oy = 300 + std::sin(angle * 3) * 16;
      const float corners[4][2] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
      QuadVertex quad[4];
      for (int k = 0; k < 4; ++k) {
        quad[k].mX = ox + corners[k][0] * c - corners[k][1] * s;
        quad[k].mY = oy + corners[k][0] * s + corners[k][1] * c;
        quad[k].mU = static_cast<float>(k & 1);
        quad[k].mV = static_cast<float>(k >> 1);
        quad[k].mColor = 0xFFFFFFFFu;
      }
      // Two triangles sharing the diagonal from corner 0 to corner 2, written as six separate
      // vertices.
      for (int k : {0, 1, 2, 0, 2, 3}) store.Put(quad[k]);
    }
    benchmark::DoNotOptimize(store.store.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RotatedQuadReference_700);

}  // namespace

BENCHMARK_MAIN();

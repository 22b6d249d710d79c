// Swept collision: SweptPolygonVsPolygon over 10,000 box-against-segment cases beside a
// straight reference loop over the same arrays that does the same projections, times, axis
// choice and normal orientation in the same float operations, written out for this one shape
// pair. The target is the reference's time within 1.25x. CollideWorld of one body on the
// generated level's walls is printed beside for diagnosis.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/cKinematic.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

using namespace Wexo;

constexpr int kCases = 10000;
constexpr std::uint32_t kSeed = 20261215;

struct Cases {
  std::vector<FPoint> boxes;     // 4 points a case
  std::vector<FPoint> segments;  // 2 points a case
  std::vector<FPoint> offsets;
  std::vector<FPoint> velocities;
};

// Boxes of 8 to 64 px and segments of up to 200 px; a quarter of the cases start overlapping,
// the rest are placed up to 40 px away and move towards the segment or past it.
const Cases& MakeCases() {
  static const Cases cases = [] {
    Cases c;
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<float> size(8, 64);
    std::uniform_real_distribution<float> length(-200, 200);
    std::uniform_real_distribution<float> near(-40, 40);
    std::uniform_real_distribution<float> speed(-12, 12);
    for (int i = 0; i < kCases; ++i) {
      const float w = size(random);
      const float h = size(random);
      c.boxes.insert(c.boxes.end(), {{0, 0}, {0, h}, {w, h}, {w, 0}});
      const FPoint end{length(random), length(random) * 0.25f};
      c.segments.insert(c.segments.end(), {{0, 0}, end});
      if (i % 4 == 0) {
        // The segment's midpoint inside the box.
        c.offsets.push_back({end.mX / 2 - w / 2, end.mY / 2 - h / 2});
      } else {
        c.offsets.push_back({end.mX / 2 - w / 2 + near(random) * 2, end.mY / 2 - h - std::fabs(near(random))});
      }
      c.velocities.push_back({speed(random), speed(random) + 4});
    }
    return c;
  }();
  return cases;
}

using Sweep = bool (*)(const FPoint* box, const FPoint* segment, FPoint offset, FPoint velocity, FPoint& normal,
                       float& t);

// Both sides run every case through the same loop; only the sweep differs.
template <Sweep kSweep>
void RunCases(benchmark::State& state) {
  const Cases& c = MakeCases();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kCases; ++i) {
      FPoint normal;
      float t = 1;
      hits += kSweep(&c.boxes[4 * i], &c.segments[2 * i], c.offsets[i], c.velocities[i], normal, t);
      benchmark::DoNotOptimize(normal);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCases);
}

bool OurSweep(const FPoint* box, const FPoint* segment, FPoint offset, FPoint velocity, FPoint& normal, float& t) {
  return SweptPolygonVsPolygon(box, 4, segment, 2, offset, velocity, normal, t);
}

void BM_SweptPolygonVsPolygon_Cases(benchmark::State& state) { RunCases<&OurSweep>(state); }
BENCHMARK(BM_SweptPolygonVsPolygon_Cases);

// The reference: the same steps for a four-point mover against a segment in one flat loop.
bool ReferenceSweep(const FPoint* box, const FPoint* seg, FPoint offset, FPoint v, FPoint& normal, float& t) {
  FPoint axes[7];
  FPoint previous = box[3];
  for (int k = 0; k < 4; ++k) {
    axes[k] = {-(box[k].mY - previous.mY), box[k].mX - previous.mX};
    previous = box[k];
  }
  axes[4] = {-(seg[0].mY - seg[1].mY), seg[0].mX - seg[1].mX};
  axes[5] = {-(seg[1].mY - seg[0].mY), seg[1].mX - seg[0].mX};
  axes[6] = {seg[1].mX - seg[0].mX, seg[1].mY - seg[0].mY};
  float times[7];
  const float limit = t;
  for (int k = 0; k < 7; ++k) {
    const FPoint a = axes[k];
    float minA = box[0].mX * a.mX + box[0].mY * a.mY;
    float maxA = minA;
    for (int p = 1; p < 4; ++p) {
      const float d = box[p].mX * a.mX + box[p].mY * a.mY;
      if (d < minA) minA = d;
      if (d > maxA) maxA = d;
    }
    float minB = seg[0].mX * a.mX + seg[0].mY * a.mY;
    float maxB = minB;
    const float d = seg[1].mX * a.mX + seg[1].mY * a.mY;
    if (d < minB) minB = d;
    if (d > maxB) maxB = d;
    const float shift = offset.mX * a.mX + offset.mY * a.mY;
    minA += shift;
    maxA += shift;
    const float g1 = minA - maxB;
    const float g2 = minB - maxA;
    if (g1 <= 0 && g2 <= 0) {
      times[k] = g1 > g2 ? g1 : g2;
      continue;
    }
    const float s = v.mX * a.mX + v.mY * a.mY;
    if (!(std::fabs(s) >= 1e-7f)) return false;
    const float t1 = -g1 / s;
    const float t2 = g2 / s;
    const float entry = t1 < t2 ? t1 : t2;
    const float exit = t1 < t2 ? t2 : t1;
    const float time = entry > 0 ? entry : exit;
    if (time < 0 || time > limit || std::isnan(time)) return false;
    times[k] = time;
  }
  int chosen = -1;
  for (int k = 0; k < 7; ++k) {
    if (times[k] > 0 && (chosen < 0 || times[k] > times[chosen])) chosen = k;
  }
  if (chosen >= 0) {
    t = times[chosen];
    normal = axes[chosen];
    const float length = Vec2Length(normal);
    normal = length == 0 ? FPoint{0, 0} : FPoint{normal.mX * (1 / length), normal.mY * (1 / length)};
  } else {
    for (int k = 0; k < 7; ++k) {
      const float length = Vec2Length(axes[k]);
      if (length != 0) {
        axes[k] = {axes[k].mX * (1 / length), axes[k].mY * (1 / length)};
        times[k] /= length;
      }
    }
    chosen = 0;
    for (int k = 1; k < 7; ++k) {
      if (times[k] > times[chosen] || (times[k] == times[chosen] && axes[k].mX != 0 && axes[k].mY != 0)) chosen = k;
    }
    t = times[chosen];
    normal = axes[chosen];
  }
  const FPoint moverCentre{(box[0].mX + box[1].mX + box[2].mX + box[3].mX) * 0.25f,
                           (box[0].mY + box[1].mY + box[2].mY + box[3].mY) * 0.25f};
  const FPoint segmentCentre{(seg[0].mX + seg[1].mX) * 0.5f, (seg[0].mY + seg[1].mY) * 0.5f};
  const FPoint between{offset.mX + moverCentre.mX - segmentCentre.mX, offset.mY + moverCentre.mY - segmentCentre.mY};
  if (between.mX * normal.mX + between.mY * normal.mY < 0) normal = {-normal.mX, -normal.mY};
  return true;
}

void BM_SeparatingAxisReference_Cases(benchmark::State& state) { RunCases<&ReferenceSweep>(state); }
BENCHMARK(BM_SeparatingAxisReference_Cases);

// One body falling onto the generated level's floor, its wall probe and contact loop.
void BM_CollideWorld_Body(benchmark::State& state) {
  static GeneratedLevelRun run(true);
  cLevel& level = *run.runner().context().mLevel;
  cKinematic body;
  body.Setup(&level, nullptr);
  body.mBoundX = -24;
  body.mBoundY = -24;
  body.mBoundW = 48;
  body.mBoundH = 48;
  body.mTouchMask = 0x60;
  const float floorY = static_cast<float>(level.mHeight) / 2 - 96;
  for (auto _ : state) {
    body.mX = 100;
    body.mY = floorY - 30;
    body.mVelocity = {2, 10};
    body.CollideWorld();
    benchmark::DoNotOptimize(body.mY);
  }
}
BENCHMARK(BM_CollideWorld_Body);

}  // namespace

BENCHMARK_MAIN();

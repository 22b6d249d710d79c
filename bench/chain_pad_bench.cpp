// Ropes and jump pads beside plain loops doing the same arithmetic: one anchor step of a
// 32-point swinging chain through the level-object operations beside a loop over an array of
// 32 points with the same atan2, sine and cosine; 100 breathing, bobbing pads each copying its
// corners to one back beside a loop computing the same sines, cosines and eight offsets. Beside
// them, for diagnosis only, a level tick of 50 rolling barrels, whose cost lies mostly in the
// level's wall probe and pair phase.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/core/Angles.h"
#include "game/core/ObjectTypes.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cJumpadPreset.h"
#include "game/objects/cRollingBarell.h"
#include "game/objects/cStair.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kChainPoints = 32;
constexpr int kPads = 100;
constexpr float kLink = 12;

// A level whose objects are built in memory, without a map.
struct MemoryLevel {
  MemoryLevel() { context.NewLevel(); }
  // Creates an object with a proto of its own and returns a borrowed pointer. Both are held
  // through unique_ptr, so their addresses stay good while the vectors grow during later calls.
  template <typename T>
  T* Add(std::int16_t type) {
    protos.push_back(std::make_unique<cProto>(type));
    auto object = std::make_unique<T>();
    object->Setup(context.mLevel, protos.back().get());
    T* raw = object.get();
    objects.push_back(std::move(object));
    return raw;
  }
  // Destruction runs from the bottom up: objects go first, then the protos and the context they
  // were set up with.
  cContext context;
  std::vector<std::unique_ptr<cProto>> protos;
  std::vector<std::unique_ptr<cInstance>> objects;
};

void BM_SwingingChainStep_32(benchmark::State& state) {
  MemoryLevel level;
  auto* folder = level.Add<cFolder>(kTypeFolder);
  std::vector<cStair*> points;
  for (int i = 0; i < kChainPoints; ++i) {
    auto* point = level.Add<cStair>(cStair::kTypeId);
    point->mFlags = kRopeSwinging;
    // A factor of 0.7 on both axes lays the chain on a diagonal, with neighbours about 11.9 px
    // apart, close to the link length of 12.
    point->SetPosition({kLink * static_cast<float>(i) * 0.7f, kLink * static_cast<float>(i) * 0.7f});
    point->mBoxX = point->mBoxY = -5;
    point->mBoxW = point->mBoxH = 10;
    point->mBoundX = point->mBoundY = -5;
    point->mBoundW = point->mBoundH = 10;
    folder->AddChild(point);
    points.push_back(point);
  }
  // A separate loop, so that no point is initialised while the folder holds only part of the
  // chain.
  for (cStair* point : points) point->Init();
  for (auto _ : state) {
    // Only the first point is updated; this one call has to carry the step down the chain, which
    // is why the last point's position is the value observed.
    points[0]->Update();
    benchmark::DoNotOptimize(points.back()->mX);
  }
  state.SetItemsProcessed(state.iterations() * (kChainPoints - 1));
}
BENCHMARK(BM_SwingingChainStep_32);

// length belongs to the link from this point to the next one, so the step reads it from the
// predecessor.
struct PlainPoint {
  float x, y, angle, speed, length;
};

void BM_SwingStepReference_32(benchmark::State& state) {
  std::vector<PlainPoint> points(kChainPoints);
  for (int i = 0; i < kChainPoints; ++i) {
    points[static_cast<std::size_t>(i)] = {kLink * static_cast<float>(i) * 0.7f, kLink * static_cast<float>(i) * 0.7f, 0, 0, kLink};
  }
  for (auto _ : state) {
    // Point 0 is the anchor and stays put. The order matters: each point hangs from a predecessor
    // already moved in this pass, so the points cannot be computed independently.
    for (int i = 1; i < kChainPoints; ++i) {
      PlainPoint& p = points[static_cast<std::size_t>(i)];
      const PlainPoint& q = points[static_cast<std::size_t>(i - 1)];
      p.speed *= 0.9f;
      // The angle away from straight down, with y growing downwards: 0 for a point directly below
      // its predecessor, pi/4 for one on the starting diagonal.
      float b = kPiF / 2 - std::atan2(p.y - q.y, p.x - q.x);
      if (b > kPiF) b = kPiF - b;
      // Limits b to a quarter turn either way, so the pull on the speed below is at most 0.02 a
      // step.
      if (std::fabs(b) > kPiF / 2) b = b < 0 ? -kPiF / 2 : kPiF / 2;
      p.speed -= 0.02f * b / (kPiF / 2);
      // Blends the old angle with the measured one. For point 1 in the first pass, b is 0.785 and
      // speed -0.01, so the angle becomes -0.01 + 0 + 0.314 = 0.304.
      p.angle = p.speed + p.angle * 0.6f + b * 0.4f;
      // Sine goes with x because the angle is measured from the vertical. Placing the point afresh
      // at the full link length keeps the chain from stretching, whatever the angle.
      p.x = q.x + std::sin(p.angle) * q.length;
      p.y = q.y + std::cos(p.angle) * q.length;
    }
    benchmark::DoNotOptimize(points.back().x);
  }
  state.SetItemsProcessed(state.iterations() * (kChainPoints - 1));
}
BENCHMARK(BM_SwingStepReference_32);

// The pads' preset: a long squash so the bob runs throughout, and a breath.
cJumpadPreset* BreathingPreset(cContext& context) {
  auto* preset = new cJumpadPreset();
  preset->mName = kJumpadKindTable[0].mPreset;
  // At the 10 per pass that the reference takes off, this lasts over 107 million passes, and the
  // fade factor stays close to 1.
  preset->mTime = 1 << 30;
  // The reference loop has these periods and deltas written in as plain numbers, so both must be
  // changed together.
  preset->mOffsetPeriod = 120;
  preset->mOffsetDelta = 6;
  preset->mDeformPeriod = 200;
  preset->mDeformDelta = 0.25f;
  preset->mBreathPeriod = 400;
  preset->mBreathDelta = 0.05f;
  context.mPresets.Push(preset);
  return preset;
}

void BM_JumpadUpdate_100(benchmark::State& state) {
  MemoryLevel level;
  cJumpadPreset* preset = BreathingPreset(level.context);
  std::vector<cJumpad*> pads;
  for (int i = 0; i < kPads; ++i) {
    // One folder for each pad, so that a pad shares its folder with a single back, which is
    // already there when Init runs.
    auto* folder = level.Add<cFolder>(kTypeFolder);
    auto* pad = level.Add<cJumpad>(cJumpad::kTypeId);
    pad->mBoxW = 40;
    pad->mBoxH = 20;
    folder->AddChild(pad);
    folder->AddChild(level.Add<cJumpadBack>(cJumpadBack::kTypeId));
    pad->Init();
    // Starts the squash by hand, and after Init, so that nothing Init does to the timer can undo
    // it.
    pad->mSquashTimer = preset->mTime;
    pads.push_back(pad);
  }
  for (auto _ : state) {
    for (cJumpad* pad : pads) pad->Update();
    benchmark::DoNotOptimize(pads.back()->mOffsets[0].mY);
  }
  state.SetItemsProcessed(state.iterations() * kPads);
}
BENCHMARK(BM_JumpadUpdate_100);

struct PlainPad {
  std::int32_t squash;
  std::int32_t phase;
  FPoint offsets[4];
  FPoint back[4];
};

void BM_CornerTrigReference_100(benchmark::State& state) {
  std::vector<PlainPad> pads(kPads, PlainPad{1 << 30, 0, {}, {}});
  const float w = 40;
  const float h = 20;
  const float time = static_cast<float>(1 << 30);
  for (auto _ : state) {
    for (PlainPad& pad : pads) {
      // The steps below add to the offsets, so without this reset the corners would drift from
      // pass to pass.
      for (FPoint& o : pad.offsets) o = {};
      pad.squash -= 10;
      const float d = static_cast<float>(pad.squash);
      const float fade = d / time;
      // Shifts only corners 0 and 1, by at most 0.25 * 20 = 5 px; the bob below moves all four
      // alike, by at most 6 px.
      const float c = std::sin(kPiF * d / 200) * 0.25f * h * fade;
      pad.offsets[0].mY += c;
      pad.offsets[1].mY += c;
      const float o = std::cos(kPiF * d / 120) * 6 * fade;
      for (FPoint& offset : pad.offsets) offset.mY += o;
      // Kept as an integer and wrapped, so 390 goes to 0 and a breath takes exactly 40 passes.
      pad.phase = (pad.phase + 10) % 400;
      const float turn = 2 * kPiF * static_cast<float>(pad.phase) / 400;
      const float x = std::cos(turn) * w * 0.05f;
      const float y = std::sin(turn) * h * 0.05f;
      // The signs mirror the shift across the pad, so its centre stays still. At phase 100, x is 0
      // and y is 1: corners 0 and 1 move by +1, corners 2 and 3 by -1.
      pad.offsets[0] = {pad.offsets[0].mX + x, pad.offsets[0].mY + y};
      pad.offsets[1] = {pad.offsets[1].mX - x, pad.offsets[1].mY + y};
      pad.offsets[2] = {pad.offsets[2].mX - x, pad.offsets[2].mY - y};
      pad.offsets[3] = {pad.offsets[3].mX + x, pad.offsets[3].mY - y};
      for (int k = 0; k < 4; ++k) pad.back[k] = pad.offsets[k];
    }
    benchmark::DoNotOptimize(pads.back().back[0].mY);
  }
  state.SetItemsProcessed(state.iterations() * kPads);
}
BENCHMARK(BM_CornerTrigReference_100);

constexpr int kBarrelRows = 5;
constexpr int kBarrelsPerRow = 10;
// Ticks after which the barrels are loaded afresh, before they roll off their floors.
constexpr int kBarrelRunTicks = 100;

// Five floors of ten barrels 40 px apart around the level's centre.
std::string WriteBarrelMap(const std::string& folder) {
  MapBuilder map;
  map.Version(4).Size(4096, 2048).Header("rolling barrels");
  MapLayerBuilder& player = map.Layer("player").Parallax(1.0f, 1.0f);
  MapProtoBuilder& barrel =
      map.Proto(cRollingBarell::kTypeId).Flags(kProtoCollides | kProtoUncelled | kProtoUnit);
  for (int row = 0; row < kBarrelRows; ++row) {
    // The floors lie at -160, -80, 0, 80 and 160. A barrel 17 px above its floor with a box
    // reaching 16 px down starts with a gap of 1 px.
    const float floor = static_cast<float>(row * 80 - 160);
    map.Wall(-1000, floor, 1000, floor, 0x01);
    for (int i = 0; i < kBarrelsPerRow; ++i) {
      map.Object(barrel).Position(static_cast<float>(i * 40 - 300), floor - 17).Box(-16, -16, 32, 32).Layer(player);
    }
  }
  const std::string path = folder + "/barrels.map";
  if (!map.Write(path)) std::abort();
  return path;
}

std::unique_ptr<LevelRunner> RollingBarrels(const std::string& path) {
  auto runner = std::make_unique<LevelRunner>();
  runner->Load(path);
  // The first tick wakes the barrels, and waking resets them to rest.
  runner->Tick();
  for (cInstance* object : runner->context().mLevel->mObjects) {
    if (auto* barrel = dynamic_cast<cRollingBarell*>(object)) barrel->Push({3, 0}, 0);
  }
  return runner;
}

void BM_RollingItemTick_50(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "wexo-barrels-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  const std::string path = WriteBarrelMap(folder);
  RegisterLevelObjectClasses();
  std::unique_ptr<LevelRunner> runner;
  int ticks = 0;
  for (auto _ : state) {
    // Also true at tick 0, so the runner exists before its first use. Loading happens with the
    // clock paused, and the old level is released before the next is built.
    if (ticks++ % kBarrelRunTicks == 0) {
      state.PauseTiming();
      runner.reset();
      runner = RollingBarrels(path);
      state.ResumeTiming();
    }
    runner->Tick();
  }
  // Shows whether the load held up: a count below 50 means some barrels had stopped or died by the
  // last tick, so the time covers lighter ticks too.
  int rolling = 0;
  for (cInstance* object : runner->context().mLevel->mObjects) {
    if (auto* barrel = dynamic_cast<cRollingBarell*>(object)) rolling += barrel->IsRolling() && barrel->IsAlive() ? 1 : 0;
  }
  state.counters["rolling"] = rolling;
  runner.reset();
  // With an error code the removal does not throw on a file system error, so a failed cleanup
  // leaves the measurement standing.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  state.SetItemsProcessed(state.iterations() * kBarrelRows * kBarrelsPerRow);
}
BENCHMARK(BM_RollingItemTick_50);

}  // namespace

BENCHMARK_MAIN();

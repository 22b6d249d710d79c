// The hazards' hot paths, each beside its reference in the same run:
// - BM_MineBlast: one mine's blast over an update list of 2,000 units (every tenth a fish);
//   beside it BM_UpdateListScan, a plain loop over the same list reading each type id and centre.
// - BM_FishUpdate_Band: one fish bobbing on its sine path and swimming in its band, its whole
//   update; beside it BM_SinStepReference, the same damping, one sin and one sine-path step in a
//   plain loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/SizedImage.h"
#include "game/app/LevelObjectClasses.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cMine.h"
#include "game/world/cContext.h"
#include "game/world/cKinematic.h"
#include "game/world/cLevel.h"
#include "game/world/cProto.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

using wexo_bench::SizedImage;

// Times two hazard routines, a mine's blast and a fish's update, each against a plain loop of
// similar work. Field writes a map to disk and loads it; BlastFixture and FishFixture each own a
// Field and set their objects up in its level. A benchmark that needs a level builds its own
// fixture before its timed loop, so the set-up stays out of the figures and nothing carries over
// between benchmarks.
constexpr int kUnits = 2000;

// An empty 4000 x 4000 level in a temporary folder.
struct Field {
  // mkdtemp rewrites the X's in place, so the pattern must be a writable string. The object
  // classes are registered before the level loads. A folder or map that cannot be made ends the
  // program.
  Field() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-hazards-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    MapBuilder map;
    map.Size(4000, 4000);
    map.Layer("player");
    if (!map.Write(root + "/field.map")) std::abort();
    RegisterLevelObjectClasses();
    context.LoadLevel((root + "/field.map").c_str());
    context.mLevel->SetViewCentre({0, 0});
  }
  ~Field() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  cContext context;
};

class Unit : public cKinematic {
 public:
  // Changes nothing in the unit, so a hit leaves it as it was for the next blast.
  bool Hit(float, cInstance*, FPoint, int) override { return true; }
};

struct BlastFixture {
  BlastFixture() {
    cLevel& level = *field.context.mLevel;
    units.reserve(kUnits);
    for (int i = 0; i < kUnits; ++i) {
      auto unit = std::make_unique<Unit>();
      unit->Setup(&level, i % 10 == 0 ? &fishProto : &otherProto);
      unit->mState |= kStateAlive | kStateAwake;
      // Fifty columns by forty rows, 40 apart: unit 0 stands at (-1000, -800), unit 1025 (column
      // 25, row 20) at (0, 0), right on the mine, and unit 1999 at (960, 760).
      unit->SetPosition({-1000 + 40.0f * static_cast<float>(i % 50), -800 + 40.0f * static_cast<float>(i / 50)});
      // The box reaches 10 to each side, so its centre is the unit's position and neighbours stay
      // 20 apart.
      unit->mBoxX = unit->mBoundX = -10;
      unit->mBoxY = unit->mBoundY = -10;
      unit->mBoxW = unit->mBoundW = 20;
      unit->mBoxH = unit->mBoundH = 20;
      level.mUpdateList.Push(unit.get());
      units.push_back(std::move(unit));
    }
    mine.Setup(&level, &mineProto);
    mine.SetPosition({0, 0});
  }
  // The list holds bare pointers to objects that `units` owns. This body runs before the members
  // are destroyed, so the list is freed while the units still exist.
  ~BlastFixture() { field.context.mLevel->mUpdateList.Free(); }
  // Declared first and so destroyed last: the units and the mine were set up with its level's
  // address.
  Field field;
  cProto fishProto{kTypeFish};
  cProto otherProto{1116};
  cProto mineProto{kTypeMine};
  std::vector<std::unique_ptr<Unit>> units;
  cMine mine;
};

void BM_MineBlast(benchmark::State& state) {
  BlastFixture f;
  for (auto _ : state) f.mine.Blast();
  // One blast counts as 2,000 items, as one pass of the scan does, so the two rates compare per
  // unit.
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_MineBlast);

void BM_UpdateListScan(benchmark::State& state) {
  BlastFixture f;
  const PtrArray<cInstance>& list = f.field.context.mLevel->mUpdateList;
  for (auto _ : state) {
    float sum = 0;
    int fish = 0;
    for (int i = 0; i < list.Count(); ++i) {
      const cInstance* unit = list[i];
      fish += unit->TypeId() == kTypeFish ? 1 : 0;
      const FPoint c = unit->GetCenter();
      sum += c.mX + c.mY;
    }
    // Without a use of both results the compiler could drop the scan.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fish);
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_UpdateListScan);

constexpr float kDamp = 0.95f;
constexpr float kAmplitude = 40;
constexpr std::uint16_t kPeriod = 600;

struct FishFixture {
  FishFixture() {
    auto* preset = new cFishPreset();
    preset->mName = "f_fish";
    for (sAnimDesc& desc : preset->mAnims) {
      desc.mImage = &image;
      desc.mFrames = 1;
      desc.mTime = 100;
      desc.mBbx = -10;
      desc.mBby = -10;
      desc.mBbxs = 20;
      desc.mBbys = 20;
    }
    preset->mMoveDampX = kDamp;
    preset->mDelayDampX = kDamp;
    preset->mVelocityX = 0.2f;
    preset->mMaxVelocityX = 1.5f;
    preset->mDampY = 1;
    // The preset is in the context before the fish's Setup and Init run, and the patrol ranges and
    // period are set before Init and Reset, so these calls find them in place.
    field.context.mPresets.Push(preset);
    fish.Setup(field.context.mLevel, &proto);
    fish.SetPosition({0, 0});
    fish.mPatrolRangeX = 200;
    fish.mPatrolRangeY = static_cast<std::int16_t>(kAmplitude);
    fish.mPeriod = kPeriod;
    fish.Init();
    fish.Reset();
  }
  Field field;
  SizedImage image{32, 32};
  cProto proto{kTypeFish};
  cFishWarrior fish;
};

void BM_FishUpdate_Band(benchmark::State& state) {
  FishFixture f;
  for (auto _ : state) {
    f.fish.Update();
    // Nothing in this loop calls Move, so the velocity left by Update is added to the position
    // here.
    f.fish.mX += f.fish.mVelocity.mX;
    f.fish.mY += f.fish.mVelocity.mY;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FishUpdate_Band);

void BM_SinStepReference(benchmark::State& state) {
  float x = 0;
  float y = 0;
  float vx = 1;
  float vy = 0;
  std::uint32_t phase = 0;
  for (auto _ : state) {
    vx *= kDamp;
    vy *= 1.0f;
    // The velocity is the distance to the sine path, so adding it below lands y on the path: at
    // phase 300 the sine is 1 and y becomes 40.
    vy = kAmplitude * std::sin(static_cast<float>(phase) * 3.1415927f / kPeriod) - y;
    // Twice the period is one full sine wave, so the phase wraps at 1200 without a jump, after 120
    // steps of 10.
    phase = (phase + 10) % (2u * kPeriod);
    x += vx;
    y += vy;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SinStepReference);

}  // namespace

BENCHMARK_MAIN();

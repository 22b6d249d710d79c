// The hero on the map writer's generated level (2000 objects), running right along a stretch
// of floor it is put back to every 20 ticks: its own tick (Update, PreCollide, CollideWorld,
// Move) beside a plain kinematic body with the hero's box, masks and velocity doing CollideWorld
// and Move on the same stretch; and its draw with the shadow beside the segment grid's box query
// of the shadow's box with an empty visitor. Both drawings go into an image that drops every
// call. The hero swimming (an attack every 60 ticks) and latched to a 20-point swinging rope
// (pumping, dragging the chain) run its own tick on the same level.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/HeroModeFixtures.h"
#include "bench/HeroRun.h"
#include "bench/SizedImage.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cKinematic.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

using namespace Wexo;

using wexo_bench::HeroOwnTick;
using wexo_bench::HeroRun;
using wexo_bench::SizedImage;

void BM_HeroTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  HeroRun loop(run);
  int ticks = 0;
  for (auto _ : state) {
    loop.Tick();
    if (++ticks == HeroRun::kStretchTicks) {
      if (!loop.Running()) {
        state.SkipWithError("the hero stopped running");
        break;
      }
      loop.Rewind();
      ticks = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroTick);

void BM_HeroSwimTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = HeroRun(run).hero;
  wexo_bench::SwimmingHero swimming(hero, run.runner().context());
  for (auto _ : state) {
    swimming.Step();
    HeroOwnTick(hero);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroSwimTick);

void BM_HeroRopeTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = HeroRun(run).hero;
  wexo_bench::RopeHero rope(hero);
  std::int64_t held = 0;
  for (auto _ : state) {
    rope.Step();
    HeroOwnTick(hero);
    held += hero.IsOnStair() ? 1 : 0;
    rope.Keep();
    // A hero that could not be caught again would time its ground mode under the rope's name.
    if (!hero.IsOnStair()) {
      state.SkipWithError("the hero does not hold the rope");
      break;
    }
  }
  // "held": the share of ticks that ended on the rope, 1 when the whole measurement is of the
  // rope mode; "catches": the ticks after which the hero had let go and was put back.
  state.counters["held"] =
      state.iterations() > 0 ? static_cast<double>(held) / static_cast<double>(state.iterations()) : 0;
  state.counters["catches"] = rope.catches();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroRopeTick);

void BM_KinematicTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  HeroRun loop(run);
  const cHero& hero = loop.hero;
  cKinematic body;
  body.mLevel = hero.mLevel;
  body.mBoundX = hero.mBoundX;
  body.mBoundY = hero.mBoundY;
  body.mBoundW = hero.mBoundW;
  body.mBoundH = hero.mBoundH;
  body.mBoxX = hero.mBoxX;
  body.mBoxY = hero.mBoxY;
  body.mBoxW = hero.mBoxW;
  body.mBoxH = hero.mBoxH;
  body.mTouchMask = hero.mTouchMask;
  body.mSolidMask = hero.mSolidMask;
  // The velocity the hero's own update hands its collision while it runs on the floor.
  const FPoint running{3, 0.6f};
  int ticks = 0;
  body.mX = loop.Start().mX;
  body.mY = loop.Start().mY;
  for (auto _ : state) {
    body.mVelocity = running;
    body.CollideWorld();
    body.Move();
    if (++ticks == HeroRun::kStretchTicks) {
      body.mX = loop.Start().mX;
      body.mY = loop.Start().mY;
      ticks = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KinematicTick);

struct DrawFixture {
  DrawFixture() : run(true), hero(HeroRun(run).hero), graphics(&screen) {
    gLevelGraphics = &graphics;
    hero.mShadowImage = &shadow;
  }
  ~DrawFixture() { gLevelGraphics = nullptr; }
  GeneratedLevelRun run;
  cHero& hero;
  SizedImage screen{800, 600};
  SizedImage shadow{64, 16};
  Graphics graphics;
};

void BM_HeroDraw(benchmark::State& state) {
  DrawFixture fixture;
  for (auto _ : state) fixture.hero.Draw();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroDraw);

void BM_ShadowBoxQuery(benchmark::State& state) {
  DrawFixture fixture;
  cHero& hero = fixture.hero;
  const float cx = hero.mX + hero.mBoundX + hero.mBoundW / 2;
  const float bottom = hero.mY + hero.mBoundY + hero.mBoundH;
  int visited = 0;
  for (auto _ : state) {
    hero.mLevel->mSegmentGrid.QueryBox(cx - 32, bottom, cx + 32, bottom + 100, [&](WallSegment&) { ++visited; });
  }
  benchmark::DoNotOptimize(visited);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShadowBoxQuery);

}  // namespace

BENCHMARK_MAIN();

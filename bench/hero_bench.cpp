// The hero on the map writer's generated level (2000 objects), running right: its own tick
// (Update, PreCollide, CollideWorld, Move) beside a plain kinematic body with the hero's box,
// masks and velocity doing CollideWorld and Move on the same path; and its draw with the shadow
// beside the segment grid's box query of the shadow's box with an empty visitor. Both drawings
// go into an image that drops every call. The hero swimming (an attack every 60 ticks) and
// latched to a 20-point swinging rope (pumping, dragging the chain) run its own tick on the same
// level.

#include <benchmark/benchmark.h>

#include "bench/SizedImage.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cFolder.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cKinematic.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/support/game/HoldFakes.h"
#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

using namespace Wexo;

using wexo_bench::SizedImage;

cHero& WarmHero(GeneratedLevelRun& run) {
  for (int i = 0; i < 200; ++i) run.Tick();
  return *run.runner().context().mHero;
}

void HeroOwnTick(cHero& hero) {
  hero.Update();
  hero.PreCollide();
  hero.CollideWorld();
  hero.Move();
}

void BM_HeroTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = WarmHero(run);
  for (auto _ : state) HeroOwnTick(hero);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroTick);

// Slot 6 is slink, 1 right; a stamp of 0 never counts.
void SetKey(cHero& hero, int slot, bool down, std::uint32_t& stamp) {
  hero.mKeys[slot] = {++stamp, static_cast<std::uint8_t>(down ? 1 : 0)};
}

void BM_HeroSwimTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = WarmHero(run);
  cContext& context = run.runner().context();
  context.mOxygenMax = 40000;
  hero.mLevel->mSettings.mBytes[0] = LevelSettings::kWater;
  hero.StartSwimming();
  std::uint32_t stamp = 1;
  int tick = 0;
  for (auto _ : state) {
    if (++tick == 60) {
      tick = 0;
      SetKey(hero, 6, hero.mSlink == 0, stamp);
      // Hits for lack of air would end the swim in a death sequence.
      hero.RefillOxygen();
    }
    HeroOwnTick(hero);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroSwimTick);

// A chain of 20 swinging points 15 pixels apart hanging above the hero, outside the level's
// lists; the hero holds it at an arc of 150 and pumps every 30 ticks.
struct RopeFixture {
  explicit RopeFixture(cHero& hero) : hero(hero) {
    folder.Setup(hero.mLevel, &folderProto);
    const FPoint anchor{hero.mX, hero.mY - 300};
    for (int k = 0; k < kPoints; ++k) {
      auto& point = points[k];
      point.Setup(hero.mLevel, &pointProto);
      point.flags = kRopeSwinging;
      point.mBoxX = point.mBoxY = point.mBoundX = point.mBoundY = -5;
      point.mBoxW = point.mBoxH = point.mBoundW = point.mBoundH = 10;
      point.mX = anchor.mX;
      point.mY = anchor.mY + 15 * static_cast<float>(k);
      folder.AddChild(&point);
    }
    for (auto& point : points) point.Init();
  }
  void Hold() {
    const FPoint anchor = points[0].GetCenter();
    hero.mX = anchor.mX;
    hero.mY = anchor.mY + 150 - hero.mBoundY;
    hero.mVelocity = {0, 0};
    hero.mAttached = &points[10];
    hero.mAttachedNow = 1;
    FPoint target;
    hero.RopeTarget(target);
    hero.mX = target.mX;
    hero.mY = target.mY;
    hero.LatchStair();
  }
  static constexpr int kPoints = 20;
  cHero& hero;
  cProto folderProto{kTypeFolder};
  cProto pointProto{kTypeRopePoint};
  cFolder folder;
  testing::FakeRopePoint points[kPoints];
};

void BM_HeroRopeTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = WarmHero(run);
  RopeFixture rope(hero);
  rope.Hold();
  std::uint32_t stamp = 1;
  int tick = 0;
  int holds = 0;
  for (auto _ : state) {
    if (++tick == 30) {
      tick = 0;
      SetKey(hero, 1, hero.mMoveX == 0, stamp);
    }
    HeroOwnTick(hero);
    if (!hero.IsOnStair()) {
      rope.Hold();
      ++holds;
    }
  }
  // Catches after a fall; near 0 when the measurement is of the rope mode.
  state.counters["catches"] = holds;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroRopeTick);

void BM_KinematicTick(benchmark::State& state) {
  GeneratedLevelRun run(true);
  cHero& hero = WarmHero(run);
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
  body.mX = hero.mX;
  body.mY = hero.mY;
  // The velocity the hero's own update hands its collision while it runs on the floor.
  const FPoint running{3, 0.6f};
  for (auto _ : state) {
    body.mVelocity = running;
    body.CollideWorld();
    body.Move();
    body.mX = hero.mX;
    body.mY = hero.mY;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KinematicTick);

struct DrawFixture {
  DrawFixture() : run(true), hero(WarmHero(run)), graphics(&screen) {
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

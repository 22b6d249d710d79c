// The enemies' hot paths, each beside its reference in the same run:
// - BM_WarriorUpdate_Chase: a warrior running at the hero on the generated level's floor, its
//   whole update with the way and run probes; beside it BM_ProbeMove_Single, one look-ahead probe
//   of the same length on the same grid.
// - BM_BulletsTick_200: 200 bullets bouncing in a walled room, full level ticks; beside it
//   BM_KinematicTick_200, 200 plain bodies with the same masks, gravity and velocities.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/SizedImage.h"
#include "game/app/LevelObjectClasses.h"
#include "game/enemies/cWarrior.h"
#include "game/enemies/cWarriorPreset.h"
#include "game/objects/cBullet.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/cProto.h"
#include "tools/levelrun/GeneratedLevelRun.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

using wexo_bench::SizedImage;

constexpr float kRunSpeed = 3;

// A warrior preset made in code: every animation on one image, running and chasing.
cWarriorPreset* ChasePreset(cContext& context, Image* image) {
  auto* preset = new cWarriorPreset();
  preset->mName = "w_dog";
  for (sAnimDesc& desc : preset->mAnims) {
    desc.mImage = image;
    desc.mFrames = 1;
    desc.mTime = 40;
    desc.mSprX = -16;
    desc.mSprY = -32;
    desc.mBbx = -10;
    desc.mBby = -24;
    desc.mBbxs = 20;
    desc.mBbys = 24;
  }
  preset->mRunDist = 400;
  preset->mRunAccel = 0.5f;
  preset->mMaxRunVelocity = kRunSpeed;
  preset->mRunDamp = 0.9f;
  preset->mIdleDamp = 0.5f;
  preset->mGravity = 0.5f;
  context.mPresets.Push(preset);
  return preset;
}

struct ChaseFixture {
  ChaseFixture() : run(true) {
    for (int i = 0; i < 200; ++i) run.Tick();
    cContext& context = run.runner().context();
    hero = context.mHero;
    ChasePreset(context, &image);
    warrior.Setup(context.mLevel, &proto);
    warrior.mPatrolRangeX = 400;
    warrior.mLayer = hero->mLayer;
    warrior.SetPosition({hero->mX - 150, hero->mY});
    warrior.Init();
    warrior.Reset();
    start = {warrior.mX, warrior.mY};
  }
  GeneratedLevelRun run;
  SizedImage image{32, 32};
  cProto proto{kTypeWarrior};
  cWarrior warrior;
  cHero* hero = nullptr;
  FPoint start;
};

void BM_WarriorUpdate_Chase(benchmark::State& state) {
  ChaseFixture f;
  for (auto _ : state) {
    f.warrior.mX = f.start.mX;
    f.warrior.mY = f.start.mY;
    f.warrior.mFacing = 1;
    f.warrior.mWarriorState = kWarriorRunning;
    f.warrior.Update();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarriorUpdate_Chase);

void BM_ProbeMove_Single(benchmark::State& state) {
  ChaseFixture f;
  cWarrior& w = f.warrior;
  const FPoint a{w.mX + w.mBoundX + w.mBoundW, w.mY + w.mBoundY};
  const FPoint b{a.mX, a.mY + w.mBoundH};
  for (auto _ : state) {
    Contact contact;
    benchmark::DoNotOptimize(ProbeMove(a, b, {kRunSpeed, 0}, 0x62, &w, false, *w.mLevel, false, contact));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeMove_Single);

// A body of the level's update as the map marks units, falling and bouncing like a bullet.
class PlainBody : public cKinematic {
 public:
  void Init() override {
    if (mProto != nullptr) mProto->mFlags |= kProtoCollides | kProtoUncelled | kProtoUnit;
    mState |= kStateAlive | kStateAwake;
    InitWithStartPosition();
  }
  void Update() override { mVelocity.mY += 2; }
};

// A 1200 x 800 room of four walls in a temporary folder.
struct Room {
  Room() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-enemies-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    MapBuilder map;
    map.Size(4000, 4000);
    map.Layer("player");
    map.Wall(-600, 400, 600, 400, 1);
    map.Wall(600, -400, -600, -400, 1);
    map.Wall(-600, -400, -600, 400, 1);
    map.Wall(600, 400, 600, -400, 1);
    if (!map.Write(root + "/room.map")) std::abort();
    RegisterLevelObjectClasses();
    context.LoadLevel((root + "/room.map").c_str());
    context.mLevel->SetViewCentre({0, 0});
  }
  ~Room() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // Body i: its place in a 20 x 10 grid and a velocity of its own.
  template <typename Body>
  void Place(Body& body, int i) {
    body.SetPosition({-500 + 50.0f * static_cast<float>(i % 20), -300 + 50.0f * static_cast<float>(i / 20)});
    body.mBoxX = body.mBoundX = -5;
    body.mBoxY = body.mBoundY = -5;
    body.mBoxW = body.mBoundW = 10;
    body.mBoxH = body.mBoundH = 10;
    body.mVelocity = {static_cast<float>(i % 7) - 3, static_cast<float>(i % 5) - 2};
    body.mRestitution = 0.9f;
    body.mTouchMask = kBulletSolidTouch;
    body.mSolidMask = kBulletSolidMask;
  }
  std::string root;
  cContext context;
};

void BM_BulletsTick_200(benchmark::State& state) {
  Room room;
  for (int i = 0; i < 200; ++i) {
    auto* bullet = dynamic_cast<cBullet*>(room.context.mLevel->Spawn(kTypeProjectile));
    if (bullet == nullptr) std::abort();
    bullet->mCategory = 0;
    bullet->mTickLimit = 0xFFFF;
    bullet->mBounceFactor = 1;
    bullet->SetFlags(kBulletBounceDecay);
    room.Place(*bullet, i);
  }
  for (auto _ : state) room.context.mLevel->Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletsTick_200);

void BM_KinematicTick_200(benchmark::State& state) {
  Room room;
  for (int i = 0; i < 200; ++i) {
    auto* body = new PlainBody();
    if (!room.context.mLevel->QueueSpawn(body, kTypeProjectile)) std::abort();
    body->mTickLimit = 0xFFFF;
    room.Place(*body, i);
  }
  for (auto _ : state) room.context.mLevel->Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KinematicTick_200);

}  // namespace

BENCHMARK_MAIN();

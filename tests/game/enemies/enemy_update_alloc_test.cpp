// Warriors and bullets update in place: once spawned, a level tick of them asks the heap for
// nothing, whatever state the warriors pass through.

#include <gtest/gtest.h>

#include <vector>

#include "game/enemies/cWarrior.h"
#include "game/objects/cBullet.h"
#include "tests/game/enemies/EnemyTestKit.h"
#include "tests/support/CountingNew.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::WarriorIni;

int gBounceBlasts = 0;

class EnemyUpdateAlloc : public EnemyWorld {};

TEST_F(EnemyUpdateAlloc, WarriorsAndBulletsAllocateNothingPerTick) {
  const std::vector<std::string> animations = {"idle0", "idle1", "move", "run", "attack_intro", "hit_prefix",
                                               "hit_start", "hit_process", "hit_postfix", "hit_delay",
                                               "attack_outro", "sleep", "sleep_out"};
  // A dog that runs at the hero and attacks it, a panda that sleeps at home.
  WarriorIni(animations)
      .Section("param").Key("accel", "0.3").Key("max_velocity", "1.5").Key("damp", "0.9")
      .Key("run_dist", "400").Key("run_accel", "0.5").Key("max_run_velocity", "3").Key("run_damp", "0.9")
      .Key("attack_dist", "30").Key("hit_dist", "30").Key("damage_power", "1").Key("damage_on_attack", "1").Key("idle_damp", "0.5").Key("gravity", "0.5")
      .Write("data/objects/dog/dog.ini");
  WarriorIni(animations)
      .Section("param").Key("accel", "0.3").Key("max_velocity", "1.5").Key("damp", "0.9").Key("watch_dist", "120")
      .Key("idle_damp", "0.5").Key("gravity", "0.5")
      .Write("data/objects/panda/panda.ini");
  // A hiena that only patrols.
  WarriorIni({"idle0", "idle1", "move"})
      .Section("param").Key("accel", "0.3").Key("max_velocity", "1.5").Key("damp", "0.9").Key("gravity", "0.5")
      .Write("data/objects/hiena/hiena.ini");
  PlaceWarrior(-1000, 0, 2).Effect("patrol_x", 200).Effect("idle_time", 20);
  PlaceWarrior(-200, 0, 0).Effect("patrol_x", 150).Effect("idle_time", 20);
  PlaceWarrior(250, 0, 0).Effect("patrol_x", 150).Effect("idle_time", 20);
  PlaceWarrior(-500, 0, 1).Effect("patrol_x", 200).Effect("idle_time", 50);
  PlaceWarrior(600, 0, 1).Effect("patrol_x", 100).Effect("idle_time", 20);
  Load(0);
  // The dog's strikes never end the hero's life, which would restart the level.
  context.mArmorMax = 1e6f;
  context.mArmor = 1e6f;
  std::vector<cBullet*> bullets;
  for (int i = 0; i < 20; ++i) {
    auto* bullet = dynamic_cast<cBullet*>(context.mLevel->Spawn(kTypeProjectile));
    ASSERT_NE(bullet, nullptr);
    bullet->mCategory = 0;
    bullet->mTickLimit = 0xFFFF;
    bullet->mBounceFactor = 1;
    bullet->SetFlags(kBulletBounceDecay);
    bullet->mCelW = bullet->mCelH = 10;
    bullet->SetSizeRatio(1, 1);
    // Beyond the warriors' reach, so that no bullet knocks one out.
    bullet->SetPosition({1000 + 20.0f * static_cast<float>(i), -300});
    bullet->mVelocity = {static_cast<float>(i % 7) - 3, 0};
    bullets.push_back(bullet);
  }
  // The states the warriors went through while counted, in an array so that recording them
  // allocates nothing.
  bool seen[32] = {};
  // The spawns join the level and the warriors wake.
  for (int tick = 0; tick < 10; ++tick) Tick();
  // Each bounce calls the blast hook (kind 0 starts nothing); the fixture's observer would log
  // it into a growing vector.
  SetExplosionObserver([](int, cInstance*, cParticleSystem*) { ++gBounceBlasts; });
  const long before = wexo_test::HeapAllocations();
  for (int tick = 0; tick < 400; ++tick) {
    Tick();
    for (int n = 0; n < 5; ++n) {
      const cWarrior* w = WarriorAt(n);
      if (w != nullptr && w->mWarriorState >= 0 && w->mWarriorState < 32) seen[w->mWarriorState] = true;
    }
  }
  const long allocations = wexo_test::HeapAllocations() - before;
  EXPECT_EQ(allocations, 0);
  for (int state : {kWarriorWalking, kWarriorRunning, kWarriorHitProcessState}) EXPECT_TRUE(seen[state]) << state;
  int bouncing = 0;
  for (cBullet* bullet : bullets) bouncing += bullet->IsAlive() ? 1 : 0;
  EXPECT_GT(bouncing, 0);
  EXPECT_GT(gBounceBlasts, 0) << "the bullets bounced";
}

}  // namespace
}  // namespace Wexo

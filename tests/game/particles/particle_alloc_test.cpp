// A full particle system ticks and draws without touching the heap once Init has run: bursts,
// rate emitters, deaths and every drawing path included.

#include <gtest/gtest.h>

#include "game/particles/EmitterArea.h"
#include "graphics/Graphics.h"
#include "tests/support/CountingNew.h"
#include "tests/support/game/CountingImage.h"
#include "tests/support/game/ParticleLoad.h"

namespace {

TEST(ParticleAllocation, TickAndDrawOfAFullSystemAllocateNothing) {
  Wexo::testing::ParticleLoad load;
  Wexo::testing::CountingImage screen(800, 600);
  Wexo::Graphics graphics(&screen);
  load.Fill();
  Wexo::cParticleSystem& system = load.System();
  ASSERT_EQ(system.GetLiveCount(), Wexo::testing::ParticleLoad::kParticles);

  const long before = wexo_test::HeapAllocations();
  // A short-lived burst first, the full bursts after it, then two rate emitters that wait for
  // the short lives to end.
  Wexo::EmitterArea point;
  point.SetPoint(10, 10);
  system.Clear();
  system.FindFreeEmitter()->Start(0, point, point, 100, &load.Templates()[2], 20, 5, 0);
  load.StartBursts();
  Wexo::ParticleEmitter* rate[2];
  for (Wexo::ParticleEmitter*& emitter : rate) {
    emitter = system.FindFreeEmitter();
    emitter->Start(-1, point, point, 1000, &load.Templates()[3], 1 << 30, 0, 0);
  }
  for (int tick = 0; tick < 5; ++tick) {
    system.Update();
    system.Draw(&graphics);
  }
  EXPECT_EQ(wexo_test::HeapAllocations(), before);
  EXPECT_GT(rate[0]->mSpawned + rate[1]->mSpawned, 0);
  EXPECT_GT(system.GetLiveCount(), 4900);
  EXPECT_GT(screen.mPaints, 5 * 4000);
}

}  // namespace

// The water objects' update rewrites their meshes in place: no heap allocation per tick.

#include <gtest/gtest.h>

#include "game/effects/cWaterSurface.h"
#include "tests/game/effects/EffectTestKit.h"
#include "tests/support/CountingNew.h"

namespace Wexo {
namespace {

using wexo_effects_test::EffectLevel;
using wexo_effects_test::Props;

TEST(WaterUpdate, AllocatesNothing) {
  for (std::int16_t type : {201, 202, 203}) {
    SCOPED_TRACE(type);
    EffectLevel fx;
    fx.textures.Add("tex", 64, 32);
    auto* surface = fx.Place<cWaterSurface>(type, Props().Box(100, 100, 300, 80));
    ASSERT_NE(surface, nullptr);
    // Counted only after the object is placed, so the allocations of building the level and mesh
    // stay out.
    const long before = wexo_test::HeapAllocations();
    for (int tick = 0; tick < 50; ++tick) {
      // 50 steps of 7 move the camera 350 px, over five widths of the 64 px texture, so the
      // plane's and border's wrap cut keeps shifting.
      fx.level().mCameraCenter.mX += 7;
      surface->Update();
    }
    const long after = wexo_test::HeapAllocations();
    EXPECT_EQ(after, before);
    // An empty mesh would pass the count trivially.
    EXPECT_GT(surface->mMesh.TriangleCount(), 0);
  }
}

}  // namespace
}  // namespace Wexo

// Images with texture grids leave on a loading thread while the main thread cleans the renderer
// up: every grid goes exactly once, whichever side reaches it first.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "display/DisplayLock.h"
#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::MakeImage;
using d3d_rig::Rig;
namespace wt = w32::testing;

TEST(D3DTexturesThreaded, ImagesLeavingDuringTheCleanUpLoseTheirGridOnce) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  const int palettes = wt::LiveDirectDrawPalettes();
  std::vector<std::unique_ptr<Wexo::MemoryImage>> images;
  for (int i = 0; i < 40; ++i) {
    images.push_back(MakeImage(rig, 20 + i, 30, [i](int x, int) {
      return x % 2 == 0 ? 0xFF0000FFu : 0x80000000u | static_cast<std::uint32_t>(i);
    }));
    if (i % 3 == 0) {
      ASSERT_TRUE(images.back()->ConvertToPalette());
    }
    ASSERT_TRUE(r.PrepareImage(images.back().get()));
  }
  std::thread loader([&images] {
    for (auto& image : images) image.reset();
  });
  {
    // As the display's own clean-up does.
    Wexo::DisplayLock lock(rig.display->mCritSect);
    r.Cleanup();
  }
  loader.join();
  EXPECT_TRUE(r.mTexturedImages.empty());
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), palettes);
}

}  // namespace

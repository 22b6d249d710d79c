// What the application hands the 3D renderer: its minimized state stops the scene, text drawing
// ends the scene through it, and purged image pixels come back from the textures.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/TextureGrid.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

TEST(RendererLink, TheApplicationServesTheRenderer) {
  AppSandbox sandbox;
  auto app = std::make_unique<TestApp>();
  app->commandLineGiven = true;
  app->registryKey = "WexoRendererLink";
  app->StoreSettingBool("Is3D", true);
  app->Init();
  ASSERT_NE(app->display, nullptr);
  ASSERT_TRUE(app->IsHardwareDrawing());
  Wexo::D3DInterface& renderer = *app->display->mD3DInterface;
  ASSERT_NE(renderer.mD3DDevice, nullptr);

  {
    SCOPED_TRACE("text drawing ends the scene");
    ASSERT_TRUE(renderer.BeginScene());
    app->EndScene();
    EXPECT_FALSE(renderer.mSceneBegun);
  }
  {
    SCOPED_TRACE("no scene while minimized");
    app->minimized = true;
    EXPECT_FALSE(renderer.BeginScene());
    app->minimized = false;
    EXPECT_TRUE(renderer.BeginScene());
  }
  {
    SCOPED_TRACE("purged pixels are read back from the textures");
    Wexo::MemoryImage image(app.get());
    image.Create(40, 20);
    std::uint32_t* bits = image.GetPixels();
    for (int i = 0; i < 40 * 20; ++i) bits[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    image.OnPixelsChanged();
    image.mPurgeBits = true;
    ASSERT_TRUE(renderer.PrepareImage(&image));
    ASSERT_EQ(image.mBits, nullptr);
    const std::uint32_t* back = image.GetPixels();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 0x80000000u);
    EXPECT_EQ(back[40 * 20 - 1], 0x80000000u | (40 * 20 - 1));
  }
  EXPECT_TRUE(renderer.mTexturedImages.empty()) << "the image took its textures along";
}

}  // namespace

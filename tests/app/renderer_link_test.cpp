// What the application hands the 3D renderer: a window minimized on the screen stops the scene
// (a replayed minimise record does not), text drawing ends the scene through it, and purged
// image pixels come back from the textures.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/TextureGrid.h"
#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::RecorderApp;
using wexo_test::TestApp;

// A played demo says the window was minimized while it still stands on the screen: the frames
// go on being drawn in 3D. Minimizing the real window stops them, playback or not.
TEST(RendererLink, OnlyTheWindowOnTheScreenStopsTheScene) {
  AppSandbox sandbox;
  RecorderApp writer;
  // The minimise message is recorded at update 1, which is why the playback below has to run
  // through updates 0 and 1.
  writer.app->recording = true;
  writer.app->updateCount = 1;
  w32::MSG minimize{};
  minimize.message = w32::WM_SIZE;
  minimize.wParam = w32::SIZE_MINIMIZED;
  writer.recorder->RecordMessage(minimize);
  const std::vector<std::uint8_t> file = writer.recorder->BuildDemoFile();

  RecorderApp player;
  TestApp& app = *player.app;
  app.commandLineGiven = true;
  app.registryKey = "WexoRendererLink";
  // Stored before Init, which reads the setting when it chooses between hardware and software
  // drawing.
  app.StoreSettingBool("Is3D", true);
  app.Init();
  ASSERT_NE(app.display, nullptr);
  ASSERT_TRUE(app.IsHardwareDrawing());
  w32::ShowWindow(app.mainWindow, w32::SW_SHOW);
  Wexo::D3DInterface& renderer = *app.display->mD3DInterface;

  std::string error;
  ASSERT_TRUE(player.recorder->ParseDemoFile(file.data(), file.size(), error)) << error;
  app.playingDemo = true;
  for (int update = 0; update <= 1; ++update) {
    app.updateCount = update;
    player.recorder->PlayDemoInput(app);
  }
  ASSERT_TRUE(app.minimized) << "the record was played";
  // The two states must differ here: the app believes it is minimized while the window is not.
  // Without this the checks below could not tell which one the renderer follows.
  ASSERT_FALSE(w32::IsIconic(app.mainWindow));

  // Closes whatever scene may be open, so that BeginScene has to decide anew instead of building
  // on an earlier answer.
  renderer.EndScene();
  EXPECT_TRUE(renderer.BeginScene());
  renderer.FillRect(Wexo::Rect(2, 3, 4, 4), Wexo::Color(0x12, 0x34, 0x56), 0);
  EXPECT_EQ(display_test::DrawSurfacePixel32(*app.display, 3, 4), 0x123456u);

  w32::ShowWindow(app.mainWindow, w32::SW_MINIMIZE);
  renderer.EndScene();
  // Minimizing the real window refuses the scene although the demo is still playing.
  EXPECT_FALSE(renderer.BeginScene());
  renderer.FillRect(Wexo::Rect(2, 3, 4, 4), Wexo::Color(0xAB, 0xCD, 0xEF), 0);
  // The second fill uses another colour, so finding the first one still in place proves that the
  // fill was dropped.
  EXPECT_EQ(display_test::DrawSurfacePixel32(*app.display, 3, 4), 0x123456u)
      << "nothing drawn while minimized";

  w32::ShowWindow(app.mainWindow, w32::SW_RESTORE);
  EXPECT_TRUE(renderer.BeginScene());
  app.playingDemo = false;
}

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
    // Ended through the application rather than the renderer, which shows that the two are
    // connected.
    EXPECT_FALSE(renderer.mSceneBegun);
  }
  {
    SCOPED_TRACE("no scene while the window is minimized");
    w32::ShowWindow(app->mainWindow, w32::SW_MINIMIZE);
    EXPECT_FALSE(renderer.BeginScene());
    // Restoring the window is enough to make scenes possible again; the device is not set up anew
    // in between.
    w32::ShowWindow(app->mainWindow, w32::SW_RESTORE);
    EXPECT_TRUE(renderer.BeginScene());
  }
  {
    SCOPED_TRACE("purged pixels are read back from the textures");
    // Lives in this block so that its destructor has run before the texture list is checked at the
    // end.
    Wexo::MemoryImage image(app.get());
    image.Create(40, 20);
    std::uint32_t* bits = image.GetPixels();
    // Each pixel carries its own index below a fixed alpha of 0x80, so a shifted or reordered
    // read-back would show.
    for (int i = 0; i < 40 * 20; ++i) bits[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    image.OnPixelsChanged();
    // Allows the image to drop its own pixels once they are in textures. PrepareImage then leaves
    // mBits null, and the next GetPixels has to rebuild them.
    image.mPurgeBits = true;
    ASSERT_TRUE(renderer.PrepareImage(&image));
    ASSERT_EQ(image.mBits, nullptr);
    const std::uint32_t* back = image.GetPixels();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 0x80000000u);
    // The last index is 40 * 20 - 1 = 799. Checking both ends of the image covers its full width
    // and height.
    EXPECT_EQ(back[40 * 20 - 1], 0x80000000u | (40 * 20 - 1));
  }
  EXPECT_TRUE(renderer.mTexturedImages.empty()) << "the image took its textures along";
}

}  // namespace

// The image set and the shared images used from a second thread, as the loading thread does,
// while the main thread walks the set and prunes.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using Wexo::MemoryImage;
using Wexo::PooledImageHandle;

TEST(ImagesThreaded, AnotherThreadCreatesAcquiresAndDeletesWhileTheMainThreadWalks) {
  wexo_test::AppSandbox sandbox;
  auto app = std::make_unique<wexo_test::TestApp>();
  // With a display the shared images join the image set as soon as they are made.
  app->display = new Wexo::DDInterface(app.get());

  Wexo::testing::PngFixture picture;
  picture.width = 2;
  picture.height = 2;
  picture.rows.assign(16, 0x80);
  const auto bytes = Wexo::testing::EncodePng(picture);
  const std::string path = sandbox.scratch.path() + "/a.png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  std::atomic<bool> done{false};
  std::atomic<int> loadedImages{0};
  std::thread loader([&] {
    for (int round = 0; round < 200; ++round) {
      // Only what is done under the lock: filling an image others can already reach is the
      // caller's business.
      auto image = std::make_unique<MemoryImage>();
      bool isNew = false;
      PooledImageHandle shared =
          app->AcquirePooledImage(path, std::to_string(round % 7), isNew);
      if (shared.GetImage() != nullptr) ++loadedImages;
      PooledImageHandle copy = shared;
      image.reset();
    }
    done = true;
  });
  int passes = 0;
  while (!done || passes < 3) {
    app->ReleaseImageSurfaces();
    app->WexoAppBase::RebuildImageSurfaces();
    app->PurgeImageData();
    app->PrunePooledImages();
    ++passes;
  }
  loader.join();
  // Pruned or not, every request found the image (the file always loads).
  EXPECT_EQ(loadedImages.load(), 200);
  app->PrunePooledImages();
  for (int variant = 0; variant < 7; ++variant)
    EXPECT_EQ(app->FindPooledImage(path, std::to_string(variant)), nullptr);
  app->loaderFinished = true;
}

}  // namespace

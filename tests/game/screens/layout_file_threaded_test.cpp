// The layout tables shared by the loading thread and the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "game/screens/layout/LayoutFile.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/user.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LayoutFixtures.h"

namespace {

TEST(LayoutFileThreadedTest, PreloadBesideGetsAndReleases) {
  Wexo::testing::ScratchFolder folder("layoutt");
  w32::testing::NullHostSession host;
  Wexo::testing::FakeLayoutImages images;
  Wexo::LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  for (int i = 0; i < 20; ++i) {
    std::string name = "p" + std::to_string(i);
    writer.AddImageEntry({{"key", name}, {"path", name + ".png"}, {"preload", "1"}});
    images.Add(name, 4, 4);
  }
  writer.AddImageEntry({{"key", "missing"}, {"path", "missing.png"}, {"preload", "1"}});
  writer.AddImageEntry({{"key", "other"}, {"path", "other.png"}, {"preload", "0"}});
  images.Add("other", 4, 4);
  ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));

  std::atomic<bool> done{false};
  std::thread loader([&done] {
    Wexo::LoadPreloadImages();
    done = true;
  });
  std::set<Wexo::Image*> seen[20];
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 20; ++i) {
      Wexo::Image* image = Wexo::GetLayoutImage("p" + std::to_string(i));
      if (image != nullptr) seen[i].insert(image);
      Wexo::ReleaseLayoutImage("p" + std::to_string(i));
    }
    Wexo::GetLayoutImage("other");
    Wexo::ReleaseLayoutImage("other");
  }
  // A box asked for on the loading thread is shown by the main thread's message pump.
  while (!done) {
    w32::MSG message;
    w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE);
    std::this_thread::yield();
  }
  loader.join();
  for (int i = 0; i < 20; ++i) {
    Wexo::LayoutImageEntry entry;
    ASSERT_TRUE(Wexo::GetLayoutImageEntry(i, entry));
    ASSERT_NE(entry.image, nullptr);
    // A preload image is never deleted, so each key had one image all along.
    EXPECT_LE(seen[i].size(), 1u);
    if (!seen[i].empty()) {
      EXPECT_EQ(*seen[i].begin(), entry.image);
    }
  }
  auto boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "Error");
}

}  // namespace

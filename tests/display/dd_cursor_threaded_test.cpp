// The cursor thread moving the cursor while the main thread presents frames: neither waits
// for ever, and every presentation goes through.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

TEST(DisplayCursorThread, MovingTheCursorDuringPresentationsNeverBlocks) {
  display_test::SurfaceDisplay d(32, 0xFF0000, 0xFF00, 0xFF);
  ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
  Wexo::MemoryImage cursor(nullptr);
  std::vector<std::uint32_t> pixels(16 * 16, 0xFFFFFFFF);
  cursor.SetPixels(pixels.data(), 16, 16);
  d.display->SetCursorBitmap(&cursor);

  std::atomic<bool> done{false};
  std::thread mover([&] {
    int step = 0;
    while (!done.load()) {
      d.display->SetCursorPos(step % 320, (step * 7) % 240);
      ++step;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int presented = 0;
  for (int i = 0; i < 1000; ++i) {
    if (d.display->Redraw()) ++presented;
  }
  done = true;
  mover.join();
  EXPECT_EQ(presented, 1000);
  EXPECT_FALSE(d.display->mInRedraw);
}

}  // namespace

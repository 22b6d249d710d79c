// Name look-ups of the bound resources from several threads at once, the first of them building
// the name table.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "resources/ResourceBinding.h"

namespace Wexo {
namespace {

TEST(ResourceBindingThreadedTest, FirstLookUpsRaceSafely) {
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kResourceIdCount; ++i) {
        const int id = (i * 7 + t * 31) % kResourceIdCount;
        if (GetResourceIdByName(ResourceIdName(id)) != id) ++wrong;
      }
      if (GetResourceIdByName("SOUND_box") != kUnknownResourceId) ++wrong;
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace Wexo

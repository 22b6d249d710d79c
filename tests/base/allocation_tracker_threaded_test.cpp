// The allocation tracker's table is shared by every thread that records or releases blocks.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/testing/faults.h"
#include "base/AllocationTracker.h"
#include "tests/support/ScratchFolder.h"

namespace Wexo {
namespace {

TEST(AllocationTrackerThreadedTest, ConcurrentRecordsAndReleasesAllCount) {
  testing::ScratchFolder folder("wexo-tracker");

  AllocationTracker tracker;
  constexpr int kThreads = 4;
  constexpr int kBlocks = 500;
  static char blocks[kThreads][kBlocks];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&tracker, t] {
      for (int i = 0; i < kBlocks; ++i) tracker.Record(&blocks[t][i], 2, "thread.cpp", i);
      // Every second block is released again: 250 blocks of 2 bytes stay per thread.
      for (int i = 0; i < kBlocks; i += 2) tracker.Forget(&blocks[t][i]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  {
    w32::testing::CaptureDebugOutput quiet;
    tracker.WriteLeakReport();
  }
  const std::string report = testing::ReadFileText("mem_leaks.txt");
  EXPECT_NE(report.find("Total Unfreed: 2000 bytes (1KB)\n\n"), std::string::npos) << report.size();
}

}  // namespace
}  // namespace Wexo

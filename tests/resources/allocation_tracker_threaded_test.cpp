// The allocation tracker's table is shared by every thread that records or releases blocks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/faults.h"
#include "resources/AllocationTracker.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;

// Four threads record and release blocks in one AllocationTracker at the same time, then the leak
// report's total shows whether an update was lost. The report is read back by a relative name, so
// the test works inside a fresh temporary folder and returns to the previous one before deleting
// it.
TEST(AllocationTrackerThreadedTest, ConcurrentRecordsAndReleasesAllCount) {
  const fs::path previous = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "wexo-tracker-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::current_path(pattern);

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
  // All threads must be finished before the report is written, or the total would depend on
  // timing.
  for (std::thread& thread : threads) thread.join();

  {
    w32::testing::CaptureDebugOutput quiet;
    tracker.WriteLeakReport();
  }
  std::ifstream in("mem_leaks.txt");
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  // 4 threads x 250 blocks x 2 bytes = 2000 bytes, which is 1KB in whole kilobytes.
  EXPECT_NE(report.find("Total Unfreed: 2000 bytes (1KB)\n\n"), std::string::npos) << report.size();

  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

}  // namespace
}  // namespace Wexo

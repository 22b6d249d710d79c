// The section profiler and the processor-speed measurement, on the manual clock: the
// time-stamp counter runs at 10^9 ticks per second, so ticks are nanoseconds.

#include <gtest/gtest.h>

#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "base/Profiler.h"

namespace Wexo {
namespace {

class ProfilerTest : public ::testing::Test {
 protected:
  ProfilerTest() {
    // The measurement spins on the performance counter; each read moves the clock 1 ms.
    clock_.SetCounterStep(1000000);
  }
  w32::testing::ManualClock clock_;
};

TEST_F(ProfilerTest, MeasuresTicksPerSecondAndRestoresThePriority) {
  const w32::HANDLE thread = w32::GetCurrentThread();
  ASSERT_TRUE(w32::SetThreadPriority(thread, w32::THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(MeasureCpuTicksPerSecond(), 1000000000u);
  EXPECT_EQ(w32::GetThreadPriority(thread), w32::THREAD_PRIORITY_BELOW_NORMAL);
  w32::SetThreadPriority(thread, w32::THREAD_PRIORITY_NORMAL);

  clock_.SetTimeStampRate(3000000);
  EXPECT_EQ(MeasureCpuTicksPerSecond(), 3000000u);
  clock_.SetTimeStampRate(1000000000);
  EXPECT_EQ(Profiler::GetCpuTicksPerSecond(), 1000000000u);
}

TEST_F(ProfilerTest, StartThenStopGivesOnlyTheTotal) {
  Profiler::Start();
  EXPECT_TRUE(Profiler::IsRunning());
  Profiler::Stop();
  EXPECT_FALSE(Profiler::IsRunning());
  EXPECT_EQ(Profiler::GetReportText(), "Total Time: 0.00\n");
}

TEST_F(ProfilerTest, NestedSections) {
  Profiler::Enter("Early");  // before Start: not recorded
  Profiler::Start();
  Profiler::Enter("A");  // t = 0
  clock_.Advance(2);
  Profiler::Enter("B");  // t = 2
  clock_.Advance(3);
  Profiler::Leave("B");  // t = 5: 3 ms
  Profiler::Leave("Unknown");
  clock_.Advance(1);
  {
    ProfilerScope b("B");  // t = 6
    clock_.Advance(4);
    ProfilerScope a("A");  // t = 10, nested in the first A: counts a call, not time
    clock_.Advance(1);
  }  // t = 11: B took 5 ms, A 11 ms
  Profiler::Leave("A");
  clock_.Advance(10);
  Profiler::Stop();  // t = 21
  Profiler::Enter("Late");

  EXPECT_EQ(Profiler::GetReportText(),
            "Total Time: 21.00\n"
            "A (2 calls, %52.38 time): 11.00 (5.50 avg, 11.00 longest)\n"
            "B (2 calls, %38.10 time): 8.00 (4.00 avg, 5.00 longest)\n");

  // The report stays readable until the next Start.
  EXPECT_EQ(Profiler::GetReportText().substr(0, 18), "Total Time: 21.00\n");
  Profiler::Start();
  Profiler::Stop();
  EXPECT_EQ(Profiler::GetReportText(), "Total Time: 0.00\n");
}

TEST_F(ProfilerTest, SectionsOfARunWithNoTimeHaveNoShare) {
  Profiler::Start();
  Profiler::Enter("Zero");
  Profiler::Leave("Zero");
  Profiler::Stop();
  EXPECT_EQ(Profiler::GetReportText(),
            "Total Time: 0.00\n"
            "Zero (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");
}

}  // namespace
}  // namespace Wexo

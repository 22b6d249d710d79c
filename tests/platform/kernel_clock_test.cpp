// The one clock: manual in tests (wrap, counters, wall time, sleep hook) and real.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/src/kernel/Clock.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/winmm.h"

namespace {

using w32::DWORD;

// Local time texts are checked in UTC; the CTest run sets TZ=UTC, a direct run may not.
class LocalTimeZone : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
const auto* const kZone = ::testing::AddGlobalTestEnvironment(new LocalTimeZone);

long long Counter() {
  w32::LARGE_INTEGER value{};
  EXPECT_TRUE(w32::QueryPerformanceCounter(&value));
  return value.QuadPart;
}

TEST(ManualClock, TickCountsWrapAt32Bits) {
  w32::testing::ManualClock clock(0xFFFFFFF0u);
  EXPECT_EQ(w32::GetTickCount(), 0xFFFFFFF0u);
  w32::Sleep(32);
  EXPECT_EQ(w32::GetTickCount(), 0x10u);
  EXPECT_EQ(w32::timeGetTime(), 0x10u);
  // Callers measure by subtraction, which stays right across the wrap.
  EXPECT_EQ(w32::GetTickCount() - 0xFFFFFFF0u, 32u);
}

TEST(ManualClock, MovesOnlyWhenTold) {
  w32::testing::ManualClock clock(5000);
  const long long counter = Counter();
  const w32::ULONGLONG stamp = w32::ReadTimeStampCounter();
  EXPECT_EQ(Counter(), counter);
  EXPECT_EQ(w32::ReadTimeStampCounter(), stamp);
  EXPECT_EQ(w32::GetTickCount(), 5000u);

  clock.Advance(7);
  EXPECT_EQ(w32::GetTickCount(), 5007u);
  EXPECT_EQ(Counter() - counter, 7000000);
  EXPECT_EQ(w32::ReadTimeStampCounter() - stamp, 7000000u);

  // Below one millisecond the tick count stays, the nanosecond counters move.
  clock.AdvanceNanoseconds(999999);
  EXPECT_EQ(w32::GetTickCount(), 5007u);
  EXPECT_EQ(Counter() - counter, 7999999);
  EXPECT_EQ(clock.Elapsed(), 7999999u);
}

TEST(ManualClock, PerformanceCounterRunsAtOneGigahertz) {
  w32::LARGE_INTEGER frequency{};
  EXPECT_TRUE(w32::QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  w32::SetLastError(0);
  EXPECT_FALSE(w32::QueryPerformanceCounter(nullptr));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(w32::QueryPerformanceFrequency(nullptr));
}

TEST(ManualClock, CounterStepEndsASpinOnTheCounter) {
  // The way a processor-speed measurement spins for 10 ms on the performance counter.
  w32::testing::ManualClock clock;
  clock.SetTimeStampRate(2400000000u);
  clock.SetCounterStep(250000);
  const long long end = Counter() + 1000000000 / 100;
  const w32::ULONGLONG before = w32::ReadTimeStampCounter();
  int reads = 0;
  while (Counter() < end) ++reads;
  const w32::ULONGLONG after = w32::ReadTimeStampCounter();
  EXPECT_EQ(reads, 39);
  EXPECT_EQ((after - before) * 100, 2400000000u);
}

TEST(ManualClock, TimeStampRateChangeKeepsTheCountContinuous) {
  w32::testing::ManualClock clock;
  clock.SetTimeStampRate(1000);
  clock.Advance(1000);
  EXPECT_EQ(w32::ReadTimeStampCounter(), 1000u);
  clock.SetTimeStampRate(3000);
  EXPECT_EQ(w32::ReadTimeStampCounter(), 1000u);
  clock.Advance(500);
  EXPECT_EQ(w32::ReadTimeStampCounter(), 2500u);
  clock.SetTimeStampRate(0);
  clock.Advance(500);
  EXPECT_EQ(w32::ReadTimeStampCounter(), 2500u);
}

TEST(ManualClock, LocalTimeTextsFollowTheWallTime) {
  // 2026-03-05 04:05:06.789 UTC, a Thursday: one-digit day, hours, minutes and seconds.
  w32::testing::ManualClock clock;
  clock.SetWallTime(1772683506, 789000000);
  w32::SYSTEMTIME time{};
  w32::GetLocalTime(&time);
  EXPECT_EQ(time.wYear, 2026);
  EXPECT_EQ(time.wMonth, 3);
  EXPECT_EQ(time.wDay, 5);
  EXPECT_EQ(time.wDayOfWeek, 4);
  EXPECT_EQ(time.wHour, 4);
  EXPECT_EQ(time.wMinute, 5);
  EXPECT_EQ(time.wSecond, 6);
  EXPECT_EQ(time.wMilliseconds, 789);
  char text[9];
  EXPECT_STREQ(w32::_strtime(text), "04:05:06");
  EXPECT_EQ(w32::AscLocalTime(), "Thu Mar 05 04:05:06 2026\n");

  // Sleeping moves the wall time with the rest of the clock.
  w32::Sleep(3600 * 1000 + 211);
  EXPECT_STREQ(w32::_strtime(text), "05:05:07");
  EXPECT_EQ(w32::AscLocalTime(), "Thu Mar 05 05:05:07 2026\n");

  clock.SetWallTime(1000000000);
  EXPECT_EQ(w32::AscLocalTime(), "Sun Sep 09 01:46:40 2001\n");
  w32::GetLocalTime(nullptr);  // ignored
}

TEST(ManualClock, NestedClocksRestoreInOrder) {
  w32::testing::ManualClock outer(100);
  {
    w32::testing::ManualClock inner(900);
    w32::Sleep(1);
    EXPECT_EQ(w32::GetTickCount(), 901u);
  }
  EXPECT_EQ(w32::GetTickCount(), 100u);
}

std::atomic<DWORD> gHookedSleep{0};
std::atomic<int> gHookCalls{0};

void RecordSleep(DWORD milliseconds) {
  gHookedSleep = milliseconds;
  ++gHookCalls;
}

TEST(ManualClock, SleepOnTheMainThreadCallsTheHook) {
  w32::testing::ManualClock clock;
  w32::detail::SetMainThreadSleepHook(RecordSleep);
  gHookCalls = 0;
  w32::Sleep(25);
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(gHookedSleep, 25u);

  // Another thread's Sleep does not run main-thread work.
  std::atomic<bool> done{false};
  w32::_beginthread([](void* flag) {
    w32::Sleep(3);
    static_cast<std::atomic<bool>*>(flag)->store(true);
  }, 0, &done);
  while (!done) std::this_thread::yield();
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(clock.Elapsed(), 28000000u);

  w32::detail::SetMainThreadSleepHook(nullptr);
  w32::Sleep(1);
  EXPECT_EQ(gHookCalls, 1);
}

TEST(RealClock, SleepWaitsAtLeastTheTimeAskedFor) {
  const DWORD ticks = w32::GetTickCount();
  const long long counter = Counter();
  w32::Sleep(30);
  EXPECT_GE(Counter() - counter, 30000000);
  EXPECT_GE(w32::GetTickCount() - ticks, 29u);  // whole milliseconds, cut on both sides
  EXPECT_NE(w32::ReadTimeStampCounter(), 0u);
}

TEST(RealClock, TickOffsetRunsTheCountAcrossTheWrap) {
  w32::testing::TickCountOffset offset(0);
  const long long counter = Counter();
  const DWORD now = w32::GetTickCount();
  {
    // The count is set 128 ms before the wrap. A thread stalled for longer between the two reads
    // finds the wrap already behind it and sets the count again.
    std::optional<w32::testing::TickCountOffset> nearWrap;
    DWORD start = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      nearWrap.reset();
      const DWORD base = w32::GetTickCount();
      nearWrap.emplace(0xFFFFFF80u - base);
      start = w32::GetTickCount();
      if (start >= 0xFFFFFF80u) break;
    }
    ASSERT_GE(start, 0xFFFFFF80u);
    w32::Sleep(200);
    const DWORD end = w32::GetTickCount();
    EXPECT_LT(end, start);  // wrapped
    EXPECT_GE(end - start, 199u);
  }
  // Back on the plain count: no further from `now` than the time that really passed.
  const DWORD ticks = w32::GetTickCount() - now;
  EXPECT_LE(ticks, (Counter() - counter) / 1000000 + 1);
}

TEST(RealClock, WallTimeIsTheSystemTime) {
  // Both ends read the precise system clock: time() reads the kernel's coarse one, which may
  // still show the previous second for a tick after the precise clock has passed it.
  auto systemSeconds = [] {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return std::int64_t{now.tv_sec};
  };
  const std::int64_t before = systemSeconds();
  const std::int64_t wall = w32::detail::WallClockNanoseconds() / 1000000000;
  EXPECT_GE(wall, before);
  EXPECT_LE(wall, systemSeconds());
}

TEST(Clock, TimerPeriodCallsSucceed) {
  EXPECT_EQ(w32::timeBeginPeriod(1), w32::TIMERR_NOERROR);
  EXPECT_EQ(w32::timeEndPeriod(1), w32::TIMERR_NOERROR);
}

}  // namespace

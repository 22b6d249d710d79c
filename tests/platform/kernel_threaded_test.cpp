// Threads, critical sections, interlocked counts and per-thread state; also run under TSan.

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until `done` holds; false when it never does.
template <class Done>
bool WaitFor(Done done) {
  // The steady clock does not jump when the system time is set, so the limit stays ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    // The condition is tested before the deadline in each round, so one that already holds
    // succeeds without any sleep.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(CriticalSection, ReenteredThreeTimesStillExcludesAnotherThread) {
  w32::CRITICAL_SECTION section;
  w32::InitializeCriticalSection(&section);
  w32::EnterCriticalSection(&section);
  w32::EnterCriticalSection(&section);
  w32::EnterCriticalSection(&section);

  std::atomic<bool> started{false};
  std::atomic<bool> entered{false};
  std::thread other([&] {
    started = true;
    w32::EnterCriticalSection(&section);
    entered = true;
    w32::LeaveCriticalSection(&section);
  });
  // The flag is set just before the other thread tries to enter, so it shows only that the thread
  // runs. The sleeps below give it time to reach the section and be held there.
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  // A Leave by a thread that does not own the section must not release it.
  std::thread stranger([&] { w32::LeaveCriticalSection(&section); });
  stranger.join();
  // Checks with three and then two entries held; the check after the loop covers the last one. A
  // slow thread could hide an early entry here, but it cannot make a correct section fail.
  for (int leave = 0; leave < 2; ++leave) {
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(entered) << "entered while the owner still held " << 3 - leave << " entries";
    w32::LeaveCriticalSection(&section);
  }
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(entered);
  w32::LeaveCriticalSection(&section);
  EXPECT_TRUE(WaitFor([&] { return entered.load(); }));
  // The other thread sets entered before it leaves the section, so it must be joined before the
  // section is deleted.
  other.join();
  w32::DeleteCriticalSection(&section);
}

TEST(CriticalSection, NestedEntriesProtectSharedData) {
  w32::CRITICAL_SECTION section;
  w32::InitializeCriticalSection(&section);
  long shared = 0;  // plain on purpose: only the section protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        w32::EnterCriticalSection(&section);
        w32::EnterCriticalSection(&section);
        ++shared;
        // Gives back only the inner entry. If it released the section altogether, the increment
        // below would race with other threads and the sum of 4 * 20000 * 2 = 160000 could come out
        // short.
        w32::LeaveCriticalSection(&section);
        ++shared;  // still held once
        w32::LeaveCriticalSection(&section);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared, 4 * 20000 * 2);
  w32::DeleteCriticalSection(&section);
}

TEST(Interlocked, FourThreadsGiveTheExactSumAndEachNewValueOnce) {
  constexpr int kThreads = 4;
  constexpr int kSteps = 50000;
  volatile w32::LONG counter = 0;
  // Each thread appends only to its own list, so the lists need no lock; they are read after the
  // joins.
  std::vector<std::vector<w32::LONG>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      seen[t].reserve(kSteps);
      for (int i = 0; i < kSteps; ++i) seen[t].push_back(w32::InterlockedIncrement(&counter));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kSteps);
  std::vector<w32::LONG> all;
  for (const auto& values : seen) all.insert(all.end(), values.begin(), values.end());
  // Sorted, the 200000 returned values must be 1, 2, 3 and so on without gap or repeat. Were 7
  // returned twice, index 7 would hold 7 instead of 8.
  std::sort(all.begin(), all.end());
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(all[i], static_cast<w32::LONG>(i + 1)) << "new values must be 1.." << all.size();
  }

  // The joined thread objects are still in the vector, and joining them a second time would throw.
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kSteps; ++i) w32::InterlockedDecrement(&counter);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 0);
  // Both calls return the value after the change, and the count passes below zero like any signed
  // number.
  EXPECT_EQ(w32::InterlockedDecrement(&counter), -1);
  EXPECT_EQ(w32::InterlockedIncrement(&counter), 0);
}

// Carries the results from the started thread back to the test. The thread fills it while holding
// lock and sets done; the test waits on changed until done is true, and only then reads the rest.
struct ThreadReport {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  w32::DWORD id = 0;
  int priorityAtStart = 0;
  int priorityAfterSet = 0;
  w32::DWORD lastError = 0;
  void* argument = nullptr;
};

TEST(BeginThread, RunsTheStartWithItsArgumentOnANewThread) {
  ThreadReport report;
  report.argument = &report;
  // Set on the calling thread before the start: the new thread must still begin with 0, and this
  // value must survive whatever the new thread does.
  w32::SetLastError(1234);
  const std::uintptr_t handle = w32::_beginthread(
      [](void* raw) {
        auto* r = static_cast<ThreadReport*>(raw);
        const w32::DWORD id = w32::GetCurrentThreadId();
        const int atStart = w32::GetThreadPriority(w32::GetCurrentThread());
        w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_ABOVE_NORMAL);
        const int afterSet = w32::GetThreadPriority(w32::GetCurrentThread());
        const w32::DWORD error = w32::GetLastError();
        std::lock_guard guard(r->lock);
        r->id = id;
        r->priorityAtStart = atStart;
        r->priorityAfterSet = afterSet;
        r->lastError = error;
        r->done = true;
        // Notifies while the lock is still held. The report lives on the test's stack, and the
        // waiting test cannot go on, and so cannot destroy it, until the guard lets go.
        r->changed.notify_all();
      },
      0, &report);
  // A failed start is reported as a value with all bits set, not as 0.
  ASSERT_NE(handle, ~std::uintptr_t{0});
  {
    std::unique_lock lock(report.lock);
    ASSERT_TRUE(report.changed.wait_for(lock, 10s, [&] { return report.done; }));
  }
  EXPECT_NE(report.id, w32::GetCurrentThreadId());
  EXPECT_NE(report.id, 0u);
  EXPECT_EQ(report.priorityAtStart, w32::THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(report.priorityAfterSet, w32::THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_EQ(report.lastError, 0u) << "the last error belongs to each thread";
  EXPECT_EQ(w32::GetLastError(), 1234u);
  // Its handle closes itself when the thread ends.
  const auto threadHandle = reinterpret_cast<w32::HANDLE>(handle);
  // The handle is closed some time after the start function has set done, so the test polls until
  // the handle is refused. Closing it by hand afterwards must fail.
  EXPECT_TRUE(WaitFor([&] {
    return w32::GetThreadPriority(threadHandle) == w32::THREAD_PRIORITY_ERROR_RETURN;
  }));
  EXPECT_FALSE(w32::CloseHandle(threadHandle));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);

  EXPECT_EQ(w32::_beginthread(nullptr, 0, nullptr), ~std::uintptr_t{0});
}

TEST(BeginThread, GivenStackSizeIsHonoured) {
  std::atomic<bool> done{false};
  ASSERT_NE(w32::_beginthread(
                [](void* flag) {
                  // Takes 48 KB of the 256 KB asked for and touches both ends, so a much smaller
                  // stack would crash here. volatile keeps the compiler from dropping the array.
                  volatile char deep[48 * 1024];
                  deep[0] = 1;
                  deep[sizeof deep - 1] = deep[0];
                  static_cast<std::atomic<bool>*>(flag)->store(true);
                },
                256 * 1024, &done),
            ~std::uintptr_t{0});
  EXPECT_TRUE(WaitFor([&] { return done.load(); }));
  // Without this reset the second wait would succeed at once on the flag left by the first thread.
  done = false;
  // A request for a single byte must still give a stack on which the thread can run.
  ASSERT_NE(w32::_beginthread([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); },
                              1, &done),
            ~std::uintptr_t{0});
  EXPECT_TRUE(WaitFor([&] { return done.load(); }));
}

TEST(BeginThread, ExitProcessInThrowModeEndsOnlyThatThread) {
  w32::testing::ThrowOnExit throwing;
  // -1 stands for no thread having exited yet, so the 5 awaited below can only come from the
  // thread started here.
  EXPECT_EQ(throwing.ThreadExitCode(), -1);
  std::atomic<bool> after{false};
  const std::uintptr_t handle = w32::_beginthread(
      [](void* flag) {
        // In throw mode this leaves the function by an exception, so the store below is not
        // reached. The test process goes on, and the code is read through the guard object.
        w32::ExitProcess(5);
        static_cast<std::atomic<bool>*>(flag)->store(true);
      },
      0, &after);
  ASSERT_NE(handle, ~std::uintptr_t{0});
  EXPECT_TRUE(WaitFor([&] { return throwing.ThreadExitCode() == 5; }));
  EXPECT_FALSE(after);
}

TEST(ThreadPriority, StoredPerThreadAndCheckedForRange) {
  const w32::HANDLE self = w32::GetCurrentThread();
  EXPECT_EQ(w32::GetThreadPriority(self), w32::THREAD_PRIORITY_NORMAL);
  for (const int priority : {-15, -2, -1, 0, 1, 2, 15}) {
    EXPECT_TRUE(w32::SetThreadPriority(self, priority)) << priority;
    EXPECT_EQ(w32::GetThreadPriority(self), priority);
  }
  // These lie next to or between the accepted values: -2 to 2 are allowed, and beyond them only
  // -15 and 15.
  for (const int priority : {-16, -14, -3, 3, 14, 16, 0x7FFFFFFF}) {
    w32::SetLastError(0);
    EXPECT_FALSE(w32::SetThreadPriority(self, priority)) << priority;
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
  }
  // The refused calls changed nothing, so the last accepted value is still in place.
  EXPECT_EQ(w32::GetThreadPriority(self), 15);
  // A fresh thread starts at normal although its creator is at 15, so the priority is not
  // inherited.
  std::thread([] {
    EXPECT_EQ(w32::GetThreadPriority(w32::GetCurrentThread()), w32::THREAD_PRIORITY_NORMAL);
  }).join();
  // The priority stays with this thread, and later tests that run on it expect to start from
  // normal.
  w32::SetThreadPriority(self, w32::THREAD_PRIORITY_NORMAL);

  const auto bogus = reinterpret_cast<w32::HANDLE>(std::uintptr_t{0x7777770});
  EXPECT_FALSE(w32::SetThreadPriority(bogus, 0));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);
  EXPECT_EQ(w32::GetThreadPriority(nullptr), w32::THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Threads, IdsAreTheKernelThreadIds) {
  EXPECT_EQ(w32::GetCurrentThreadId(), static_cast<w32::DWORD>(syscall(SYS_gettid)));
  w32::DWORD other = 0;
  // The join comes before the read of other, so the plain variable needs no lock or atomic.
  std::thread([&] { other = w32::GetCurrentThreadId(); }).join();
  EXPECT_NE(other, w32::GetCurrentThreadId());
  // A result of 0 means success, and the successful call is paired with CoUninitialize.
  EXPECT_EQ(w32::CoInitialize(nullptr), 0);
  w32::CoUninitialize();
}

}  // namespace

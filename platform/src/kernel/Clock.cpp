// The clock behind every time function of the layer. The real clock is CLOCK_MONOTONIC (and
// CLOCK_REALTIME for the wall time); the manual clock of the tests is a count of nanoseconds
// that moves only when told to. The manual state is shared by pointer so that a reader on
// another thread keeps it alive while a test switches clocks.

#include "platform/src/kernel/Clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/src/kernel/Threads.h"
#include "platform/testing/faults_kernel.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/winmm.h"

namespace w32::detail {
namespace {

// Both constants are 64 bits wide, so a DWORD of milliseconds multiplied by one cannot overflow.
constexpr std::uint64_t kNanosecondsPerMillisecond = 1000000;
constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

// One manual clock. Ticks, counter, stamps and wall time are all derived from `elapsed`, so moving
// it moves them together.
struct ManualState {
  DWORD startTicks = 0;
  std::atomic<std::uint64_t> elapsed{0};
  // Added to `elapsed` by each counter reading; at 0, repeated readings stay equal.
  std::atomic<std::uint64_t> counterStep{0};
  std::mutex lock;  // guards the fields below
  std::int64_t wallAtZero = 0;  // wall nanoseconds when elapsed was 0
  std::uint64_t stampRate = kNanosecondsPerSecond;
  std::uint64_t stampBase = 0;     // counter value at stampFrom
  std::uint64_t stampFrom = 0;     // elapsed when the rate was last set
};

// `lock` guards `manual`; the atomics are read without it.
struct ClockState {
  std::atomic<bool> manualActive{false};
  std::mutex lock;
  std::shared_ptr<ManualState> manual;
  std::atomic<DWORD> tickOffset{0};
  std::atomic<MainThreadSleepHook> sleepHook{nullptr};
};

ClockState& State() {
  // Never destroyed, like every table of the layer that detached threads may reach at exit.
  static ClockState& state = *new ClockState;
  return state;
}

// The manual clock in force, or null for the real one. The flag spares real-clock callers the
// lock. If the clock is switched back between the flag and the lock, the pointer copied is the
// restored one, possibly null, so callers test the pointer alone.
std::shared_ptr<ManualState> Manual() {
  ClockState& state = State();
  if (!state.manualActive.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard guard(state.lock);
  return state.manual;
}

std::uint64_t Monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
         static_cast<std::uint64_t>(now.tv_nsec);
}

// Counter value at `elapsed`, rounded down; the caller holds manual.lock. The product needs 128
// bits: at 3000000000 ticks per second, 64 bits would overflow after about 6 seconds.
std::uint64_t StampAt(const ManualState& manual, std::uint64_t elapsed) {
  const unsigned __int128 ticks =
      static_cast<unsigned __int128>(elapsed - manual.stampFrom) * manual.stampRate /
      kNanosecondsPerSecond;
  return manual.stampBase + static_cast<std::uint64_t>(ticks);
}

void WaitReal(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // An absolute deadline: a signal that interrupts the wait does not lengthen it.
  const std::uint64_t deadline = Monotonic() + milliseconds * kNanosecondsPerMillisecond;
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / kNanosecondsPerSecond);
  until.tv_nsec = static_cast<long>(deadline % kNanosecondsPerSecond);
  // clock_nanosleep returns its error instead of setting errno. Only an interruption repeats the
  // wait, with the same deadline.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

void SetMainThreadSleepHook(MainThreadSleepHook hook) { State().sleepHook.store(hook); }

std::int64_t WallClockNanoseconds() {
  if (auto manual = Manual()) {
    // Keeps SetWallTime from changing wallAtZero during the sum.
    std::lock_guard guard(manual->lock);
    return manual->wallAtZero + static_cast<std::int64_t>(manual->elapsed.load());
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * static_cast<std::int64_t>(kNanosecondsPerSecond) +
         now.tv_nsec;
}

LocalTimeParts LocalTimeOf(std::int64_t wallNanoseconds) {
  const std::int64_t perSecond = static_cast<std::int64_t>(kNanosecondsPerSecond);
  std::int64_t seconds = wallNanoseconds / perSecond;
  std::int64_t rest = wallNanoseconds % perSecond;
  // Division rounds toward zero, but times before 1970 need rounding down: -1500000000 ns gives -1
  // and -500000000, corrected to second -2 and 500 ms.
  if (rest < 0) {
    rest += perSecond;
    --seconds;
  }
  const time_t value = static_cast<time_t>(seconds);
  tm parts{};
  // A time that cannot be converted becomes midnight on 1 January 1970, a Thursday (4); the day of
  // the week comes before the day of the month.
  if (localtime_r(&value, &parts) == nullptr) return LocalTimeParts{1970, 1, 4, 1, 0, 0, 0, 0};
  return LocalTimeParts{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_wday, parts.tm_mday,
                        parts.tm_hour,        parts.tm_min,     parts.tm_sec,
                        static_cast<int>(rest / static_cast<std::int64_t>(kNanosecondsPerMillisecond))};
}

}  // namespace w32::detail

namespace w32 {

using detail::kNanosecondsPerMillisecond;
using detail::kNanosecondsPerSecond;

// Wraps at 32 bits, about every 49.7 days: a manual start of 0xFFFFFFF0 reads 0x10 after 32 ms.
// The tick offset applies to the real clock only.
DWORD GetTickCount() {
  if (auto manual = detail::Manual()) {
    return manual->startTicks +
           static_cast<DWORD>(manual->elapsed.load() / kNanosecondsPerMillisecond);
  }
  return static_cast<DWORD>(detail::Monotonic() / kNanosecondsPerMillisecond) +
         detail::State().tickOffset.load(std::memory_order_relaxed);
}

DWORD timeGetTime() { return GetTickCount(); }

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }

MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

// The hook runs first, on the main thread only and with either clock. After it, a manual clock
// jumps ahead and returns at once, while the real clock waits the full time.
void Sleep(DWORD milliseconds) {
  if (detail::IsMainThread()) {
    // Loaded once into a local, so a hook cleared meanwhile cannot become null between the test
    // and the call.
    if (auto hook = detail::State().sleepHook.load()) hook(milliseconds);
  }
  if (auto manual = detail::Manual()) {
    manual->elapsed.fetch_add(milliseconds * kNanosecondsPerMillisecond);
    // Other threads polling a flag in a Sleep loop must still get to run.
    sched_yield();
    return;
  }
  detail::WaitReal(milliseconds);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto manual = detail::Manual()) {
    // fetch_add returns the value before the step, so the step shows from the next reading on:
    // start 1000 and step 500 give 1000000000, then 1000000500. The step moves ticks and wall time
    // as well.
    const std::uint64_t elapsed = manual->elapsed.fetch_add(manual->counterStep.load());
    count->QuadPart = static_cast<LONGLONG>(
        static_cast<std::uint64_t>(manual->startTicks) * kNanosecondsPerMillisecond + elapsed);
    return TRUE;
  }
  count->QuadPart = static_cast<LONGLONG>(detail::Monotonic());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both clocks count the performance counter in nanoseconds, so one constant fits both.
  frequency->QuadPart = static_cast<LONGLONG>(kNanosecondsPerSecond);
  return TRUE;
}

ULONGLONG ReadTimeStampCounter() {
  if (auto manual = detail::Manual()) {
    std::lock_guard guard(manual->lock);
    // `elapsed` is read under the lock, after any rate change has finished, so it is not behind
    // stampFrom and the subtraction in StampAt cannot wrap.
    return detail::StampAt(*manual, manual->elapsed.load());
  }
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return detail::Monotonic();
#endif
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  const detail::LocalTimeParts parts = detail::LocalTimeOf(detail::WallClockNanoseconds());
  time->wYear = static_cast<WORD>(parts.year);
  time->wMonth = static_cast<WORD>(parts.month);
  time->wDayOfWeek = static_cast<WORD>(parts.dayOfWeek);
  time->wDay = static_cast<WORD>(parts.day);
  time->wHour = static_cast<WORD>(parts.hour);
  time->wMinute = static_cast<WORD>(parts.minute);
  time->wSecond = static_cast<WORD>(parts.second);
  time->wMilliseconds = static_cast<WORD>(parts.millisecond);
}

char* _strtime(char* buffer) {
  if (buffer == nullptr) return nullptr;
  const detail::LocalTimeParts parts = detail::LocalTimeOf(detail::WallClockNanoseconds());
  // Needs room for 9 characters, the terminator included. The remainders hold each field to two
  // digits, so the text always fits.
  std::snprintf(buffer, 9, "%02u:%02u:%02u", static_cast<unsigned>(parts.hour) % 100u,
                static_cast<unsigned>(parts.minute) % 100u, static_cast<unsigned>(parts.second) % 100u);
  return buffer;
}

std::string AscLocalTime() {
  static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const detail::LocalTimeParts parts = detail::LocalTimeOf(detail::WallClockNanoseconds());
  char text[64];
  // (month + 11) % 12 turns 1 to 12 into 0 to 11: January gives 0, December 23 % 12 = 11.
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kDays[parts.dayOfWeek % 7],
                kMonths[(parts.month + 11) % 12], parts.day, parts.hour, parts.minute,
                parts.second, parts.year);
  return text;
}

}  // namespace w32

namespace w32::testing {

// `mine` lets a ManualClock reach its own state even while a nested one is in force; the other two
// fields are what its destructor puts back.
struct ManualClock::Saved {
  bool wasActive = false;
  std::shared_ptr<detail::ManualState> previous;
  std::shared_ptr<detail::ManualState> mine;
};

ManualClock::ManualClock(DWORD startTicks, std::int64_t wallSeconds)
    : saved_(std::make_unique<Saved>()) {
  auto manual = std::make_shared<detail::ManualState>();
  manual->startTicks = startTicks;
  manual->wallAtZero = wallSeconds * static_cast<std::int64_t>(kNanosecondsPerSecond);
  saved_->mine = manual;
  detail::ClockState& state = detail::State();
  std::lock_guard guard(state.lock);
  saved_->wasActive = state.manualActive.load();
  saved_->previous = state.manual;
  state.manual = std::move(manual);
  // Set after the pointer, so a reader that sees the flag finds this state behind the lock.
  state.manualActive.store(true, std::memory_order_release);
}

// Nested clocks must end in reverse order, since each puts back what it found. A reader still
// holding this state finishes with it.
ManualClock::~ManualClock() {
  detail::ClockState& state = detail::State();
  std::lock_guard guard(state.lock);
  state.manual = saved_->previous;
  state.manualActive.store(saved_->wasActive, std::memory_order_release);
}

// Moves time without running the sleep hook or yielding.
void ManualClock::Advance(DWORD milliseconds) {
  saved_->mine->elapsed.fetch_add(milliseconds * kNanosecondsPerMillisecond);
}

void ManualClock::AdvanceNanoseconds(std::uint64_t nanoseconds) {
  saved_->mine->elapsed.fetch_add(nanoseconds);
}

void ManualClock::SetTimeStampRate(std::uint64_t ticksPerSecond) {
  detail::ManualState& manual = *saved_->mine;
  std::lock_guard guard(manual.lock);
  const std::uint64_t now = manual.elapsed.load();
  // Must come before the next two lines, as it uses the old rate and start. The counter then runs
  // on without a jump: 2 s at 1000000000 gives a base of 2000000000, and 1 s more at 3000000000
  // reads 5000000000.
  manual.stampBase = detail::StampAt(manual, now);
  manual.stampFrom = now;
  manual.stampRate = ticksPerSecond;
}

void ManualClock::SetWallTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  detail::ManualState& manual = *saved_->mine;
  std::lock_guard guard(manual.lock);
  // Subtracts what has already elapsed so that the sum reads as asked: for second 100 with 5 s
  // elapsed, 95 s is stored. Ticks and counters do not change.
  manual.wallAtZero = seconds * static_cast<std::int64_t>(kNanosecondsPerSecond) + nanoseconds -
                      static_cast<std::int64_t>(manual.elapsed.load());
}

void ManualClock::SetCounterStep(std::uint64_t nanoseconds) {
  saved_->mine->counterStep.store(nanoseconds);
}

// Nanoseconds since this clock was made, including sleeps and counter steps but not the start
// ticks.
std::uint64_t ManualClock::Elapsed() const { return saved_->mine->elapsed.load(); }

// Replaces any offset in force rather than adding to it, and keeps the old one for the destructor;
// nested offsets must therefore end in reverse order.
TickCountOffset::TickCountOffset(DWORD offset)
    : previous_(detail::State().tickOffset.exchange(offset)) {}

TickCountOffset::~TickCountOffset() { detail::State().tickOffset.store(previous_); }

}  // namespace w32::testing

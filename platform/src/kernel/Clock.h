#pragma once
// The one clock of the platform layer, as seen from inside the layer: the manual clock's state
// and the main thread's sleep hook.

#include <cstdint>

#include "platform/w32/types.h"

namespace w32::detail {

// Called by Sleep on the main thread, before it waits, with the time asked for. The host's
// main-thread work list runs its pending work here. Null removes the hook.
using MainThreadSleepHook = void (*)(DWORD milliseconds);
void SetMainThreadSleepHook(MainThreadSleepHook hook);

// Wall-clock time as nanoseconds since 1970-01-01 00:00 UTC.
std::int64_t WallClockNanoseconds();

// Broken-down local time of a wall-clock time (seconds since 1970), in the process's time zone.
struct LocalTimeParts {
  int year, month, dayOfWeek, day, hour, minute, second, millisecond;
};
LocalTimeParts LocalTimeOf(std::int64_t wallNanoseconds);

}  // namespace w32::detail

#pragma once
// The run-time library's thread start and its local-time texts. The texts read the platform
// layer's clock (kernel.h), so they follow the manual clock in tests.

#include <cstdint>
#include <string>

namespace w32 {

// Starts a thread running start(argument); stackSize 0 takes the default size. This is the one
// thread start of the project: every thread passes through the same per-thread set-up. The
// result is the thread's handle, which closes itself when the thread ends (so it may only be
// used while the thread is known to run); failure gives ~0 (the run-time library's -1).
std::uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument);

// The local time as "hh:mm:ss" (24-hour) in `buffer`, which must hold 9 bytes; returns buffer.
char* _strtime(char* buffer);

// The local time as the run-time library's asctime text, "Wed Jan 02 02:03:55 1980\n" (day of
// the month in two digits, a line feed at the end).
std::string AscLocalTime();

}  // namespace w32

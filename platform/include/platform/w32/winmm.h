#pragma once
// Multimedia timer functions. They read the same clock as GetTickCount (kernel.h).

#include "platform/w32/types.h"

namespace w32 {

using MMRESULT = UINT;

// Result codes (public documentation of the multimedia timer functions).
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds, cut to 32 bits; the same count as GetTickCount.
DWORD timeGetTime();

// The timer resolution is always fine enough here: both succeed and change nothing.
MMRESULT timeBeginPeriod(UINT periodMilliseconds);
MMRESULT timeEndPeriod(UINT periodMilliseconds);

}  // namespace w32

#if __has_include("platform/w32/winmm_mixer.h")
#include "platform/w32/winmm_mixer.h"
#endif

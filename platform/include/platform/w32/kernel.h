#pragma once
// Kernel objects, errors, time, threads, locks, the process and debug output.
//
// Every time read here (tick counts, the performance counter, the time-stamp counter, local time
// and sleeping) reads one clock: the monotonic system clock in the program, a manual clock that
// only moves when told to in tests (platform/testing/faults_kernel.h).

#include <atomic>
#include <mutex>

#include "platform/w32/types.h"

namespace w32 {

// ---- Errors and handles ------------------------------------------------------------------------

// The last error is kept per thread.
DWORD GetLastError();
void SetLastError(DWORD error);

// Closes a file, mapping, search or thread handle. A stale or already closed handle gives FALSE
// with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

// ---- Time --------------------------------------------------------------------------------------

// Milliseconds since an arbitrary start, cut to 32 bits: the count wraps after 49.7 days as it
// does on Windows, so callers must subtract, never compare, two counts. Same value as
// timeGetTime (winmm.h).
DWORD GetTickCount();

// Suspends the calling thread for at least `milliseconds`; 0 only yields. On the manual clock
// it advances the clock instead of waiting.
void Sleep(DWORD milliseconds);

// The performance counter counts nanoseconds: the frequency is always 1,000,000,000.
// Both fail (FALSE, ERROR_INVALID_PARAMETER) only for a null pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The processor's time-stamp counter (or its manual stand-in); its rate is not known in advance.
ULONGLONG ReadTimeStampCounter();

// The local wall-clock time (the TZ of the process), to the millisecond. Ignores a null pointer.
void GetLocalTime(SYSTEMTIME* time);

// ---- Threads -----------------------------------------------------------------------------------
// Threads are started with _beginthread (crt_kernel.h), the one thread start of the project.

// Thread priorities (values from the public documentation of SetThreadPriority).
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The kernel's id of the calling thread (the Linux thread id).
DWORD GetCurrentThreadId();

// The id of this process.
DWORD GetCurrentProcessId();

// The pseudo handle that stands for the calling thread in the priority calls.
HANDLE GetCurrentThread();

// Priorities are stored per thread and read back; they change nothing in the scheduler (raising
// a thread needs privileges the game does not have, and nothing lowers one). An unknown value
// gives FALSE with ERROR_INVALID_PARAMETER; an unknown handle FALSE (or
// THREAD_PRIORITY_ERROR_RETURN) with ERROR_INVALID_HANDLE.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// COM needs no set-up here: both succeed (S_OK, 0) and do nothing.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// ---- Locks -------------------------------------------------------------------------------------

// A lock that its owning thread may enter again; each Enter needs its Leave. Lives in place: it
// is neither copied nor moved, as on Windows. A Leave by a thread that does not own the section
// is ignored.
struct CRITICAL_SECTION {
  std::mutex lock;
  std::atomic<DWORD> owner{0};  // thread id of the owner, 0 when free
  LONG depth = 0;               // entries of the owner; touched only while owning
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// Atomic (sequentially consistent) steps; each returns the new value.
LONG InterlockedIncrement(LONG volatile* addend);
LONG InterlockedDecrement(LONG volatile* addend);

// ---- Process -----------------------------------------------------------------------------------

// What ExitProcess throws while a test has the exit hook in throw mode
// (w32::testing::ThrowOnExit). It deliberately derives from nothing, std::exception included:
// the framework's `catch (const std::exception&)` handlers must not swallow the end of the
// process, so only a test that expects it (EXPECT_THROW, or catch of ProcessExit itself)
// stops it.
struct ProcessExit {
  UINT code;
};

// Ends the process with `code`: flushes the C streams and exits without running destructors.
// In throw mode (tests) it throws ProcessExit{code} instead.
[[noreturn]] void ExitProcess(UINT code);

// The command line the process was started with, built from its arguments by the Windows
// quoting rules; an empty text when the process entry did not set one (tests).
LPSTR GetCommandLineA();

// The path of the program file for a null module or the program's instance, the module name for
// a loaded module. Returns the length copied (without the terminator). A buffer too short gets
// the path cut to size - 1 bytes and terminated; the result is then `size` with
// ERROR_INSUFFICIENT_BUFFER. Failure gives 0.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// Platform ids of the version record.
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// The plain version record (148 bytes) and the extended one (156 bytes), which begins with the
// plain one. The caller sets dwOSVersionInfoSize to one of the two sizes.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

constexpr DWORD OSVERSIONINFOA_SIZE = 148;
constexpr DWORD OSVERSIONINFOEXA_SIZE = 156;

// Reports NT 6.1, build 0, with "Linux " and the kernel release as the service-pack text.
// Any size other than the two record sizes gives FALSE with ERROR_INVALID_PARAMETER. An
// extended record is passed cast to the plain one, as on Windows.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// ---- Debug output ------------------------------------------------------------------------------

// Sends text to the debugger: discarded, unless the environment has WEXO_DEBUG_OUTPUT=1 (then
// written to stderr as it comes) or a test captures it. A null text is ignored.
void OutputDebugStringA(LPCSTR text);

}  // namespace w32

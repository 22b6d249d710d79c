#pragma once
// The unhandled-exception filter over POSIX signals. A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) on any thread fills an exception record and the 64-bit register context and calls
// the installed filter on the faulting thread. After the filter the signal's default action is
// restored and the fault repeats, so the process ends by the original signal.

#include <cstdint>

#include "platform/w32/types.h"

namespace w32 {

inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
inline constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
inline constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
inline constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
inline constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u;
inline constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008Du;
inline constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
inline constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
inline constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
inline constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
inline constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
inline constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
inline constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095u;
inline constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;
// Signals with no Winsock-era counterpart (SIGABRT, so also an uncaught C++ exception) report
// this base plus the signal number.
inline constexpr DWORD EXCEPTION_SIGNAL_BASE = 0xE0000000u;

inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;

inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;

// The registers of the faulting thread, x86-64 names.
struct CONTEXT {
  std::uint64_t Rax, Rbx, Rcx, Rdx, Rsi, Rdi, R8, R9, R10, R11, R12, R13, R14, R15;
  std::uint64_t Rip, Rsp, Rbp;
  DWORD EFlags;
  WORD SegCs, SegFs, SegGs;
};

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  // The faulting instruction (the context's Rip), not the data address.
  void* ExceptionAddress;
  int Signal;
  int SignalCode;
  // The data address the fault touched, where the signal gives one.
  void* FaultAddress;
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS*);

// Installs the signal handlers (on the first non-null filter) and returns the previous filter.
// Setting null, the filter that was there before the first install, puts the signal actions
// that were there before back.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Accepted; there is no system fault dialog to suppress. Returns the previous mode.
UINT SetErrorMode(UINT mode);

}  // namespace w32

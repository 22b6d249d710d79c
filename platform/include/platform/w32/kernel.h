#pragma once
// Kernel objects, errors, threads, locks and time.

#include "platform/w32/types.h"

namespace w32 {

DWORD GetLastError();
void SetLastError(DWORD error);

// Closes a file, mapping, search or thread handle. A stale or already closed handle gives FALSE
// with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

}  // namespace w32

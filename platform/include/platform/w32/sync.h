#pragma once
// Named mutexes, the single-instance guard of the program. A named mutex is a lock on the file
// "<name>.lock" in the user's runtime folder ($XDG_RUNTIME_DIR, else a per-user folder of mode
// 0700 under /tmp), so it is shared by every process of the user and released by the system
// when its owner dies. The owner also listens on "<name>.sock" beside it: a registered message
// broadcast by a later process (PostMessageA with HWND_BROADCAST) arrives there and is posted
// to the owner's top-level windows under the owner's own number for that message.
//
// Names cannot leave the folder: '/', '\', control bytes and the names "." and ".." become '_';
// a name too long for a socket path is replaced by a hash of it.

#include "platform/w32/types.h"

namespace w32 {

// A named mutex that another process (or another handle of this one) holds gives a handle all
// the same, with GetLastError() = ERROR_ALREADY_EXISTS; a new one gives ERROR_SUCCESS. The lock
// is held from creation until CloseHandle, whatever `initialOwner` says. An unnamed mutex is a
// plain handle of this process. A runtime folder that cannot be used gives null with
// ERROR_ACCESS_DENIED.
HANDLE CreateMutexA(LPVOID attributes, BOOL initialOwner, LPCSTR name);

// TRUE for a mutex handle (the lock stays until the handle is closed).
BOOL ReleaseMutex(HANDLE mutex);

}  // namespace w32

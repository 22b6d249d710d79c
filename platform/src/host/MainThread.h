#pragma once
// The main thread's work list. The desktop may only be touched from the process's first thread,
// the one that runs the windows; other threads hand their work (a message box, a sent message)
// to it and wait. The list is serviced by the message pump and by the main thread's Sleep, so a
// thread waiting on its box never blocks a main thread that only sleeps while joining it.

#include <functional>

namespace w32::host {

bool IsMainThread();

// Runs `work` on the main thread and waits for it; at once when called on the main thread.
void RunOnMainThread(const std::function<void()>& work);

// Runs `work` on the main thread without waiting for it (at once when called on the main
// thread): it runs in order with the other pieces of work, the next time the list is serviced.
// Work that names a window must find it again when it runs: the window may be gone by then.
void PostToMainThread(std::function<void()> work);

// Runs every waiting piece of work (main thread only).
void ServiceWorkList();

}  // namespace w32::host

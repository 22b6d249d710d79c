// Thread start, thread ids and stored priorities.

#include "platform/src/kernel/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

#include "platform/src/kernel/Handles.h"
#include "platform/src/kernel/Process.h"
#include "platform/services/crash_capture.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"

namespace w32::detail {
namespace {

// Windows' pseudo handle of the calling thread is the value -2.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(~std::uintptr_t{1});

class ThreadObject : public KernelObject {
 public:
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
};

thread_local std::shared_ptr<ThreadObject> tSelf;

ThreadObject& Self() {
  if (!tSelf) tSelf = std::make_shared<ThreadObject>();
  return *tSelf;
}

struct ThreadStart {
  void (*start)(void*);
  void* argument;
  std::shared_ptr<ThreadObject> object;
  HANDLE handle;
};

// Every thread of the project begins here: per-thread set-up belongs in this function.
void* RunThread(void* raw) {
  std::unique_ptr<ThreadStart> begin(static_cast<ThreadStart*>(raw));
  // A stack overflow on this thread can still be reported.
  crash::ThreadCrashStack crashStack;
  tSelf = begin->object;
  try {
    begin->start(begin->argument);
  } catch (const ProcessExit& exit) {
    // Only a test's throw mode gets here: the process would have ended, this thread does.
    NoteThreadExit(exit.code);
  }
  // The handle of a thread from _beginthread closes itself when the thread ends.
  ReleaseHandle(begin->handle);
  return nullptr;
}

bool KnownPriority(int priority) {
  return (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
         priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
}

ThreadObject* ThreadOf(HANDLE thread, std::shared_ptr<ThreadObject>& keep) {
  if (thread == kCurrentThread) return &Self();
  keep = LookupHandleAs<ThreadObject>(thread);
  return keep.get();
}

}  // namespace

bool IsMainThread() { return gettid() == getpid(); }

}  // namespace w32::detail

namespace w32 {

std::uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument) {
  constexpr std::uintptr_t kFailed = ~std::uintptr_t{0};
  if (start == nullptr) return kFailed;
  auto object = std::make_shared<detail::ThreadObject>();
  auto begin = std::make_unique<detail::ThreadStart>();
  begin->start = start;
  begin->argument = argument;
  begin->object = object;
  begin->handle = detail::RegisterHandle(object);
  const HANDLE handle = begin->handle;

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    detail::ReleaseHandle(handle);
    return kFailed;
  }
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attributes, size);
  }
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, detail::RunThread, begin.get());
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    detail::ReleaseHandle(handle);
    return kFailed;
  }
  begin.release();  // the thread owns it now
  return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentThread() { return detail::kCurrentThread; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  std::shared_ptr<detail::ThreadObject> keep;
  detail::ThreadObject* object = detail::ThreadOf(thread, keep);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!detail::KnownPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  object->priority.store(priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  std::shared_ptr<detail::ThreadObject> keep;
  detail::ThreadObject* object = detail::ThreadOf(thread, keep);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return object->priority.load();
}

HRESULT CoInitialize(LPVOID) { return 0; }

void CoUninitialize() {}

}  // namespace w32

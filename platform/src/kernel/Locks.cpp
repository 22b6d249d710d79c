// Critical sections and interlocked counts.

#include "platform/w32/kernel.h"

namespace w32 {

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  if (section == nullptr) return;
  section->owner.store(0);
  section->depth = 0;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
  if (section == nullptr) return;
  const DWORD self = GetCurrentThreadId();
  // Only this thread can have stored its own id, so the relaxed read is exact for "mine".
  if (section->owner.load(std::memory_order_relaxed) == self) {
    ++section->depth;
    return;
  }
  section->lock.lock();
  section->owner.store(self, std::memory_order_relaxed);
  section->depth = 1;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
  if (section == nullptr) return;
  if (section->owner.load(std::memory_order_relaxed) != GetCurrentThreadId()) return;
  if (--section->depth > 0) return;
  section->owner.store(0, std::memory_order_relaxed);
  section->lock.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

LONG InterlockedIncrement(LONG volatile* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}

}  // namespace w32

#pragma once
// Holds the display lock for a scope. The lock is re-entrant, so a holder may call into other
// display operations that take it again.

#include "base/CriticalSection.h"

namespace Wexo {

class DisplayLock {
 public:
  explicit DisplayLock(CriticalSection& section) : section_(section) {
    EnterCriticalSection(&section_.mCriticalSection);
  }
  ~DisplayLock() { LeaveCriticalSection(&section_.mCriticalSection); }
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  CriticalSection& section_;
};

}  // namespace Wexo

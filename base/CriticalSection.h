#pragma once
// Owns one Win32 critical section for its lifetime. The owners enter and leave it themselves
// with EnterCriticalSection / LeaveCriticalSection on mCriticalSection; the thread that holds it
// may enter it again.

#include "platform/w32/kernel.h"

namespace Wexo {

class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  w32::CRITICAL_SECTION mCriticalSection;
};

}  // namespace Wexo

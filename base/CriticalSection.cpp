/*
 * Initialises the Win32 section on construction and deletes it on destruction.
 */
#include "base/CriticalSection.h"

namespace Wexo {

CriticalSection::CriticalSection() { w32::InitializeCriticalSection(&mCriticalSection); }

CriticalSection::~CriticalSection() { w32::DeleteCriticalSection(&mCriticalSection); }

}  // namespace Wexo

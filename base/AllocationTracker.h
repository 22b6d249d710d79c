#pragma once
// A table of live heap blocks that can be written out as a leak report ("mem_leaks.txt" in the
// current directory, and the same lines to the debugger). Nothing records blocks by default
// and nothing turns the report at exit on; both are developer switches.

#include <cstdint>
#include <map>
#include <string>

#include "base/CriticalSection.h"

namespace Wexo {

struct LeakRecord {
  int size = 0;
  std::string file;  // at most 264 characters
  int line = 0;
};

class AllocationTracker {
 public:
  AllocationTracker();
  // Writes the report when the report-at-exit switch is on, then stops tracking.
  ~AllocationTracker();
  AllocationTracker(const AllocationTracker&) = delete;
  AllocationTracker& operator=(const AllocationTracker&) = delete;

  // Empties the table and starts tracking.
  void Init();

  // A live block under its address (replacing an older record there), and its release.
  void Record(const void* address, int size, const char* file, int line);
  void Forget(const void* address);

  void SetReportAtExit(bool on) { mReportAtExit = on; }

  // Writes the report of the live blocks in address order; nothing when tracking is off or the
  // file cannot be written.
  void WriteLeakReport();

 private:
  std::map<std::uintptr_t, LeakRecord> mBlocks;
  CriticalSection mLock;
  bool mEnabled = false;
  bool mReportAtExit = false;
};

extern AllocationTracker gAllocationTracker;

}  // namespace Wexo

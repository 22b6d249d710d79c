/*
 * Keeps the heap blocks still alive in a map keyed by address and prints what is left as a leak
 * report. Record and Forget add and remove entries. WriteLeakReport walks the map, collecting the
 * whole text in memory while echoing it to the debugger, and hands it to the file in a single
 * write. Code that touches the map holds mLock, so a report sees a table that does not change
 * under it.
 */
#include "base/AllocationTracker.h"

#include "base/AtomicFile.h"
#include "base/StringUtils.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"

namespace Wexo {
namespace {

constexpr std::size_t kMaxFileNameLength = 264;
constexpr const char* kReportFile = "mem_leaks.txt";

// Holds a critical section for the life of a scope.
class SectionLock {
 public:
  explicit SectionLock(CriticalSection& section) : mSection(section) {
    w32::EnterCriticalSection(&mSection.mCriticalSection);
  }
  ~SectionLock() { w32::LeaveCriticalSection(&mSection.mCriticalSection); }
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;

 private:
  CriticalSection& mSection;
};

}  // namespace

AllocationTracker gAllocationTracker;

AllocationTracker::AllocationTracker() { Init(); }

AllocationTracker::~AllocationTracker() {
  // Must run before mEnabled is cleared, since WriteLeakReport returns early when tracking is off.
  if (mReportAtExit) WriteLeakReport();
  SectionLock lock(mLock);
  mEnabled = false;
  mBlocks.clear();
}

void AllocationTracker::Init() {
  SectionLock lock(mLock);
  mBlocks.clear();
  mEnabled = true;
}

void AllocationTracker::Record(const void* address, int size, const char* file, int line) {
  SectionLock lock(mLock);
  if (!mEnabled) return;
  LeakRecord& record = mBlocks[reinterpret_cast<std::uintptr_t>(address)];
  record.size = size;
  // A null file name is stored as an empty string, because building a std::string from null is
  // undefined.
  record.file = file != nullptr ? std::string(file).substr(0, kMaxFileNameLength) : std::string();
  record.line = line;
}

void AllocationTracker::Forget(const void* address) {
  SectionLock lock(mLock);
  // Erasing an address that was not recorded does nothing, and blocks are removed even while
  // tracking is off.
  mBlocks.erase(reinterpret_cast<std::uintptr_t>(address));
}

void AllocationTracker::WriteLeakReport() {
  SectionLock lock(mLock);
  if (!mEnabled) return;
  AtomicFile file(kReportFile);
  if (file.File() == nullptr) return;

  // Each line goes to the report and to the debugger.
  const std::string header = FormatString("Memory Leak Report for %s\n", w32::AscLocalTime().c_str());
  std::string report = header;
  w32::OutputDebugStringA(("\n" + header).c_str());
  auto emit = [&](const std::string& text) {
    report += text;
    w32::OutputDebugStringA(text.c_str());
  };

  // Summed in 64 bits, as many int sizes together can exceed the int range.
  std::int64_t total = 0;
  for (const auto& [address, block] : mBlocks) {
    emit(FormatString("%s(%d) : Leak %d byte%s\n", block.file.c_str(), block.line, block.size,
                      block.size > 1 ? "s" : ""));
    total += block.size;
  }
  emit("-----------------------------------------------------------\n");
  // The division drops the remainder: 1535 bytes are shown as 1KB.
  emit(FormatString("Total Unfreed: %lld bytes (%lldKB)\n\n", static_cast<long long>(total),
                    static_cast<long long>(total / 1024)));

  // A failed write leaves the old report.
  if (file.Write(report.data(), report.size())) file.Commit();
}

}  // namespace Wexo

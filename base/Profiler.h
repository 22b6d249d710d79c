#pragma once
// A section profiler on the processor's time-stamp counter, for the developer keys. Code marks
// a section with a ProfilerScope (or Enter/Leave pairs); samples are kept while the profiler
// runs and turned into per-section totals when it stops.

#include <cstdint>
#include <string>

namespace Wexo {

// Time-stamp ticks per second, measured against the performance counter over 10 ms; 0 when
// there is no performance counter.
std::uint64_t MeasureCpuTicksPerSecond();

class Profiler {
 public:
  static void Start();
  static void Stop();
  static bool IsRunning();
  // "Total Time: ..." and one line per section in name order, times in milliseconds.
  static std::string GetReportText();
  // Measured once and cached; 1 when the measurement gives nothing usable.
  static std::uint64_t GetCpuTicksPerSecond();

  // Entry into and exit from a named section; ignored while the profiler is stopped.
  static void Enter(const char* section);
  static void Leave(const char* section);
};

class ProfilerScope {
 public:
  explicit ProfilerScope(const char* section) : mSection(section) { Profiler::Enter(section); }
  ~ProfilerScope() { Profiler::Leave(mSection); }
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;

 private:
  const char* mSection;
};

}  // namespace Wexo

/*
 * Records time-stamped entries and exits of named sections and turns them into a text report of
 * times in milliseconds. While a run is on, AddSample just appends to a pending list in the shared
 * state; Stop replays that list in order through ApplySample, then converts the tick totals with
 * the measured counter rate. The report reads the converted values, so it describes a run once
 * Stop has been called. Start clears the sections and samples of the run before.
 */
#include "base/Profiler.h"

#include <map>
#include <vector>

#include "platform/w32/kernel.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

struct ProfilerSample {
  std::string section;
  std::uint64_t ticks;
  bool enter;
};

struct ProfilerSection {
  int calls = 0;
  // Entries not yet left. Time is taken from the outermost entry to its exit, so recursion is not
  // counted twice.
  int depth = 0;
  std::uint64_t startTicks = 0;
  std::uint64_t totalTicks = 0;
  std::uint64_t longestTicks = 0;
  double totalMs = 0;
  double longestMs = 0;
};

// Process-wide and meant for the main thread only, like the rest of the developer tools.
struct ProfilerState {
  bool running = false;
  std::uint64_t startTicks = 0;
  std::uint64_t overheadTicks = 0;
  std::vector<ProfilerSample> pending;
  std::map<std::string, ProfilerSection> sections;
  double totalMs = 0;
  // 0 until it is first measured; Start leaves it alone, so later runs use the same rate.
  std::uint64_t cpuTicksPerSecond = 0;
};

ProfilerState& State() {
  static ProfilerState state;
  return state;
}

void ApplySample(ProfilerState& state, const ProfilerSample& sample) {
  if (sample.enter) {
    ProfilerSection& section = state.sections[sample.section];
    ++section.calls;
    // Entries at 100 and 150 with exits at 170 and 300 make two calls but one stretch of 200
    // ticks, started at 100.
    if (section.depth++ == 0) section.startTicks = sample.ticks;
    return;
  }
  auto it = state.sections.find(sample.section);
  // An exit whose section has no recorded entry is dropped, as happens when the profiler is
  // started inside that section.
  if (it == state.sections.end()) return;
  ProfilerSection& section = it->second;
  if (--section.depth == 0) {
    const std::uint64_t elapsed = sample.ticks - section.startTicks;
    section.totalTicks += elapsed;
    if (elapsed > section.longestTicks) section.longestTicks = elapsed;
  }
}

void Flush(ProfilerState& state) {
  const std::uint64_t begin = w32::ReadTimeStampCounter();
  for (const ProfilerSample& sample : state.pending) ApplySample(state, sample);
  // Emptied after the replay, so that no sample can be counted a second time.
  state.pending.clear();
  state.overheadTicks += w32::ReadTimeStampCounter() - begin;
}

double TicksToMs(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

void AddSample(const char* section, bool enter) {
  ProfilerState& state = State();
  if (!state.running || section == nullptr) return;
  // The name is copied into the sample, and the sorting by section waits for Stop, which keeps the
  // work inside the timed code small.
  state.pending.push_back({section, w32::ReadTimeStampCounter(), enter});
}

}  // namespace

std::uint64_t MeasureCpuTicksPerSecond() {
  const w32::HANDLE thread = w32::GetCurrentThread();
  const int priority = w32::GetThreadPriority(thread);
  // A higher priority makes it less likely that another thread interrupts the short measurement.
  // The old priority is put back below on success and failure alike.
  w32::SetThreadPriority(thread, w32::THREAD_PRIORITY_HIGHEST);

  std::uint64_t ticksPerSecond = 0;
  w32::LARGE_INTEGER frequency;
  w32::LARGE_INTEGER now;
  if (w32::QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    w32::QueryPerformanceCounter(&now);
    // A hundredth of a second: at a frequency of 10,000,000 the loop waits for 100,000 counts. The
    // ticks seen are then multiplied by 100, so 30,000,000 of them mean 3,000,000,000 per second.
    const std::int64_t end = now.QuadPart + frequency.QuadPart / 100;
    const std::uint64_t first = w32::ReadTimeStampCounter();
    // A counter that stands still would hold this loop for ever; a moving one changes between
    // any two reads, so a long run of equal reads ends the measurement without a result.
    constexpr int kMaxStillReads = 100000;
    std::int64_t last = now.QuadPart;
    int stillReads = 0;
    do {
      w32::QueryPerformanceCounter(&now);
      if (now.QuadPart != last) {
        last = now.QuadPart;
        stillReads = 0;
      } else if (++stillReads >= kMaxStillReads) {
        break;
      }
    } while (now.QuadPart < end);
    // A loop ended by a counter that stood still has not reached the end time, and the result
    // stays 0.
    if (now.QuadPart >= end) ticksPerSecond = (w32::ReadTimeStampCounter() - first) * 100;
  }

  w32::SetThreadPriority(thread, priority);
  return ticksPerSecond;
}

void Profiler::Start() {
  ProfilerState& state = State();
  state.sections.clear();
  state.pending.clear();
  state.overheadTicks = 0;
  state.running = true;
  // Read last, so that clearing the old data does not count towards the run.
  state.startTicks = w32::ReadTimeStampCounter();
}

void Profiler::Stop() {
  ProfilerState& state = State();
  const std::uint64_t now = w32::ReadTimeStampCounter();
  Flush(state);
  state.running = false;
  // The first call runs the measurement, which takes about 10 ms; later calls return the cached
  // rate.
  const std::uint64_t ticksPerSecond = GetCpuTicksPerSecond();
  state.totalMs = TicksToMs(now - state.overheadTicks - state.startTicks, ticksPerSecond);
  for (auto& [name, section] : state.sections) {
    section.totalMs = TicksToMs(section.totalTicks, ticksPerSecond);
    section.longestMs = TicksToMs(section.longestTicks, ticksPerSecond);
  }
}

bool Profiler::IsRunning() { return State().running; }

// During a run the samples are still pending, so the text lists no sections and shows the total
// left by the previous Stop, or 0 before the first.
std::string Profiler::GetReportText() {
  const ProfilerState& state = State();
  std::string report = FormatString("Total Time: %.2f\n", state.totalMs);
  for (const auto& [name, section] : state.sections) {
    // A run that took no measurable time gives every section a share of 0.
    const double share = state.totalMs > 0 ? section.totalMs / state.totalMs * 100.0 : 0.0;
    // The call count is at least 1 here, because only an entry creates a section. With a total of
    // 50 ms, a section of 20 ms in 4 calls shows a share of 40.00 and an average of 5.00.
    report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                           section.calls, share, section.totalMs, section.totalMs / section.calls,
                           section.longestMs);
  }
  return report;
}

std::uint64_t Profiler::GetCpuTicksPerSecond() {
  ProfilerState& state = State();
  if (state.cpuTicksPerSecond == 0) {
    const std::uint64_t measured = MeasureCpuTicksPerSecond();
    // The 1 keeps TicksToMs from dividing by zero, and it also marks the measurement as done,
    // since 0 would start it again on the next call.
    state.cpuTicksPerSecond = measured > 0 ? measured : 1;
  }
  return state.cpuTicksPerSecond;
}

void Profiler::Enter(const char* section) { AddSample(section, true); }

void Profiler::Leave(const char* section) { AddSample(section, false); }

}  // namespace Wexo

#pragma once
// Test controls of the kernel: the manual clock, module and export removal, the exit hook in
// throw mode and captured debug output. Each is a scoped object; nested objects of one kind
// restore in reverse order.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/w32/types.h"

namespace w32::detail {
struct DebugCaptureSink;
}  // namespace w32::detail

namespace w32::testing {

// Switches every clock reading of the layer to a manual clock until destroyed, then restores
// the one that ran before. The manual clock moves only through Sleep (any thread), Advance and
// the counter step below; time is kept in nanoseconds.
//   - tick counts (GetTickCount, timeGetTime) start at `startTicks` and wrap at 2^32;
//   - the performance counter starts at startTicks x 10^6 and counts nanoseconds;
//   - the time-stamp counter starts at 0 and counts at the time-stamp rate (10^9 per second);
//   - the wall time starts at `wallSeconds` (seconds since 1970, UTC), 2001-09-09 01:46:40 by
//     default, and is shown in the process's time zone.
class ManualClock {
 public:
  explicit ManualClock(DWORD startTicks = 0x10000, std::int64_t wallSeconds = 1000000000);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(DWORD milliseconds);
  void AdvanceNanoseconds(std::uint64_t nanoseconds);

  // Time-stamp counter ticks per second (0 stops the counter).
  void SetTimeStampRate(std::uint64_t ticksPerSecond);
  // Moves the wall time without moving the other counts.
  void SetWallTime(std::int64_t seconds, std::uint32_t nanoseconds = 0);
  // Each performance-counter read moves the clock on by this many nanoseconds after reading
  // (0 by default), so that code spinning on the counter comes to an end.
  void SetCounterStep(std::uint64_t nanoseconds);

  // Nanoseconds the clock has moved since this object started it.
  std::uint64_t Elapsed() const;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Adds `offset` to the real clock's tick counts (so a test can run them across the 32-bit wrap).
class TickCountOffset {
 public:
  explicit TickCountOffset(DWORD offset);
  ~TickCountOffset();
  TickCountOffset(const TickCountOffset&) = delete;
  TickCountOffset& operator=(const TickCountOffset&) = delete;

 private:
  DWORD previous_;
};

// Makes LoadLibraryA fail for a module as if its file were missing. Handles already loaded
// stay valid.
class RemoveModule {
 public:
  explicit RemoveModule(std::string name);
  ~RemoveModule();
  RemoveModule(const RemoveModule&) = delete;
  RemoveModule& operator=(const RemoveModule&) = delete;

 private:
  std::string name_;
};

// Makes GetProcAddress fail for one export of a module.
class RemoveExport {
 public:
  RemoveExport(std::string module, std::string exportName);
  ~RemoveExport();
  RemoveExport(const RemoveExport&) = delete;
  RemoveExport& operator=(const RemoveExport&) = delete;

 private:
  std::string module_;
  std::string export_;
};

// One export of a test module.
struct FakeExport {
  const char* name;
  FARPROC proc;
};

// Registers a module of the test's own (a stand-in for a library the program loads) for the
// object's lifetime; it hides a registered module of the same name.
class AddModule {
 public:
  AddModule(std::string name, std::initializer_list<FakeExport> exports);
  ~AddModule();
  AddModule(const AddModule&) = delete;
  AddModule& operator=(const AddModule&) = delete;

 private:
  std::string name_;
};

// The number of loads of a module not yet matched by FreeLibrary (0 when unloaded or unknown).
int ModuleReferenceCount(const std::string& name);

// Puts the exit hook in throw mode: ExitProcess throws w32::ProcessExit{code}. On a thread
// started with _beginthread the exception ends that thread only, and the code is kept here.
class ThrowOnExit {
 public:
  ThrowOnExit();
  ~ThrowOnExit();
  ThrowOnExit(const ThrowOnExit&) = delete;
  ThrowOnExit& operator=(const ThrowOnExit&) = delete;

  // The code of the last ExitProcess on such a thread while this object lives, or -1.
  std::int64_t ThreadExitCode() const;

 private:
  bool previous_;
};

// Collects everything sent to OutputDebugStringA, from any thread, while it lives (the text
// then goes nowhere else).
class CaptureDebugOutput {
 public:
  CaptureDebugOutput();
  ~CaptureDebugOutput();
  CaptureDebugOutput(const CaptureDebugOutput&) = delete;
  CaptureDebugOutput& operator=(const CaptureDebugOutput&) = delete;

  std::string Text() const;
  void Clear();

 private:
  std::shared_ptr<detail::DebugCaptureSink> sink_;
  std::shared_ptr<detail::DebugCaptureSink> previous_;
};

}  // namespace w32::testing

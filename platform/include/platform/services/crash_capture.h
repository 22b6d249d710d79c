#pragma once
// What a crash report needs of the faulting process: the module and logical address of an
// address, the call stack from the faulting instruction, function names, a deliberate fault, and
// the per-thread alternate signal stack that lets a stack overflow be reported. The lookups that
// fill buffers of the caller's allocate nothing and take no lock a fault could hold but the
// loader's (which the unwinder takes too), so a fault handler may call them.

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/w32/crash.h"

namespace w32::crash {

struct ModuleAddress {
  char moduleFile[256] = {};  // the loaded object's file name, without its folder; empty when none
  unsigned section = 0;    // 1-based index of the loadable segment holding the address; 0 when none
  std::uint64_t offset = 0;  // from that segment's start
};
ModuleAddress FindModuleAddress(std::uint64_t address);

// Program counters from the faulting instruction outwards (the handler's own frames and the
// signal trampoline dropped), at most `capacity`. When the walk does not reach the faulting
// instruction (a smashed stack), the one pc is the context's Rip. Call from the filter.
std::size_t WalkFaultStack(const CONTEXT& context, std::uint64_t* pcs, std::size_t capacity);

// The demangled name of the function holding `pc` and pc's distance from its start: from the
// exported symbols, else from the full symbol table of the file holding pc (functions with
// internal linkage, and the ".cold", ".isra", ".constprop" clones an optimised build splits off,
// named as the compiler left them). False when neither covers it (a stripped file, no object).
// Every pc of a stack walk but the first is a return address: those are looked up one byte
// back, inside the call.
bool FunctionName(std::uint64_t pc, std::string& name, std::uint64_t& displacement,
                  bool returnAddress = false);
// The same lookup with the name as the symbol tables hold it (mangled), cut to fit `capacity`
// with its terminating zero.
bool RawFunctionName(std::uint64_t pc, char* name, std::size_t capacity,
                     std::uint64_t& displacement, bool returnAddress = false);
// A symbol's name as people read it: demangled when it is a mangled C++ name, else as it stands.
std::string ReadableName(const std::string& name);

// Stores to a page with no access: an access violation the sanitizers let through.
[[noreturn]] void FaultNow();

// True when the calling thread is the process's first thread.
bool OnMainThread();

// Gives the calling thread an alternate signal stack (1 MiB above a guard page) for as long as
// the object lives. The thread start makes one for every thread it begins.
class ThreadCrashStack {
 public:
  ThreadCrashStack();
  ~ThreadCrashStack();
  ThreadCrashStack(const ThreadCrashStack&) = delete;
  ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

 private:
  void* mapping_ = nullptr;
  std::size_t size_ = 0;
  stack_t previous_{};
};

}  // namespace w32::crash

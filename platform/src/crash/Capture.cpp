// The unhandled-exception filter over signals, and what a report needs of the faulting process:
// module and logical address, the stack from the faulting instruction, names, alternate stacks.

#include "platform/services/crash_capture.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace w32::crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kAltStackSize = 1u << 20;
constexpr std::uintptr_t kGuardReach = 64 * 1024;

std::mutex gInstallLock;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
bool gInstalled = false;
struct sigaction gSaved[kSignalCount];
std::atomic<pid_t> gReporting{0};
std::atomic<UINT> gErrorMode{0};

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// The lowest address of the calling thread's stack, 0 when unknown.
std::uintptr_t StackLow() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* base = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &base, &size) == 0;
  pthread_attr_destroy(&attributes);
  return known ? reinterpret_cast<std::uintptr_t>(base) : 0;
}

// Taken when the thread starts (and for the first thread at install): finding the first
// thread's stack reads a file and allocates, which a handler had better not do.
thread_local std::uintptr_t tStackLow = 0;

// A data address just below the thread's stack (where its guard lies) means the stack ran out.
bool InStackGuard(std::uintptr_t address) {
  const std::uintptr_t low = tStackLow != 0 ? tStackLow : StackLow();
  if (low == 0) return false;
  return address + kGuardReach >= low && address < low + PageSize();
}

DWORD CodeOf(int signal, int code, std::uintptr_t address) {
  switch (signal) {
    case SIGSEGV:
      // A sent signal (code 0 or below) carries no data address: it cannot be an overflow.
      return code > 0 && InStackGuard(address) ? EXCEPTION_STACK_OVERFLOW
                                               : EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
      return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                      : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: break;
      }
      break;
    default:
      break;
  }
  return EXCEPTION_SIGNAL_BASE + static_cast<DWORD>(signal);
}

void FillContext(const ucontext_t& uc, CONTEXT& context) {
  const greg_t* r = uc.uc_mcontext.gregs;
  auto g = [r](int index) { return static_cast<std::uint64_t>(r[index]); };
  context.Rax = g(REG_RAX);
  context.Rbx = g(REG_RBX);
  context.Rcx = g(REG_RCX);
  context.Rdx = g(REG_RDX);
  context.Rsi = g(REG_RSI);
  context.Rdi = g(REG_RDI);
  context.R8 = g(REG_R8);
  context.R9 = g(REG_R9);
  context.R10 = g(REG_R10);
  context.R11 = g(REG_R11);
  context.R12 = g(REG_R12);
  context.R13 = g(REG_R13);
  context.R14 = g(REG_R14);
  context.R15 = g(REG_R15);
  context.Rip = g(REG_RIP);
  context.Rsp = g(REG_RSP);
  context.Rbp = g(REG_RBP);
  context.EFlags = static_cast<DWORD>(g(REG_EFL));
  // The kernel packs CS, GS and FS into one word, 16 bits each from the bottom.
  const std::uint64_t segments = g(REG_CSGSFS);
  context.SegCs = static_cast<WORD>(segments);
  context.SegGs = static_cast<WORD>(segments >> 16);
  context.SegFs = static_cast<WORD>(segments >> 32);
}

void OnFault(int signal, siginfo_t* info, void* raw) {
  const int saved = errno;
  const pid_t self = gettid();
  pid_t expected = 0;
  if (!gReporting.compare_exchange_strong(expected, self)) {
    // A fault inside the report itself cannot be reported; another thread's fault waits for
    // the first report, after which the process ends.
    if (expected == self) _exit(128 + signal);
    for (;;) pause();
  }
  CONTEXT context{};
  FillContext(*static_cast<ucontext_t*>(raw), context);
  EXCEPTION_RECORD record{};
  const std::uintptr_t dataAddress =
      info->si_code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
  record.ExceptionCode = CodeOf(signal, info->si_code, dataAddress);
  record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
  record.Signal = signal;
  record.SignalCode = info->si_code;
  record.FaultAddress = reinterpret_cast<void*>(dataAddress);
  EXCEPTION_POINTERS pointers{&record, &context};
  if (LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load()) filter(&pointers);

  // Whatever the filter answered, the process ends by the original signal: a hardware fault
  // repeats on return, a sent signal (abort) is sent again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal);
  errno = saved;
}

ThreadCrashStack* gMainStack = nullptr;

// The loaded object holding an address, and the loadable segment it lies in.
struct LoadedObject {
  const char* file = "";  // as the loader names it: empty for the program itself
  bool program = false;
  std::uint64_t bias = 0;  // added to the file's addresses where it was loaded
  unsigned segment = 0;    // 1-based among the loadable segments
  std::uint64_t segmentStart = 0;
};

bool FindLoadedObject(std::uint64_t address, LoadedObject& object) {
  struct Search {
    std::uint64_t address;
    LoadedObject* object;
    bool hit = false;
    bool first = true;
  } search{address, &object};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& s = *static_cast<Search*>(data);
        const bool first = s.first;
        s.first = false;
        unsigned index = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_LOAD) continue;
          ++index;
          const std::uint64_t start = info->dlpi_addr + header.p_vaddr;
          if (s.address >= start && s.address - start < header.p_memsz) {
            s.hit = true;
            s.object->program = first;
            s.object->bias = info->dlpi_addr;
            s.object->segment = index;
            s.object->segmentStart = start;
            if (info->dlpi_name != nullptr) s.object->file = info->dlpi_name;
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.hit;
}

// `text` into `buffer` of `capacity` bytes, cut to fit its terminating zero.
void CopyCut(const char* text, std::size_t length, char* buffer, std::size_t capacity) {
  if (capacity == 0) return;
  const std::size_t count = length < capacity - 1 ? length : capacity - 1;
  std::memcpy(buffer, text, count);
  buffer[count] = '\0';
}

// Reads a record of `T` at `offset`, false when it does not lie wholly inside the file. Copied
// out, because a damaged file may place it at any alignment.
template <typename T>
bool ReadRecord(const unsigned char* bytes, std::size_t size, std::uint64_t offset, T& record) {
  if (offset > size || size - offset < sizeof(T)) return false;
  std::memcpy(&record, bytes + offset, sizeof(T));
  return true;
}

// The function of the file's full symbol table (`.symtab`) covering `address`, counted as the
// file's own headers count addresses; the innermost one when several do. Every offset is
// checked against the file: a damaged or stripped file gives no name, never a second fault.
bool FindInSymbolTable(const unsigned char* bytes, std::size_t size, std::uint64_t address,
                       char* name, std::size_t capacity, std::uint64_t& start) {
  ElfW(Ehdr) header;
  if (!ReadRecord(bytes, size, 0, header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(ElfW(Shdr))) {
    return false;
  }
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    ElfW(Shdr) table;
    if (!ReadRecord(bytes, size, header.e_shoff + std::uint64_t{i} * sizeof(ElfW(Shdr)), table)) {
      return false;
    }
    if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(ElfW(Sym))) continue;
    ElfW(Shdr) strings;
    if (table.sh_link >= header.e_shnum ||
        !ReadRecord(bytes, size,
                    header.e_shoff + std::uint64_t{table.sh_link} * sizeof(ElfW(Shdr)), strings) ||
        strings.sh_offset > size || size - strings.sh_offset < strings.sh_size ||
        table.sh_offset > size || size - table.sh_offset < table.sh_size) {
      return false;
    }
    const std::uint64_t count = table.sh_size / sizeof(ElfW(Sym));
    bool found = false;
    std::uint64_t best = 0;
    std::uint64_t bestName = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
      ElfW(Sym) symbol;
      std::memcpy(&symbol, bytes + table.sh_offset + k * sizeof(ElfW(Sym)), sizeof symbol);
      const unsigned type = ELF64_ST_TYPE(symbol.st_info);
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF) continue;
      const bool covers = symbol.st_size == 0
                              ? address == symbol.st_value
                              : address >= symbol.st_value &&
                                    address - symbol.st_value < symbol.st_size;
      if (!covers || (found && symbol.st_value <= best)) continue;
      if (symbol.st_name >= strings.sh_size) continue;
      found = true;
      best = symbol.st_value;
      bestName = symbol.st_name;
    }
    if (!found) return false;
    const char* text = reinterpret_cast<const char*>(bytes + strings.sh_offset + bestName);
    const void* end = std::memchr(text, '\0', strings.sh_size - bestName);
    if (end == nullptr || end == text) return false;
    CopyCut(text, static_cast<std::size_t>(static_cast<const char*>(end) - text), name, capacity);
    start = best;
    return true;
  }
  return false;
}

// Maps the file to read its symbol table, and lets it go again: only calls a signal handler
// may make.
bool SymbolTableName(const char* file, std::uint64_t address, char* name, std::size_t capacity,
                     std::uint64_t& start) {
  if (file[0] == '\0') return false;
  const int descriptor = open(file, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    close(descriptor);
    return false;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  close(descriptor);
  if (mapping == MAP_FAILED) return false;
  const bool found = FindInSymbolTable(static_cast<const unsigned char*>(mapping), size, address,
                                       name, capacity, start);
  munmap(mapping, size);
  return found;
}

}  // namespace

ThreadCrashStack::ThreadCrashStack() {
  tStackLow = StackLow();
  const std::size_t page = PageSize();
  size_ = kAltStackSize + page;
  void* mapping = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    size_ = 0;
    return;
  }
  // The lowest page stays inaccessible, so an overflow of the handler itself faults cleanly.
  mprotect(mapping, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(mapping) + page;
  stack.ss_size = kAltStackSize;
  stack.ss_flags = 0;
  stack_t previous{};
  if (sigaltstack(&stack, &previous) != 0) {
    munmap(mapping, size_);
    size_ = 0;
    return;
  }
  mapping_ = mapping;
  previous_ = previous;
}

ThreadCrashStack::~ThreadCrashStack() {
  if (mapping_ == nullptr) return;
  // Whoever had a stack before (a sanitizer's) gets it back and frees it in its own time.
  stack_t previous = previous_;
  if ((previous.ss_flags & SS_DISABLE) != 0 || previous.ss_sp == nullptr) {
    previous = stack_t{};
    previous.ss_flags = SS_DISABLE;
  }
  sigaltstack(&previous, nullptr);
  munmap(mapping_, size_);
}

ModuleAddress FindModuleAddress(std::uint64_t address) {
  ModuleAddress result;
  LoadedObject object;
  if (!FindLoadedObject(address, object)) return result;
  result.section = object.segment;
  result.offset = address - object.segmentStart;
  char path[4096];
  const char* file = object.file;
  if (file[0] == '\0') {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr) {
      file = info.dli_fname;
    }
  }
  if (file[0] == '\0' && object.program) {
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    file = path;
  }
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  CopyCut(file, std::strlen(file), result.moduleFile, sizeof result.moduleFile);
  return result;
}

std::size_t WalkFaultStack(const CONTEXT& context, std::uint64_t* pcs, std::size_t capacity) {
  if (capacity == 0) return 0;
  constexpr int kDepth = 256;
  void* frames[kDepth];
  const int count = backtrace(frames, kDepth);
  int start = -1;
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<std::uint64_t>(frames[i]) == context.Rip) {
      start = i;
      break;
    }
  }
  if (start < 0) {
    pcs[0] = context.Rip;
    return 1;
  }
  std::size_t written = 0;
  for (int i = start; i < count && written < capacity; ++i) {
    pcs[written++] = reinterpret_cast<std::uint64_t>(frames[i]);
  }
  return written;
}

bool RawFunctionName(std::uint64_t pc, char* name, std::size_t capacity,
                     std::uint64_t& displacement, bool returnAddress) {
  // A return address after a call that never returns lies past its function's end.
  const std::uint64_t inside = returnAddress && pc != 0 ? pc - 1 : pc;
  std::uint64_t start = 0;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(inside), &info) != 0 && info.dli_sname != nullptr &&
      info.dli_saddr != nullptr) {
    CopyCut(info.dli_sname, std::strlen(info.dli_sname), name, capacity);
    start = reinterpret_cast<std::uint64_t>(info.dli_saddr);
  } else {
    // Exported symbols leave out what has internal linkage (unnamed namespaces, static
    // functions, lambdas) and the clones the optimiser makes; the file's own table has them.
    LoadedObject object;
    if (!FindLoadedObject(inside, object)) return false;
    // The program's own link opens its file even when it was replaced or deleted since.
    const char* file = object.program ? "/proc/self/exe" : object.file;
    std::uint64_t fileStart = 0;
    if (!SymbolTableName(file, inside - object.bias, name, capacity, fileStart)) return false;
    start = fileStart + object.bias;
  }
  displacement = pc - start;
  return true;
}

std::string ReadableName(const std::string& name) {
  if (name.compare(0, 2, "_Z") != 0) return name;
  int status = 0;
  char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string result = status == 0 && plain != nullptr ? std::string(plain) : name;
  std::free(plain);
  return result;
}

bool FunctionName(std::uint64_t pc, std::string& name, std::uint64_t& displacement,
                  bool returnAddress) {
  char raw[4096];
  if (!RawFunctionName(pc, raw, sizeof raw, displacement, returnAddress)) return false;
  name = ReadableName(raw);
  return true;
}

void FaultNow() {
  static void* page = mmap(nullptr, PageSize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
  // Only a handler that returned past the store gets here.
  abort();
}

bool OnMainThread() { return gettid() == getpid(); }

}  // namespace w32::crash

namespace w32 {

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  std::lock_guard<std::mutex> lock(crash::gInstallLock);
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = crash::gFilter.load();
  if (filter != nullptr && !crash::gInstalled) {
    // The unwinder's library loads on first use: load it now, not inside a fault.
    void* warm[4];
    backtrace(warm, 4);
    if (crash::gMainStack == nullptr && crash::OnMainThread()) {
      crash::gMainStack = new crash::ThreadCrashStack();
    }
    struct sigaction action {};
    action.sa_sigaction = crash::OnFault;
    // Not deferred: a fault inside the report must reach the handler, which ends the process,
    // instead of the kernel's forced default.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < crash::kSignalCount; ++i) {
      sigaction(crash::kSignals[i], &action, &crash::gSaved[i]);
    }
    crash::gInstalled = true;
  } else if (filter == nullptr && crash::gInstalled) {
    for (std::size_t i = 0; i < crash::kSignalCount; ++i) {
      sigaction(crash::kSignals[i], &crash::gSaved[i], nullptr);
    }
    crash::gInstalled = false;
  }
  crash::gFilter.store(filter);
  return previous;
}

UINT SetErrorMode(UINT mode) { return crash::gErrorMode.exchange(mode); }

}  // namespace w32

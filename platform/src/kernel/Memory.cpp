// Address-space queries and page protection over the kernel's mapping list.

#include "platform/w32/memory.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/w32/kernel.h"

namespace w32 {
namespace {

// The top of the user address space on the 64-bit targets the program is built for.
constexpr std::uintptr_t kUserSpaceTop = std::uintptr_t{1} << 47;

// One line of the kernel's list. The range is half-open: `end` is the first address past the
// mapping.
struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  int prot = 0;
  bool shared = false;
  bool file = false;
};

// Reads the list afresh on each call, so later mappings and protection changes show up. The kernel
// lists mappings by ascending address, which VirtualQuery relies on. The result is empty when the
// list cannot be opened.
std::vector<Mapping> ReadMappings() {
  std::vector<Mapping> mappings;
  // The kernel's own list, not a file of the program's data: no path resolution.
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return mappings;
  char line[4096 + 256];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char perms[8] = {};
    unsigned long long offset = 0;
    unsigned long long inode = 0;
    int pathStart = 0;
    // Five conversions count: start, end, permissions, offset and inode. The skipped device field
    // and %n add nothing to the result.
    if (std::sscanf(line, "%llx-%llx %7s %llx %*s %llu %n", &start, &end, perms, &offset, &inode,
                    &pathStart) < 5) {
      continue;
    }
    Mapping m;
    m.start = static_cast<std::uintptr_t>(start);
    m.end = static_cast<std::uintptr_t>(end);
    if (perms[0] == 'r') m.prot |= PROT_READ;
    if (perms[1] == 'w') m.prot |= PROT_WRITE;
    if (perms[2] == 'x') m.prot |= PROT_EXEC;
    m.shared = perms[3] == 's';
    // Anonymous memory, such as heap and stack, is listed with inode 0.
    m.file = inode != 0;
    mappings.push_back(m);
  }
  std::fclose(maps);
  return mappings;
}

struct Range {
  std::uintptr_t start;
  std::uintptr_t end;
};

// Called by dl_iterate_phdr once for each loaded object; returning 0 keeps the iteration going.
int CollectSegments(dl_phdr_info* info, std::size_t, void* data) {
  auto* ranges = static_cast<std::vector<Range>*>(data);
  const long page = sysconf(_SC_PAGESIZE);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD || header.p_memsz == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    const std::uintptr_t end = start + header.p_memsz;
    const auto mask = static_cast<std::uintptr_t>(page - 1);
    // Widened to whole pages, as the loader maps them: with 4096-byte pages, 0x1234 to 0x1334
    // becomes 0x1000 to 0x2000.
    ranges->push_back(Range{start & ~mask, (end + mask) & ~mask});
  }
  return 0;
}

// Any overlap is enough, because one segment can be split into several mappings with different
// protections. Ranges that merely touch do not overlap.
bool IsImage(const Mapping& m, const std::vector<Range>& segments) {
  for (const Range& r : segments) {
    if (m.start < r.end && r.start < m.end) return true;
  }
  return false;
}

// Windows has no write-only protection, so a writable mapping is reported as readable too.
DWORD ProtectFromProt(int prot) {
  const bool r = (prot & PROT_READ) != 0;
  const bool w = (prot & PROT_WRITE) != 0;
  if ((prot & PROT_EXEC) != 0) {
    if (w) return PAGE_EXECUTE_READWRITE;
    return r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  }
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

// Matches whole values, so a protection combined with modifier bits such as PAGE_GUARD is refused.
// The copy-on-write kinds become plain writable ones and are reported as such by a later query.
bool ProtFromProtect(DWORD protect, int& prot) {
  switch (protect) {
    case PAGE_NOACCESS: prot = PROT_NONE; return true;
    case PAGE_READONLY: prot = PROT_READ; return true;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: prot = PROT_READ | PROT_WRITE; return true;
    case PAGE_EXECUTE: prot = PROT_EXEC; return true;
    case PAGE_EXECUTE_READ: prot = PROT_READ | PROT_EXEC; return true;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: prot = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
    default: return false;
  }
}

std::uintptr_t PageMask() { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE) - 1); }

}  // namespace

SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* buffer, SIZE_T length) {
  if (buffer == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t base = where & ~PageMask();
  const std::vector<Mapping> mappings = ReadMappings();
  const Mapping* next = nullptr;
  for (const Mapping& m : mappings) {
    // Earlier mappings all ended at or below the address, so it lies in the gap before this one.
    if (where < m.start) {
      next = &m;
      break;
    }
    if (where < m.end) {
      std::vector<Range> segments;
      dl_iterate_phdr(CollectSegments, &segments);
      *buffer = MEMORY_BASIC_INFORMATION{};
      buffer->BaseAddress = reinterpret_cast<LPVOID>(base);
      buffer->AllocationBase = reinterpret_cast<LPVOID>(m.start);
      buffer->Protect = ProtectFromProt(m.prot);
      buffer->AllocationProtect = buffer->Protect;
      // Counted from the queried page, not the mapping's start: for a mapping 0x10000 to 0x14000,
      // address 0x11234 gives base 0x11000 and size 0x3000.
      buffer->RegionSize = m.end - base;
      buffer->State = MEM_COMMIT;
      // The image test comes first: a module's file-backed parts would otherwise count as
      // MEM_MAPPED and its zero-filled data as MEM_PRIVATE.
      buffer->Type = IsImage(m, segments) ? MEM_IMAGE : (m.file ? MEM_MAPPED : MEM_PRIVATE);
      return sizeof(MEMORY_BASIC_INFORMATION);
    }
  }
  if (next == nullptr && where >= kUserSpaceTop) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *buffer = MEMORY_BASIC_INFORMATION{};
  buffer->BaseAddress = reinterpret_cast<LPVOID>(base);
  // With no mapping above, the check before has kept the address below the top, so the subtraction
  // cannot wrap.
  buffer->RegionSize = (next != nullptr ? next->start : kUserSpaceTop) - base;
  buffer->State = MEM_FREE;
  buffer->Protect = PAGE_NOACCESS;
  return sizeof(MEMORY_BASIC_INFORMATION);
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect) {
  int prot = 0;
  if (!ProtFromProtect(newProtect, prot) || oldProtect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MEMORY_BASIC_INFORMATION info{};
  // Queried before mprotect, since the old protection can no longer be read afterwards.
  if (VirtualQuery(address, &info, sizeof info) == 0 || info.State != MEM_COMMIT) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t first = where & ~PageMask();
  // Every page touched is included: address 0x1FFF with size 2 covers 0x1000 to 0x3000. Size 0
  // counts as one byte, so the range is not empty.
  const std::uintptr_t last = (where + (size == 0 ? 1 : size) + PageMask()) & ~PageMask();
  if (mprotect(reinterpret_cast<void*>(first), last - first, prot) != 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  *oldProtect = info.Protect;
  return TRUE;
}

}  // namespace w32

// File mappings: read-only views of whole files, and process-local blocks of memory (named or
// not) standing in for the system's page-file-backed mappings.

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/src/files/FileFaults.h"
#include "platform/src/files/FileObjects.h"
#include "platform/src/kernel/Handles.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace w32 {
namespace {

// The mapped bytes; unmapped when the last handle and the last view are gone.
class Region {
 public:
  // Takes over a mapping made by mmap. `base` and `size` must be the ones mmap was called with, as
  // the destructor unmaps exactly that range.
  Region(void* base, std::size_t size, bool writable)
      : base_(base), size_(size), writable_(writable) {}
  ~Region() { ::munmap(base_, size_); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  char* base() const { return static_cast<char*>(base_); }
  std::size_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  void* base_;
  std::size_t size_;
  bool writable_;
};

// A handle's share in the region. Closing the handle drops this share only; views still open keep
// the bytes mapped.
class MappingObject : public w32::detail::KernelObject {
 public:
  explicit MappingObject(std::shared_ptr<Region> region) : region(std::move(region)) {}
  std::shared_ptr<Region> region;
};

// `named` finds blocks by name without keeping them alive, while each entry in `views` owns a
// share. `lock` guards both tables, not the mapped bytes.
struct MappingTables {
  std::mutex lock;
  // Weak, so a name stops working once the last handle and view are gone. The dead entry stays
  // until the same name is created again and replaces it.
  std::unordered_map<std::string, std::weak_ptr<Region>> named;
  // Several views of one block share an address, so each view is one entry.
  std::unordered_multimap<const void*, std::shared_ptr<Region>> views;
};

MappingTables& Tables() {
  static MappingTables tables;
  return tables;
}

std::shared_ptr<Region> NewBlock(std::uint64_t size) {
  // Matters where size_t has 32 bits: the cast below would otherwise cut a larger size down and
  // map too little.
  if (size > SIZE_MAX) return nullptr;
  // Anonymous pages come zeroed; a size the system cannot give fails here instead of at the
  // first touch.
  void* base = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  return std::make_shared<Region>(base, static_cast<std::size_t>(size), true);
}

// The lock is held from the look-up to the insertion, so two threads creating the same name end up
// with one block.
HANDLE CreateBlock(std::uint64_t size, LPCSTR name) {
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  MappingTables& tables = Tables();
  std::unique_lock guard(tables.lock);
  if (name != nullptr) {
    auto it = tables.named.find(name);
    if (it != tables.named.end()) {
      // Taking a share here keeps the block alive from now on. An existing block keeps its own
      // size: asking for 65536 bytes under the name of a 4096-byte block returns the 4096-byte
      // one. When the last owner has gone, lock() gives null and a new block is made below.
      if (std::shared_ptr<Region> existing = it->second.lock()) {
        guard.unlock();
        const HANDLE handle =
            w32::detail::RegisterHandle(std::make_shared<MappingObject>(std::move(existing)));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
      }
    }
  }
  std::shared_ptr<Region> region = NewBlock(size);
  if (region == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (name != nullptr) tables.named[name] = region;
  guard.unlock();
  const HANDLE handle = w32::detail::RegisterHandle(std::make_shared<MappingObject>(std::move(region)));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

// Maps the whole file whatever `maximumSize` says; the size is only checked against the file's
// length.
HANDLE MapFile(HANDLE file, DWORD protect, std::uint64_t maximumSize) {
  auto object = w32::detail::LookupHandleAs<plat::detail::FileObject>(file);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (protect != PAGE_READONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Comes after the checks of handle and protection, so a call that would fail anyway does not use
  // up the fault.
  if (DWORD error; plat::detail::TakeMappingFault(error)) {
    SetLastError(error);
    return nullptr;
  }
  struct stat st;
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file gets its own error code here.
  if (fileSize == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  // A mapping that can only be read cannot make the file longer, so a size beyond its end is
  // refused.
  if (maximumSize > fileSize || fileSize > SIZE_MAX) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The mapping outlives the descriptor, so the file handle may be closed while the region is in
  // use.
  void* base = ::mmap(nullptr, static_cast<std::size_t>(fileSize), PROT_READ, MAP_PRIVATE,
                      object->fd(), 0);
  if (base == MAP_FAILED) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto region = std::make_shared<Region>(base, static_cast<std::size_t>(fileSize), false);
  const HANDLE handle = w32::detail::RegisterHandle(std::make_shared<MappingObject>(std::move(region)));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

}  // namespace

// INVALID_HANDLE_VALUE as the file asks for a block of memory, which needs a size above 0. With a
// real file a size of 0 is fine, and `name` is not used.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES /*security*/, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name) {
  const std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (file == INVALID_HANDLE_VALUE) {
    if (protect != PAGE_READWRITE && protect != PAGE_READONLY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return CreateBlock(size, name);
  }
  return MapFile(file, protect, size);
}

// Maps nothing new: a view is an address inside the region, plus an entry in `views` that keeps
// the region alive. Each successful call therefore needs its own UnmapViewOfFile. `bytesToMap` is
// only checked, and 0 passes.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                     DWORD fileOffsetLow, SIZE_T bytesToMap) {
  auto object = w32::detail::LookupHandleAs<MappingObject>(mapping);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::shared_ptr<Region>& region = object->region;
  if ((desiredAccess & FILE_MAP_WRITE) != 0 && !region->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::uint64_t offset = (static_cast<std::uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
  // The offset is tested first, so the subtraction cannot wrap, and no sum is formed that could
  // overflow. In a region of 4096 bytes, offset 4000 allows 96 bytes and refuses 97.
  if (offset >= region->size() || bytesToMap > region->size() - offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  char* view = region->base() + offset;
  MappingTables& tables = Tables();
  {
    std::lock_guard guard(tables.lock);
    tables.views.emplace(view, region);
  }
  SetLastError(ERROR_SUCCESS);
  return view;
}

// Needs the exact address that MapViewOfFile returned; one further inside the view is not found.
BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  // Must stay declared before `guard`: locals are destroyed in reverse order, so the lock is
  // released first and a slow munmap does not hold up other threads.
  std::shared_ptr<Region> released;  // unmapped after the lock is let go
  MappingTables& tables = Tables();
  std::lock_guard guard(tables.lock);
  // With several views at one address any entry will do, since they all share the same region.
  auto it = tables.views.find(baseAddress);
  if (it == tables.views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  released = std::move(it->second);
  tables.views.erase(it);
  return TRUE;
}

}  // namespace w32

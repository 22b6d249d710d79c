#include "platform/src/kernel/Handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/w32/kernel.h"

namespace w32::detail {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Values are never reused, so an old handle cannot reach a newer object. They start above
  // the small numbers and step by 4 as Windows handles do.
  std::uintptr_t next = 0x100;
};

HandleTable& Table() {
  // Never destroyed: a detached thread may still close its handle while the process exits.
  static HandleTable& table = *new HandleTable;
  return table;
}

thread_local DWORD tLastError = ERROR_SUCCESS;

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  const std::uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> released;  // destroyed outside the lock
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) return false;
  released = std::move(it->second);
  table.objects.erase(it);
  return true;
}

}  // namespace w32::detail

namespace w32 {

DWORD GetLastError() { return detail::tLastError; }

void SetLastError(DWORD error) { detail::tLastError = error; }

BOOL CloseHandle(HANDLE handle) {
  if (!detail::ReleaseHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace w32

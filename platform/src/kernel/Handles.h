#pragma once
// The table of kernel objects behind HANDLE values. Handles are small numbers, never pointers to
// the objects, so a stale or doubly closed handle is detected instead of dereferenced.

#include <memory>

#include "platform/w32/types.h"

namespace w32::detail {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Enters the object in the table and returns its new handle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes the handle; false when it was not open.
bool ReleaseHandle(HANDLE handle);

}  // namespace w32::detail

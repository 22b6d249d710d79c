#pragma once
// Kernel objects of the file layer, shared by the file calls and the mappings.

#include <ctime>
#include <string>

#include "platform/src/kernel/Handles.h"

namespace plat::detail {

// An open file: owns its descriptor.
class FileObject : public w32::detail::KernelObject {
 public:
  explicit FileObject(int fd) : fd_(fd) {}
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

// FILETIME of a file time: s * 10^7 + ns / 100 + 116444736000000000, pinned to the range.
w32::FILETIME ToFileTime(const timespec& time);

}  // namespace plat::detail

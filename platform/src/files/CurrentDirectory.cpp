// The process's own record of current-directory changes.
//
// Remembered resolutions of relative paths hold only in the directory they were made in. Asking
// the kernel which directory is current would cost a system call on every open, so instead every
// change of directory in the process is counted here: the C library's `chdir` and `fchdir` are
// defined below, and a definition in the program takes the place of the C library's for every
// caller, the C++ library's `std::filesystem::current_path` included. Only a change made by a
// bare system call (or in a process that shares its file-system context through `clone`) goes
// unseen; nothing in this program does either.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/src/files/Resolver.h"

namespace plat::detail {
namespace {

std::atomic<std::uint64_t> gDirectoryChanges{0};

// Counted after the change: a walk that began before it and saw the new directory part-way
// carries the old count, which no later look-up matches.
int Counted(long result) {
  gDirectoryChanges.fetch_add(1, std::memory_order_acq_rel);
  return static_cast<int>(result);
}

}  // namespace

std::uint64_t CurrentDirectoryChanges() {
  return gDirectoryChanges.load(std::memory_order_acquire);
}

}  // namespace plat::detail

extern "C" int chdir(const char* path) noexcept {
  return plat::detail::Counted(::syscall(SYS_chdir, path));
}

extern "C" int fchdir(int fd) noexcept {
  return plat::detail::Counted(::syscall(SYS_fchdir, fd));
}

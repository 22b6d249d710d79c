// GetSystemDirectoryA and its test override. Nothing is installed into a system folder on this
// platform; the program's own folder plays its part, so that a file named without a folder by
// the layer (the display driver is the program itself) is found there.

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/faults_files.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace plat::detail {
namespace {

struct SystemFolder {
  std::mutex lock;
  std::vector<std::string> overrides;
};

SystemFolder& State() {
  static auto* state = new SystemFolder;
  return *state;
}

// The program's folder, without a trailing separator; empty when it cannot be had.
std::string ProgramFolder() {
  char program[4096] = {};
  const w32::DWORD length = w32::GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) return {};
  std::string path(program, length);
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

}  // namespace
}  // namespace plat::detail

namespace w32 {

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  std::string folder;
  {
    plat::detail::SystemFolder& s = plat::detail::State();
    std::lock_guard guard(s.lock);
    if (!s.overrides.empty()) folder = s.overrides.back();
  }
  if (folder.empty()) folder = plat::detail::ProgramFolder();
  if (folder.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const auto length = static_cast<UINT>(folder.size());
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return length;
}

}  // namespace w32

namespace plat::testing {

SystemDirectory::SystemDirectory(std::string folder) {
  detail::SystemFolder& s = detail::State();
  std::lock_guard guard(s.lock);
  s.overrides.push_back(std::move(folder));
}

SystemDirectory::~SystemDirectory() {
  detail::SystemFolder& s = detail::State();
  std::lock_guard guard(s.lock);
  s.overrides.pop_back();
}

}  // namespace plat::testing

/*
 * Gathers file, folder and Windows-version helpers on top of the plat and w32 layers. Both public
 * read functions cap the length and pass through ReadFileBytes, differing in whether they ask for
 * the `longer` flag. The version tests fill their cached answers through QueryVersion, and
 * SetDataFolder relies on one of them to decide whether it may change gDataFolder. The caches and
 * the folder are plain globals without a lock.
 */
#include "base/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <sys/stat.h>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "base/PathUtils.h"

namespace Wexo {
namespace {

// FILETIME of 1970-01-01 00:00 UTC, in 100 ns steps since 1601.
constexpr std::int64_t kUnixEpochFileTime = 116444736000000000;

// `asked` is set after a successful query, so a failed one is not remembered as an answer.
struct VersionAnswer {
  bool asked = false;
  bool value = false;
};

VersionAnswer gWindows9x;
VersionAnswer gWindows6OrLater;

// Fills the version record, extended first, plain second; false when both requests fail.
bool QueryVersion(w32::OSVERSIONINFOEXA& info) {
  info = {};
  // GetVersionExA reads this size to learn which structure it was given, so it must be set before
  // each call.
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOEXA_SIZE;
  if (w32::GetVersionExA(reinterpret_cast<w32::OSVERSIONINFOA*>(&info))) return true;
  info = {};
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  return w32::GetVersionExA(reinterpret_cast<w32::OSVERSIONINFOA*>(&info)) != 0;
}

}  // namespace

std::string gDataFolder;

void MakeDirectories(const std::string& path) {
  // Each separator, of either kind, ends a prefix: "a/b/c" creates "a", then "a/b", and the call
  // after the loop creates the full path.
  for (std::size_t cut = path.find_first_of("\\/"); cut != std::string::npos;
       cut = path.find_first_of("\\/", cut + 1)) {
    plat::mkdir(path.substr(0, cut).c_str());
  }
  plat::mkdir(path.c_str());
}

namespace {

// The platform's bounded read, in the framework's int32 lengths.
bool ReadFileBytes(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                   std::int32_t& length, bool* longer) {
  std::size_t got = 0;
  if (!plat::ReadFileHead(path, most, data, got, longer)) return false;
  // The cast cannot lose anything, since both callers cap `most` at INT32_MAX.
  length = static_cast<std::int32_t>(got);
  return true;
}

}  // namespace

bool ReadWholeFileBytes(const char* path, std::unique_ptr<std::uint8_t[]>& data,
                        std::int32_t& length, std::size_t most) {
  return ReadFileBytes(path, std::min<std::size_t>(most, INT32_MAX), data, length, nullptr);
}

bool ReadFileHeadBytes(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                       std::int32_t& length, bool& longer) {
  return ReadFileBytes(path, std::min<std::size_t>(most, INT32_MAX), data, length, &longer);
}

bool DeleteDirectoryTree(const std::string& path) {
  // Refuses an empty path and one-character paths such as "/" or ".".
  if (path.size() < 2) return false;
  const std::string folder = EnsureTrailingSlash(path);
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA((folder + "*.*").c_str(), &entry);
  if (search == w32::INVALID_HANDLE_VALUE) return false;

  bool result = true;
  do {
    const std::string name = entry.cFileName;
    // These two entries must be skipped, or the recursion would re-enter this folder and climb
    // into its parent. In a do-while loop, continue still runs the FindNextFileA condition, so the
    // search moves on.
    if (name == "." || name == "..") continue;
    // A link is never followed: it is removed like a file, whatever it points to.
    const bool isFolder = (entry.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (entry.dwFileAttributes & w32::FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    const bool deleted =
        isFolder ? DeleteDirectoryTree(folder + name) : w32::DeleteFileA((folder + name).c_str()) != 0;
    // A failure is remembered but does not stop the loop, so the remaining entries are still
    // deleted.
    if (!deleted) result = false;
  } while (w32::FindNextFileA(search, &entry));
  // Closed before the rmdir below, because on Windows an open search handle can keep the folder
  // from being removed.
  w32::FindClose(search);

  if (plat::rmdir(path.c_str()) != 0) result = false;
  return result;
}

std::int64_t GetFileModifiedTime(const std::string& path) {
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA(path.c_str(), &entry);
  if (search == w32::INVALID_HANDLE_VALUE) return 0;
  w32::FindClose(search);
  const std::int64_t fileTime = static_cast<std::int64_t>(
      (std::uint64_t{entry.ftLastWriteTime.dwHighDateTime} << 32) | entry.ftLastWriteTime.dwLowDateTime);
  // One second is 10,000,000 steps of 100 ns, so a file time of 116444736010000000 gives 1.
  return (fileTime - kUnixEpochFileTime) / 10000000;
}

bool IsWindows9x() {
  if (!gWindows9x.asked) {
    w32::OSVERSIONINFOEXA info;
    // Without an answer the result is false for this call, and the next call asks again.
    if (!QueryVersion(info)) return false;
    gWindows9x.value = info.dwPlatformId == w32::VER_PLATFORM_WIN32_WINDOWS;
    gWindows9x.asked = true;
  }
  return gWindows9x.value;
}

bool IsWindows6OrLater() {
  if (!gWindows6OrLater.asked) {
    w32::OSVERSIONINFOEXA info;
    if (!QueryVersion(info)) return false;
    // Version 5.1 (Windows XP) gives false, 6.0 (Windows Vista) gives true.
    gWindows6OrLater.value = info.dwMajorVersion > 5;
    gWindows6OrLater.asked = true;
  }
  return gWindows6OrLater.value;
}

const std::string& GetDataFolder() { return gDataFolder; }

void SetDataFolder(const std::string& folder) {
  // On older systems, or when the version query fails, the call leaves the folder unchanged.
  if (!IsWindows6OrLater()) return;
  gDataFolder = EnsureTrailingSlash(folder);
}

const char* NonFileKind(const char* path) {
  struct ::stat info{};
  // A null path and a failed stat also return null, so null does not prove that a regular file
  // exists.
  if (path == nullptr || plat::stat(path, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
  if (S_ISFIFO(info.st_mode)) return "a named pipe";
  if (S_ISDIR(info.st_mode)) return "a folder";
  return "a device or socket";
}

FolderPathFunction LoadFolderPathFunction(const char* library) {
  FolderPathFunction result;
  const w32::HMODULE module = w32::LoadLibraryA(library);
  if (module == nullptr) return result;
  const w32::FARPROC entry = w32::GetProcAddress(module, "SHGetFolderPathA");
  if (entry == nullptr) {
    w32::FreeLibrary(module);
    return result;
  }
  result.function = reinterpret_cast<w32::SHGetFolderPathAFunction>(entry);
  // The module is handed over still loaded, because the function pointer is valid only until it is
  // freed.
  result.module = module;
  return result;
}

}  // namespace Wexo

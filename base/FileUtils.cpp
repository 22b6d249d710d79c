#include "base/FileUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "base/PathUtils.h"

namespace Wexo {
namespace {

// FILETIME of 1970-01-01 00:00 UTC, in 100 ns steps since 1601.
constexpr std::int64_t kUnixEpochFileTime = 116444736000000000;

struct VersionAnswer {
  bool asked = false;
  bool value = false;
};

VersionAnswer gWindows9x;
VersionAnswer gWindows6OrLater;

// Fills the version record, extended first, plain second; false when both requests fail.
bool QueryVersion(w32::OSVERSIONINFOEXA& info) {
  info = {};
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOEXA_SIZE;
  if (w32::GetVersionExA(reinterpret_cast<w32::OSVERSIONINFOA*>(&info))) return true;
  info = {};
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  return w32::GetVersionExA(reinterpret_cast<w32::OSVERSIONINFOA*>(&info)) != 0;
}

}  // namespace

std::string gDataFolder;

void MakeDirectories(const std::string& path) {
  for (std::size_t cut = path.find_first_of("\\/"); cut != std::string::npos;
       cut = path.find_first_of("\\/", cut + 1)) {
    plat::mkdir(path.substr(0, cut).c_str());
  }
  plat::mkdir(path.c_str());
}

namespace {

// True for a regular file; otherwise false with errno telling what lies there instead: a folder
// (EISDIR), a pipe or a socket, which have no length to read by (ESPIPE), or a device (ENODEV).
bool IsRegularFile(const struct ::stat& info) {
  if (S_ISREG(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) ? ESPIPE : ENODEV;
  return false;
}

// The reader behind both: `most` bytes at most; a file longer than that is an error (EFBIG)
// unless `longer` is given, which then tells of it.
bool ReadFileBytes(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                   std::int32_t& length, bool* longer) {
  if (path == nullptr) {
    errno = ENOENT;
    return false;
  }
  // The kind of file is asked before the open: opening a pipe to read waits for a writer, and
  // one that never comes would hold the program there for good.
  struct ::stat info{};
  if (plat::stat(path, &info) != 0) return false;
  if (!IsRegularFile(info)) return false;
  std::FILE* file = plat::fopen(path, "rb");
  if (file == nullptr) return false;
  struct Closer {
    std::FILE* f;
    ~Closer() {
      const int error = errno;  // the answer's errno, not the close's
      std::fclose(f);
      errno = error;
    }
  } closer{file};
  // Unbuffered, the read below goes straight into our buffer: no stream buffer to allocate,
  // fill and copy from.
  if (std::setvbuf(file, nullptr, _IONBF, 0) != 0) return false;
  // Asked again of what was opened, in case the name was given to something else meanwhile.
  if (plat::fstat(file, &info) != 0 || !IsRegularFile(info)) return false;
  if (info.st_size < 0 || (longer == nullptr && static_cast<std::uint64_t>(info.st_size) > most)) {
    errno = EFBIG;
    return false;
  }
  const bool cut = static_cast<std::uint64_t>(info.st_size) > most;
  const auto size = cut ? most : static_cast<std::size_t>(info.st_size);
  std::unique_ptr<std::uint8_t[]> bytes;
  if (size > 0) {
    bytes.reset(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) {
      errno = ENOMEM;
      return false;
    }
  }
  // A file that shrank since the size was taken ends early; one that grew is read no further
  // than the size.
  const std::size_t got = size > 0 ? std::fread(bytes.get(), 1, size, file) : 0;
  if (std::ferror(file)) return false;
  if (got == 0) bytes.reset();
  data = std::move(bytes);
  length = static_cast<std::int32_t>(got);
  if (longer != nullptr) *longer = cut;
  return true;
}

}  // namespace

bool ReadWholeFileBytes(const char* path, std::unique_ptr<std::uint8_t[]>& data,
                        std::int32_t& length) {
  return ReadFileBytes(path, INT32_MAX, data, length, nullptr);
}

bool ReadFileHeadBytes(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                       std::int32_t& length, bool& longer) {
  return ReadFileBytes(path, std::min<std::size_t>(most, INT32_MAX), data, length, &longer);
}

bool DeleteDirectoryTree(const std::string& path) {
  if (path.size() < 2) return false;
  const std::string folder = EnsureTrailingSlash(path);
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA((folder + "*.*").c_str(), &entry);
  if (search == w32::INVALID_HANDLE_VALUE) return false;

  bool result = true;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    // A link is never followed: it is removed like a file, whatever it points to.
    const bool isFolder = (entry.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (entry.dwFileAttributes & w32::FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    const bool deleted =
        isFolder ? DeleteDirectoryTree(folder + name) : w32::DeleteFileA((folder + name).c_str()) != 0;
    if (!deleted) result = false;
  } while (w32::FindNextFileA(search, &entry));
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
  return (fileTime - kUnixEpochFileTime) / 10000000;
}

bool IsWindows9x() {
  if (!gWindows9x.asked) {
    w32::OSVERSIONINFOEXA info;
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
    gWindows6OrLater.value = info.dwMajorVersion > 5;
    gWindows6OrLater.asked = true;
  }
  return gWindows6OrLater.value;
}

std::string GetDataFolder() { return gDataFolder; }

void SetDataFolder(const std::string& folder) {
  if (!IsWindows6OrLater()) return;
  gDataFolder = EnsureTrailingSlash(folder);
}

const char* NonFileKind(const char* path) {
  struct ::stat info{};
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
  result.module = module;
  return result;
}

}  // namespace Wexo

#pragma once
// Directories, file times, the Windows version tests and the application data folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/w32/modules.h"

namespace Wexo {

// The folder user files are written under, ending in a separator once set; empty until
// SetDataFolder. Files meant for it land in the current directory while it is empty.
extern std::string gDataFolder;

// Creates every folder along the path, shortest first; folders that exist are fine and other
// failures are ignored.
void MakeDirectories(const std::string& path);

// Deletes the folder with everything below it. A symbolic link inside is deleted as a link;
// what it points to is left alone. True only when everything, the folder included, was deleted.
bool DeleteDirectoryTree(const std::string& path);

// Reads a whole file as raw bytes ("rb", no line-end translation) through the platform's path
// resolver, never through the pack layer: plat::ReadFileHead, which tells what a false answer's
// errno means. A file longer than `most` (at most INT32_MAX) gives false with EFBIG, and nothing
// of it is read.
bool ReadWholeFileBytes(const char* path, std::unique_ptr<std::uint8_t[]>& data,
                        std::int32_t& length, std::size_t most = INT32_MAX);
// As ReadWholeFileBytes, but no more than the first `most` bytes (at most INT32_MAX): `longer`
// then tells whether the file holds more. A file of any length can be read so.
bool ReadFileHeadBytes(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                       std::int32_t& length, bool& longer);

// What lies at `path` when something other than a regular file does, for a message that names
// it ("a named pipe", "a folder", "a device or socket"); null for a regular file or nothing.
const char* NonFileKind(const char* path);

// Last-write time in whole seconds since 1970-01-01 00:00 UTC; 0 when no file matches.
std::int64_t GetFileModifiedTime(const std::string& path);

// Answers of the system's version record, asked once (again after a failed request).
bool IsWindows9x();
bool IsWindows6OrLater();

const std::string& GetDataFolder();
// Takes the folder, with '\\' appended when it lacks a final separator; only on Windows 6 or
// later.
void SetDataFolder(const std::string& folder);

struct FolderPathFunction {
  w32::SHGetFolderPathAFunction function = nullptr;
  w32::HMODULE module = nullptr;
};

// Loads the library and looks up its "SHGetFolderPathA". Without the library, or without the
// export (the library is then freed), both fields are null. The caller frees `module`.
FolderPathFunction LoadFolderPathFunction(const char* library);

}  // namespace Wexo

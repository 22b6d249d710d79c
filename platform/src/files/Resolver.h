#pragma once
// The path resolver: turns a Windows-shaped path into the path of the file on this system,
// matching each component against the directory's listing without regard to case. Listings are
// cached per directory (by device and inode), shared between threads, and reloaded when the
// directory's modification time changes or the layer itself creates or deletes an entry.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/w32/types.h"

namespace plat::detail {

struct ResolvedPath {
  std::string path;            // relative to the current directory unless the input was absolute
  bool parentExists = false;   // every directory above the last component exists
};

// ERROR_SUCCESS, or the error of the path itself (see SplitPath). A missing file is not an
// error here: its resolved path keeps the spelling given. Where a folder has several entries
// that differ only in case ("Data" beside "data"), each is tried, in the order MatchName
// prefers them, until one holds the rest of the path; when none does, the spelling that reaches
// deepest is kept, so a new file goes into the folder that exists.
w32::DWORD ResolvePath(const char* path, ResolvedPath& out);

// A directory listing as cached: names in byte order without "." and "..", and their keys.
struct DirListing {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::string> names;
  std::vector<std::string> folded;
  std::unordered_map<std::string, std::uint32_t> firstByKey;  // key -> first name in byte order
  // For each name, the next name in byte order with the same key, or kNone: the names a
  // component may stand for when several spellings of it sit side by side.
  std::vector<std::uint32_t> nextSameKey;
};

// The current listing of a directory (resolved path, "" for the current directory), or null when
// it is not a readable directory.
std::shared_ptr<const DirListing> ListDirectory(const std::string& directory);

// The real name in `listing` for a component: exact bytes first, then the same key; the first in
// byte order when several share the key. Null when none matches. A path whose folder is missing
// under that name goes on to the other names of the key (see ResolvePath).
const std::string* MatchName(const DirListing& listing, std::string_view name);

// Drops the cached listing of the directory holding `resolvedPath` (after the layer created,
// renamed or deleted an entry there).
void InvalidateParentOf(const std::string& resolvedPath);

// The Win32 error for an errno of an operation on a resolved path.
w32::DWORD ErrorFromErrno(int error, const ResolvedPath& path);
// The errno the run-time calls report for a Win32 error (the other way round).
int ErrnoFromError(w32::DWORD error);

// How many times the process has changed its current directory (every `chdir` and `fchdir`).
std::uint64_t CurrentDirectoryChanges();

// The directory part of a resolved path ("" for a bare name in the current directory).
std::string ParentOf(const std::string& resolvedPath);

}  // namespace plat::detail

// Directory searches (FindFirstFileA and its companions).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pathsplit.h"
#include "platform/src/files/FileObjects.h"
#include "platform/src/files/NameMatch.h"
#include "platform/src/files/Resolver.h"
#include "platform/src/kernel/Handles.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace w32 {
namespace {

using plat::detail::DirListing;
using plat::detail::ToFileTime;

// The matches of one search, taken when it starts; each is looked at (lstat) only when it is
// handed out, so a search over a large folder costs little more than the listing.
class SearchObject : public w32::detail::KernelObject {
 public:
  // `names` view the listing's strings (or string literals), so each is NUL-terminated.
  SearchObject(int directoryFd, std::shared_ptr<const DirListing> listing,
               std::vector<std::string_view> names)
      : directoryFd_(directoryFd), listing_(std::move(listing)), names_(std::move(names)) {}
  // The object takes over the descriptor passed to its constructor, so dropping the last reference
  // to a search also closes its folder.
  ~SearchObject() override { ::close(directoryFd_); }
  // A copy would close the same descriptor a second time.
  SearchObject(const SearchObject&) = delete;
  SearchObject& operator=(const SearchObject&) = delete;

  // Fills the next match that still exists; false when none is left.
  bool Next(WIN32_FIND_DATAA& data) {
    while (next_ < names_.size()) {
      // The position moves on before the look, so a name that has vanished since the listing was
      // taken is passed over once and not tried again.
      const std::string_view name = names_[next_++];
      struct stat st;
      if (::fstatat(directoryFd_, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      Fill(name, st, data);
      return true;
    }
    return false;
  }

 private:
  static void Fill(std::string_view name, const struct stat& st, WIN32_FIND_DATAA& data) {
    // Exactly one attribute is reported, and the first test that holds wins: a directory without
    // owner write permission is still a plain directory here, not a read-only one.
    if (S_ISLNK(st.st_mode)) {
      data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
    } else if (S_ISDIR(st.st_mode)) {
      data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if ((st.st_mode & S_IWUSR) == 0) {
      data.dwFileAttributes = FILE_ATTRIBUTE_READONLY;
    } else {
      data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    data.ftCreationTime = ToFileTime(st.st_mtim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    // Only regular files report a size. It is split into two halves: 5368709120 bytes (5 GiB)
    // gives high 1 and low 1073741824.
    const auto size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    data.dwReserved0 = 0;
    data.dwReserved1 = 0;
    const std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(data.cFileName, name.data(), length);
    data.cFileName[length] = '\0';
    data.cAlternateFileName[0] = '\0';
  }

  int directoryFd_;
  // Keeps alive the strings that names_ points into, even after the cache has dropped or replaced
  // this listing.
  std::shared_ptr<const DirListing> listing_;
  std::vector<std::string_view> names_;
  std::size_t next_ = 0;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string_view> Matches(const DirListing& listing, std::string_view pattern) {
  std::vector<std::string_view> names;
  // Without a wildcard there is at most one match, and MatchName prefers the exact spelling over
  // one that differs in case.
  if (!plat::detail::HasWildcard(pattern)) {
    if (pattern == "." || pattern == "..") {
      // The listing leaves out both dot names. Literals are stored because `pattern` views the
      // caller's text, which need not outlive this call.
      names.emplace_back(pattern == "." ? "." : "..");
    } else if (const std::string* real = plat::detail::MatchName(listing, pattern)) {
      names.push_back(*real);
    }
    return names;
  }
  const std::string folded = plat::detail::FoldName(pattern);
  // "name.*" also takes "name" without an extension, which makes "*.*" take every name.
  const bool anyExtension = folded.size() >= 2 && folded.ends_with(".*");
  // For "Save.*" the folded pattern is "save.*" and the stem "save", so both "save.dat" and a bare
  // "SAVE" match.
  const std::string_view stem(folded.data(), anyExtension ? folded.size() - 2 : folded.size());
  const auto matches = [&](std::string_view key) {
    return plat::detail::WildcardMatch(folded, key) ||
           (anyExtension && plat::detail::WildcardMatch(stem, key));
  };
  for (const char* dots : {".", ".."}) {
    if (matches(dots)) names.emplace_back(dots);
  }
  // Matching uses the folded key, but the name handed out keeps its spelling on disk; both vectors
  // share one index.
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    if (matches(listing.folded[i])) names.push_back(listing.names[i]);
  }
  return names;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view text(fileName);
  thread_local plat::PathParts parts;
  // Only the error is used. The pattern is cut from the text below, since the split would resolve
  // a final ".." away.
  if (const DWORD error = plat::SplitPath(text, parts); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // Ends just past the last separator: for "data\*.sav" it is 5, giving folder "data\" and pattern
  // "*.sav". Without a separator it is 0 and the current directory is searched.
  std::size_t slash = text.size();
  while (slash > 0 && !IsSeparator(text[slash - 1])) --slash;
  const std::string_view pattern = text.substr(slash);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  plat::detail::ResolvedPath directory;
  if (slash > 0) {
    const std::string folder(text.substr(0, slash));
    // A missing folder is no error here; it shows up below as a null listing.
    if (const DWORD error = plat::detail::ResolvePath(folder.c_str(), directory);
        error != ERROR_SUCCESS) {
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
  }
  const std::string& folder = directory.path;
  std::shared_ptr<const DirListing> listing = plat::detail::ListDirectory(folder);
  // The open descriptor ties later steps to this folder, even if the process changes its current
  // directory between calls.
  const int directoryFd =
      listing ? ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
              : -1;
  if (directoryFd < 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Must run before the listing is moved from; the views stay valid because the move hands over
  // the pointer, not the strings.
  std::vector<std::string_view> names = Matches(*listing, pattern);
  auto search = std::make_shared<SearchObject>(directoryFd, std::move(listing), std::move(names));
  // On failure no handle has been registered, and the search closes its descriptor as it goes out
  // of scope.
  if (!search->Next(*findData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return w32::detail::RegisterHandle(std::move(search));
}

BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findData) {
  auto search = w32::detail::LookupHandleAs<SearchObject>(findFile);
  if (search == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Running out leaves the handle registered, so FindClose is still needed.
  if (!search->Next(*findData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // The type is checked first, so a handle to another kind of object is refused and not released.
  if (w32::detail::LookupHandleAs<SearchObject>(findFile) == nullptr ||
      !w32::detail::ReleaseHandle(findFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace w32

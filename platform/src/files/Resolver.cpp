#include "platform/src/files/Resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>

#include "platform/pathsplit.h"
#include "platform/src/files/NameMatch.h"
#include "platform/w32/files.h"

namespace plat::detail {
namespace {

struct DirKey {
  dev_t device;
  ino_t inode;
  bool operator==(const DirKey&) const = default;
};

struct DirKeyHash {
  std::size_t operator()(const DirKey& key) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<std::uint64_t>(key.device));
  }
};

struct CacheEntry {
  std::shared_ptr<const DirListing> listing;
  timespec modified;
  bool trusted;
};

// A program walks a bounded set of folders; the bound only stops a runaway scan from keeping
// every listing it ever saw.
constexpr std::size_t kMaxCachedDirectories = 4096;

struct ListingCache {
  std::mutex lock;
  std::unordered_map<DirKey, CacheEntry, DirKeyHash> entries;
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A listing can be reused on an unchanged modification time only when any later change must move
// that time: the directory was last changed before the clock tick in which it was read (file
// systems stamp with the coarse clock), and, on a file system that keeps whole seconds only, a
// full two seconds before.
bool Trusted(const timespec& modified, const timespec& readAt) {
  const bool before = modified.tv_sec < readAt.tv_sec ||
                      (modified.tv_sec == readAt.tv_sec && modified.tv_nsec < readAt.tv_nsec);
  if (!before) return false;
  return modified.tv_nsec != 0 || modified.tv_sec + 2 < readAt.tv_sec;
}

const char* StatPath(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

std::shared_ptr<const DirListing> LoadListing(const char* path) {
  DIR* dir = ::opendir(path);
  if (dir == nullptr) return nullptr;
  std::vector<std::pair<std::string, unsigned char>> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    found.emplace_back(std::string(name), entry->d_type);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());

  auto listing = std::make_shared<DirListing>();
  listing->names.reserve(found.size());
  listing->folded.reserve(found.size());
  listing->types.reserve(found.size());
  listing->firstByKey.reserve(found.size());
  for (auto& [name, type] : found) {
    listing->folded.push_back(FoldName(name));
    listing->names.push_back(std::move(name));
    listing->types.push_back(type);
    // Names are in byte order, so the first insert of a key is the one that wins a tie.
    listing->firstByKey.emplace(listing->folded.back(),
                                static_cast<std::uint32_t>(listing->names.size() - 1));
  }
  return listing;
}

void AppendComponent(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
}

}  // namespace

std::shared_ptr<const DirListing> ListDirectory(const std::string& directory) {
  const char* path = StatPath(directory);
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  const DirKey key{st.st_dev, st.st_ino};
  ListingCache& cache = Cache();
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.entries.find(key);
    if (it != cache.entries.end() && it->second.trusted && SameTime(it->second.modified, st.st_mtim)) {
      return it->second.listing;
    }
  }
  timespec readAt;
  ::clock_gettime(CLOCK_REALTIME_COARSE, &readAt);
  std::shared_ptr<const DirListing> listing = LoadListing(path);
  if (listing == nullptr) return nullptr;
  std::lock_guard guard(cache.lock);
  if (cache.entries.size() >= kMaxCachedDirectories) cache.entries.clear();
  cache.entries[key] = CacheEntry{listing, st.st_mtim, Trusted(st.st_mtim, readAt)};
  return listing;
}

const std::string* MatchName(const DirListing& listing, std::string_view name) {
  auto exact = std::lower_bound(listing.names.begin(), listing.names.end(), name,
                                [](const std::string& a, std::string_view b) { return a < b; });
  if (exact != listing.names.end() && *exact == name) return &*exact;
  auto folded = listing.firstByKey.find(FoldName(name));
  if (folded == listing.firstByKey.end()) return nullptr;
  return &listing.names[folded->second];
}

w32::DWORD ResolvePath(const char* path, ResolvedPath& out) {
  thread_local PathParts parts;
  out.path.clear();
  out.parentExists = false;
  out.lastName = {};
  if (path == nullptr) return w32::ERROR_PATH_NOT_FOUND;
  if (const w32::DWORD error = SplitPath(path, parts); error != w32::ERROR_SUCCESS) return error;

  std::string& result = out.path;
  if (parts.absolute) result = "/";
  for (unsigned i = 0; i < parts.parentSteps; ++i) AppendComponent(result, "..");
  const std::size_t prefixLength = result.size();
  for (std::string_view name : parts.components) AppendComponent(result, name);
  if (!parts.components.empty()) out.lastName = parts.components.back();
  if (result.size() > kMaxPathBytes) return w32::ERROR_FILENAME_EXCED_RANGE;

  // When the path exists as spelled, every component matched exactly, which always wins.
  struct stat st;
  if (result.empty() || ::stat(result.c_str(), &st) == 0) {
    if (result.empty()) result = ".";
    out.parentExists = true;
    return w32::ERROR_SUCCESS;
  }

  result.resize(prefixLength);
  bool missing = false;
  for (std::string_view name : parts.components) {
    const std::string* real = nullptr;
    if (!missing) {
      std::shared_ptr<const DirListing> listing = ListDirectory(result);
      if (listing != nullptr) {
        real = MatchName(*listing, name);
        if (real != nullptr) {
          AppendComponent(result, *real);  // the listing stays alive until here
          continue;
        }
        out.parentExists = true;
      } else {
        out.parentExists = false;
      }
      missing = true;
    } else {
      out.parentExists = false;
    }
    AppendComponent(result, name);
  }
  // Everything but the last component was found: its directory exists.
  if (!missing) out.parentExists = true;
  if (result.size() > kMaxPathBytes) return w32::ERROR_FILENAME_EXCED_RANGE;
  return w32::ERROR_SUCCESS;
}

std::string ParentOf(const std::string& resolvedPath) {
  const std::size_t slash = resolvedPath.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return resolvedPath.substr(0, slash);
}

void InvalidateParentOf(const std::string& resolvedPath) {
  const std::string parent = ParentOf(resolvedPath);
  struct stat st;
  if (::stat(StatPath(parent), &st) != 0) return;
  ListingCache& cache = Cache();
  std::lock_guard guard(cache.lock);
  cache.entries.erase(DirKey{st.st_dev, st.st_ino});
}

w32::DWORD ErrorFromErrno(int error, const ResolvedPath& path) {
  switch (error) {
    case ENOENT:
      return path.parentExists ? w32::ERROR_FILE_NOT_FOUND : w32::ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return w32::ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return w32::ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
      return w32::ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
      return w32::ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
      return w32::ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return w32::ERROR_DISK_FULL;
    case EINVAL:
      return w32::ERROR_INVALID_PARAMETER;
    default:
      return w32::ERROR_ACCESS_DENIED;
  }
}

}  // namespace plat::detail

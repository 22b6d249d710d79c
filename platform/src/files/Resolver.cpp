#include "platform/src/files/Resolver.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
  bool watched;  // changes to the directory reach the change queue below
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

// Whole resolutions, keyed by the path as given, so that a warm open costs no walk. They hold
// only while nothing changes in any directory they passed through: each such directory is
// watched by the kernel's change queue, and any change drops every remembered resolution.
struct Resolution {
  std::string path;
  bool parentExists;
  // Relative paths hold only in the directory they were made in: the count of directory
  // changes when the walk began.
  std::uint64_t directoryChanges;
};

// Bounds on what is remembered: paths the game builds are short, and their number is small.
constexpr std::size_t kMaxResolutions = 4096;
constexpr std::size_t kMaxRememberedPathBytes = 512;

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct ResolutionCache {
  std::mutex lock;
  int changes = -1;  // inotify descriptor; -1 when the system gives none
  std::uint64_t generation = 0;
  std::unordered_map<std::string, Resolution, PathHash, std::equal_to<>> entries;
};

// A forked child shares the change queue with its parent: were it to read the queue, the parent
// would miss those changes. The child therefore walks every path and leaves the queue alone.
std::atomic<bool> gInForkedChild{false};

ResolutionCache& Resolutions() {
  static ResolutionCache* cache = [] {
    auto* created = new ResolutionCache;  // lives to the end of the process, as its descriptor
    created->changes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::pthread_atfork(nullptr, nullptr, [] { gInForkedChild.store(true, std::memory_order_relaxed); });
    return created;
  }();
  return *cache;
}

// Reads the queued changes; any change (or a lost queue) forgets every resolution. Called with
// the lock held, on every look-up: the kernel queues a change before the call that made it
// returns, so reading here sees every change made before the look-up, by this thread or by a
// process it waited for. A thread draining the queue in the background would lag behind that.
void DrainChanges(ResolutionCache& cache) {
  alignas(inotify_event) char events[4096];
  bool changed = false;
  while (::read(cache.changes, events, sizeof events) > 0) changed = true;
  if (changed) {
    ++cache.generation;
    cache.entries.clear();
  }
}

bool WatchDirectory(const char* path) {
  ResolutionCache& cache = Resolutions();
  if (cache.changes < 0 || gInForkedChild.load(std::memory_order_relaxed)) return false;
  constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  return ::inotify_add_watch(cache.changes, path, kMask) >= 0;
}

void ForgetResolutions() {
  ResolutionCache& cache = Resolutions();
  std::lock_guard guard(cache.lock);
  ++cache.generation;
  cache.entries.clear();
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
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    found.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());

  auto listing = std::make_shared<DirListing>();
  listing->names.reserve(found.size());
  listing->folded.reserve(found.size());
  listing->firstByKey.reserve(found.size());
  listing->nextSameKey.assign(found.size(), DirListing::kNone);
  // The last name of each key's chain so far, by the chain's first name.
  std::vector<std::uint32_t> lastOfChain(found.size());
  for (std::string& name : found) {
    const auto index = static_cast<std::uint32_t>(listing->names.size());
    listing->folded.push_back(FoldName(name));
    listing->names.push_back(std::move(name));
    // Names are in byte order, so the first insert of a key is the one that wins a tie.
    const auto [it, inserted] = listing->firstByKey.emplace(listing->folded.back(), index);
    if (inserted) {
      lastOfChain[index] = index;
    } else {
      listing->nextSameKey[lastOfChain[it->second]] = index;
      lastOfChain[it->second] = index;
    }
  }
  return listing;
}

void AppendComponent(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
}

// The listing of a directory, and whether its changes are watched.
std::shared_ptr<const DirListing> ListWatchedDirectory(const std::string& directory,
                                                       bool& watched) {
  watched = false;
  const char* path = StatPath(directory);
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  const DirKey key{st.st_dev, st.st_ino};
  ListingCache& cache = Cache();
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.entries.find(key);
    if (it != cache.entries.end() && it->second.trusted && SameTime(it->second.modified, st.st_mtim)) {
      watched = it->second.watched;
      return it->second.listing;
    }
  }
  // The watch goes on before the listing is read, so no change after the read is missed.
  watched = WatchDirectory(path);
  timespec readAt;
  ::clock_gettime(CLOCK_REALTIME_COARSE, &readAt);
  std::shared_ptr<const DirListing> listing = LoadListing(path);
  if (listing == nullptr) {
    watched = false;
    return nullptr;
  }
  std::lock_guard guard(cache.lock);
  if (cache.entries.size() >= kMaxCachedDirectories) cache.entries.clear();
  cache.entries[key] = CacheEntry{listing, st.st_mtim, Trusted(st.st_mtim, readAt), watched};
  return listing;
}

}  // namespace

std::shared_ptr<const DirListing> ListDirectory(const std::string& directory) {
  bool watched;
  return ListWatchedDirectory(directory, watched);
}

namespace {

// The spellings a component may stand for, in the order they are tried: the exact bytes, then
// every other name of the same key in byte order.
class Candidates {
 public:
  Candidates(const DirListing& listing, std::string_view name) : listing_(listing) {
    auto exact = std::lower_bound(listing.names.begin(), listing.names.end(), name,
                                  [](const std::string& a, std::string_view b) { return a < b; });
    if (exact != listing.names.end() && *exact == name) {
      exact_ = static_cast<std::uint32_t>(exact - listing.names.begin());
      current_ = exact_;
    } else if (auto folded = listing.firstByKey.find(FoldName(name)); folded != listing.firstByKey.end()) {
      current_ = folded->second;
    }
  }
  std::uint32_t Current() const { return current_; }
  // Steps to the next spelling; false (and Current() kNone) when there is none.
  bool Next() {
    if (current_ == DirListing::kNone) return false;
    std::uint32_t next;
    if (current_ == exact_) {
      next = listing_.firstByKey.find(listing_.folded[exact_])->second;
    } else {
      next = listing_.nextSameKey[current_];
    }
    while (next != DirListing::kNone && next == exact_) next = listing_.nextSameKey[next];
    current_ = next;
    return current_ != DirListing::kNone;
  }

 private:
  const DirListing& listing_;
  std::uint32_t exact_ = DirListing::kNone;
  std::uint32_t current_ = DirListing::kNone;
};

// Folders whose listings one walk may read beyond its first choice at every step: several
// spellings of one folder are rare, and a hostile tree must not make the walk explode.
constexpr int kMaxExtraListings = 64;

}  // namespace

const std::string* MatchName(const DirListing& listing, std::string_view name) {
  const Candidates candidates(listing, name);
  return candidates.Current() == DirListing::kNone ? nullptr : &listing.names[candidates.Current()];
}

namespace {

// Watches the base folder of a spelled path and every folder along it, top down, so that any
// later change to what the path names (an entry of any of them created, deleted or renamed)
// reaches the change queue. False when one of them cannot be watched.
bool WatchFoldersOf(const std::string& spelled, std::size_t prefixLength) {
  if (!WatchDirectory(prefixLength == 0 ? "." : spelled.substr(0, prefixLength).c_str())) return false;
  for (std::size_t slash = spelled.find('/', prefixLength + 1); slash != std::string::npos;
       slash = spelled.find('/', slash + 1)) {
    if (!WatchDirectory(spelled.substr(0, slash).c_str())) return false;
  }
  return true;
}

// `remember`: the caller keeps the answer while the change queue is quiet, so the folders the
// answer depends on must be watched.
w32::DWORD Walk(const char* path, ResolvedPath& out, bool remember, bool& cacheable) {
  thread_local PathParts parts;
  cacheable = false;
  if (const w32::DWORD error = SplitPath(path, parts); error != w32::ERROR_SUCCESS) return error;

  std::string& result = out.path;
  if (parts.absolute) result.push_back('/');
  for (unsigned i = 0; i < parts.parentSteps; ++i) AppendComponent(result, "..");
  const std::size_t prefixLength = result.size();
  for (std::string_view name : parts.components) AppendComponent(result, name);
  if (result.size() > kMaxPathBytes) return w32::ERROR_FILENAME_EXCED_RANGE;

  // When the path exists as spelled, every component matched exactly, which always wins. The
  // watches go on before the look, so a change right after it still reaches the queue; a warm
  // open then finds the answer remembered instead of asking the system about the path again.
  const std::size_t count = parts.components.size();
  if (result.empty()) {
    result.push_back('.');
    out.parentExists = true;
    return w32::ERROR_SUCCESS;
  }
  const bool watched = remember && count != 0 && WatchFoldersOf(result, prefixLength);
  struct stat st;
  if (::stat(result.c_str(), &st) == 0) {
    out.parentExists = true;
    cacheable = watched;
    return w32::ERROR_SUCCESS;
  }

  // A depth-first walk over the spellings: one level per component found so far.
  struct Level {
    std::shared_ptr<const DirListing> listing;  // keeps the candidates' names alive
    Candidates candidates;
    std::size_t mark;                           // the length of the path above this component
  };
  std::vector<Level> levels;
  std::string walked(result, 0, prefixLength);
  // The dead end that got furthest: its depth, its path and whether its folder exists.
  std::size_t bestDepth = 0;
  bool haveBest = false;
  bool allWatched = true;
  int extraListings = 0;
  bool found = false;
  for (;;) {
    const std::size_t depth = levels.size();
    if (depth == count) {
      found = true;
      break;
    }
    bool watched;
    std::shared_ptr<const DirListing> listing = ListWatchedDirectory(walked, watched);
    allWatched = allWatched && watched;
    if (listing != nullptr) {
      Candidates candidates(*listing, parts.components[depth]);
      if (candidates.Current() != DirListing::kNone) {
        const std::size_t mark = walked.size();
        AppendComponent(walked, listing->names[candidates.Current()]);
        levels.push_back(Level{std::move(listing), candidates, mark});
        continue;
      }
    }
    if (!haveBest || depth > bestDepth) {
      haveBest = true;
      bestDepth = depth;
      result = walked;
      for (std::size_t i = depth; i < count; ++i) AppendComponent(result, parts.components[i]);
      // Only a missing last component leaves its folder in place.
      out.parentExists = listing != nullptr && depth + 1 == count;
    }
    // Back to the deepest component with another spelling left, while the budget lasts.
    while (!levels.empty()) {
      Level& level = levels.back();
      walked.resize(level.mark);
      if (extraListings < kMaxExtraListings && level.candidates.Next()) {
        ++extraListings;
        AppendComponent(walked, level.listing->names[level.candidates.Current()]);
        break;
      }
      levels.pop_back();
    }
    if (levels.empty()) break;
  }
  if (found) {
    result = walked;
    out.parentExists = true;
  }
  if (result.size() > kMaxPathBytes) return w32::ERROR_FILENAME_EXCED_RANGE;
  // A missing directory can only appear through a change in the watched one above it, so
  // failed look-ups may be remembered too.
  cacheable = allWatched && count != 0;
  return w32::ERROR_SUCCESS;
}

}  // namespace

w32::DWORD ResolvePath(const char* path, ResolvedPath& out) {
  out.path.clear();
  out.parentExists = false;
  if (path == nullptr) return w32::ERROR_PATH_NOT_FOUND;
  const std::string_view given(path);
  const bool relative = !given.empty() && given[0] != '/' && given[0] != '\\';
  // Read before the walk, so that a change of directory during it leaves nothing usable.
  const std::uint64_t directoryChanges = relative ? CurrentDirectoryChanges() : 0;
  ResolutionCache& cache = Resolutions();
  const bool useCache = cache.changes >= 0 && !gInForkedChild.load(std::memory_order_relaxed) &&
                        given.size() <= kMaxRememberedPathBytes;
  std::uint64_t generation = 0;
  if (useCache) {
    std::lock_guard guard(cache.lock);
    DrainChanges(cache);
    generation = cache.generation;
    auto it = cache.entries.find(given);
    if (it != cache.entries.end() && it->second.directoryChanges == directoryChanges) {
      const Resolution& hit = it->second;
      out.path = hit.path;
      out.parentExists = hit.parentExists;
      return w32::ERROR_SUCCESS;
    }
  }

  bool cacheable;
  const w32::DWORD error = Walk(path, out, useCache, cacheable);
  if (error != w32::ERROR_SUCCESS || !cacheable || !useCache) return error;
  std::lock_guard guard(cache.lock);
  // A change drained by another thread meanwhile may concern this walk: remember nothing.
  if (cache.generation != generation) return error;
  if (cache.entries.size() >= kMaxResolutions) cache.entries.clear();
  cache.entries.insert_or_assign(std::string(given),
                                 Resolution{out.path, out.parentExists, directoryChanges});
  return error;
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
  {
    ListingCache& cache = Cache();
    std::lock_guard guard(cache.lock);
    cache.entries.erase(DirKey{st.st_dev, st.st_ino});
  }
  ForgetResolutions();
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

int ErrnoFromError(w32::DWORD error) {
  switch (error) {
    case w32::ERROR_FILE_NOT_FOUND:
    case w32::ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case w32::ERROR_FILE_EXISTS:
      return EEXIST;
    case w32::ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case w32::ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case w32::ERROR_NOT_ENOUGH_MEMORY:
      return ENOMEM;
    case w32::ERROR_DISK_FULL:
      return ENOSPC;
    case w32::ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EACCES;
  }
}

}  // namespace plat::detail

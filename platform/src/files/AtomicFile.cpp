#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/src/files/FileFaults.h"
#include "platform/w32/crt.h"
#include "platform/w32/crt_process.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace plat {
namespace {

std::atomic<unsigned> gTemporaryCounter{0};

// How much of `path` names the folder that holds its name, for its sync after the rename: up to
// its last separator (the root keeps its own), 0 for a bare name, whose folder is ".".
std::size_t FolderPart(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return 0;
  return cut == 0 ? 1 : cut;
}

std::string FolderOf(const std::string& path) {
  const std::size_t cut = FolderPart(path);
  return cut == 0 ? std::string(".") : path.substr(0, cut);
}

// Appends the decimal digits of `value` at `at`; the end of what was written.
char* PutDecimal(char* at, unsigned long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// What makes a name of our own beside a destination, ".<pid>.<n>.tmp": the process id and a
// counter keep two writers (threads or processes) off each other's file, and the start-up sweep
// knows the pattern. Written at `at` with its terminating zero (at most 40 characters), nothing
// allocated; gives the end before the zero.
char* PutTemporarySuffix(char* at) {
  *at++ = '.';
  at = PutDecimal(at, static_cast<unsigned long>(::getpid()));
  *at++ = '.';
  at = PutDecimal(at, gTemporaryCounter.fetch_add(1));
  std::memcpy(at, ".tmp", 5);
  return at + 4;
}

std::string TemporaryNameFor(const std::string& path) {
  char suffix[48];
  const char* end = PutTemporarySuffix(suffix);
  return path + std::string(suffix, static_cast<std::size_t>(end - suffix));
}

// The test seams of a file's steps, for the writer that a handler may call: with no fault set,
// as in every real run, one atomic load and no allocation.
bool HandlerStepFails(testing::FileStep step, const char* path, const char* otherPath = "") {
  return detail::AnyFileFault() && detail::FileStepFault(step, path, otherPath);
}

// `from`'s bytes as the whole new content of `to`, through a file of our own; false with errno
// set, ENOENT when `from` has gone.
bool CopyWhole(const std::string& from, const std::string& to) {
  std::FILE* source = plat::fopen(from.c_str(), "rb");
  if (source == nullptr) return false;
  AtomicFile copy(to);
  char buffer[65536];
  bool ok = copy.File() != nullptr;
  while (ok) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, source);
    if (n > 0 && !copy.Write(buffer, n)) ok = false;
    if (n < sizeof buffer) {
      if (std::ferror(source) != 0) {
        copy.Discard();
        std::fclose(source);
        errno = EIO;
        return false;
      }
      break;
    }
  }
  std::fclose(source);
  if (ok && copy.Commit()) return true;
  errno = copy.Error() != 0 ? copy.Error() : EIO;
  return false;
}

bool SameFile(const struct ::stat& one, const struct ::stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : mPath(std::move(path)) {
  mTemporaryPath = TemporaryNameFor(mPath);
  mFile = plat::fopen(mTemporaryPath.c_str(), "wb");
  if (mFile == nullptr) {
    mError = errno;
    mTemporaryPath.clear();
  }
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Write(const void* bytes, std::size_t size) {
  if (mFile == nullptr) return false;
  if (size == 0 || std::fwrite(bytes, 1, size, mFile) == size) return true;
  if (mError == 0) mError = errno;
  return false;
}

bool AtomicFile::Commit() {
  if (mFile == nullptr) return false;
  // The data must be on the disk before the new name is: a power loss between the two would
  // otherwise leave the destination empty or cut.
  bool written = std::ferror(mFile) == 0;
  if (!written && mError == 0) mError = errno != 0 ? errno : EIO;
  if (written && plat::fsync(mFile) != 0) {
    written = false;
    mError = errno;
  }
  const bool closed = std::fclose(mFile) == 0;
  if (written && !closed) mError = errno;
  mFile = nullptr;
  bool renamed = false;
  if (written && closed && (mAside.empty() || KeepAside())) {
    renamed = plat::rename(mTemporaryPath.c_str(), mPath.c_str()) == 0;
    if (!renamed) {
      mError = errno;
      UndoKeepAside();
    }
  }
  if (!renamed) {
    Discard();
    return false;
  }
  mTemporaryPath.clear();
  mCommitted = true;
  // The rename stands whatever the folder's sync answers: it only decides whether the new name
  // survives a power loss, and either way a whole file is found after one.
  plat::fsyncdir(FolderOf(mPath).c_str());
  return true;
}

bool AtomicFile::KeepAside() {
  // The name itself is asked, not what a link there points to: a link is kept as a link.
  struct ::stat current {};
  if (plat::lstat(mPath.c_str(), &current) != 0) {
    if (errno == ENOENT) return true;  // nothing there to keep
    mError = errno;
    return false;
  }
  struct ::stat kept {};
  const bool asideTaken = plat::lstat(mAside.c_str(), &kept) == 0;
  if (!asideTaken && errno != ENOENT) {
    mError = errno;
    return false;
  }
  mKeptEmpty = S_ISREG(current.st_mode) && current.st_size == 0;
  // A kill between the keeping and the rename left the file under both names: it is kept.
  if (asideTaken && SameFile(current, kept)) {
    mKept = true;
    return true;
  }
  mAsideMade = !asideTaken;
  if (!S_ISREG(current.st_mode) && !S_ISLNK(current.st_mode)) {
    // A folder has no copy, and no file can replace it while it holds the name.
    if (plat::rename(mPath.c_str(), mAside.c_str()) == 0) {
      mKept = mMovedAside = true;
      return true;
    }
    if (errno == ENOENT) return true;
    mError = errno;
    return false;
  }
  // A second name made beside the aside name and renamed onto it, so that the aside name never
  // holds less than a whole file. Without second names a link is made again as a link, which
  // keeps what the destination was, not what it led to.
  const std::string second = TemporaryNameFor(mAside);
  const bool linked = plat::link(mPath.c_str(), second.c_str()) == 0 ||
                      (errno != ENOENT && S_ISLNK(current.st_mode) && plat::copylink(mPath.c_str(), second.c_str()) == 0);
  if (linked) {
    if (plat::rename(second.c_str(), mAside.c_str()) == 0) {
      mKept = true;
      return true;
    }
    mError = errno;
    plat::remove(second.c_str());
    return false;
  }
  if (errno == ENOENT) return true;
  if (S_ISLNK(current.st_mode)) {
    mError = errno;
    return false;
  }
  // No second names here: a whole copy, written as any file is.
  if (CopyWhole(mPath, mAside)) {
    mKept = true;
    return true;
  }
  if (errno == ENOENT) return true;
  mError = errno;
  return false;
}

// After a failed rename the old file still holds its name: what this commit put under the aside
// name goes again (an older file it replaced cannot come back, and the old one is there twice).
// What was renamed aside is renamed back; when that fails too it stays kept, and the note says
// where it is.
void AtomicFile::UndoKeepAside() {
  if (!mKept) return;
  if (mMovedAside) {
    if (plat::rename(mAside.c_str(), mPath.c_str()) != 0) {
      mUndoError = errno;
      return;
    }
  } else if (mAsideMade) {
    plat::remove(mAside.c_str());
  }
  mKept = mMovedAside = mAsideMade = false;
}

std::string AtomicFile::KeptAsideNote() const {
  if (!mKept) return std::string();
  if (!mCommitted) {
    return mPath + " could not be written anew, and what was there is left as " + mAside +
           ": it could not be put back (" + std::generic_category().message(mUndoError) + ")";
  }
  return mPath + (mKeptEmpty ? " was empty" : " was damaged") + "; it is kept as " + mAside + " and written anew";
}

void AtomicFile::Discard() {
  if (mFile != nullptr) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  if (!mTemporaryPath.empty()) {
    plat::remove(mTemporaryPath.c_str());
    mTemporaryPath.clear();
  }
}

namespace {

// A temporary file that a writer no longer running left in a folder: its name, and the name it
// was written for (the destination, or one of its aside names).
struct StaleFile {
  std::string name;
  std::string written;
};

// The names "<destination>.<pid>.<n>.tmp" and "<destination>.<more>.<pid>.<n>.tmp" (an aside
// name's) in the folder `prefix` names (ending in a separator, or empty for the working folder)
// of writers no longer running, for one destination name or, when `destination` is empty, for
// any.
std::vector<StaleFile> FindStale(const std::string& prefix, const std::string& destination) {
  std::vector<StaleFile> stale;
  const std::string pattern = prefix + (destination.empty() ? "*" : destination) + ".*.tmp";
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA(pattern.c_str(), &entry);
  if (search == w32::INVALID_HANDLE_VALUE) return stale;
  do {
    // The name as TemporaryNameFor makes it: the destination's name, the pid, the counter.
    const std::string name = entry.cFileName;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    const std::string stem = name.substr(0, name.size() - 4);
    const std::size_t counterDot = stem.rfind('.');
    if (counterDot == std::string::npos || counterDot == 0) continue;
    const std::size_t pidDot = stem.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || pidDot == 0) continue;
    const std::string pid = stem.substr(pidDot + 1, counterDot - pidDot - 1);
    const std::string counter = stem.substr(counterDot + 1);
    if (pid.empty() || pid.size() > 10 || counter.empty() ||
        pid.find_first_not_of("0123456789") != std::string::npos ||
        counter.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // The destination itself, or one of its aside names.
    const std::string written = stem.substr(0, pidDot);
    if (!destination.empty() && written != destination &&
        written.compare(0, destination.size() + 1, destination + ".") != 0) {
      continue;
    }
    if (!plat::ProcessRunning(std::stoul(pid))) stale.push_back({name, written});
  } while (w32::FindNextFileA(search, &entry));
  w32::FindClose(search);
  return stale;
}

std::string FolderPrefix(const std::string& folder) {
  if (folder.empty()) return folder;
  return folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
}

void RemoveStaleIn(const std::string& folder, const std::string& destination) {
  const std::string prefix = FolderPrefix(folder);
  for (const StaleFile& file : FindStale(prefix, destination)) plat::remove((prefix + file.name).c_str());
}

// `path` split into its folder (as FolderPrefix gives it) and its name.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const std::size_t cut = FolderPart(path);
  if (cut == 0) return {std::string(), path};
  return {FolderPrefix(path.substr(0, cut)), path.substr(path.find_last_of("/\\") + 1)};
}

}  // namespace

bool WriteWholeFileInHandler(const char* path, const void* bytes, std::size_t size) {
  const std::size_t length = std::strlen(path);
  char temporary[4096 + 64];
  if (length == 0 || length > 4096) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(temporary, path, length);
  PutTemporarySuffix(temporary + length);
  if (HandlerStepFails(testing::FileStep::kCreate, temporary)) {
    errno = EACCES;
    return false;
  }
  const int file = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file < 0) return false;
  const bool full = HandlerStepFails(testing::FileStep::kWrite, temporary);
  const auto* next = static_cast<const char*>(bytes);
  std::size_t left = size;
  bool written = true;
  while (written && left > 0) {
    const ssize_t step = full ? (errno = ENOSPC, -1) : ::write(file, next, left);
    if (step < 0 && errno == EINTR) continue;
    written = step > 0;
    if (written) {
      next += step;
      left -= static_cast<std::size_t>(step);
    } else if (step == 0) {
      errno = EIO;
    }
  }
  if (written && HandlerStepFails(testing::FileStep::kSync, temporary)) {
    written = false;
    errno = EIO;
  }
  written = written && ::fsync(file) == 0;
  int error = errno;
  const bool closed = ::close(file) == 0;
  if (written && !closed) error = errno;
  const bool renameFails = HandlerStepFails(testing::FileStep::kRename, temporary, path);
  if (renameFails) errno = EACCES;
  if (!written || !closed || renameFails || ::rename(temporary, path) != 0) {
    if (written && closed) error = errno;
    ::unlink(temporary);
    errno = error;
    return false;
  }
  // The folder's sync only decides whether the new name survives a power loss, as above.
  char folder[4096 + 1];
  const std::size_t cut = FolderPart(path);
  if (cut == 0) {
    std::memcpy(folder, ".", 2);
  } else {
    std::memcpy(folder, path, cut);
    folder[cut] = '\0';
  }
  const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

void MakeFoldersInHandler(const char* folder) {
  char path[4096];
  const std::size_t length = std::strlen(folder);
  if (length >= sizeof path) return;
  std::memcpy(path, folder, length + 1);
  for (char* at = path + 1; *at != '\0'; ++at) {
    if (*at != '/') continue;
    *at = '\0';
    ::mkdir(path, 0755);
    *at = '/';
  }
}

void RemoveStaleTemporaryFiles(const std::string& path) {
  const auto [folder, name] = SplitFolder(path);
  RemoveStaleIn(folder, name);
}

void RemoveStaleTemporaryFilesIn(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  RemoveStaleIn(trimmed, std::string());
}

bool RecoverStaleTemporaryFiles(const std::string& path, std::size_t most,
                                const std::function<bool(std::string_view bytes)>& whole,
                                const std::function<void(const std::string& temporary, int error)>& lost) {
  const auto [folder, name] = SplitFolder(path);
  struct Whole {
    std::string path;
    std::int64_t modified;  // in nanoseconds
  };
  std::vector<Whole> kept;
  for (const StaleFile& file : FindStale(folder, name)) {
    const std::string temporary = folder + file.name;
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t length = 0;
    bool longer = false;
    struct ::stat status {};
    if (file.written == name && plat::ReadFileHead(temporary.c_str(), most, data, length, &longer) && !longer &&
        whole(std::string_view(reinterpret_cast<const char*>(data.get()), length)) &&
        plat::stat(temporary.c_str(), &status) == 0) {
      kept.push_back({temporary, std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec});
      continue;
    }
    plat::remove(temporary.c_str());
  }
  // The newest whole file takes the name last, and so keeps it.
  std::stable_sort(kept.begin(), kept.end(), [](const Whole& a, const Whole& b) { return a.modified < b.modified; });
  bool renamed = false;
  for (const Whole& file : kept) {
    // On the disk before it takes the name, as every file this layer names.
    std::FILE* stream = plat::fopen(file.path.c_str(), "rb");
    const bool synced = stream != nullptr && plat::fsync(stream) == 0;
    const int syncError = errno;
    if (stream != nullptr) std::fclose(stream);
    if (synced && plat::rename(file.path.c_str(), path.c_str()) == 0) {
      renamed = true;
    } else {
      if (lost) lost(file.path, synced ? errno : syncError);
      plat::remove(file.path.c_str());
    }
  }
  if (renamed) plat::fsyncdir(FolderOf(path).c_str());
  return renamed;
}

}  // namespace plat

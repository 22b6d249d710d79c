#include "base/AtomicFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "base/PathUtils.h"
#include "platform/w32/crt.h"
#include "platform/w32/crt_process.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace Wexo {
namespace {

std::atomic<unsigned> gTemporaryCounter{0};

// The folder that holds `path`'s name, for its sync after the rename.
std::string FolderOf(const std::string& path) {
  const std::string folder = PathDirectory(path);
  if (!folder.empty()) return folder;
  return !path.empty() && (path[0] == '/' || path[0] == '\\') ? path.substr(0, 1) : ".";
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : mPath(std::move(path)) {
  // Process id and a counter keep two writers (threads or processes) off each other's file.
  mTemporaryPath = mPath + "." + std::to_string(w32::GetCurrentProcessId()) + "." +
                   std::to_string(gTemporaryCounter.fetch_add(1)) + ".tmp";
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
  // The rename stands whatever the folder's sync answers: it only decides whether the new name
  // survives a power loss, and either way a whole file is found after one.
  plat::fsyncdir(FolderOf(mPath).c_str());
  return true;
}

namespace {

// `from`'s bytes as the whole new content of `to`; false with errno set. ENOENT when `from` has
// gone.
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
        ok = false;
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

// Whether `path` names something, or cannot be told free; errno EEXIST when it does.
bool NameTaken(const std::string& path) {
  struct ::stat info {};
  if (plat::stat(path.c_str(), &info) != 0 && errno == ENOENT) return false;
  errno = EEXIST;
  return true;
}

}  // namespace

bool AtomicFile::KeepAside() {
  struct ::stat info {};
  if (plat::stat(mPath.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;  // nothing there to keep
    mError = errno;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    // A folder has no second name and no copy; while it holds the name no file can replace it.
    if (plat::rename(mPath.c_str(), mAside.c_str()) == 0) {
      mKept = mMovedAside = true;
      return true;
    }
    if (errno == ENOENT) return true;
    mError = errno;
    return false;
  }
  if (plat::link(mPath.c_str(), mAside.c_str()) == 0) {
    mKept = true;
    return true;
  }
  if (errno == ENOENT) return true;
  // Another file under the aside name is never replaced: the link refuses one, and the copy's
  // rename would replace it, so the copy is made only where the name is free.
  if (errno != EEXIST && !NameTaken(mAside) && CopyWhole(mPath, mAside)) {
    mKept = true;
    return true;
  }
  if (errno == ENOENT) return true;
  mError = errno;
  return false;
}

// After a failed rename the old file still holds its name: the aside name goes again, so that a
// later commit keeps the file under the same name.
void AtomicFile::UndoKeepAside() {
  if (!mKept) return;
  if (mMovedAside) {
    plat::rename(mAside.c_str(), mPath.c_str());
  } else {
    plat::remove(mAside.c_str());
  }
  mKept = mMovedAside = false;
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

// Removes from `folder` the names "<destination>.<pid>.<n>.tmp" of writers no longer running,
// for one destination name or, when `destination` is empty, for any.
void RemoveStaleIn(const std::string& folder, const std::string& destination) {
  const std::string pattern = (folder.empty() ? std::string() : EnsureTrailingSlash(folder)) +
                              (destination.empty() ? "*" : destination) + ".*.tmp";
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA(pattern.c_str(), &entry);
  if (search == w32::INVALID_HANDLE_VALUE) return;
  std::vector<std::string> stale;
  do {
    // The name as the constructor makes it: the destination's name, the pid, the counter.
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
    if (!destination.empty() && stem.compare(0, pidDot, destination) != 0) continue;
    if (!plat::ProcessRunning(std::stoul(pid))) stale.push_back(name);
  } while (w32::FindNextFileA(search, &entry));
  w32::FindClose(search);
  for (const std::string& name : stale) {
    plat::remove((folder.empty() ? name : folder + "/" + name).c_str());
  }
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& path) {
  const std::string folder = PathDirectory(path);
  RemoveStaleIn(folder, path.substr(folder.empty() ? 0 : folder.size() + 1));
}

void RemoveStaleTemporaryFilesIn(const std::string& folder) {
  RemoveStaleIn(StripTrailingSlash(folder), std::string());
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  // Removing the temporary file must not hide why the write failed.
  file.Discard();
  errno = file.Error() != 0 ? file.Error() : EIO;
  return false;
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Wexo

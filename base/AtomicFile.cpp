#include "base/AtomicFile.h"

#include <atomic>

#include "base/PathUtils.h"
#include "platform/w32/crt.h"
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
  if (mFile == nullptr) mTemporaryPath.clear();
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Write(const void* bytes, std::size_t size) {
  return mFile != nullptr && (size == 0 || std::fwrite(bytes, 1, size, mFile) == size);
}

bool AtomicFile::Commit() {
  if (mFile == nullptr) return false;
  // The data must be on the disk before the new name is: a power loss between the two would
  // otherwise leave the destination empty or cut.
  const bool written = std::ferror(mFile) == 0 && plat::fsync(mFile) == 0;
  const bool closed = std::fclose(mFile) == 0;
  mFile = nullptr;
  if (!written || !closed || plat::rename(mTemporaryPath.c_str(), mPath.c_str()) != 0) {
    Discard();
    return false;
  }
  mTemporaryPath.clear();
  // The rename stands whatever the folder's sync answers: it only decides whether the new name
  // survives a power loss, and either way a whole file is found after one.
  plat::fsyncdir(FolderOf(mPath).c_str());
  return true;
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

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Wexo

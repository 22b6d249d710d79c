#include "base/AtomicFile.h"


#include <atomic>

#include "platform/w32/crt.h"
#include "platform/w32/kernel.h"

namespace Wexo {
namespace {

std::atomic<unsigned> gTemporaryCounter{0};

}  // namespace

AtomicFile::AtomicFile(std::string path) : mPath(std::move(path)) {
  // Process id and a counter keep two writers (threads or processes) off each other's file.
  mTemporaryPath = mPath + "." + std::to_string(w32::GetCurrentProcessId()) + "." +
                   std::to_string(gTemporaryCounter.fetch_add(1)) + ".tmp";
  mFile = plat::fopen(mTemporaryPath.c_str(), "wb");
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Commit() {
  if (mFile == nullptr) return false;
  const bool written = std::fflush(mFile) == 0 && std::ferror(mFile) == 0;
  const bool closed = std::fclose(mFile) == 0;
  mFile = nullptr;
  if (!written || !closed || plat::rename(mTemporaryPath.c_str(), mPath.c_str()) != 0) {
    plat::remove(mTemporaryPath.c_str());
    return false;
  }
  mTemporaryPath.clear();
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

}  // namespace Wexo

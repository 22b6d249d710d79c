#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the destination,
// which is renamed onto it only when everything was written. Used by the pack writer and the
// image writers.

#include <cstdio>
#include <string>

namespace Wexo {

class AtomicFile {
 public:
  // Opens the temporary file for binary writing; File() is null when that fails.
  explicit AtomicFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* File() const { return mFile; }

  // Closes the temporary file and renames it onto the destination. False when a write, the
  // close or the rename failed; the temporary file is then removed and the destination is as
  // it was.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  std::string mPath;
  std::string mTemporaryPath;
  std::FILE* mFile = nullptr;
};

}  // namespace Wexo

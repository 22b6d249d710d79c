#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the destination,
// which reaches the disk before it is renamed onto the destination. A kill or a power loss at
// any moment leaves the old file or the new one, never a part of either. Every whole file the
// framework writes goes through here (the crash report, written inside a signal handler, keeps
// its own path).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace Wexo {

class AtomicFile {
 public:
  // Opens the temporary file for binary writing; File() is null when that fails.
  explicit AtomicFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // For writers that write through a stream of their own (the image codecs).
  std::FILE* File() const { return mFile; }

  // False when the file is not open or not every byte was taken.
  bool Write(const void* bytes, std::size_t size);

  // Puts the temporary file on the disk, closes it, renames it onto the destination and syncs
  // the folder. False when a write, the sync, the close or the rename failed; the temporary
  // file is then removed and the destination is as it was.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();
  // The errno of the step that failed (the open, a write, the sync, the close or the rename);
  // 0 while nothing has failed.
  int Error() const { return mError; }

 private:
  std::string mPath;
  std::string mTemporaryPath;
  std::FILE* mFile = nullptr;
  int mError = 0;
};

// Removes the temporary files that writers of `path` left when they were killed between the
// open and the rename ("<path>.<pid>.<n>.tmp"), once their process no longer runs.
void RemoveStaleTemporaryFiles(const std::string& path);
// The same for every destination in `folder`: a folder the program writes files of any name into.
void RemoveStaleTemporaryFilesIn(const std::string& folder);

// `bytes` as the whole new content of `path`, through an AtomicFile. On failure errno holds the
// failing step's error, for the caller's message.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace Wexo

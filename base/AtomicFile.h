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

  // At the commit, after the new file is on the disk and before the rename, the file then at
  // the destination is kept under the name `aside` as well: a second name for it (a hard link),
  // or, where the file system has none, a whole copy written as this file is. The destination's
  // name so holds the old file or the new one at every moment. Something other than a plain file
  // there (a folder) cannot be copied and is renamed to `aside` instead. Nothing at the
  // destination keeps nothing.
  void KeepCurrentAs(std::string aside) { mAside = std::move(aside); }
  // Whether the commit kept the old file under the name given to KeepCurrentAs.
  bool KeptAside() const { return mKept; }

  // Puts the temporary file on the disk, closes it, keeps the old file aside when asked to,
  // renames the new one onto the destination and syncs the folder. False when a write, the sync,
  // the close, the keeping aside or the rename failed; the temporary file is then removed, and
  // the destination and the aside name are as they were.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();
  // The errno of the step that failed (the open, a write, the sync, the close, the keeping
  // aside or the rename); 0 while nothing has failed.
  int Error() const { return mError; }

 private:
  bool KeepAside();
  void UndoKeepAside();

  std::string mPath;
  std::string mTemporaryPath;
  std::string mAside;
  std::FILE* mFile = nullptr;
  int mError = 0;
  bool mKept = false;
  bool mMovedAside = false;  // the aside name is the old destination itself, not a second name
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

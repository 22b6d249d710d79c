#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the destination,
// which reaches the disk before it is renamed onto the destination. A kill or a power loss at
// any moment leaves the old file or the new one, never a part of either. Every whole file the
// program writes goes through here, the settings store and the crash report included. Paths go
// through the layer's resolver.
//
// Temporary files are named "<destination>.<pid>.<n>.tmp"; the copy that keeps an old file
// aside is written as "<aside>.<pid>.<n>.tmp", and an aside name starts with the destination's
// name and a dot, so one sweep of the destination's name finds both.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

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

  // "<path>.bad": where a file this program could not take as it stands is kept.
  static std::string DamagedNameOf(const std::string& path) { return path + ".bad"; }

  // At the commit, after the new file is on the disk and before the rename, the file then at
  // the destination is kept under DamagedNameOf(destination) as well: a second name for it (a
  // hard link), or, where the file system has none, a whole copy written as this file is (a
  // symbolic link is copied as a link, never what it leads to); either reaches the aside name by
  // a rename, so that name holds an earlier file or this one whole at every moment. The
  // destination's name so holds the old file or the new one at every moment. Something other
  // than a regular file or a link there (a folder, a pipe) is renamed to the aside name instead.
  // One name serves every commit: a file already under it is the one kept before (a second name
  // of the destination itself, left by a kill before the rename, is kept as it is) or an older
  // one, which the newer file replaces. Nothing at the destination keeps nothing; a destination
  // that cannot be examined fails the commit and is left alone.
  void KeepDamagedAside() { mAside = DamagedNameOf(mPath); }
  // Whether the old file lies under the aside name by this commit: after a commit that
  // succeeded, or after one that failed when what was renamed aside could not be put back.
  bool KeptAside() const { return mKept; }
  // The line that tells what was kept aside, for the caller's report; empty when nothing was.
  // After a commit: "<destination> was damaged; it is kept as <aside> and written anew" ("was
  // empty" for an empty file). After a failed commit whose undoing failed too, it says that the
  // old file is under the aside name only, and why it could not be put back.
  std::string KeptAsideNote() const;

  // Puts the temporary file on the disk, closes it, keeps the old file aside when asked to,
  // renames the new one onto the destination and syncs the folder. False when a write, the sync,
  // the close, the keeping aside or the rename failed; the temporary file is then removed, and
  // the destination is as it was (an aside name made for it is removed again), unless what was
  // renamed aside could not be renamed back: KeptAside() and KeptAsideNote() then say so.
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
  bool mCommitted = false;
  bool mKeptEmpty = false;   // what was kept is an empty regular file
  int mUndoError = 0;        // why what was renamed aside could not be renamed back
  bool mAsideMade = false;   // the aside name named nothing before this commit
  bool mMovedAside = false;  // the aside name is the old destination itself, not a second name
};

// `size` bytes as the whole new content of `path`, with the temporary name, the sync, the rename
// and the folder's sync of an AtomicFile, made only of calls a signal handler may make: nothing
// allocated, no stream, no lock. For what a fault handler must leave on the disk before it does
// anything that could wait on a lock the fault holds. `path` is a path of this system (the
// layer's resolver is not asked); nothing is kept aside. False with errno set when a step
// failed; the temporary file is then removed and the destination is as it was.
bool WriteWholeFileInHandler(const char* path, const void* bytes, std::size_t size);

// Makes each missing folder of `folder`, a path of this system whose last folder ends in '/', with
// the same calls a signal handler may make; what cannot be made is left to the write that needs it.
void MakeFoldersInHandler(const char* folder);

// Removes the temporary files that writers of `path` (and of its aside names) left when they
// were killed between the open and the rename, once their process no longer runs.
void RemoveStaleTemporaryFiles(const std::string& path);
// The same for every destination in `folder`: a folder the program writes files of any name into.
void RemoveStaleTemporaryFilesIn(const std::string& folder);
// As RemoveStaleTemporaryFiles, except that a temporary file of `path` itself (not of an aside
// name) of at most `most` bytes that `whole` takes for a whole file (its writer was ended after it
// had written it all, before the rename) is synced and given the name `path` instead of being
// removed; of several, the newest keeps the name. One that cannot be synced or renamed is removed:
// no temporary file is left; `lost`, when given, is told of it first, with its path and the
// error that kept it from the name. True when a temporary file took the name `path`.
bool RecoverStaleTemporaryFiles(const std::string& path, std::size_t most,
                                const std::function<bool(std::string_view bytes)>& whole,
                                const std::function<void(const std::string& temporary, int error)>& lost = {});

}  // namespace plat

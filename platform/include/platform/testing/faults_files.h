#pragma once
// Faults of the file layer, each lasting while its object lives.

#include <string>

#include "platform/w32/types.h"

namespace plat::testing {

// The next CreateFileMappingA of a file fails with `error` (once; blocks without a file are not
// affected, so publishing a shared block does not use the fault up).
class FailNextMapping {
 public:
  explicit FailNextMapping(w32::DWORD error = w32::ERROR_NOT_ENOUGH_MEMORY);
  ~FailNextMapping();
  FailNextMapping(const FailNextMapping&) = delete;
  FailNextMapping& operator=(const FailNextMapping&) = delete;

  // Whether a mapping has failed because of this object.
  bool Used() const;

 private:
  int id_;
};

// CreateFileA fails with `error` for every spelling of `path` (compared after resolution), and
// plat::fopen, in every mode, fails with the matching errno (EACCES for ERROR_ACCESS_DENIED,
// ENOENT for the not-found errors): a file that exists but cannot be opened, also for a test
// run as root.
class FailCreateFile {
 public:
  explicit FailCreateFile(std::string path, w32::DWORD error = w32::ERROR_ACCESS_DENIED);
  ~FailCreateFile();
  FailCreateFile(const FailCreateFile&) = delete;
  FailCreateFile& operator=(const FailCreateFile&) = delete;

 private:
  int id_;
};

// The steps of writing a file that FailFileStep can make fail.
enum class FileStep {
  kCreate,  // plat::fopen in a mode that creates: null with EACCES, no file is made
  kWrite,   // the file is made, and every write to it fails with ENOSPC (a full disk)
  kSync,    // plat::fsync: -1 with EIO
  kRename,  // plat::rename from or to the path: -1 with EACCES
  kLink,    // plat::link from or to the path: -1 with EPERM (a file system without hard links)
};

// Fails `step` for `path` and for every file beside it whose name is `path`'s name (in any case,
// as the resolver compares names) followed by a dot and more: the temporary files written on the
// way to it. Paths are compared after resolution. The first `passes` such steps succeed: a later
// step of one write can fail where an earlier one went through.
class FailFileStep {
 public:
  FailFileStep(std::string path, FileStep step, int passes = 0);
  ~FailFileStep();
  FailFileStep(const FailFileStep&) = delete;
  FailFileStep& operator=(const FailFileStep&) = delete;

 private:
  int id_;
};

// The process kills itself with SIGKILL where FailFileStep would fail the step, before the step
// is done: what a kill or a power loss at that moment leaves on the disk, for a test that runs
// the save in a child process.
class KillAtFileStep {
 public:
  KillAtFileStep(std::string path, FileStep step);
  ~KillAtFileStep();
  KillAtFileStep(const KillAtFileStep&) = delete;
  KillAtFileStep& operator=(const KillAtFileStep&) = delete;

 private:
  int id_;
};

// GetSystemDirectoryA answers `folder` (as given) while this lives.
class SystemDirectory {
 public:
  explicit SystemDirectory(std::string folder);
  ~SystemDirectory();
  SystemDirectory(const SystemDirectory&) = delete;
  SystemDirectory& operator=(const SystemDirectory&) = delete;
};

}  // namespace plat::testing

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

// CreateFileA fails with `error` for every spelling of `path` (compared after resolution).
class FailCreateFile {
 public:
  explicit FailCreateFile(std::string path, w32::DWORD error = w32::ERROR_ACCESS_DENIED);
  ~FailCreateFile();
  FailCreateFile(const FailCreateFile&) = delete;
  FailCreateFile& operator=(const FailCreateFile&) = delete;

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

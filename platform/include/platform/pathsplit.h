#pragma once
// The pure first step of the path resolver: splitting a Windows-shaped path into its components.
// It touches no file system, so it can be tested and fuzzed on any bytes.

#include <string_view>
#include <vector>

#include "platform/w32/types.h"

namespace plat {

// Longest path accepted, and longest single component (the file systems' name limit).
constexpr std::size_t kMaxPathBytes = 4095;
constexpr std::size_t kMaxComponentBytes = 255;

struct PathParts {
  bool absolute = false;         // began with a separator
  unsigned parentSteps = 0;      // ".." left over at the start of a relative path
  std::vector<std::string_view> components;  // views into the path given
};

// '\\' and '/' both separate and runs of them collapse; a leading separator makes the path
// absolute; "." is dropped; ".." removes the component before it, stops at the root of an
// absolute path and is counted in parentSteps at the start of a relative one. Returns
// ERROR_SUCCESS, ERROR_PATH_NOT_FOUND (empty path, drive letter, NUL byte) or
// ERROR_FILENAME_EXCED_RANGE (path over kMaxPathBytes, component over kMaxComponentBytes).
// `parts` is cleared first and may be reused between calls.
w32::DWORD SplitPath(std::string_view path, PathParts& parts);

}  // namespace plat

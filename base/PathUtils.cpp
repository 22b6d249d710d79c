/*
 * Splits, trims and joins path texts, cutting at either kind of slash. The directory and name
 * helpers search for the last separator, while ResolveRelativePath takes the path apart from the
 * front, one component at a time, and works each into a copy of the base directory. That copy has
 * to end in a separator at each step, because ClimbOut finds the component to remove by looking
 * between the last two.
 */
#include "base/PathUtils.h"

#include <algorithm>

#include "platform/w32/crt.h"

namespace Wexo {
namespace {

constexpr const char* kSeparators = "\\/";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// Removes the base's last component (the base ends in a separator), or appends ".." when that
// component is itself "..", so that climbing above a relative base keeps counting.
void ClimbOut(std::string& base, char separator) {
  const std::size_t finalSeparator = base.size() - 1;
  // A base of one separator has nothing before it; without this test 0 - 1 would wrap round and
  // the search would start at the end again.
  const std::size_t previous =
      finalSeparator == 0 ? std::string::npos : base.find_last_of(kSeparators, finalSeparator - 1);
  const std::size_t start = previous == std::string::npos ? 0 : previous + 1;
  if (base.compare(start, finalSeparator - start, "..") == 0) {
    base += "..";
    base += separator;
  } else {
    base.erase(start);
  }
}

}  // namespace

std::string PathDirectory(const std::string& path) {
  const std::size_t last = path.find_last_of(kSeparators);
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string FileBaseName(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = path.rfind('.');
  const std::size_t end = dot != std::string::npos && dot >= start ? dot : path.size();
  return path.substr(start, end - start);
}

std::string StripTrailingSlash(const std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
  return path;
}

std::string EnsureTrailingSlash(const std::string& path) {
  // An empty text stays empty, since a lone separator would name the root instead.
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + '\\';
}

std::string ResolveRelativePath(const std::string& path, const std::string& baseDirectory) {
  if (HasDrive(path)) return path;

  const char separator = path.find('\\') != std::string::npos || baseDirectory.find('\\') != std::string::npos
                             ? '\\'
                             : '/';
  const char other = separator == '\\' ? '/' : '\\';

  std::string drive;
  std::string base = baseDirectory;
  if (HasDrive(base)) {
    drive = base.substr(0, 2);
    base.erase(0, 2);
  }
  if (!base.empty() && !IsSeparator(base.back())) base += separator;

  std::string rest = path;
  // "../img/a.png" on "C:\game\data": the base "\game\data\" loses "data\", gains "img\" and ends
  // the loop, which gives "C:\game\img\a.png".
  while (!base.empty()) {
    const std::size_t cut = rest.find_first_of(kSeparators);
    // The last component has no separator after it, so it stays in the rest as written, even when
    // it is "..".
    if (cut == std::string::npos) break;
    const std::string component = rest.substr(0, cut);
    rest.erase(0, cut + 1);
    if (component == "..") {
      ClimbOut(base, separator);
    } else if (component == ".") {
      continue;
    } else if (component.empty()) {
      // An empty component means that the path has a separator here, so the base drops to the root
      // and keeps just its drive: "/x" on "C:\a" gives "C:\x".
      base.assign(1, separator);
      break;
    } else {
      base += component;
      base += separator;
      break;
    }
  }

  for (char& c : rest) {
    if (c == other) c = separator;
  }
  return drive + base + rest;
}

std::string SlashedPath(std::string path) { return plat::DiskPath(path.c_str()); }

}  // namespace Wexo

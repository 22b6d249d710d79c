#include "platform/pathsplit.h"

namespace plat {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

w32::DWORD SplitPath(std::string_view path, PathParts& parts) {
  parts.absolute = false;
  parts.parentSteps = 0;
  parts.components.clear();
  if (path.empty()) return w32::ERROR_PATH_NOT_FOUND;
  if (path.size() > kMaxPathBytes) return w32::ERROR_FILENAME_EXCED_RANGE;
  // A drive names a volume this system does not have.
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    return w32::ERROR_PATH_NOT_FOUND;
  }
  if (path.find('\0') != std::string_view::npos) return w32::ERROR_PATH_NOT_FOUND;

  parts.absolute = IsSeparator(path[0]);
  std::size_t i = 0;
  const std::size_t n = path.size();
  while (i < n) {
    while (i < n && IsSeparator(path[i])) ++i;
    const std::size_t start = i;
    while (i < n && !IsSeparator(path[i])) ++i;
    const std::string_view name = path.substr(start, i - start);
    if (name.empty() || name == ".") continue;
    if (name.size() > kMaxComponentBytes) return w32::ERROR_FILENAME_EXCED_RANGE;
    if (name == "..") {
      // Climbs the text already resolved, so a link earlier in the path is not followed back up.
      if (!parts.components.empty()) {
        parts.components.pop_back();
      } else if (!parts.absolute) {
        ++parts.parentSteps;
      }
      continue;
    }
    parts.components.push_back(name);
  }
  return w32::ERROR_SUCCESS;
}

}  // namespace plat

// Any bytes as a path: the split must hold its promises (no empty, "." or ".." components, no
// separators inside one, limits kept) and name folding and wildcard matching must stay in bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pathsplit.h"
#include "platform/src/files/NameMatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  plat::PathParts parts;
  if (plat::SplitPath(input, parts) == w32::ERROR_SUCCESS) {
    std::size_t total = 0;
    for (std::string_view name : parts.components) {
      if (name.empty() || name == "." || name == ".." || name.size() > plat::kMaxComponentBytes ||
          name.find_first_of("/\\") != std::string_view::npos) {
        std::abort();
      }
      total += name.size();
    }
    if (total > input.size() || (parts.absolute && parts.parentSteps != 0)) std::abort();
  }

  const std::string folded = plat::detail::FoldName(input);
  if (plat::detail::FoldName(folded) != folded) std::abort();

  const std::size_t half = size / 2;
  const std::string pattern = plat::detail::FoldName(input.substr(0, half));
  const std::string name = plat::detail::FoldName(input.substr(half));
  const bool matched = plat::detail::WildcardMatch(pattern, name);
  // A pattern without wildcards matches exactly its own text.
  if (!plat::detail::HasWildcard(pattern) && matched != (pattern == name)) std::abort();
  if (!plat::detail::WildcardMatch("*", name)) std::abort();
  return 0;
}

#pragma once
// How names are compared: the key under which two spellings of a name count as the same, and
// the wildcard match of the searches.

#include <string>
#include <string_view>

namespace plat::detail {

// The comparison key of a name: bytes that do not form valid UTF-8 are read as Windows-1252 and
// converted to UTF-8 (so a name spelled by the program in its own code page meets the UTF-8 name
// on disk), then ASCII letters are lower-cased. The key is always valid UTF-8.
std::string FoldName(std::string_view name);

// True when a folded name matches a folded pattern: '*' matches any run of characters, '?' one
// character (one UTF-8 sequence).
bool WildcardMatch(std::string_view pattern, std::string_view name);

bool HasWildcard(std::string_view pattern);

}  // namespace plat::detail

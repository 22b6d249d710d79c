#pragma once
// Path text helpers. Both '\\' and '/' separate components; nothing here touches the disk.

#include <string>

namespace Wexo {

// The text before the last separator; empty when there is none.
std::string PathDirectory(const std::string& path);

// The name after the last separator without its extension (the text from the last '.', when
// that dot lies after the separator): "a/b.c.d" gives "b.c", "a.b/c" gives "c".
std::string FileBaseName(const std::string& path);

// Without one trailing separator.
std::string StripTrailingSlash(const std::string& path);

// The path as the file system shows it, for messages: '/' between components, and each one that
// exists spelled as on the disk (plat::DiskPath).
std::string SlashedPath(std::string path);

// With '\\' appended, unless the text is empty or already ends in a separator.
std::string EnsureTrailingSlash(const std::string& path);

// `path` taken relative to `baseDirectory`: a path with a drive stays as it is; otherwise its
// leading "..", "." and separator components are folded into the base up to the first plain
// name. The rest of `path` takes the result's separator: '\\' when either text uses it, else '/'.
std::string ResolveRelativePath(const std::string& path, const std::string& baseDirectory);

}  // namespace Wexo

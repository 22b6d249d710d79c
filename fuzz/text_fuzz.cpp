// Feeds any bytes to the text parsers and the path helpers. The input is split at its first
// NUL into two texts for the helpers that take two (path and base directory, text and part).
// A false parse that leaves a value other than 0, or a narrow text that does not survive the
// trip through wide characters, is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pathsplit.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\0');
  const std::string first = text.substr(0, cut);
  const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1);

  int integer = 1;
  if (!Wexo::ParseInt(text, integer)) Check(integer == 0);
  double real = 1;
  if (!Wexo::ParseDouble(text, real)) Check(real == 0);

  Check(Wexo::XmlDecode(text).size() <= text.size());
  std::wstring wide = Wexo::NarrowToWide(text);
  Check(Wexo::XmlDecodeWide(wide).size() <= wide.size());
  Check(Wexo::WideToNarrow(wide) == text);

  // The bytes as 32-bit characters, most of which have no narrow form.
  wide.clear();
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::uint32_t unit = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) |
                               (static_cast<std::uint32_t>(data[i + 3]) << 24);
    wide += static_cast<wchar_t>(unit);
  }
  const std::string narrow = Wexo::WideToNarrow(wide);
  Check(narrow.empty() || narrow.size() == wide.size());

  Check(Wexo::TrimWhitespace(text).size() <= text.size());
  Check(Wexo::ToLowerCopy(text).size() == text.size());
  const int found = Wexo::FindTextNoCase(first, second);
  Check(found >= -1 && (found < 0 || static_cast<std::size_t>(found) + second.size() <= first.size()));
  if (size >= 4) {
    const int value = static_cast<int>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                       (static_cast<std::uint32_t>(data[3]) << 24));
    Check(Wexo::FormatThousands(value).empty() == (value < 0));
  }

  Check(Wexo::FileBaseName(text).size() <= text.size());
  Check(Wexo::PathDirectory(text).size() <= text.size());
  Check(Wexo::StripTrailingSlash(text).size() + 1 >= text.size());
  Check(Wexo::EnsureTrailingSlash(text).size() <= text.size() + 1);
  Wexo::ResolveRelativePath(first, second);

  plat::PathParts parts;
  plat::SplitPath(text, parts);
  return 0;
}

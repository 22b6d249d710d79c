#pragma once
// Writes INI text the way the game's files are laid out: "[section]" headers and "key=value"
// lines, every line ended by the chosen line end. Raw lines and text without a line end let a
// test place brackets, blanks and odd bytes exactly where it wants them.

#include <filesystem>
#include <string>
#include <string_view>

namespace Wexo::testing {

class IniWriter {
 public:
  explicit IniWriter(std::string_view lineEnd = "\n") : mLineEnd(lineEnd) {}

  IniWriter& Section(std::string_view name);
  IniWriter& Key(std::string_view key, std::string_view value);
  // The text and a line end.
  IniWriter& Line(std::string_view text);
  // The text alone.
  IniWriter& Raw(std::string_view text);

  const std::string& Text() const { return mText; }
  // Replaces the file, creating its folders.
  void Write(const std::filesystem::path& path) const;

 private:
  std::string mLineEnd;
  std::string mText;
};

}  // namespace Wexo::testing

/*
 * Builds INI text by appending to one string, in call order and without escaping or checking
 * anything. Write hands over the whole text and leaves it in the writer, so more can be added and
 * written again.
 */
#include "tests/support/game/IniWriter.h"

#include "tests/support/ScratchFolder.h"

namespace Wexo::testing {

IniWriter& IniWriter::Section(std::string_view name) {
  mText.append("[").append(name).append("]").append(mLineEnd);
  return *this;
}

IniWriter& IniWriter::Key(std::string_view key, std::string_view value) {
  mText.append(key).append("=").append(value).append(mLineEnd);
  return *this;
}

IniWriter& IniWriter::Line(std::string_view text) {
  mText.append(text).append(mLineEnd);
  return *this;
}

IniWriter& IniWriter::Raw(std::string_view text) {
  mText.append(text);
  return *this;
}

void IniWriter::Write(const std::filesystem::path& path) const { WriteFileBytes(path, mText); }

}  // namespace Wexo::testing

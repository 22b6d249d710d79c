// A message box's text broken into lines of any width: byte 0 is the width in characters (0 is
// taken as 1), the rest the text as the box gets it from the program: narrow Windows-1252 bytes,
// or wide characters (three bytes each, any code point). Every line is at most the width; the lines read back to the text, each break
// where a space was (the spaces there dropped), after a slash or backslash, or at the full width;
// a carriage return is dropped only before a line feed. A fault is a trap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/src/host/Text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Characters as the wrapping counts them: every byte but a UTF-8 continuation byte.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// One line of the text (no line feed in it) against the wrapped lines that stand for it,
// starting at `at` in `wrapped`; moves `at` past them and the line feed after them.
void CheckLine(std::string_view line, std::string_view wrapped, std::size_t& at, std::size_t columns) {
  std::size_t read = 0;  // of `line`
  for (;;) {
    std::size_t end = wrapped.find('\n', at);
    if (end == std::string_view::npos) end = wrapped.size();
    const std::string_view piece = wrapped.substr(at, end - at);
    at = end + 1;
    Check(Characters(piece) <= columns);
    Check(line.substr(read, piece.size()) == piece);
    read += piece.size();
    if (read == line.size()) return;
    // A break within the line: at spaces (dropped), after a slash or backslash, or where the
    // line was full.
    Check(end < wrapped.size());
    const std::size_t spaces = line.find_first_not_of(' ', read);
    const bool atSpace = spaces != read;
    const bool afterSlash = !piece.empty() && (piece.back() == '/' || piece.back() == '\\');
    Check(atSpace || afterSlash || Characters(piece) == columns);
    Check(piece.empty() || piece.back() != ' ' || !atSpace);
    read = spaces == std::string_view::npos ? line.size() : spaces;
    if (read == line.size()) {
      // Spaces at the line's end leave an empty last line.
      Check(at <= wrapped.size() && (at == wrapped.size() || wrapped[at] == '\n'));
      at += 1;
      return;
    }
  }
}

void CheckWrapped(std::string_view text, std::size_t columns) {
  const std::string wrapped = w32::host::WrapLines(text, columns);
  if (columns == 0) columns = 1;
  std::size_t at = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    CheckLine(line, wrapped, at, columns);
    if (last) break;
    start = end + 1;
  }
  Check(at == wrapped.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t columns = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckWrapped(w32::host::Cp1252ToUtf8(bytes), columns);
  std::wstring wide;
  for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
    wide.push_back(static_cast<wchar_t>((b(0) | b(1) << 8 | b(2) << 16) % 0x110000));
  }
  CheckWrapped(w32::host::WideToUtf8(wide), columns);
  return 0;
}

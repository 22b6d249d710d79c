#pragma once
// Text at the edge of the desktop: the layer's narrow strings are Windows-1252, the desktop's
// are UTF-8; wide strings are UTF-32 wchar_t.

#include <cstddef>
#include <string>
#include <string_view>

namespace w32::host {

std::string Cp1252ToUtf8(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// Windows-1252 byte of a code point, or -1 when the code page has none.
int CodePointToCp1252(char32_t codePoint);
// UTF-8 text with every line longer than `columns` characters broken into lines no longer: at its
// last space within the limit (the spaces there dropped), else after its last slash or backslash
// within it (a path), else at the limit. A carriage return before a line feed is dropped.
std::string WrapLines(std::string_view utf8, std::size_t columns);
// Decodes UTF-8, calling `emit` with each code point; invalid bytes are skipped.
template <class Emit>
void ForEachCodePoint(std::string_view utf8, Emit emit);

}  // namespace w32::host

namespace w32::host {

template <class Emit>
void ForEachCodePoint(std::string_view utf8, Emit emit) {
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    int length = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      length = 1;
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      length = 2;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4;
      cp = b0 & 0x07;
    } else {
      ++i;
      continue;
    }
    if (i + static_cast<std::size_t>(length) > n) break;
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      ++i;
      continue;
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    i += static_cast<std::size_t>(length);
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    emit(cp);
  }
}

}  // namespace w32::host

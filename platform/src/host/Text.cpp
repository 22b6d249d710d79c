/*
 * Turns Windows-1252 bytes and UTF-32 wide strings into UTF-8, maps single code points back to
 * Windows-1252 and wraps UTF-8 text. Both conversions work out one code point per input element,
 * put U+FFFD where there is no valid one, and pass it to a shared encoder that checks nothing
 * itself. Wrapping cuts the text at line feeds and measures each line in code points, not bytes.
 */
#include "platform/src/host/Text.h"

#include <vector>

namespace w32::host {
namespace {

// Code points of the bytes 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends one line (no line feed in it), broken as WrapLines says.
void AppendWrapped(std::string& out, std::string_view line, std::size_t columns) {
  // Where each character begins: every byte but a UTF-8 continuation byte.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  const std::size_t count = starts.size();
  // The line's end as one more start, so starts[count] can be read when a piece runs to the last
  // character.
  starts.push_back(line.size());
  std::size_t from = 0;  // in characters
  while (count - from > columns) {
    std::size_t cut = from + columns;  // the first character of the next line
    std::size_t next = cut;
    bool found = false;
    // Begins one past the limit, so a word that just fills the line stays whole: "ab cd" at 2
    // columns gives "ab" and "cd". Stopping above `from` makes each cut advance.
    for (std::size_t i = from + columns; i > from; --i) {
      if (line[starts[i]] == ' ') {
        cut = i;
        next = i;
        found = true;
        break;
      }
    }
    if (!found) {
      for (std::size_t i = from + columns - 1; i > from; --i) {
        const char c = line[starts[i]];
        if (c == '/' || c == '\\') {
          // The slash stays on the line it ends: "a/bcd" at 3 columns gives "a/" and "bcd".
          cut = next = i + 1;
          break;
        }
      }
    }
    std::size_t end = cut;
    while (end > from && line[starts[end - 1]] == ' ') --end;
    out.append(line.substr(starts[from], starts[end] - starts[from]));
    out += '\n';
    while (next < count && line[starts[next]] == ' ') ++next;
    from = next;
  }
  out.append(line.substr(starts[from]));
}

}  // namespace

std::string WrapLines(std::string_view utf8, std::size_t columns) {
  // With a width of 0 no cut could move past the first character.
  if (columns == 0) columns = 1;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = utf8.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    AppendWrapped(out, line, columns);
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0) cp = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto cp = static_cast<char32_t>(w);
    // Surrogates are not paired up: each half becomes its own U+FFFD. A negative wchar_t turns
    // into a huge value and is caught here too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

// U+2122 is at index 25 of the table and gives 0x99; U+0080 to U+009F give -1.
int CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + i;
  }
  return -1;
}

}  // namespace w32::host

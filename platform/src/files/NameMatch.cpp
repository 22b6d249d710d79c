/*
 * Brings file names to one comparable form and matches them against patterns with * and ?.
 * FoldName turns a name of UTF-8, Windows-1252 or mixed bytes into UTF-8 with ASCII letters in
 * lower case. WildcardMatch compares bytes as they are, so for a match that ignores case both
 * pattern and name must be folded first.
 */
#include "platform/src/files/NameMatch.h"

#include <cstdint>

namespace plat::detail {
namespace {

// Code points of the Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep their C1 code
// point, as the system's own conversion does.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence starting at s[i], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length;
  std::uint32_t min;
  std::uint32_t cp;
  // The first byte gives the length and the smallest code point that needs it. 0xC0 and 0xC1 could
  // only start overlong forms, and bytes above 0xF4 would go past 0x10FFFF, so neither is
  // accepted.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, min = 0x80, cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, min = 0x800, cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, min = 0x10000, cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Refuses overlong forms and surrogates: E0 80 AF decodes to 0x2F, below the minimum of 0x800,
  // while E2 82 AC gives 0x20AC and passes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Handles 0x80 to 0xFFFF only, which covers all that FoldName passes. 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// Independent of the locale, unlike tolower, so names fold alike in every environment.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// Letters outside ASCII keep their case, so É and é stay different. Folding a folded name changes
// nothing.
std::string FoldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      out.push_back(LowerAscii(name[i]));
      ++i;
      continue;
    }
    // UTF-8 is tried first: C3 A9 is kept as one é, and a byte is read as Windows-1252 only where
    // no valid sequence starts.
    if (const std::size_t length = Utf8SequenceLength(name, i)) {
      out.append(name.substr(i, length));
      i += length;
      continue;
    }
    AppendUtf8(out, b < 0xA0 ? kCp1252High[b - 0x80] : b);
    ++i;
  }
  return out;
}

// Goes back to the last star only, without recursion. For "*.txt" and "a.txt.txt" the first ".txt"
// uses up the pattern too early, so the star takes more until the second one ends the name.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  // Steps over UTF-8 continuation bytes, so that ? and each retry of a star take a whole
  // character.
  const auto nextChar = [&](std::size_t k) {
    std::size_t step = 1;
    while (k + step < name.size() && (static_cast<unsigned char>(name[k + step]) & 0xC0u) == 0x80u)
      ++step;
    return k + step;
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out matching nothing; `starN` marks where its text ends so far.
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = nextChar(n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Let the last star swallow one more character and retry from there.
      p = starP + 1;
      starN = nextChar(starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so what remains of the pattern may only have been stars: "a*"
  // matches "a", "a?" does not.
  return p == pattern.size();
}

// No other character is special; brackets, for one, stand for themselves.
bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

}  // namespace plat::detail

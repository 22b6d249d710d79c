/*
 * Converts, searches, parses and formats short texts, mostly by one pass over the characters into
 * a new string. The narrow and wide forms of XML decoding share one template. StrToInt32 and
 * StrToUInt32 share ReadCNumber, which delivers a capped magnitude and a sign, and each then
 * applies its own limits. ParseInt and ParseDouble are separate and stricter: one character that
 * does not fit fails the whole text. FormatString hands its arguments to FormatStringV, which
 * tries a stack buffer before it allocates.
 */
#include "base/StringUtils.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Wexo {
namespace {

// Windows-1252 bytes 0x80-0x9F whose characters lie above 0xFF, with those characters.
struct Cp1252Extra {
  wchar_t character;
  char byte;
};
constexpr Cp1252Extra kCp1252Extras[] = {
    {L'\u20AC', '\x80'}, {L'\u201A', '\x82'}, {L'\u0192', '\x83'}, {L'\u201E', '\x84'},
    {L'\u2026', '\x85'}, {L'\u2020', '\x86'}, {L'\u2021', '\x87'}, {L'\u02C6', '\x88'},
    {L'\u2030', '\x89'}, {L'\u0160', '\x8A'}, {L'\u2039', '\x8B'}, {L'\u0152', '\x8C'},
    {L'\u017D', '\x8E'}, {L'\u2018', '\x91'}, {L'\u2019', '\x92'}, {L'\u201C', '\x93'},
    {L'\u201D', '\x94'}, {L'\u2022', '\x95'}, {L'\u2013', '\x96'}, {L'\u2014', '\x97'},
    {L'\u02DC', '\x98'}, {L'\u2122', '\x99'}, {L'\u0161', '\x9A'}, {L'\u203A', '\x9B'},
    {L'\u0153', '\x9C'}, {L'\u017E', '\x9E'}, {L'\u0178', '\x9F'},
};

// The C library's character functions accept just unsigned char values and EOF; a byte such as
// 0xE9 in a signed char would be negative and outside that range.
int LowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The character an entity name stands for, or '&' for a name we do not know.
template <class Char>
Char EntityCharacter(const Char* name, std::size_t length) {
  struct Entity {
    const char* name;
    char value;
  };
  static constexpr Entity kEntities[] = {{"lt", '<'},    {"amp", '&'},  {"gt", '>'}, {"quot", '"'},
                                         {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'}};
  for (const Entity& entity : kEntities) {
    std::size_t i = 0;
    while (i < length && entity.name[i] != '\0' && static_cast<Char>(entity.name[i]) == name[i]) ++i;
    // Both texts must end together, so neither "am" nor "ampx" matches "amp", and the empty name
    // in "&;" matches nothing.
    if (i == length && entity.name[i] == '\0') return static_cast<Char>(entity.value);
  }
  return static_cast<Char>('&');
}

template <class String>
String XmlDecodeText(const String& text) {
  using Char = typename String::value_type;
  String result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == static_cast<Char>('&')) {
      // The next ';' ends the name however far away it is: "a & b; c" becomes "a & c", the unknown
      // name " b" being dropped.
      const std::size_t end = text.find(static_cast<Char>(';'), i + 1);
      if (end != String::npos) {
        result += EntityCharacter(text.data() + i + 1, end - i - 1);
        // Decoding goes on behind the ';', so its own output is not decoded again: "&amp;lt;"
        // gives "&lt;".
        i = end + 1;
        continue;
      }
    }
    result += text[i];
    ++i;
  }
  return result;
}

// Texts up to this length are formatted on the stack.
constexpr int kFormatStackSize = 160;

}  // namespace

std::string ToLowerCopy(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(LowerByte(c));
  return result;
}

std::wstring NarrowToWide(const std::string& text) {
  std::wstring result;
  result.reserve(text.size());
  // Without the step through unsigned char, a signed char holding 0xE9 would be sign-extended to a
  // negative value instead of 0x00E9.
  for (char c : text) result += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return result;
}

std::wstring NarrowToWideCopy(const std::string& text) { return NarrowToWide(text); }

std::string WideToNarrow(const std::wstring& text) {
  std::string result;
  result.reserve(text.size());
  for (wchar_t w : text) {
    const auto code = static_cast<std::uint32_t>(w);
    // Taken over by value, 0x80 to 0x9F included. The euro sign also ends as byte 0x80, but
    // NarrowToWide turns that byte into character 0x80, so such characters do not survive a round
    // trip.
    if (code <= 0xFF) {
      result += static_cast<char>(code);
      continue;
    }
    // 0 can stand for "not found" because no table entry has that byte, and a real zero character
    // was already handled above.
    char byte = 0;
    for (const Cp1252Extra& extra : kCp1252Extras) {
      if (extra.character == w) {
        byte = extra.byte;
        break;
      }
    }
    if (byte == 0) return std::string();
    result += byte;
  }
  return result;
}

std::string WideToNarrowCopy(const std::wstring& text) { return WideToNarrow(text); }

std::string CopyString(const std::string& text) { return text; }

std::string TrimWhitespace(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  // A text of nothing but white space leaves begin equal to end and gives an empty string.
  return text.substr(begin, end - begin);
}

int FindTextNoCase(const std::string& text, const std::string& part) {
  // The test for an empty text comes first, since the loop would find an empty part in it at 0.
  if (text.empty() || part.size() > text.size()) return -1;
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < part.size() && LowerByte(text[start + i]) == LowerByte(part[i])) ++i;
    if (i == part.size()) return static_cast<int>(start);
  }
  return -1;
}

std::string XmlDecode(const std::string& text) { return XmlDecodeText(text); }

std::wstring XmlDecodeWide(const std::wstring& text) { return XmlDecodeText(text); }

bool ParseInt(const std::string& text, int& value) {
  // Cleared before any check, so that each failing return leaves 0 behind.
  value = 0;
  if (text.empty()) return false;
  // Unsigned arithmetic: the value wraps as documented instead of overflowing.
  std::uint32_t result = 0;
  std::uint32_t base = 10;
  const bool negative = text[0] == '-';
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
      // The 'x' must be the second character with nothing but a '-' or a 0 before it: "0x1F" gives
      // 31 and "-x10" gives -16, while "5x1" and "-0x10" are refused.
      base = 16;
      continue;
    } else {
      return false;
    }
    result = result * base + digit;
  }
  if (negative) result = 0u - result;
  value = static_cast<int>(result);
  return true;
}

namespace {

// The common part of StrToInt32 and StrToUInt32: the magnitude, capped at 2^32 so that every
// overflow stays recognisable, and whether a '-' preceded it.
struct CNumber {
  std::uint64_t magnitude = 0;
  bool negative = false;
  const char* end = nullptr;
};

// Anything that is not a letter or digit gives 36, which is too large for every permitted base and
// so ends a number.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 36;
}

CNumber ReadCNumber(const char* text, int base) {
  CNumber number;
  number.end = text;
  // A null text or an impossible base reads as 0, with the end left at the start of the text.
  if (text == nullptr || base < 0 || base == 1 || base > 36) return number;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') number.negative = *p++ == '-';
  // "0x" counts as a prefix only when a hexadecimal digit follows; otherwise the "0" is the number.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not skipped, as it is an octal digit itself: "0" still counts as a number,
    // and "010" gives 8.
    base = p[0] == '0' ? 8 : 10;
  }
  constexpr std::uint64_t kCap = std::uint64_t{1} << 32;
  const char* digits = p;
  for (int digit; (digit = DigitValue(*p)) < base; ++p) {
    // The cap keeps this product far inside 64 bits. Once reached it holds, as the base is at
    // least 2, and the loop still runs on so that the end lies behind all the digits.
    number.magnitude = number.magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (number.magnitude > kCap) number.magnitude = kCap;
  }
  // With no digits the end stays at the very start, before any white space or sign that was
  // skipped.
  if (p != digits) number.end = p;
  return number;
}

}  // namespace

std::int32_t StrToInt32(const char* text, const char** end, int base) {
  const CNumber number = ReadCNumber(text, base);
  if (end != nullptr) *end = number.end;
  if (number.negative) {
    // A magnitude of 2^31 takes this branch too, because it does not fit an int32 before the minus
    // is applied.
    return number.magnitude >= std::uint64_t{1} << 31 ? INT32_MIN
                                                      : -static_cast<std::int32_t>(number.magnitude);
  }
  return number.magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(number.magnitude);
}

std::uint32_t StrToUInt32(const char* text, const char** end, int base) {
  const CNumber number = ReadCNumber(text, base);
  if (end != nullptr) *end = number.end;
  // Checked before the sign, so "-4294967296" gives the maximum, while "-1" wraps to 4294967295.
  if (number.magnitude > UINT32_MAX) return UINT32_MAX;
  const auto value = static_cast<std::uint32_t>(number.magnitude);
  return number.negative ? 0u - value : value;
}

// A null text gives 0, and "99999999999" gives 2147483647.
std::int32_t AtoiSaturated(const char* text) { return StrToInt32(text, nullptr, 10); }

bool ParseDouble(const std::string& text, double& value) {
  value = 0;
  if (text.empty()) return false;
  double result = 0;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') break;
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  // The loop above stopped at a '.', and each digit behind it adds a tenth of the previous place:
  // "12.5" is 12 + 5 * 0.1. A second '.' fails here as a non-digit. A lone "-" or "." reads as 0.
  if (i < text.size()) {
    double place = 0.1;
    for (++i; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return false;
      result += (c - '0') * place;
      place /= 10;
    }
  }
  value = negative ? -result : result;
  return true;
}

std::string FormatThousands(int value) {
  if (value < 0) return std::string();
  return FormatThousandsUnsigned(static_cast<std::uint32_t>(value));
}

std::string FormatThousandsUnsigned(std::uint32_t value) {
  const std::string digits = std::to_string(value);
  std::string result;
  result.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before the 2
    // and one before the 5. The test for i keeps 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

std::string FormatString(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string result = FormatStringV(format, arguments);
  va_end(arguments);
  return result;
}

std::string FormatStringV(const char* format, va_list arguments) {
  char stackBuffer[kFormatStackSize + 1];
  va_list pass;
  // vsnprintf uses up the list it is given, so both passes work on a copy and the caller's list
  // stays unread.
  va_copy(pass, arguments);
  const int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, pass);
  va_end(pass);
  if (length < 0) return std::string();
  // The length leaves out the terminating zero, for which the buffer has one extra byte, so
  // exactly 160 characters still fit.
  if (length <= kFormatStackSize) return std::string(stackBuffer, static_cast<std::size_t>(length));

  // The heap buffer doubles while below 1,000,000 characters, so it stops at 1,310,720; a longer
  // text is cut there.
  int size = kFormatStackSize;
  while (size < length && size < 1000000) size *= 2;
  // A text of 500 characters gets room for 640, plus the terminating zero.
  const auto heapBuffer = std::make_unique<char[]>(static_cast<std::size_t>(size) + 1);
  va_copy(pass, arguments);
  const int written = std::vsnprintf(heapBuffer.get(), static_cast<std::size_t>(size) + 1, format, pass);
  va_end(pass);
  if (written < 0) return std::string();
  // vsnprintf returns the full length even when it had to cut the text, so the smaller number is
  // what the buffer really holds.
  return std::string(heapBuffer.get(), static_cast<std::size_t>(written < size ? written : size));
}

}  // namespace Wexo

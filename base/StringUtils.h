#pragma once
// Text helpers used across the framework: case folding, trimming, wide and narrow conversion,
// strict number parsing, thousands grouping, printf-style formatting and XML entities.
//
// Narrow strings hold Windows-1252 bytes. The classification helpers use the C library's "C"
// locale rules (ASCII only), which the program never changes.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Wexo {

std::string ToLowerCopy(const std::string& text);

// Each byte becomes the wide character of the same value (0x00-0xFF).
std::wstring NarrowToWide(const std::string& text);
std::wstring NarrowToWideCopy(const std::string& text);

// The inverse of NarrowToWide for characters 0x00-0xFF; the Windows-1252 characters above 0xFF
// (the euro sign, typographic quotes, ...) become their single bytes. A text holding any other
// character cannot be represented and gives an empty string.
std::string WideToNarrow(const std::wstring& text);
std::string WideToNarrowCopy(const std::wstring& text);

std::string CopyString(const std::string& text);

// Without leading and trailing white space (space, tab, line feed, carriage return, vertical
// tab, form feed).
std::string TrimWhitespace(const std::string& text);

// Index of the first occurrence of `part` in `text`, ignoring ASCII letter case; -1 when there
// is none or `text` is empty. An empty part is found at 0 in a non-empty text.
int FindTextNoCase(const std::string& text, const std::string& part);

// Replaces the named entities lt, amp, gt, quot, apos, nbsp (a space) and cr (a line feed);
// any other name between '&' and the next ';' becomes a lone '&'. A '&' with no ';' after it
// stays as it is.
std::string XmlDecode(const std::string& text);
std::wstring XmlDecodeWide(const std::wstring& text);

// Strict parsers: no spaces, no '+', no exponent. True with the value, or false with 0.
// ParseInt takes an optional '-', then decimal digits or, after an 'x' or 'X' as the second
// character, hexadecimal digits ("0x1F", "-x10"); the value wraps on overflow, and a lone "-"
// or "0x" reads as 0.
bool ParseInt(const std::string& text, int& value);
bool ParseDouble(const std::string& text, double& value);

// The C library's strtol and strtoul as on a platform with a 32-bit long: leading white space,
// an optional sign, then digits of `base` (2 to 36; 0 takes "0x" as hexadecimal and a leading 0
// as octal), stopping at the first character that does not fit. Out-of-range values saturate at
// the type's limits; strtoul negates in unsigned arithmetic as the C library does. `end`, when
// given, receives the first character not used (`text` itself when no digits were read).
std::int32_t StrToInt32(const char* text, const char** end, int base);
std::uint32_t StrToUInt32(const char* text, const char** end, int base);
// atoi over StrToInt32: saturates instead of overflowing.
std::int32_t AtoiSaturated(const char* text);

// "1,234,567" for 1234567; an empty text for a negative number.
std::string FormatThousands(int value);
// The same grouping for every unsigned 32-bit value ("4,294,967,295").
std::string FormatThousandsUnsigned(std::uint32_t value);

// printf-style formatting into a new string. A text longer than 1,310,720 characters is cut
// there; a format the C library rejects gives an empty string.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));

}  // namespace Wexo

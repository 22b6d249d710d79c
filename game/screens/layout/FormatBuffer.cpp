/*
 * Formats short texts through a fixed stack buffer and returns a copy; a null format gives an
 * empty string.
 */
#include "game/screens/layout/FormatBuffer.h"

#include <cstdarg>
#include <cstdio>

namespace Wexo {

std::string FormatToBuffer(const char* format, ...) {
  char buffer[kFormatBufferSize] = {};
  if (format == nullptr) return std::string();
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// 93 seconds give 93 / 60 = 1 and 93 % 60 = 33, so "01:33"; 6000 give "100:00", as minutes never
// turn into hours.
std::string ClockText(unsigned long long seconds) { return FormatToBuffer("%02llu:%02llu", seconds / 60, seconds % 60); }

}  // namespace Wexo

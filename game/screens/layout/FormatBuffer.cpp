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

}  // namespace Wexo

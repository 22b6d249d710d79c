/*
 * Formats the arguments into one finished string first, because OutputDebugStringA does no
 * formatting of its own.
 */
#include "base/DebugOutput.h"

#include <cstdarg>
#include <string>

#include "platform/w32/kernel.h"
#include "base/StringUtils.h"

namespace Wexo {

void DebugPrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatStringV(format, arguments);
  va_end(arguments);
  w32::OutputDebugStringA(text.c_str());
}

}  // namespace Wexo

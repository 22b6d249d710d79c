#pragma once
// printf-style text to the debugger output (OutputDebugStringA). No line end is added.

namespace Wexo {

void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Wexo

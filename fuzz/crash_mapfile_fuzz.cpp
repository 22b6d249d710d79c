// Map text and a report of any bytes (split at the first NUL) through the symbol reader and the
// substitution: lines of any length, fields of any characters, addresses at the report's end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/CrashReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string map = input.substr(0, split);
  const std::string report = split == std::string::npos ? input : input.substr(split + 1);
  Wexo::CrashMapSymbols symbols;
  symbols.ReadText(map);
  const std::string result = symbols.Substitute(report);
  // Without symbols nothing changes.
  if (symbols.empty() && result != report) std::abort();
  return 0;
}

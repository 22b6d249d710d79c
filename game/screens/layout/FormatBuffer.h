#pragma once
// The screens' short texts (scores, counters, times, file names) are formatted into one buffer
// of 64 characters: a longer result is cut, never overrun.

#include <string>

namespace Wexo {

constexpr int kFormatBufferSize = 64;

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string FormatToBuffer(const char* format, ...);

// A time as the level's clock writes it, minutes and seconds of two digits at least: "01:33".
std::string ClockText(unsigned long long seconds);

}  // namespace Wexo

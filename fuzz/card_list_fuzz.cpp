// Any bytes as a card list: the input's first line is the adapter description, the rest the
// list. Lines of any length, NUL bytes, carriage returns and a missing last newline must be read
// within the line buffer, and an empty description is never matched.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/D3DTester.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string description(input.substr(0, newline));
  std::string list(newline == std::string_view::npos ? std::string_view()
                                                     : input.substr(newline + 1));
  // An empty buffer cannot back a stream; an empty list reads as a stream with nothing in it.
  std::FILE* file = list.empty() ? fmemopen(nullptr, 1, "w+")
                                 : fmemopen(list.data(), list.size(), "r");
  if (file == nullptr) return 0;
  const bool found = Wexo::FileHasLineIn(file, description);
  std::fclose(file);
  if (found && description.empty()) std::abort();
  return 0;
}

// The layout text of any bytes, both ways. With the first byte even, the rest is a text
// description: what parses and builds is dumped back to text, which must parse and build to the
// very same file bytes. With it odd, the rest is a layout file's bytes, dumped to text; the
// dump of any bytes must itself parse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/makelayout/LayoutText.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

bool Build(const std::string& text, Wexo::LayoutBytes& out) {
  Wexo::LayoutWriter writer;
  return Wexo::ParseLayoutText(text, writer, nullptr) && writer.Build(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* body = data + 1;
  const std::size_t length = size - 1;
  if ((data[0] & 1) != 0) {
    const std::string dump = Wexo::DumpLayoutText(body, length);
    Wexo::LayoutWriter writer;
    std::string error;
    if (!Wexo::ParseLayoutText(dump, writer, &error)) std::abort();
    return 0;
  }
  Wexo::LayoutBytes first;
  if (!Build(std::string(reinterpret_cast<const char*>(body), length), first)) return 0;
  const std::string dump = Wexo::DumpLayoutText(first.bytes.data(), first.bytes.size());
  Wexo::LayoutBytes second;
  if (!Build(dump, second) || second.bytes != first.bytes) std::abort();
  return 0;
}

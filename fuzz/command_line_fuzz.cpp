// Command lines of any bytes: the parser hands over only options with a name, and ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/WexoAppBase.h"

namespace {

class OptionSink : public Wexo::WexoAppBase {
 public:
  void ApplyCommandLineOption(const std::string& name, const std::string& value) override {
    if (name.empty()) std::abort();
    bytes += name.size() + value.size();
  }
  std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OptionSink* sink = new OptionSink();
  const std::string text(reinterpret_cast<const char*>(data), size);
  sink->bytes = 0;
  sink->ParseCommandLine(text);
  // Names and values are taken from the text, without the separators and quotes.
  if (sink->bytes > size) std::abort();
  return 0;
}

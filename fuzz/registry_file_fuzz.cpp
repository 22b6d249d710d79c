// The registry's settings file: any bytes are read without a crash, and what is written back
// from them reads again to the same keys and values.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/src/registry/StoreFormat.h"

namespace {

const std::string kRoot = "HKEY_CURRENT_USER\\SOFTWARE\\Wexo";

bool SameValues(const w32::registry::Store& a, const w32::registry::Store& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (const auto& [path, key] : a.keys) {
    auto other = b.keys.find(path);
    if (other == b.keys.end() || other->second.values.size() != key.values.size()) return false;
    for (const auto& [name, value] : key.values) {
      auto found = other->second.values.find(name);
      if (found == other->second.values.end() || found->second.type != value.type ||
          found->second.data != value.data || found->second.name != value.name) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const w32::registry::Store first = w32::registry::ParseStore(text, kRoot);
  const std::string written = w32::registry::SerializeStore(first);
  const w32::registry::Store second = w32::registry::ParseStore(written, kRoot);
  if (!SameValues(first, second)) std::abort();
  if (w32::registry::SerializeStore(second) != written) std::abort();
  return 0;
}

// Seeds of the single-instance datagram: the magic, wParam and lParam (little-endian) and a
// registered message's name.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace {

std::vector<std::uint8_t> Datagram(std::uint64_t wParam, std::uint64_t lParam,
                                   const std::string& name) {
  std::vector<std::uint8_t> bytes = {'W', 'X', 'N', '1'};
  for (std::uint64_t value : {wParam, lParam}) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

}  // namespace

WEXO_SEEDS(instance_datagram) {
  sink.Add("activate", Datagram(1, 0, "WexoActivateInstance"));
  sink.Add("negative", Datagram(0, ~std::uint64_t{1}, "Name"));
}

// The single-instance datagram, bytes any local process can send to the running program: a
// datagram is accepted only whole, and then its name is the rest of it, free of control bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/src/host/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name;
  w32::WPARAM wParam = 0;
  w32::LPARAM lParam = 0;
  if (!w32::host::ParseInstanceDatagram(data, size, &name, &wParam, &lParam)) return 0;
  if (name.empty() || name.size() >= size ||
      std::memcmp(name.data(), data + (size - name.size()), name.size()) != 0) {
    std::abort();
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  }
  return 0;
}

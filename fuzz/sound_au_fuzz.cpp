// The Sun AU reader on hostile bytes, into a sound slot.

#include <cstdint>

#include "fuzz/FuzzFiles.h"
#include "sound/DSoundManager.h"

namespace {

Wexo::DSoundManager& Manager() {
  static Wexo::DSoundManager manager(reinterpret_cast<w32::HWND>(std::uintptr_t{1}), false);
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "input.au");
  Manager().ReadAuFile(7, name);
  Manager().FreeSound(7);
  return 0;
}

// The Sun AU reader on hostile bytes, into a sound slot.

#include <cstdint>

#include "fuzz/FuzzSounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::ReadIntoSoundSlot(data, size, "input.au", &Wexo::DSoundManager::ReadAuFile);
  return 0;
}

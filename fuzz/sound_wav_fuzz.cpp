// The sound wave reader on hostile bytes, through the pack file functions into a sound slot.

#include <cstdint>

#include "fuzz/FuzzSounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::ReadIntoSoundSlot(data, size, "input.wav", &Wexo::DSoundManager::ReadWaveFile);
  return 0;
}

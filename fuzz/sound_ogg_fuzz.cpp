// The Ogg Vorbis sound decoder on hostile bytes, through the pack-layer callbacks into a slot.

#include <cstdint>

#include "fuzz/FuzzSounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::ReadIntoSoundSlot(data, size, "input.ogg", &Wexo::DSoundManager::DecodeOggFile);
  return 0;
}

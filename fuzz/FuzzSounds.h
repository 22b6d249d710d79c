#pragma once
// The shared body of the sound reader targets: one sound manager for the process (no device
// behind a dummy window), the input read into one slot through the given reader, then freed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "sound/DSoundManager.h"

namespace wexo_fuzz {

inline void ReadIntoSoundSlot(const std::uint8_t* data, std::size_t size, const char* fileName,
                              bool (Wexo::DSoundManager::*read)(int, const std::string&)) {
  static Wexo::DSoundManager manager(reinterpret_cast<w32::HWND>(std::uintptr_t{1}), false);
  const std::string name = WriteInput(data, size, fileName);
  (manager.*read)(7, name);
  manager.FreeSound(7);
}

}  // namespace wexo_fuzz

#pragma once
// The last frame presented in a window, kept so that a dialog can be drawn over it. Only the
// newest window's frame is kept: the program presents in one window.

#include <cstdint>
#include <vector>

#include "platform/w32/user.h"

namespace w32::ui {

// Called once a frame reached the desktop. Reuses its buffer while the size stays the same.
void KeepFrame(HWND window, const std::uint32_t* pixels, int width, int height, int pitchBytes);

struct KeptFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // rows packed, width apart
};

// Frames presented so far in any window, kept or not.
std::uint64_t PresentCount();

// The frame last kept for `window`; false when there is none.
bool FrameOf(HWND window, KeptFrame& out);

// While a dialog presents its own pictures they are not kept (scoped).
class PauseKeeping {
 public:
  PauseKeeping();
  ~PauseKeeping();
  PauseKeeping(const PauseKeeping&) = delete;
  PauseKeeping& operator=(const PauseKeeping&) = delete;
};

}  // namespace w32::ui

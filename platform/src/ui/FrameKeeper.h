#pragma once
// The last frame presented in a window, found again so that a dialog can be drawn over it. The
// pixels stay with the host, which has them anyway: keeping a copy here would cost a copy of
// every frame. Only the newest window's frame is found: the program presents in one window.

#include <cstdint>
#include <vector>

#include "platform/w32/user.h"

namespace w32::ui {

// Called once a frame reached the desktop window `hostId` of `window`.
void KeepFrame(HWND window, int hostId);

struct KeptFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // rows packed, width apart
};

// Frames presented so far in any window.
std::uint64_t PresentCount();

// The frame last presented in `window` (main thread); false when there is none.
bool FrameOf(HWND window, KeptFrame& out);

}  // namespace w32::ui

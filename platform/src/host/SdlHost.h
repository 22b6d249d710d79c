#pragma once
// The SDL host: real desktop windows, input, cursors, message boxes, clipboard and web
// addresses. Main thread only; other threads read the pointer from a copy kept by the pump.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/src/host/Host.h"

namespace w32::host {

// Null when SDL's video cannot start.
std::unique_ptr<Host> MakeSdlHost();

// Reads back the last presented frame of a host window (0xAARRGGBB rows); empty when the
// renderer cannot read. For checks of the presentation path.
std::vector<std::uint32_t> ReadBackSdlFrame(Host& host, int id, int* width, int* height);

// The SDL window id behind a host window, 0 when none (checks of the event path).
std::uint32_t SdlWindowIdOf(Host& host, int id);

}  // namespace w32::host

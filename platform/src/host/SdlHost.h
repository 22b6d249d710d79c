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

}  // namespace w32::host

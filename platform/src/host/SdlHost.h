#pragma once
// The SDL host: real desktop windows, input, cursors, message boxes, clipboard and web
// addresses. Its windows are the main thread's: other threads read the pointer from a copy kept
// by the pump, and their window calls are carried out by the main thread later.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/host/Host.h"

namespace w32::host {

// Null when SDL's video cannot start or starts on a driver that shows nothing which the user
// did not choose; `failure` then says why.
std::unique_ptr<Host> MakeSdlHost(std::string& failure);

}  // namespace w32::host

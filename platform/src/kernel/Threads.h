#pragma once
// Thread helpers inside the layer.

namespace w32::detail {

// True on the process's first thread, the one that runs WinMain, the message pump and SDL.
bool IsMainThread();

}  // namespace w32::detail

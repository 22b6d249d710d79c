#pragma once
// Screen-saver mode: the message filter that ends the run on the user's first real input, and
// the windowed idle check that freezes the run while the desktop's own screen saver is due.

#include <cstdint>

#include "platform/w32/user.h"

namespace Wexo {

class WexoAppBase;

// True when the filter handled the message; the window procedure then returns `result`.
bool ScreenSaverFilter(WexoAppBase* app, w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                       w32::LPARAM lParam, w32::LRESULT& result);

// The windowed idle check, with the current timeGetTime value.
void CheckScreenSaverTimeout(WexoAppBase& app, std::uint32_t now);

// The filter's and the idle check's process-wide state, as at start.
void ResetScreenSaverState();

// The idle time above which the desktop's screen saver is due, in ms.
std::uint32_t ScreenSaverIdleThreshold();

}  // namespace Wexo

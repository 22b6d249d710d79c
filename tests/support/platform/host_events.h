#pragma once
// Desktop events as the SDL host receives them, for injecting into the null host (or pushing
// into SDL's own queue), and what an SDL window shows.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplerun/HostSandbox.h"

namespace wexo_test {

using Wexo::headless::ButtonEvent;
using Wexo::headless::KeyEvent;
using Wexo::headless::MotionEvent;
using Wexo::headless::TextEvent;
using Wexo::headless::WheelEvent;
using Wexo::headless::WindowEvent;

// What an SDL window shows: its window surface read as 0xAARRGGBB, rows packed; the size in
// `width` and `height`. Empty when the window has no surface.
std::vector<std::uint32_t> ShownPixels(SDL_Window* window, int& width, int& height);

}  // namespace wexo_test

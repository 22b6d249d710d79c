#pragma once
// Desktop events as the SDL host receives them, for injecting into the null host (or pushing
// into SDL's own queue), and what an SDL window shows.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wexo_test {

SDL_Event KeyEvent(bool down, SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods = 0,
                   bool repeat = false, std::uint32_t windowId = 0);
SDL_Event TextEvent(const std::string& utf8, std::uint32_t windowId = 0);
SDL_Event MotionEvent(int x, int y, std::uint32_t buttons = 0, std::uint32_t windowId = 0);
SDL_Event ButtonEvent(bool down, std::uint8_t button, int x, int y, std::uint8_t clicks = 1,
                      std::uint32_t windowId = 0);
SDL_Event WheelEvent(int y, std::uint32_t windowId = 0);
SDL_Event WindowEvent(std::uint8_t kind, int data1 = 0, int data2 = 0,
                      std::uint32_t windowId = 0);

// What an SDL window shows: its window surface read as 0xAARRGGBB, rows packed; the size in
// `width` and `height`. Empty when the window has no surface.
std::vector<std::uint32_t> ShownPixels(SDL_Window* window, int& width, int& height);

}  // namespace wexo_test

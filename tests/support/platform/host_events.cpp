#include "tests/support/platform/host_events.h"

#include <cstring>

namespace wexo_test {

SDL_Event KeyEvent(bool down, SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods,
                   bool repeat, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = windowId;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mods;
  return e;
}

SDL_Event TextEvent(const std::string& utf8, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = windowId;
  std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
  return e;
}

SDL_Event MotionEvent(int x, int y, std::uint32_t buttons, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = buttons;
  return e;
}

SDL_Event ButtonEvent(bool down, std::uint8_t button, int x, int y, std::uint8_t clicks,
                      std::uint32_t windowId) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = windowId;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event WheelEvent(int y, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = windowId;
  e.wheel.y = y;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event WindowEvent(std::uint8_t kind, int data1, int data2, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

std::vector<std::uint32_t> ShownPixels(SDL_Window* window, int& width, int& height) {
  width = height = 0;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) *
                                    static_cast<std::size_t>(surface->h));
  if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                        surface->w * 4) != 0) {
    return {};
  }
  width = surface->w;
  height = surface->h;
  return pixels;
}

}  // namespace wexo_test

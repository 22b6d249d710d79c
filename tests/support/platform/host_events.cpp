/*
 * Reads a window's surface back as packed 32-bit pixels, whatever format the surface itself uses.
 */
#include "tests/support/platform/host_events.h"

namespace wexo_test {

std::vector<std::uint32_t> ShownPixels(SDL_Window* window, int& width, int& height) {
  // Cleared first and set only after the conversion succeeds, so every failure gives 0 by 0 with
  // an empty list.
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

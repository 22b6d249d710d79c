#include "platform/src/host/host_dx.h"

#include <SDL.h>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"

namespace w32::host {

int DesktopRefreshRate() {
  Host& h = Current();
  // SDL may only be asked on the main thread; elsewhere the host's own answer serves.
  if (!h.IsDesktop() || !IsMainThread()) return h.RefreshRate();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace w32::host

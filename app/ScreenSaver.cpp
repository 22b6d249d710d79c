/*
 * Decides when user input ends a screen-saver run and when a windowed run must freeze for the
 * desktop's own saver. The filter looks at window messages: it lets them pass, swallows them, or
 * posts WM_CLOSE once and from then on lets everything through. The idle check is called from the
 * drawing code, compares the time since the last input with a threshold refreshed from the system
 * settings, and switches gIdleSuspended, which the main loop obeys. Both keep their state in
 * process-wide variables that ResetScreenSaverState restores.
 */
#include "app/ScreenSaver.h"

#include "app/WexoAppBase.h"
#include "platform/w32/kernel.h"

namespace Wexo {
namespace {

constexpr int kMovesBeforeEnd = 4;
constexpr std::uint32_t kPowerOffGraceMs = 1000;
constexpr std::uint32_t kRefreshMs = 10000;

struct FilterState {
  bool closing = false;
  bool started = false;
  int lastX = 0;
  int lastY = 0;
  int moves = 0;
};

struct IdleState {
  std::uint32_t lastRefresh = 0;
  std::uint32_t threshold = 60000;
  bool saverActive = true;
};

FilterState gFilter;
IdleState gIdle;

// The user touched something: the saver closes through an ordinary posted WM_CLOSE, unless the
// message is someone else's or comes right after the monitor was powered off.
bool EndCheck(WexoAppBase* app, w32::HWND window, w32::UINT message) {
  // Returning false leaves the message to the window procedure, as every path here does.
  if (app != nullptr && window != app->mainWindow) return false;
  if (app != nullptr &&
      w32::GetTickCount() - app->monitorPowerRequestTick < kPowerOffGraceMs) {
    switch (message) {
      case w32::WM_ACTIVATE:
      case w32::WM_CLOSE:
      case w32::WM_ACTIVATEAPP:
      case w32::WM_NCACTIVATE:
      case w32::WM_MOUSEMOVE:
        return false;
      default:
        break;
    }
  }
  // Set before posting, so the filter lets the posted WM_CLOSE through instead of answering it
  // with another.
  gFilter.closing = true;
  w32::PostMessageA(window, w32::WM_CLOSE, 0, 0);
  return false;
}

}  // namespace

void ResetScreenSaverState() {
  gFilter = FilterState();
  gIdle = IdleState();
  gIdleSuspended = false;
}

std::uint32_t ScreenSaverIdleThreshold() { return gIdle.threshold; }

bool ScreenSaverFilter(WexoAppBase* app, w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                       w32::LPARAM lParam, w32::LRESULT& result) {
  if (gFilter.closing) return false;
  switch (message) {
    case w32::WM_CREATE:
      if (!gFilter.started) {
        gFilter.started = true;
        // The starting position is kept so that a first WM_MOUSEMOVE reporting the same place does
        // not count as movement.
        w32::POINT cursor = {0, 0};
        w32::GetCursorPos(&cursor);
        gFilter.lastX = cursor.x;
        gFilter.lastY = cursor.y;
        // The password check belongs to a desktop platform this program never reports.
      }
      return false;
    case w32::WM_ACTIVATE:
    case w32::WM_ACTIVATEAPP:
    case w32::WM_NCACTIVATE:
      if (wParam != 0) return false;
      return EndCheck(app, window, message);
    case w32::WM_CLOSE:
    case w32::WM_KEYDOWN:
    case w32::WM_SYSKEYDOWN:
    case w32::WM_LBUTTONDOWN:
    case w32::WM_RBUTTONDOWN:
    case w32::WM_MBUTTONDOWN:
      return EndCheck(app, window, message);
    case w32::WM_SYSCOMMAND:
      // The system uses the low four bits of this wParam itself, so they must be masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case w32::SC_NEXTWINDOW:
        case w32::SC_PREVWINDOW:
        case w32::SC_CLOSE:
        case w32::SC_SCREENSAVE:
          result = 0;
          return true;
        default:
          return false;
      }
    case w32::WM_MOUSEMOVE: {
      const int x = w32::GET_X_LPARAM(lParam);
      const int y = w32::GET_Y_LPARAM(lParam);
      if (x != gFilter.lastX || y != gFilter.lastY) {
        ++gFilter.moves;
        gFilter.lastX = x;
        gFilter.lastY = y;
      }
      // The first three changes of position are swallowed, so a small jolt does not end the saver;
      // the fourth does.
      if (gFilter.moves < kMovesBeforeEnd) {
        result = 0;
        return true;
      }
      return EndCheck(app, window, message);
    }
    default:
      return false;
  }
}

void CheckScreenSaverTimeout(WexoAppBase& app, std::uint32_t now) {
  if (app.screenSaverMode || !app.windowedActual) return;
  if (now - gIdle.lastRefresh > kRefreshMs) {
    gIdle.lastRefresh = now;
    int timeout = 0;
    w32::SystemParametersInfoA(w32::SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    // Freezes two seconds ahead of the system's saver: a timeout of 600 seconds gives 598000 ms.
    // The floor of one second covers tiny or unset timeouts.
    int seconds = timeout - 2;
    if (seconds < 1) seconds = 1;
    gIdle.threshold = static_cast<std::uint32_t>(seconds) * 1000u;
    w32::BOOL active = w32::FALSE;
    w32::SystemParametersInfoA(w32::SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    gIdle.saverActive = active != w32::FALSE;
    // With the system's saver switched off nothing would lift the suspension later, since the next
    // line returns.
    if (!gIdle.saverActive) gIdleSuspended = false;
  }
  if (!gIdle.saverActive) return;
  const std::uint32_t idle = now - app.lastInputTime;
  if (gIdleSuspended) {
    w32::BOOL running = w32::FALSE;
    if (w32::SystemParametersInfoA(w32::SPI_GETSCREENSAVERRUNNING, 0, &running, 0) &&
        running != w32::FALSE) {
      return;
    }
    // Recent input ends the suspension. The whole tree is repainted because nothing was drawn
    // meanwhile.
    if (idle < gIdle.threshold) {
      gIdleSuspended = false;
      app.widgetManager->InvalidateAll();
    }
    return;
  }
  if (idle > gIdle.threshold) gIdleSuspended = true;
}

}  // namespace Wexo

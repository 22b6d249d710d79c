// The window procedure and the deferred queue: input, window and close messages are copied
// into the queue and handed to the widget tree one per loop step, between two updates.

#include <cctype>
#include <cstdint>

#include "app/ScreenSaver.h"
#include "app/WexoAppBase.h"
#include "display/DDInterface.h"
#include "platform/w32/kernel.h"
#include "base/DebugOutput.h"

namespace Wexo {
namespace {

// Takes the window's messages and turns them into calls on the widget tree in two stages.
// WindowProc finds the application in the window's user data, and ProcessWindowMessage answers
// urgent messages at once, updates flags such as activeApp and ctrlDown, and appends the rest to
// messageQueue_. HandleQueuedMessage later takes one from the front, records it if needed and acts
// on it, so the flags can be ahead of the message in hand. UpdateFocus, ClearKeyStates and
// ReleaseKeysLetGo bring focus, keys and buttons back in line when Windows did not report a change
// in the usual way.
bool IsQueuedMessage(w32::UINT message) {
  switch (message) {
    case w32::WM_MOVE:
    case w32::WM_SIZE:
    case w32::WM_CLOSE:
    case w32::WM_SYSCOLORCHANGE:
    case w32::WM_ACTIVATEAPP:
    case w32::WM_DISPLAYCHANGE:
    case w32::WM_KEYDOWN:
    case w32::WM_KEYUP:
    case w32::WM_CHAR:
    case w32::WM_SYSKEYDOWN:
    case w32::WM_SYSKEYUP:
    case w32::WM_TIMER:
    case w32::WM_MOUSEWHEEL:
      return true;
    default:
      // The range runs from 0x200 to 0x208: moves, and the presses, releases and double clicks of
      // the left, right and middle buttons, except the middle double click at 0x209.
      return message >= w32::WM_MOUSEMOVE && message <= w32::WM_MBUTTONUP;
  }
}

bool IsKeyDown(w32::UINT message) {
  return message == w32::WM_KEYDOWN || message == w32::WM_SYSKEYDOWN;
}

bool IsKeyUp(w32::UINT message) { return message == w32::WM_KEYUP || message == w32::WM_SYSKEYUP; }

}  // namespace

w32::LRESULT WindowProc(w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                        w32::LPARAM lParam) {
  auto* app = reinterpret_cast<WexoAppBase*>(w32::GetWindowLongPtrA(window, w32::GWLP_USERDATA));
  // The user data is empty while a window is being created and after CreateMainWindow has detached
  // it for destruction.
  if (app == nullptr) return w32::DefWindowProcA(window, message, wParam, lParam);
  return app->ProcessWindowMessage(window, message, wParam, lParam);
}

w32::LRESULT WexoAppBase::ProcessWindowMessage(w32::HWND window, w32::UINT message,
                                               w32::WPARAM wParam, w32::LPARAM lParam) {
  if (screenSaverMode) {
    w32::LRESULT filtered = 0;
    if (ScreenSaverFilter(this, window, message, wParam, lParam, filtered)) return filtered;
  }
  auto defaultProcessing = [&]() -> w32::LRESULT {
    // The number of this message is a run-time value and cannot be a case label, so it is tested
    // on the way to default processing. Zero means there is none.
    if (notifyMessage != 0 && message == notifyMessage && window == mainWindow) {
      OnNotifyMessage(wParam, lParam);
      return 0;
    }
    return w32::DefWindowProcA(window, message, wParam, lParam);
  };

  switch (message) {
    case w32::WM_DESTROY:
      DebugPrint("DESTROYED HWND: %d\r\n",
                 static_cast<int>(reinterpret_cast<std::intptr_t>(window)));
      return defaultProcessing();
    case w32::WM_ENABLE:
      disabled = wParam == 0;
      return defaultProcessing();
    case w32::WM_PAINT:
      if (initialized && !hidden) {
        w32::PAINTSTRUCT paint;
        // BeginPaint marks the area as painted even when nothing is presented; without it Windows
        // would go on sending WM_PAINT.
        w32::BeginPaint(window, &paint);
        if (loopRunning) PresentScreen(nullptr);
        w32::EndPaint(window, &paint);
        return 0;
      }
      return defaultProcessing();
    case w32::WM_ERASEBKGND:
      // Nonzero claims the background is erased, so Windows does not fill it and cause flicker
      // between two pictures.
      return 1;
    case w32::WM_QUERYOPEN:
      // Zero refuses to open the minimized window.
      return IsEnabled() ? defaultProcessing() : 0;
    case w32::WM_ENDSESSION:
      // Only a session that really ends shuts the application down.
      if (wParam != 0) Shutdown();
      return defaultProcessing();
    case w32::WM_SETCURSOR:
      if (!hidden) ApplyCursor();
      // Default processing would put the window class's cursor back over the one just set.
      return 1;
    case w32::WM_NCLBUTTONDOWN: {
      w32::LRESULT result = defaultProcessing();
      // A press on the title bar can keep default processing in its own loop until the button is
      // released, so the time spent there must not count as elapsed.
      ResyncTiming();
      return result;
    }
    case w32::WM_SYSCHAR:
      return SwallowsAltKey(static_cast<int>(wParam)) ? 0 : defaultProcessing();
    case w32::WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself: 0xF172 has to be masked to 0xF170 before
      // comparing.
      if ((wParam & 0xFFF0) == w32::SC_MONITORPOWER) {
        monitorPowerRequestTick = w32::GetTickCount();
        return allowMonitorPowerOff && loadCompleted ? defaultProcessing() : 0;
      }
      if ((wParam & 0xFFF0) == w32::SC_SCREENSAVE) {
        return loadCompleted && windowedActual ? defaultProcessing() : 0;
      }
      return defaultProcessing();
    case w32::WM_ACTIVATEAPP:
      // Set on arrival; the focus calls that follow from it wait until the queued copy is handled.
      if (window == mainWindow && !playingDemo) activeApp = wParam != 0;
      break;
    default:
      break;
  }

  if (!IsQueuedMessage(message)) return defaultProcessing();
  // While a system dialog is up, input goes to default processing and never reaches the widgets.
  if (systemDialogShown) return defaultProcessing();

  int key = static_cast<int>(wParam);
  if (IsKeyDown(message) || IsKeyUp(message)) {
    if (key == w32::VK_CONTROL) ctrlDown = IsKeyDown(message);
    if (key == w32::VK_MENU) altDown = IsKeyDown(message);
    if (key == w32::VK_SHIFT) shiftDown = IsKeyDown(message);
    // A key press the hook takes is neither queued nor recorded, though the modifier flags above
    // have already changed.
    if (IsKeyDown(message) && KeyDownHook(key, ctrlDown, altDown)) return 0;
  }
  // Live keys are served here during playback because HandleQueuedMessage ignores everything but a
  // close then.
  if (playingDemo) {
    if (message == w32::WM_CHAR) demo->PlaybackChar(key);
    // F10 and Alt combinations arrive as system key-downs.
    if (IsKeyDown(message)) HandleDebugKey(key);
  }

  // Nothing is queued behind a close. A timer tick is dropped only when the last entry is a tick
  // too: after tick, move, a new tick gets in, but a second one does not. One colour or display
  // change anywhere in the queue stands for all later ones.
  bool admit = true;
  if (!messageQueue_.empty() && messageQueue_.back().message == w32::WM_CLOSE) {
    admit = false;
  } else if (message == w32::WM_TIMER && !messageQueue_.empty() &&
             messageQueue_.back().message == w32::WM_TIMER) {
    admit = false;
  } else if (message == w32::WM_SYSCOLORCHANGE || message == w32::WM_DISPLAYCHANGE) {
    for (const w32::MSG& queued : messageQueue_) {
      if (queued.message == w32::WM_SYSCOLORCHANGE || queued.message == w32::WM_DISPLAYCHANGE) {
        admit = false;
        break;
      }
    }
  }
  if (admit) {
    w32::MSG record = {};
    record.hwnd = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    messageQueue_.push_back(record);
  }

  switch (message) {
    case w32::WM_SIZE:
      iconic = wParam == w32::SIZE_MINIMIZED;
      return defaultProcessing();
    case w32::WM_SYSKEYDOWN:
      // Alt+F4 must reach default processing, which turns it into WM_CLOSE. Other system keys stop
      // here, so that F10, for one, does not start menu mode.
      return key == w32::VK_F4 ? defaultProcessing() : 0;
    case w32::WM_CLOSE:
      CloseRequestHook();
      // Default processing would destroy the window at once; the queued copy leads to an orderly
      // Shutdown instead.
      return 0;
    default:
      return defaultProcessing();
  }
}

// Handles at most one message and returns whether more are waiting, so the caller can go on
// calling while it gets true.
bool WexoAppBase::HandleQueuedMessage() {
  if (messageQueue_.empty()) return false;
  w32::MSG message = messageQueue_.front();
  messageQueue_.pop_front();
  const int key = static_cast<int>(message.wParam);
  const bool mainOrInvisible = message.hwnd == mainWindow || message.hwnd == invisibleWindow;
  // Alt+Enter is no switch once one of the two modes has proved unusable.
  const bool modeSwitchKey = message.message == w32::WM_SYSKEYDOWN && key == w32::VK_RETURN &&
                             !forcedFullScreen && !desktopDepthUnusable;
  // A fresh press of Enter (not a repeat) means the switch's Enter was let go unseen.
  if (modeSwitchKeyHeld && IsKeyDown(message.message) && key == w32::VK_RETURN &&
      (message.lParam & (w32::LPARAM{1} << 30)) == 0) {
    modeSwitchKeyHeld = false;
  }
  // Enter is usually still down after the switch. If Alt is let go first, its repeats come as
  // plain key-downs with '\r' characters, and then the key-up; all are dropped, and the key-up
  // ends the state.
  const bool switchKeyTail =
      !modeSwitchKey && modeSwitchKeyHeld &&
      (((IsKeyDown(message.message) || IsKeyUp(message.message)) && key == w32::VK_RETURN) ||
       (message.message == w32::WM_CHAR && key == '\r'));
  if (switchKeyTail && IsKeyUp(message.message)) modeSwitchKeyHeld = false;

  if (recording && !shutDown) {
    bool record = true;
    if (message.message == w32::WM_ACTIVATEAPP) record = message.hwnd == mainWindow;
    if (message.message == w32::WM_CLOSE) record = mainOrInvisible;
    // The mode switch eats its key and its release; replayed ones would reach the widgets.
    if (modeSwitchKey || switchKeyTail) record = false;
    if (record) demo->RecordMessage(message);
  }

  if (playingDemo) {
    if (message.message == w32::WM_CLOSE && mainOrInvisible) {
      closedByUser = true;
      Shutdown();
    }
    return !messageQueue_.empty();
  }

  if (switchKeyTail) return !messageQueue_.empty();

  switch (message.message) {
    case w32::WM_ACTIVATEAPP:
      if (message.hwnd == mainWindow && !hidden && !shutDown) {
        UpdateFocus();
        if (activeApp && !windowed) widgetManager->InvalidateAll();
        // Losing activation while a link is opening is taken as the sign that another program has
        // come up to show it.
        if (linkOpening && !activeApp) OnOpenLinkDone(linkUrl);
      }
      break;
    case w32::WM_MOVE:
      if (message.hwnd == mainWindow && windowed) {
        w32::WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (w32::GetWindowPlacement(mainWindow, &placement) &&
            (placement.showCmd == w32::SW_SHOW || placement.showCmd == w32::SW_SHOWNORMAL)) {
          preferredX = placement.rcNormalPosition.left;
          preferredY = placement.rcNormalPosition.top;
        }
      }
      break;
    case w32::WM_SIZE:
      if (message.hwnd == mainWindow && !shutDown) {
        bool nowMinimized = message.wParam == w32::SIZE_MINIMIZED;
        // Sound changes only when the state does, as WM_SIZE also comes for other reasons.
        if (nowMinimized != minimized) {
          minimized = nowMinimized;
          if (minimized) {
            if (unmuteOnRestore) Mute(true);
          } else {
            if (unmuteOnRestore) Unmute(true);
            widgetManager->InvalidateAll();
          }
        }
      }
      UpdateFocus();
      // Maximizing is taken as a request for full screen.
      if (message.wParam == w32::SIZE_MAXIMIZED) ChangeDisplayMode(false);
      break;
    case w32::WM_SYSCOLORCHANGE:
    case w32::WM_DISPLAYCHANGE:
      widgetManager->SystemColorsChangedTree();
      widgetManager->InvalidateAll();
      break;
    case w32::WM_KEYDOWN:
    case w32::WM_SYSKEYDOWN:
      // Input is stamped with the last timer tick rather than the current time, so it is only as
      // fine as the timer.
      lastInputTime = lastTimerTick;
      if (modeSwitchKey) {
        ChooseDisplayMode(!windowed, IsHardwareDrawing());
        // The releases of Alt and Enter may go astray while the window is replaced, so the held
        // keys are forgotten. The clearing is recorded because the switch key itself is not.
        ClearKeyStates();
        modeSwitchKeyHeld = true;
        if (recording && !shutDown) demo->RecordKeyStatesCleared();
      } else if (!(debugKeysEnabled && HandleDebugKey(key))) {
        widgetManager->KeyDown(key);
      }
      break;
    case w32::WM_KEYUP:
    case w32::WM_SYSKEYUP:
      lastInputTime = lastTimerTick;
      widgetManager->KeyUp(key);
      break;
    case w32::WM_CHAR:
      lastInputTime = lastTimerTick;
      widgetManager->KeyChar(static_cast<char>(message.wParam & 0xFF));
      break;
    case w32::WM_TIMER:
      if (!hidden && loopRunning) {
        std::uint32_t now = w32::GetTickCount();
        // A gap of over 500 ms between ticks means the loop stood still, and restarts the 5 second
        // grace period. After that, a link counts as opened if the application is inactive past 8
        // seconds, and as failed if it is still active past 12. The unsigned differences stay
        // right when the tick count wraps.
        if (now - lastTimerTick > 500) linkGraceStart = now;
        lastTimerTick = now;
        if (linkOpening && now - linkGraceStart > 5000) {
          std::uint32_t sinceOpen = now - linkOpenTime;
          if (sinceOpen > 8000 && !activeApp) {
            OnOpenLinkDone(linkUrl);
          } else if (sinceOpen > 12000 && activeApp) {
            OnOpenLinkFailed(linkUrl);
          }
        }
        if (display != nullptr) {
          w32::POINT cursor = {0, 0};
          w32::GetCursorPos(&cursor);
          w32::POINT origin = {0, 0};
          w32::ClientToScreen(message.hwnd, &origin);
          // The pointer must be over this window and on the picture itself; WindowFromPoint alone
          // would accept the title bar.
          bool inside = w32::WindowFromPoint(cursor) == message.hwnd && cursor.x >= origin.x &&
                        cursor.y >= origin.y && cursor.x < origin.x + display->mWidth &&
                        cursor.y < origin.y + display->mHeight;
          if (inside != mouseInWindow) {
            if (recording && !shutDown) demo->RecordMouseInside(inside);
            if (!inside) widgetManager->MouseExit();
            mouseInWindow = inside;
            ApplyCursor();
          }
        }
      }
      break;
    case w32::WM_MOUSEWHEEL:
      // Converts to whole notches: -240 / 120 gives -2, and a part of a notch such as 60 gives 0.
      widgetManager->MouseWheel(static_cast<std::int8_t>(
          w32::GET_WHEEL_DELTA_WPARAM(message.wParam) / w32::WHEEL_DELTA));
      break;
    case w32::WM_CLOSE:
      if (mainOrInvisible) {
        closedByUser = true;
        Shutdown();
      }
      break;
    default:
      if (message.message >= w32::WM_MOUSEMOVE && message.message <= w32::WM_MBUTTONUP &&
          !hidden) {
        int x = w32::GET_X_LPARAM(message.lParam);
        int y = w32::GET_Y_LPARAM(message.lParam);
        widgetManager->MapMouseCoordinates(x, y);
        lastInputTime = lastTimerTick;
        // Moving first lets the widgets know what is under the pointer before the button event
        // comes.
        widgetManager->MouseMove(x, y);
        // A mouse message proves the pointer is inside, without waiting for the next timer check.
        if (!mouseInWindow) {
          if (recording) demo->RecordMouseInside(true);
          mouseInWindow = true;
          ApplyCursor();
        }
        // Read before MouseUp changes it; left is 1, right 2, middle 4. With left and right held
        // it is 3: releasing left leaves 3 & ~1 = 2 and keeps the capture, then releasing right
        // leaves 0 and frees it.
        int held = widgetManager->HeldMouseButtons();
        switch (message.message) {
          case w32::WM_LBUTTONDOWN:
            // The capture brings the button's release here even if the pointer has left the window
            // by then.
            w32::SetCapture(message.hwnd);
            widgetManager->MouseDown(x, y, 1);
            break;
          case w32::WM_LBUTTONDBLCLK:
            w32::SetCapture(message.hwnd);
            widgetManager->MouseDown(x, y, 2);
            break;
          case w32::WM_RBUTTONDOWN:
            w32::SetCapture(message.hwnd);
            widgetManager->MouseDown(x, y, -1);
            break;
          case w32::WM_RBUTTONDBLCLK:
            w32::SetCapture(message.hwnd);
            widgetManager->MouseDown(x, y, -2);
            break;
          case w32::WM_MBUTTONDOWN:
            w32::SetCapture(message.hwnd);
            widgetManager->MouseDown(x, y, 3);
            break;
          case w32::WM_LBUTTONUP:
            if ((held & ~1) == 0) w32::ReleaseCapture();
            widgetManager->MouseUp(x, y, 1);
            break;
          case w32::WM_RBUTTONUP:
            if ((held & ~2) == 0) w32::ReleaseCapture();
            widgetManager->MouseUp(x, y, -1);
            break;
          case w32::WM_MBUTTONUP:
            if ((held & ~4) == 0) w32::ReleaseCapture();
            widgetManager->MouseUp(x, y, 3);
            break;
          default:
            break;
        }
      }
      break;
  }
  return !messageQueue_.empty();
}

void WexoAppBase::UpdateFocus() {
  bool focus = activeApp && !minimized;
  // The sound, widget and application calls below run once for each real change, however often
  // this is called.
  if (focus == hasFocus) return;
  hasFocus = focus;
  if (focus) {
    if (unmuteOnRestore) Unmute(true);
    widgetManager->GotAppFocus();
    AppGotFocus();
  } else {
    if (unmuteOnRestore) Mute(true);
    widgetManager->LostAppFocus();
    AppLostFocus();
    // Button releases may go to another window from now on, so the widgets must not go on waiting
    // for them.
    w32::ReleaseCapture();
    widgetManager->ReleaseHeldMouseButtons();
  }
}

void WexoAppBase::ClearKeyStates() {
  widgetManager->ClearHeldKeys();
  ctrlDown = false;
  altDown = false;
  shiftDown = false;
}

void WexoAppBase::ReleaseKeysLetGo() {
  if (playingDemo || widgetManager == nullptr) return;
  for (int key = 0; key < 255; ++key) {
    // GetKeyState follows the key messages this thread has taken, GetAsyncKeyState the key itself.
    // Down in the first and up in the second means that the release was lost.
    if (w32::GetKeyState(key) >= 0 || w32::GetAsyncKeyState(key) < 0) continue;
    // Taken as come, so that the next look finds the key let go and releases it no more.
    w32::ForgetLostKeyRelease(key);
    // The made-up release is recorded like a real one, so that playback lets go of the key as
    // well.
    if (recording && !shutDown) {
      w32::MSG release = {};
      release.hwnd = mainWindow;
      release.message = w32::WM_KEYUP;
      release.wParam = static_cast<w32::WPARAM>(key);
      demo->RecordMessage(release);
    }
    widgetManager->KeyUp(key);
  }
}

bool WexoAppBase::SwallowsAltKey(int character) {
  // The mask keeps the value in the range std::tolower accepts.
  int lower = std::tolower(character & 0xFF);
  return lower == 'r' || character == '\r';
}

void WexoAppBase::OnNotifyMessage(w32::WPARAM wParam, w32::LPARAM) {
  if (wParam != 0 || mainWindow == nullptr) return;
  w32::WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  // Restored only when minimized, since SW_RESTORE would also undo a maximized window.
  if (w32::GetWindowPlacement(mainWindow, &placement) &&
      placement.showCmd == w32::SW_SHOWMINIMIZED) {
    w32::ShowWindow(mainWindow, w32::SW_RESTORE);
  }
  w32::SetForegroundWindow(mainWindow);
}

}  // namespace Wexo

// The main window, the display on it, switching between window and full screen and between
// software and hardware drawing, the desktop mode, and the cursor in use.

#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/WexoAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "sound/SoundManager.h"

namespace Wexo {
namespace {

// Builds the main window together with the display bound to it, and rebuilds both when the mode
// changes. CreateMainWindow drops the old window, makes the new one and runs InitDisplay. If that
// fails, it calls back into ChangeDisplayMode or SetHardwareDrawing to try another mode, and flags
// keep the attempts from going round in circles. InitDisplay releases the image surfaces, so after
// a success its callers rebuild them and hand the widget manager the new back buffer. The cursor
// code and the desktop mode change work on the same state.
constexpr w32::DWORD kWindowedStyle = w32::WS_POPUP | w32::WS_CLIPCHILDREN | w32::WS_CAPTION |
                                      w32::WS_SYSMENU | w32::WS_MINIMIZEBOX;
// The sum is 0x80000000 + 0x02000000 + 0x00C00000 + 0x00080000 + 0x00020000. WS_VISIBLE is left
// out on purpose: a window of this style stays hidden until ChangeDisplayMode shows it.
static_assert(kWindowedStyle == 0x82CA0000);

// Other applications' windows around a desktop mode change; kept until the process ends.
std::map<w32::HWND, w32::RECT>& RememberedWindows() {
  static auto* windows = new std::map<w32::HWND, w32::RECT>();
  return *windows;
}

void MoveBack(w32::HWND window, const w32::RECT& rect) {
  // MoveWindow wants a width and a height, not the far corner: left 100 and right 900 give 800.
  w32::MoveWindow(window, rect.left, rect.top, std::abs(rect.right - rect.left),
                  std::abs(rect.bottom - rect.top), w32::TRUE);
}

// Argument 0 remembers a window met for the first time and moves one already in the map back to
// its remembered place. Any other argument moves back the whole map.
w32::BOOL WindowRectCallback(w32::HWND window, w32::LPARAM argument) {
  auto& windows = RememberedWindows();
  if (argument == 0) {
    auto found = windows.find(window);
    if (found == windows.end()) {
      w32::RECT rect;
      // Minimized windows are passed over because their rectangle is that of the icon, not the
      // place they restore to.
      if (w32::IsWindowVisible(window) && !w32::IsIconic(window) &&
          w32::GetWindowRect(window, &rect)) {
        windows[window] = rect;
      }
    } else {
      MoveBack(window, found->second);
    }
  } else {
    for (const auto& [remembered, rect] : windows) MoveBack(remembered, rect);
  }
  // TRUE keeps EnumWindows going; FALSE would end it at this window.
  return w32::TRUE;
}

}  // namespace

void WexoAppBase::CreateMainWindow() {
  if (mainWindow != nullptr) {
    w32::HWND old = mainWindow;
    // DestroyWindow sends messages before it returns. With the user data cleared, WindowProc gives
    // them to the default procedure instead of this object.
    w32::SetWindowLongPtrA(old, w32::GWLP_USERDATA, 0);
    mainWindow = nullptr;
    w32::DestroyWindow(old);
    widgetManager->SetScreenImage(nullptr);
  }

  // Playback runs in a window whatever the setting, and changeDesktopMode takes the full screen
  // branch even when windowed is set. windowedActual holds the outcome and can therefore differ
  // from windowed.
  if (playingDemo || (windowed && !changeDesktopMode)) {
    w32::RECT outer = {0, 0, width, height};
    // The rectangle grows outwards from the client area, so left and top turn negative and the
    // outer size has to be taken as a difference.
    w32::AdjustWindowRect(&outer, kWindowedStyle, w32::FALSE);
    int outerWidth = outer.right - outer.left;
    int outerHeight = outer.bottom - outer.top;
    w32::RECT work = {0, 0, 0, 0};
    w32::SystemParametersInfoA(w32::SPI_GETWORKAREA, 0, &work, 0);
    // A window larger than the work area keeps its top left corner on it: the title bar the
    // player moves the window by stays on the screen, and the rest runs off the far edges.
    const auto keepCornerOnWorkArea = [&work](int& left, int& top) {
      left = std::max(left, static_cast<int>(work.left));
      top = std::max(top, static_cast<int>(work.top));
    };
    int x = 64;
    int y = 64;
    if (preferredX != -1) {
      x = preferredX;
      y = preferredY;
      // The remembered place is kept 4 pixels inside the work area. With a work area from 0 to
      // 1024 and an outer width of 806, x = 500 would end at 1306, past 1020, so x becomes 1020 -
      // 806 = 214.
      if (x < work.left + 4) x = work.left + 4;
      if (y < work.top + 4) y = work.top + 4;
      if (x + outerWidth > work.right - 4) x = work.right - 4 - outerWidth;
      if (y + outerHeight > work.bottom - 4) y = work.bottom - 4 - outerHeight;
      keepCornerOnWorkArea(x, y);
    }
    mainWindow = w32::CreateWindowExA(0, "MainWindow", title.c_str(), kWindowedStyle, x, y,
                                      outerWidth, outerHeight, nullptr, nullptr, nullptr, nullptr);
    // Without a remembered place the window is centred across and set a little above the middle. A
    // 806 by 625 window on a 1024 by 768 work area goes to x = 109 and y = 0.382 * 143, cut to 54.
    if (preferredX == -1) {
      int workWidth = work.right - work.left;
      int workHeight = work.bottom - work.top;
      x = work.left + (workWidth - outerWidth) / 2;
      y = work.top + static_cast<int>(0.382 * (workHeight - outerHeight));
      keepCornerOnWorkArea(x, y);
      w32::SetWindowPos(mainWindow, nullptr, x, y, 0, 0,
                        w32::SWP_NOSIZE | w32::SWP_NOZORDER | w32::SWP_NOACTIVATE);
    }
    windowedActual = true;
  } else {
    mainWindow = w32::CreateWindowExA(w32::WS_EX_TOPMOST, "MainWindow", title.c_str(),
                                      w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, width, height,
                                      nullptr, nullptr, nullptr, nullptr);
    windowedActual = false;
  }
  // Messages sent during CreateWindowExA come before this line, so they get default processing
  // only.
  w32::SetWindowLongPtrA(mainWindow, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(this));

  // The display outlives the windows, so the saved drawing mode is read only when the display is
  // first made.
  if (display == nullptr) {
    display = new DDInterface(this);
    bool is3D = false;
    if (LoadSettingBool("Is3D", is3D)) {
      // A saved value ends automatic detection. A saved true counts as coming from the settings
      // even when detection was already off.
      if (autoDetect3D) {
        autoDetect3D = false;
        hardware3DFromSettings = true;
      }
      if (is3D) hardware3DFromSettings = true;
      display->mIs3D = is3D;
    }
  }

  int result = InitDisplay();
  if (display->mD3DTester != nullptr && display->mD3DTester->mEraseIs3DSetting) {
    EraseSetting("Is3D");
  }

  bool wentWindowed = false;
  if (windowed) {
    // Two flags stop the two modes from falling back to each other for ever. If full screen fails
    // first, desktopDepthUnusable is set, and a window that then fails on colour depth ends here.
    // If the window fails first, forcedFullScreen is set, and a failing full screen drops to the
    // error below.
    if (result == RESULT_INVALID_COLORDEPTH) {
      if (desktopDepthUnusable) {
        ShowErrorPopupA(GetString("PLEASE_SET_COLOR_DEPTH",
                                  "Please set your desktop color depth to 16 bit."));
        ExitNow(1);
      }
      forcedFullScreen = true;
      ChangeDisplayMode(false);
      // The nested call has already run this whole method for the new window.
      return;
    }
  } else if ((result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL) &&
             !forcedFullScreen) {
    // A window that does not fit the desktop cannot fall back to a window: that case ends
    // below like any other display that cannot be opened.
    desktopDepthUnusable = true;
    ChangeDisplayMode(true);
    // result still holds the full screen failure, so this flag keeps it from being reported after
    // the window has opened.
    wentWindowed = true;
  }

  if (!wentWindowed && result != RESULT_OK) {
    // Software drawing is tried on the same window before giving up. SetHardwareDrawing reports
    // the error and exits itself if that fails too.
    if (result == RESULT_3D_FAIL || IsHardwareDrawing()) {
      SetHardwareDrawing(false, true);
      return;
    }
    ShowErrorPopupA(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                    DDInterface::ResultName(result) + " " + display->mErrorString);
    ExitNow(1);
  }

  bool wasActive = activeApp;
  activeApp = w32::GetActiveWindow() == mainWindow;
  if (minimized) {
    if (unmuteOnRestore) Unmute(true);
    // Cleared before UpdateFocus, which counts a minimized application as having no focus.
    minimized = false;
    UpdateFocus();
  } else if (activeApp != wasActive) {
    UpdateFocus();
  }
  RebuildImageSurfaces();
  widgetManager->SetScreenImage(display->GetBackBufferImage());
  widgetManager->InvalidateAll();
  // These ticks drive the check for the pointer leaving the window and the timeouts of an opening
  // link in HandleQueuedMessage.
  w32::SetTimer(mainWindow, 100, static_cast<w32::UINT>(frameTime), nullptr);
}

int WexoAppBase::InitDisplay() {
  BeforeDisplayInitHook();
  ReleaseImageSurfaces();
  int result = display->Init(mainWindow, windowedActual);
  ApplyDemoDisplayInfo();
  if (result != RESULT_OK) return result;
  // Centres the display's area within the application's size: a width of 800 and a display of 640
  // give a left edge of 80.
  drawRect = Rect((width - display->mWidth) / 2, (height - display->mHeight) / 2,
                  display->mWidth, display->mHeight);
  widgetManager->SetMouseMapping(display->mPresentationRect, drawRect);
  AfterDisplayInitHook();
  return RESULT_OK;
}

void WexoAppBase::ApplyDemoDisplayInfo() {
  refreshRate = static_cast<int>(display->mRefreshRate);
  if (recording) demo->WriteDisplayRecord(windowed, refreshRate);
}

void WexoAppBase::ChangeDisplayMode(bool windowedMode, bool is3D, bool force) {
  if (forcedFullScreen) windowedMode = false;
  if (windowedMode == windowed && !force) {
    SetHardwareDrawing(is3D, true);
    return;
  }
  // No reinitialization here, because CreateMainWindow runs InitDisplay on the new window anyway.
  SetHardwareDrawing(is3D, false);
  windowed = windowedMode;
  CreateMainWindow();
  if (linkOpening) {
    w32::ShowWindow(mainWindow, w32::SW_SHOWNOACTIVATE);
  } else {
    w32::ShowWindow(mainWindow, w32::SW_SHOW);
    w32::SetForegroundWindow(mainWindow);
  }
  // The sound manager was given the old window, which no longer exists.
  if (soundManager != nullptr) soundManager->SetFocusWindow(mainWindow, windowedActual);
  PostPointerMove();
}

// The picture was laid out anew under a pointer that has not moved: a move where it stands, in
// the message queue like the desktop's own moves, makes the widgets' hover follow at once.
void WexoAppBase::PostPointerMove() {
  if (playingDemo || mainWindow == nullptr) return;
  w32::POINT cursor = {0, 0};
  if (!w32::GetCursorPos(&cursor) || w32::WindowFromPoint(cursor) != mainWindow) return;
  w32::POINT client = cursor;
  w32::ScreenToClient(mainWindow, &client);
  w32::RECT area = {0, 0, 0, 0};
  w32::GetClientRect(mainWindow, &area);
  // A pointer on the title bar is over the window too, but has a negative client y and must not
  // count as a move over the picture.
  if (client.x < area.left || client.y < area.top || client.x >= area.right || client.y >= area.bottom) return;
  w32::PostMessageA(mainWindow, w32::WM_MOUSEMOVE, 0,
                    w32::MAKELPARAM(static_cast<w32::WORD>(client.x), static_cast<w32::WORD>(client.y)));
}

void WexoAppBase::ChangeDisplayMode(bool windowedMode) {
  ChangeDisplayMode(windowedMode, IsHardwareDrawing(), false);
}

void WexoAppBase::ChangeDisplayMode() { ChangeDisplayMode(windowed, IsHardwareDrawing(), true); }

void WexoAppBase::ChooseDisplayMode(bool windowedMode, bool is3D) {
  // Stored here and not in ChangeDisplayMode, so that the fallbacks of CreateMainWindow leave the
  // choice alone.
  windowedChoice = windowedMode;
  ChangeDisplayMode(windowedMode, is3D, false);
}

void WexoAppBase::SetHardwareDrawing(bool on, bool reinit) {
  if (display == nullptr || on == display->mIs3D) return;
  hardware3DChanged = true;
  display->mIs3D = on;
  if (!reinit) return;
  int result = InitDisplay();
  if (result != RESULT_OK) {
    if (on) {
      // The nested call goes through because mIs3D is now true. It recurses no further, since a
      // failure with on == false exits.
      SetHardwareDrawing(false, reinit);
      return;
    }
    ShowErrorPopupA(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                    DDInterface::ResultName(result) + " " + display->mErrorString);
    ExitNow(1);
  }
  RebuildImageSurfaces();
  widgetManager->SetScreenImage(display->GetBackBufferImage());
  widgetManager->InvalidateAll();
}

bool WexoAppBase::IsHardwareDrawingSupported() {
  return display != nullptr && display->mD3DTester != nullptr &&
         display->mD3DTester->mFailureReason.empty();
}

bool WexoAppBase::IsHardwareDrawingRecommended() {
  return IsHardwareDrawingSupported() && display->mD3DTester->mWarning.empty();
}

void WexoAppBase::SetVideoMemoryScreen(bool on) {
  if (on == videoMemoryScreen) return;
  videoMemoryScreen = on;
  if (display == nullptr) return;
  display->SetVideoMemoryScreen(on);
  widgetManager->SetScreenImage(display->GetBackBufferImage());
  widgetManager->InvalidateAll();
}

void WexoAppBase::SetCursor(int number) {
  cursorNumber = number;
  ApplyCursor();
}

void WexoAppBase::SetOwnCursorsEnabled(bool on) {
  customCursors = on;
  ApplyCursor();
}

// Chooses between the arrow, one of the application's pictures drawn by the display, and a system
// cursor. Picture 12 is used even with customCursors off; without a picture, 11 and 12 show no
// cursor at all.
void WexoAppBase::ApplyCursor() {
  if (display == nullptr) return;
  Image* picture = nullptr;
  bool systemShown = true;
  if (hidden || !mouseInWindow) {
    w32::SetCursor(w32::LoadCursorA(nullptr, w32::IDC_ARROW));
  } else if (cursorNumber >= 0 && cursorNumber < 13 && cursorImages[cursorNumber] != nullptr &&
             (playingDemo || customCursors || cursorNumber == 12)) {
    picture = cursorImages[cursorNumber];
    // During playback the display draws the recorded cursor; the "no" sign says the real
    // mouse does nothing.
    w32::SetCursor(playingDemo ? w32::LoadCursorA(nullptr, w32::IDC_NO) : nullptr);
    systemShown = false;
  } else {
    w32::HCURSOR cursor = nullptr;
    switch (cursorNumber) {
      case 1: cursor = handCursor; break;
      case 2: cursor = dragCursor; break;
      case 3: cursor = w32::LoadCursorA(nullptr, w32::IDC_IBEAM); break;
      case 4: cursor = w32::LoadCursorA(nullptr, w32::IDC_NO); break;
      case 5: cursor = w32::LoadCursorA(nullptr, w32::IDC_SIZEALL); break;
      case 6: cursor = w32::LoadCursorA(nullptr, w32::IDC_SIZENESW); break;
      case 7: cursor = w32::LoadCursorA(nullptr, w32::IDC_SIZENS); break;
      case 8: cursor = w32::LoadCursorA(nullptr, w32::IDC_SIZENWSE); break;
      case 9: cursor = w32::LoadCursorA(nullptr, w32::IDC_SIZEWE); break;
      case 10: cursor = w32::LoadCursorA(nullptr, w32::IDC_WAIT); break;
      case 11:
      case 12: cursor = nullptr; break;
      default: cursor = w32::LoadCursorA(nullptr, w32::IDC_ARROW); break;
    }
    w32::SetCursor(cursor);
  }
  if (display->SetCursorBitmap(picture)) forceRedraw = true;
  systemCursorShown = systemShown;
}

bool WexoAppBase::ChangeDesktopMode() {
  // The places must be noted before the mode changes, as Windows may move or shrink windows to fit
  // the new desktop.
  w32::EnumWindows(&WindowRectCallback, 0);
  w32::DEVMODEA current = {};
  current.dmSize = w32::DEVMODEA_SIZE;
  if (!w32::EnumDisplaySettingsA(nullptr, w32::ENUM_CURRENT_SETTINGS, &current)) return false;
  bool usableDepth = current.dmBitsPerPel == 16 || current.dmBitsPerPel == 32;
  if (static_cast<int>(current.dmPelsWidth) == width &&
      static_cast<int>(current.dmPelsHeight) == height && usableDepth) {
    return true;
  }
  w32::DEVMODEA mode = {};
  mode.dmSize = w32::DEVMODEA_SIZE;
  mode.dmFields = w32::DM_PELSWIDTH | w32::DM_PELSHEIGHT | w32::DM_DISPLAYFREQUENCY;
  mode.dmPelsWidth = static_cast<w32::DWORD>(width);
  mode.dmPelsHeight = static_cast<w32::DWORD>(height);
  mode.dmDisplayFrequency = current.dmDisplayFrequency;
  // dmFields names the members that count, so a depth of 16 or 32 stays as it is and any other is
  // replaced by 16.
  if (!usableDepth) {
    mode.dmFields |= w32::DM_BITSPERPEL;
    mode.dmBitsPerPel = 16;
  }
  return w32::ChangeDisplaySettingsA(&mode, w32::CDS_FULLSCREEN) == w32::DISP_CHANGE_SUCCESSFUL;
}

void WexoAppBase::RestoreDisplaySettings() {
  if (!changeDesktopMode) return;
  // Notes windows opened since the mode change while they still have their places; the pass with
  // argument 1 then moves everything back once the desktop has its stored mode again.
  w32::EnumWindows(&WindowRectCallback, 0);
  w32::ChangeDisplaySettingsA(nullptr, 0);
  w32::EnumWindows(&WindowRectCallback, 1);
  // Makes a second call do nothing and lets CreateMainWindow open a real window again.
  changeDesktopMode = false;
}

}  // namespace Wexo

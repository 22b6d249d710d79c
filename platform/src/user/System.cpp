// System metrics, display settings, web addresses and frame presentation.

#include <cstring>
#include <string>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/Text.h"
#include "platform/src/ui/FrameKeeper.h"
#include "platform/src/user/UserState.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"

namespace w32 {

int GetSystemMetrics(int index) {
  host::Host& h = host::Current();
  switch (index) {
    case SM_CXSCREEN: {
      const RECT r = h.Desktop();
      return r.right - r.left;
    }
    case SM_CYSCREEN: {
      const RECT r = h.Desktop();
      return r.bottom - r.top;
    }
    case SM_CXFULLSCREEN: {
      const RECT r = h.WorkArea();
      return r.right - r.left;
    }
    case SM_CYFULLSCREEN: {
      const RECT r = h.WorkArea();
      return r.bottom - r.top - h.FrameBorders().top;
    }
    case SM_CYCAPTION:
      return h.FrameBorders().top;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFRAME:
      return h.FrameBorders().left;
    case SM_CYFRAME:
      return h.FrameBorders().bottom;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CMONITORS:
      return 1;
    case SM_TABLETPC:
    default:
      return 0;
  }
}

namespace {

DEVMODEA CurrentMode() {
  DEVMODEA mode{};
  host::Host& h = host::Current();
  const RECT desktop = h.Desktop();
  mode.dmSize = DEVMODEA_SIZE;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = static_cast<DWORD>(desktop.right - desktop.left);
  mode.dmPelsHeight = static_cast<DWORD>(desktop.bottom - desktop.top);
  mode.dmDisplayFrequency = static_cast<DWORD>(h.RefreshRate());
  return mode;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
  if (!mode) return DISP_CHANGE_SUCCESSFUL;
  const DEVMODEA current = CurrentMode();
  const DWORD fields = mode->dmFields;
  if ((fields & DM_PELSWIDTH) && mode->dmPelsWidth != current.dmPelsWidth) {
    return DISP_CHANGE_BADMODE;
  }
  if ((fields & DM_PELSHEIGHT) && mode->dmPelsHeight != current.dmPelsHeight) {
    return DISP_CHANGE_BADMODE;
  }
  if ((fields & DM_BITSPERPEL) && mode->dmBitsPerPel != current.dmBitsPerPel) {
    return DISP_CHANGE_BADMODE;
  }
  if ((fields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency != 0 &&
      mode->dmDisplayFrequency != current.dmDisplayFrequency) {
    return DISP_CHANGE_BADMODE;
  }
  return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode) {
  if (!mode) return FALSE;
  if (modeNumber != ENUM_CURRENT_SETTINGS && modeNumber != ENUM_REGISTRY_SETTINGS &&
      modeNumber != 0) {
    return FALSE;
  }
  *mode = CurrentMode();
  return TRUE;
}

namespace {

bool HasScheme(const std::string& url, const char* scheme) {
  const std::size_t n = std::strlen(scheme);
  if (url.size() <= n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

bool IsOpen(LPCSTR operation) {
  if (!operation) return true;  // the default verb
  const std::string op = operation;
  return op.size() == 4 && HasScheme(op + " ", "open");
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  auto result = [](std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
  if (!file || !IsOpen(operation)) return result(SE_ERR_NOASSOC);
  const std::string url = file;
  if (!HasScheme(url, "http://") && !HasScheme(url, "https://") && !HasScheme(url, "mailto:")) {
    return result(SE_ERR_NOASSOC);
  }
  bool opened = false;
  const std::string utf8 = host::Cp1252ToUtf8(url);
  host::RunOnMainThread([&] { opened = host::Current().OpenUrl(utf8); });
  return result(opened ? 33 : SE_ERR_NOASSOC);
}

bool PresentWindowFrame(HWND window, const std::uint32_t* pixels, int width, int height,
                        int pitchBytes) {
  int id = 0;
  {
    user::State& s = user::Get();
    std::lock_guard guard(s.lock);
    user::Window* w = user::Find(window);
    if (!w) return false;
    id = w->hostId;
  }
  if (id == 0) return false;
  if (!host::Current().Present(id, pixels, width, height, pitchBytes)) return false;
  ui::KeepFrame(window, id);  // for dialogs drawn over it
  return true;
}

}  // namespace w32

// System parameters: the work area and the desktop's screen-saver settings; system sounds.

#include <mutex>

#include "platform/src/host/Host.h"
#include "platform/testing/faults_ui.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"

namespace w32 {
namespace {

// A program that watches the desktop's screen saver to freeze itself must never see one due,
// so the saver reads as switched off unless a test says otherwise.
struct SaverSettings {
  std::mutex lock;
  bool active = false;
  int timeoutSeconds = 0;
  bool running = false;
};

SaverSettings& Saver() {
  static auto* settings = new SaverSettings;
  return *settings;
}

BOOL Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
  SaverSettings& saver = Saver();
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pvParam) return Fail();
      *static_cast<RECT*>(pvParam) = host::Current().WorkArea();
      return TRUE;
    case SPI_GETSCREENSAVEACTIVE: {
      if (!pvParam) return Fail();
      std::lock_guard guard(saver.lock);
      *static_cast<BOOL*>(pvParam) = saver.active ? TRUE : FALSE;
      return TRUE;
    }
    case SPI_GETSCREENSAVETIMEOUT: {
      if (!pvParam) return Fail();
      std::lock_guard guard(saver.lock);
      *static_cast<int*>(pvParam) = saver.timeoutSeconds;
      return TRUE;
    }
    case SPI_GETSCREENSAVERRUNNING: {
      if (!pvParam) return Fail();
      std::lock_guard guard(saver.lock);
      *static_cast<BOOL*>(pvParam) = saver.running ? TRUE : FALSE;
      return TRUE;
    }
    case SPI_SETSCREENSAVERRUNNING: {
      std::lock_guard guard(saver.lock);
      if (pvParam) *static_cast<BOOL*>(pvParam) = saver.running ? TRUE : FALSE;
      saver.running = uiParam != 0;
      return TRUE;
    }
    default:
      return Fail();
  }
}

BOOL PlaySoundA(LPCSTR, HMODULE, DWORD) { return FALSE; }

namespace testing {

ScriptScreenSaver::ScriptScreenSaver(bool active, int timeoutSeconds, bool running) {
  SaverSettings& saver = Saver();
  std::lock_guard guard(saver.lock);
  active_ = saver.active;
  timeout_ = saver.timeoutSeconds;
  running_ = saver.running;
  saver.active = active;
  saver.timeoutSeconds = timeoutSeconds;
  saver.running = running;
}

ScriptScreenSaver::~ScriptScreenSaver() {
  SaverSettings& saver = Saver();
  std::lock_guard guard(saver.lock);
  saver.active = active_;
  saver.timeoutSeconds = timeout_;
  saver.running = running_;
}

}  // namespace testing
}  // namespace w32

// Message boxes, the error pop-up, the screen-saver log, web links and the product version.

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/WexoAppBase.h"
#include "display/DDInterface.h"
#include "platform/w32/crt.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/version.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

// Boxes and pop-ups of any thread may log at once in screen-saver mode.
std::mutex gLogLock;
// The first line of a run overwrites the previous run's log and later ones append to it.
std::atomic<bool> gFirstLogLine{true};

}  // namespace

bool WexoAppBase::OnMainThread() const {
  // Before Init has stored the id it is 0, and every thread counts as the main one.
  return mainThreadId == 0 || w32::GetCurrentThreadId() == mainThreadId;
}

// Must be paired with EndSystemDialog. In DirectDraw full screen the GDI surface has to be in
// front, or the box would stay hidden behind the program's own picture.
void WexoAppBase::BeginSystemDialog() {
  if (!windowedActual && display != nullptr && display->HasDirectDraw()) {
    // The display belongs to the main thread; a box of another thread only raises the flag.
    if (OnMainThread()) display->FlipToGDISurface();
    systemDialogShown = true;
  }
}

void WexoAppBase::EndSystemDialog() {
  // Cleared whenever set: a mode change while the box was up must not leave input unqueued.
  systemDialogShown = false;
  if (!OnMainThread()) {
    // The timing, the key states and the held buttons are the loop's: its next step restores
    // them.
    systemDialogEnded_.store(true, std::memory_order_release);
    return;
  }
  FinishSystemDialog();
}

// Drops the time spent in the box, so no updates are owed for it. Key and button releases went to
// the box and not to the program, so whatever was held is let go here.
void WexoAppBase::FinishSystemDialog() {
  ResyncTiming();
  ClearKeyStates();
  if (widgetManager->HeldMouseButtons() != 0) {
    widgetManager->ReleaseHeldMouseButtons();
    w32::ReleaseCapture();
  }
}

int WexoAppBase::ShowMessageBoxA(const std::string& text, const std::string& caption,
                                 unsigned type) {
  return ShowNarrowBox(text, caption, type, false);
}

int WexoAppBase::ShowToldMessageBoxA(const std::string& text, const std::string& caption, unsigned type) {
  return ShowNarrowBox(text, caption, type, true);
}

// Common path of both narrow message boxes. In screen-saver mode no box may appear: the text is
// logged and IDOK returned, whatever buttons the type asks for, so callers must cope with that
// answer.
int WexoAppBase::ShowNarrowBox(const std::string& text, const std::string& caption, unsigned type,
                               bool toldOnStderr) {
  if (screenSaverMode) {
    AppendScreenSaverLog(text);
    return w32::IDOK;
  }
  BeginSystemDialog();
  const int answer = toldOnStderr ? plat::MessageBoxToldA(mainWindow, text.c_str(), caption.c_str(), type)
                                  : w32::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), type);
  EndSystemDialog();
  return answer;
}

int WexoAppBase::ShowMessageBoxW(const std::wstring& text, const std::wstring& caption,
                                 unsigned type) {
  if (screenSaverMode) {
    // The log is a narrow text file, so wide text is converted first.
    AppendScreenSaverLog(WideToNarrow(text));
    return w32::IDOK;
  }
  BeginSystemDialog();
  int answer = w32::MessageBoxW(mainWindow, text.c_str(), caption.c_str(), type);
  EndSystemDialog();
  return answer;
}

void WexoAppBase::ShowErrorPopupA(const std::string& text) { ShowErrorBox(text, false); }

void WexoAppBase::ShowErrorBox(const std::string& text, bool toldOnStderr) {
  if (screenSaverMode) {
    AppendScreenSaverLog(text);
    return;
  }
  BeginSystemDialog();
  // After shutdown no box is shown, but the begin and end calls still run as a pair.
  if (!shutDown) {
    const std::string caption = GetString("FATAL_ERROR", "FATAL ERROR");
    if (toldOnStderr) {
      plat::MessageBoxToldA(mainWindow, text.c_str(), caption.c_str(), w32::MB_ICONERROR);
    } else {
      w32::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), w32::MB_ICONERROR);
    }
  }
  EndSystemDialog();
}

void WexoAppBase::ShowFatalError(const std::string& text) {
  // Written and flushed before the box opens, since the box blocks until it is answered and a
  // script may be waiting for the text. The flag passed below says that stderr already has it.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  ShowErrorBox(text, true);
}

void WexoAppBase::ShowErrorPopupW(const std::wstring& text) {
  if (screenSaverMode) {
    AppendScreenSaverLog(WideToNarrow(text));
    return;
  }
  BeginSystemDialog();
  if (!shutDown) {
    w32::MessageBoxW(mainWindow, text.c_str(),
                     NarrowToWide(GetString("FATAL_ERROR", "FATAL ERROR")).c_str(),
                     w32::MB_ICONERROR);
  }
  EndSystemDialog();
}

// Each line holds the text, the time of day and the tick count. The file is reopened for every
// line, so earlier lines are on disk even if the run ends abruptly.
void WexoAppBase::AppendScreenSaverLog(const std::string& text) {
  std::lock_guard<std::mutex> guard(gLogLock);
  const bool first = gFirstLogLine.exchange(false);
  std::FILE* file = plat::fopen("ScrError.txt", first ? "w" : "a+");
  if (file == nullptr) {
    // Nothing was started: the next line still begins the run's file.
    if (first) gFirstLogLine.store(true);
    return;
  }
  // _strtime writes eight characters, as in 12:34:56, plus the terminator.
  char clock[9];
  w32::_strtime(clock);
  std::fprintf(file, "%s %s %u\n", text.c_str(), clock,
               static_cast<unsigned>(w32::GetTickCount()));
  std::fclose(file);
}

// Clearing the flag lets the same address be tried again.
void WexoAppBase::OnOpenLinkFailed(const std::string&) { linkOpening = false; }

void WexoAppBase::OnOpenLinkDone(const std::string&) {
  linkOpening = false;
  if (linkShutdownAfter) Shutdown();
}

// Asking again for an address that is still opening reports success without launching it twice.
// After a successful launch linkOpening stays set until OnOpenLinkDone or OnOpenLinkFailed clears
// it.
bool WexoAppBase::OpenLink(const std::string& url, bool shutDownAfter) {
  if (linkOpening && linkUrl == url) return true;
  linkShutdownAfter = shutDownAfter;
  linkOpening = true;
  linkUrl = url;
  linkOpenTime = w32::GetTickCount();
  auto result = reinterpret_cast<std::intptr_t>(
      w32::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, w32::SW_SHOWNORMAL));
  // ShellExecute reports errors as values up to 32; larger ones mean success.
  if (result <= 32) {
    OnOpenLinkFailed(url);
    return false;
  }
  return true;
}

// Looks the version functions up in version.dll, which the constructor loaded, so nothing links to
// it directly. Any failure along the way yields an empty string.
std::string WexoAppBase::ReadFileVersion(const std::string& path) {
  if (versionModule_ == nullptr) return std::string();
  auto sizeOf = reinterpret_cast<w32::GetFileVersionInfoSizeAFunction>(
      w32::GetProcAddress(versionModule_, "GetFileVersionInfoSizeA"));
  auto read = reinterpret_cast<w32::GetFileVersionInfoAFunction>(
      w32::GetProcAddress(versionModule_, "GetFileVersionInfoA"));
  auto query = reinterpret_cast<w32::VerQueryValueAFunction>(
      w32::GetProcAddress(versionModule_, "VerQueryValueA"));
  if (sizeOf == nullptr || read == nullptr || query == nullptr) return std::string();
  w32::DWORD handle = 0;
  w32::DWORD size = sizeOf(path.c_str(), &handle);
  // Zero means that the file has no version resource or can't be read.
  if (size == 0) return std::string();
  std::string block(size, '\0');
  if (!read(path.c_str(), handle, size, block.data())) return std::string();
  // The US English strings are looked up under the Unicode code page first, then under Windows
  // 1252.
  for (const char* key : {"\\StringFileInfo\\040904B0\\ProductVersion",
                          "\\StringFileInfo\\040904E4\\ProductVersion"}) {
    void* text = nullptr;
    w32::UINT length = 0;
    if (query(block.data(), key, &text, &length) && text != nullptr) {
      // The pointer leads into block, so the text is copied out before block is destroyed.
      return std::string(static_cast<const char*>(text));
    }
  }
  return std::string();
}

// Sets the volume to 0 but leaves the music running, and updates the cursor only after hidden is
// set.
void WexoAppBase::HideAndSilence() {
  SetMusicVolume(0);
  if (mainWindow != nullptr) w32::ShowWindow(mainWindow, w32::SW_HIDE);
  hidden = true;
  ApplyCursor();
}

// Folds the dialog and its button into one id: for dialog 5, button 1000 becomes 2005 and button
// 1001 becomes 3005. Other buttons are not passed on. Releases use the same numbers.
void WexoAppBase::OnDialogButtonPressed(int dialogId, int buttonId) {
  if (buttonId == 1000) OnButtonPressed(dialogId + 2000);
  if (buttonId == 1001) OnButtonPressed(dialogId + 3000);
}

void WexoAppBase::OnDialogButtonReleased(int dialogId, int buttonId) {
  if (buttonId == 1000) OnButtonReleased(dialogId + 2000);
  if (buttonId == 1001) OnButtonReleased(dialogId + 3000);
}

}  // namespace Wexo

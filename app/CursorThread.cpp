// The cursor thread: keeps the display's software cursor on the pointer while the main thread
// is busy drawing or loading.

#include <cstdint>

#include "app/WexoAppBase.h"
#include "display/DDInterface.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/sync.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"

namespace Wexo {

namespace {

void CursorThreadMain(void* argument) {
  auto* app = static_cast<WexoAppBase*>(argument);
  w32::CoInitialize(nullptr);
  w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_ABOVE_NORMAL);
  while (!app->shutDown) {
    app->RunCursorPass();
    w32::Sleep(10);
  }
  app->cursorThreadRunning = false;
}

}  // namespace

void WexoAppBase::LaunchCursorWatcher() {
  if (cursorThreadRunning) return;
  cursorThreadRunning = true;
  w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_ABOVE_NORMAL);
  if (w32::_beginthread(&CursorThreadMain, 0, this) == ~std::uintptr_t{0}) {
    // No thread: nobody would clear the flag, and Shutdown waits for it.
    cursorThreadRunning = false;
  }
}

WexoAppBase::CursorPass WexoAppBase::RunCursorPass() {
  w32::POINT pointer{};
  if (playingDemo) {
    pointer.x = lastDemoMouseX;
    pointer.y = lastDemoMouseY;
  } else {
    w32::GetCursorPos(&pointer);
    w32::ScreenToClient(mainWindow, &pointer);
  }

  const int previousX = cursorPassX;
  const int previousY = cursorPassY;
  cursorPassX = pointer.x;
  cursorPassY = pointer.y;
  if (display == nullptr) return CURSOR_STILL;

  w32::CRITICAL_SECTION* lock = &display->mCritSect.mCriticalSection;
  int currentX = previousX;
  int currentY = previousY;
  std::uint32_t period = 0;
  w32::EnterCriticalSection(lock);
  // Before the first frame the display's position means nothing yet.
  if (drawCount > 0) {
    currentX = display->mCursorX;
    currentY = display->mCursorY;
  }
  period = display->mMillisecondsPerFrame;
  w32::LeaveCriticalSection(lock);
  if (pointer.x == currentX && pointer.y == currentY) return CURSOR_STILL;

  // Unsigned on purpose: a frame end still ahead gives a huge difference and moves at once.
  const std::uint32_t sinceFrame = w32::timeGetTime() - nextDrawAllowed;
  if (sinceFrame > period + 5) {
    display->SetCursorPos(pointer.x, pointer.y);
    return CURSOR_MOVED;
  }
  // A frame is due: it draws the cursor at the stored position.
  w32::EnterCriticalSection(lock);
  display->mCursorX = pointer.x;
  display->mCursorY = pointer.y;
  w32::LeaveCriticalSection(lock);
  return CURSOR_PENDING;
}

}  // namespace Wexo

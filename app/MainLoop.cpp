// The main loop: message handling and the fixed-step timing pass, drawing, presentation with
// the repair of a lost display, and the deferred deletion of widgets.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/ScreenSaver.h"
#include "app/WexoAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/IntConvert.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "base/DebugOutput.h"
#include "platform/w32/winmm.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

namespace Wexo {

// Set when a redraw fails and cleared by the next one that succeeds. While it is set,
// DrawDirtyWidgets renders nothing and only calls PresentScreen, which tries the repair.
bool gDisplayLost = false;
std::uint32_t gDisplayLostAttempt = 0;
// While set, RunUpdate declines, and nothing is drawn or presented. CheckScreenSaverTimeout sets
// it and lifts it.
bool gIdleSuspended = false;

namespace {

// Differences of wrapping millisecond counts.
std::int32_t Since(std::uint32_t now, std::uint32_t then) {
  // The unsigned subtraction wraps and the signed reading restores the direction: now 5 and then
  // 0xFFFFFFFB give 10. This holds while the two times are less than 2^31 ms apart.
  return static_cast<std::int32_t>(now - then);
}

// Speeds and periods come from the demo keys, which multiply and divide the speed without
// bound: a count or a time past the int range ends at its limit.
int SaturatedInt(double value) {
  int whole = 0;
  if (TruncToInt(value, whole)) return whole;
  return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

}  // namespace

// Only shutDown ends this loop. exitLoop merely breaks off the current RunUntilUpdated and is
// cleared for the next turn.
void WexoAppBase::RunMainLoop() {
  while (!shutDown) {
    if (exitLoop) exitLoop = false;
    RunUntilUpdated();
  }
}

bool WexoAppBase::RunUntilUpdated() {
  bool updated = false;
  for (;;) {
    if (!AppStep(updated)) return false;
    if (updated) return true;
  }
}

// One step of a cycle kept in stepState: 0 pumps messages, 1 runs an update or draws or sleeps, 2
// settles the update's time, and 3 ends the cycle and becomes 0 here. Returns false only when
// exitLoop is set on entry.
bool WexoAppBase::AppStep(bool& updated) {
  updated = false;
  if (exitLoop) return false;
  if (stepState == 3) stepState = 0;
  // Counts nested steps, so DeleteQueuedWidgets can spare widgets that an outer step may still be
  // using. Each return below must undo it.
  ++stepDepth;
  // The acquire pairs with the release store in EndSystemDialog, and the exchange consumes the
  // request just once.
  if (systemDialogEnded_.exchange(false, std::memory_order_acquire)) FinishSystemDialog();

  if (stepState == 0) {
    w32::MSG message;
    while (!shutDown && w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::TranslateMessage(&message);
      w32::DispatchMessageA(&message);
    }
    if (playingDemo) demo->PlayDemoInput(*this);
    // The state stays 0 as long as a message was handled, so updates wait until no queued message
    // is left.
    if (!HandleQueuedMessage()) stepState = 1;
    --stepDepth;
    return true;
  }

  // Zero runs freely and 2 holds the program, sleeping one frame time per cycle while messages are
  // still pumped. Other values run one update with its drawing and then drop to 2.
  if (debugStepMode != 0) {
    if (debugStepMode == 2) {
      w32::Sleep(static_cast<w32::DWORD>(frameTime));
      stepState = 3;
    } else {
      debugStepMode = 2;
      // The one update sees the input recorded for it, as a free-running update would.
      if (playingDemo) demo->PlayDemoInput(*this);
      RunUpdate();
      TickFraction(1.0);
      DrawDirtyWidgets();
    }
    --stepDepth;
    return true;
  }

  // The count is compared because RunTimingStep also returns true for steps that ran no update.
  int before = updateCount;
  RunTimingStep(true);
  if (updateCount != before) updated = true;
  --stepDepth;
  return true;
}

// Adds the real time since the last call to the time owed to updates. The cap of 200 ms keeps a
// long stall from causing a burst: with a period of 10 ms, a stall of 3 seconds leaves 20 updates
// to catch up, not 300.
void WexoAppBase::AccumulateUpdateTime() {
  std::uint32_t now = w32::timeGetTime();
  // Zero means no reading was taken yet, so the first call only sets the starting point.
  if (lastAccumulateTime == 0) {
    lastAccumulateTime = now;
    return;
  }
  updateAccumulator += static_cast<double>(now - lastAccumulateTime);
  if (updateAccumulator > 200) updateAccumulator = 200;
  lastAccumulateTime = now;
}

void WexoAppBase::ResyncTiming() {
  updateAccumulator = 0;
  lastAccumulateTime = w32::timeGetTime();
}

// Returns false only when a sleep is due and allowSleep forbids it; that return also skips the
// widget deletion at the end.
bool WexoAppBase::RunTimingStep(bool allowSleep) {
  // Shutdown called from another thread only leaves this request, which is carried out here on the
  // loop's thread.
  if (quitRequested) Shutdown();

  // A demo jump runs updates back to back, without timing, until the target count is reached or
  // fast-forward ends.
  if (playingDemo && (updateCount < jumpTargetUpdate || fastForward)) {
    if (!mutedForJump && !fastForwardRedraw) {
      mutedForJump = true;
      Mute(true);
    }
    // The tick is taken once and kept across calls, so the one-second spacing of frames survives
    // the returns below.
    if (!jumpFrameTickTaken_) {
      jumpFrameTick_ = w32::GetTickCount();
      jumpFrameTickTaken_ = true;
    }
    while (playingDemo && (updateCount < jumpTargetUpdate || fastForward)) {
      // Keeping the clock current means the jump leaves no owed time behind when normal timing
      // resumes.
      lastAccumulateTime = w32::timeGetTime();
      updateAccumulator = 0;
      int before = updateCount;
      if (RunUpdate()) DeleteQueuedWidgets();
      if (updateCount == before) {
        // The demo waits (for its input or the loading): let the next step pump and feed it.
        stepState = 3;
        return true;
      }
      if (w32::GetTickCount() - jumpFrameTick_ >= 1000 || fastForwardRedraw) {
        fastForwardRedraw = false;
        jumpFrameTick_ = w32::GetTickCount();
        DrawDirtyWidgets();
        // The frame ends the cycle: a long jump still pumps the window about once a second.
        stepState = 3;
        return true;
      }
    }
  }
  // Checked outside the jump as well: a jump whose last update also drew its frame returned
  // above, and the sound comes back on the step after.
  if (mutedForJump && !(playingDemo && (updateCount < jumpTargetUpdate || fastForward))) {
    mutedForJump = false;
    // Sounds started during the muted jump are stopped first, or they would become audible at the
    // unmute.
    if (soundManager != nullptr) soundManager->StopAll();
    Unmute(true);
  }

  // Written as a negation so that NaN counts as paused too; it also keeps zero out of the division
  // below.
  if (paused || !(speed > 0)) {
    DeleteQueuedWidgets();
    // Nothing runs while paused; the next step still takes the input that may resume it.
    stepState = 3;
    return true;
  }

  // Real milliseconds per update: a frameTime of 10 at speed 2 gives 5.
  const double period = frameTime / speed;
  std::uint32_t stepStart = w32::timeGetTime();
  int slept = 0;
  AccumulateUpdateTime();

  bool drawOrSleep = false;
  bool idleDeclined = false;
  if (stepState == 1) {
    ++passCount;
    // Forces a draw when updates can't keep up. At speed 1 the limit is 10, so after nine updates
    // in a row the tenth pass draws instead. The limit does not apply until loading is complete.
    if (passCount >= SaturatedInt(std::ceil(speed * 10)) && loadCompleted) {
      drawOrSleep = true;
    } else if (updateAccumulator >= period) {
      // Read before the call, to tell a refusal caused by idle suspension from a demo that is
      // waiting.
      bool idle = gIdleSuspended;
      if (RunUpdate()) {
        stepState = 2;
      } else {
        // A declined update ends the pass, so the next step pumps messages and feeds the
        // demo, whatever it waits for.
        drawOrSleep = true;
        idleDeclined = idle;
      }
      // Set for a declined update too: the step then reaches DrawDirtyWidgets, whose idle check
      // can end the suspension.
      updatedSinceDraw = true;
    } else {
      drawOrSleep = true;
    }
  } else if (stepState == 2) {
    stepState = 3;
    TickFraction(1.0);
    // Only one period is taken off and the rest carries over: 23 ms owed at a period of 10 leaves
    // 13, enough for another update.
    updateAccumulator -= period;
  } else {
    drawOrSleep = true;
  }

  if (drawOrSleep) {
    stepState = 3;
    passCount = 0;
    if (updatedSinceDraw) {
      bool presented = DrawDirtyWidgets();
      // A suspended program neither updates nor draws, so without this sleep the loop would spin
      // at full load.
      if (idleDeclined && !presented) {
        if (!allowSleep) return false;
        ++sleepCount;
        slept = SaturatedInt(period);
        w32::Sleep(static_cast<w32::DWORD>(slept));
      }
    } else {
      // Sleeps just until the next update is due: a period of 10 with 3 ms owed gives 7.
      int sleepMs = SaturatedInt(period - updateAccumulator);
      if (sleepMs > 0) {
        if (!allowSleep) return false;
        ++sleepCount;
        w32::Sleep(static_cast<w32::DWORD>(sleepMs));
        slept = sleepMs;
      }
    }
  }

  if (loaderRunning) {
    // Wide enough for a sleep of the largest length.
    const std::int64_t busy = std::int64_t{Since(w32::timeGetTime(), stepStart)} - slept;
    // Leaves the loading thread about twice the time this step was busy, less what was already
    // slept. Busy for 20 ms without sleep gives 40; busy for 5 after a sleep of 30 gives -20, so
    // no further sleep. Zero still calls Sleep, which yields the time slice.
    std::int64_t extra = 2 * busy - slept;
    if (extra > 250) extra = 250;
    if (extra >= 0) {
      if (!allowSleep) return false;
      w32::Sleep(static_cast<w32::DWORD>(extra));
    }
  }

  DeleteQueuedWidgets();
  return true;
}

void WexoAppBase::RestartLoopRhythm() {
  ResyncTiming();
  passCount = 0;
  nextDrawAllowed = w32::timeGetTime();
}

// Runs one update, or returns false when it must wait. It also completes the load on this thread,
// once, after the loading thread has set loaderFinished.
bool WexoAppBase::RunUpdate() {
  if (gIdleSuspended) return false;
  if (playingDemo) {
    // In playback the load completes only when the recording has reached the same point, so
    // OnLoaderFinished falls between the same updates as when it was recorded.
    if (loaderFinished && !loadCompleted && demo->ReachedLoaderEnd()) {
      w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_NORMAL);
      loaderRunning = false;
      loadCompleted = true;
      OnLoaderFinished();
      RestartLoopRhythm();
    }
    // Waits while the live load and the recorded one disagree, or while input recorded for this
    // update has not yet been fed.
    if (loadCompleted != demo->ReachedLoaderEnd() || demo->RecordDueAt(updateCount)) {
      return false;
    }
  } else if (loaderFinished && !loadCompleted) {
    w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_NORMAL);
    loaderRunning = false;
    loadCompleted = true;
    OnLoaderFinished();
    RestartLoopRhythm();
    // Marks the spot that ReachedLoaderEnd finds in playback; it must be written before the tick
    // that follows.
    if (recording) demo->WriteLoaderEnd();
  }
  TickOnce();
  return true;
}

void WexoAppBase::TickOnce() {
  ++updateCount;
  // While minimized the widgets stand still, but updateCount and the music go on.
  if (!minimized && widgetManager->UpdateAllWidgets()) ++dirtyUpdateCount;
  if (music != nullptr) music->Update();
  PrunePooledImages();
}

void WexoAppBase::TickFraction(double) {}

// Returns true once a frame was handed to PresentScreen, even if presenting it failed. Each exit
// clears updatedSinceDraw, so the loop can go back to sleeping.
bool WexoAppBase::DrawDirtyWidgets() {
  if (gDisplayLost) {
    PresentScreen(nullptr);
    updatedSinceDraw = false;
    return false;
  }
  RefreshDevOverlays();
  std::uint32_t now = w32::timeGetTime();
  if (now - lastIdleCheck_ > 1000) {
    lastIdleCheck_ = now;
    CheckScreenSaverTimeout(*this, now);
  }
  if (gIdleSuspended) {
    updatedSinceDraw = false;
    return false;
  }

  // PresentScreen returns at once while this is set, so a widget that asks for it during rendering
  // can't show a half-drawn frame.
  rendering = true;
  bool rendered = widgetManager->RenderDirtyWidgets();
  rendering = false;
  // Even an unchanged screen is presented once a second.
  bool wanted = rendered || now - lastDrawTime >= 1000 || forceRedraw;
  if (!wanted || Since(now, nextDrawAllowed) < 0) {
    updatedSinceDraw = false;
    return false;
  }

  ++drawCount;
  drawTimeTotal += Since(w32::timeGetTime(), now);
  PaintDevOverlays();

  if (windowedActual && waitForVSync && display != nullptr) {
    std::uint32_t refreshPeriod = display->mMillisecondsPerFrame;
    if (refreshPeriod > 0) {
      // Waits out the rest of the display's frame: with a refresh period of 16 ms and 10 ms gone,
      // it sleeps 6.
      std::int32_t waited = Since(w32::timeGetTime(), lastDrawTime);
      if (waited >= 0 && static_cast<std::uint32_t>(waited) < refreshPeriod) {
        w32::Sleep(refreshPeriod - static_cast<std::uint32_t>(waited));
      }
    }
  }

  lastDrawTime = w32::timeGetTime();
  PresentScreen(nullptr);
  AccumulateUpdateTime();
  lastPresentDuration = Since(w32::timeGetTime(), lastDrawTime);

  if (loaderRunning) {
    std::int32_t spent = Since(w32::timeGetTime(), now);
    // Spaces out frames during loading to leave time for the loading thread: a 20 ms frame moves
    // the next one 55 ms on, and a 4 ms frame counts as 15 and moves it 50. A result already past
    // is pulled up to now, so no backlog of draws builds up.
    if (spent < 15) spent = 15;
    nextDrawAllowed += static_cast<std::uint32_t>(spent + 35);
    if (Since(nextDrawAllowed, w32::timeGetTime()) <= 0) nextDrawAllowed = w32::timeGetTime();
  } else {
    nextDrawAllowed = w32::timeGetTime();
  }
  updatedSinceDraw = false;
  forceRedraw = false;
  return true;
}

void WexoAppBase::PresentScreen(const Rect* rect) {
  if (rendering || shutDown || gIdleSuspended || display == nullptr) return;
  if (display->Redraw(rect)) {
    if (gDisplayLost) {
      gDisplayLost = false;
      gDisplayLostAttempt = 0;
    }
    ++presentCount;
    return;
  }

  // DestroyFramework asks about hardware drawing if this is set at the end, so a failure that came
  // with a lost display is dropped here.
  gD3DRenderTargetFailed = false;
  gDisplayLost = true;
  w32::WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  bool windowMinimized = minimized;
  if (mainWindow != nullptr && w32::GetWindowPlacement(mainWindow, &placement) &&
      placement.showCmd == w32::SW_SHOWMINIMIZED) {
    windowMinimized = true;
  }
  if (windowMinimized) return;
  std::uint32_t now = w32::GetTickCount();
  // The active program retries on every call and an inactive windowed one after more than a
  // second; inactive full screen waits until it is active again.
  if (!activeApp && !(windowed && now - gDisplayLostAttempt > 1000)) return;

  gDisplayLostAttempt = now;
  // The widgets must let go of the old back buffer before InitDisplay. They get a new one only if
  // that succeeds.
  widgetManager->SetScreenImage(nullptr);
  // A window that no longer fits the desktop goes to full screen instead of being rebuilt.
  if (windowed && (width >= w32::GetSystemMetrics(w32::SM_CXFULLSCREEN) ||
                   height >= w32::GetSystemMetrics(w32::SM_CYFULLSCREEN))) {
    if (desktopDepthUnusable) {
      ShowErrorPopupA(GetString("PLEASE_SET_COLOR_DEPTH",
                                "Please set your desktop color depth to 16 bit."));
      Shutdown();
    } else {
      forcedFullScreen = true;
      ChangeDisplayMode(false);
    }
    return;
  }
  int result = InitDisplay();
  if (result == RESULT_INVALID_COLORDEPTH && windowed) {
    if (activeApp) {
      ChangeDisplayMode(false);
      forcedFullScreen = true;
    }
  } else if (result == RESULT_3D_FAIL) {
    SetHardwareDrawing(false, true);
  } else if (result == RESULT_OK) {
    RebuildImageSurfaces();
    widgetManager->SetScreenImage(display->GetBackBufferImage());
    widgetManager->InvalidateAll();
  }
  ++presentCount;
}

void WexoAppBase::DeferDeleteWidget(Widget* widget) {
  // The depth recorded here decides which step may delete the widget.
  deleteQueue_.emplace_back(stepDepth, widget);
}

// Deletes widgets queued at the current depth or deeper. One queued at depth 1 survives a nested
// loop at depth 2 and goes when the outer step ends.
void WexoAppBase::DeleteQueuedWidgets() {
  if (deleteQueue_.empty()) return;
  // Unlink first: a destructor may queue further widgets.
  std::list<std::pair<int, Widget*>> due;
  for (auto it = deleteQueue_.begin(); it != deleteQueue_.end();) {
    // Taken before the splice, after which the iterator belongs to the other list.
    auto next = std::next(it);
    if (it->first >= stepDepth) due.splice(due.end(), deleteQueue_, it);
    it = next;
  }
  for (auto& entry : due) delete entry.second;
}

// ---- Loading ---------------------------------------------------------------------------------

namespace {

void LoaderThreadMain(void* argument) {
  auto* app = static_cast<WexoAppBase*>(argument);
  app->LoadResourcesInBackground();
  DebugPrint("Resource Loading Time: %d\r\n",
             static_cast<int>(w32::GetTickCount() - app->startTick));
  // Set last, because JoinLoader and RunUpdate take it as the end of the thread's work.
  app->loaderFinished = true;
}

}  // namespace

void WexoAppBase::LaunchLoader() {
  if (loaderStarted) return;
  loaderRunning = true;
  // The main thread outranks the loader while loading, so drawing stays smooth; the sleeps in
  // RunTimingStep give the loader its share.
  w32::SetThreadPriority(w32::GetCurrentThread(), w32::THREAD_PRIORITY_ABOVE_NORMAL);
  loaderStarted = true;
  // _beginthread returns -1 on failure. Marking the load finished then keeps JoinLoader from
  // waiting forever and lets RunUpdate complete the load.
  if (w32::_beginthread(&LoaderThreadMain, 0, this) == ~std::uintptr_t{0}) {
    loaderFinished = true;
  }
}

void WexoAppBase::JoinLoader() {
  while (loaderStarted && !loaderFinished) w32::Sleep(20);
}

// Stays within 0 and 1: an unset total gives 0, and loading more than announced, such as 12 of 10,
// gives 1.
double WexoAppBase::GetLoadProgress() {
  if (loadCompleted) return 1;
  if (!loaderStarted) return 0;
  if (loadTotal == 0) return 0;
  double progress = static_cast<double>(loadedCount) / loadTotal;
  return progress > 1 ? 1 : progress;
}

}  // namespace Wexo

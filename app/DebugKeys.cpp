/*
 * Runs the developer key commands on the application. `HandleDebugKey` picks a command by key, in
 * most cases splits it further by the Shift or Ctrl flag, and acts on application state such as
 * `speed`, `debugStepMode` and the overlay fields. F8, F10 and F11 return true; the other keys
 * return false, even when they were acted on.
 */
#include "app/DebugKeys.h"

#include <string>

#include "app/DevTools.h"
#include "app/WexoAppBase.h"
#include "platform/w32/user.h"
#include "resources/ModVal.h"
#include "base/Profiler.h"

namespace Wexo {

bool WexoAppBase::HandleDebugKey(int key) {
  // The real keyboard's modifiers: during playback the manager's table holds replayed keys.
  switch (key) {
    case 'R':
      if (altDown) {
        if (ModVal::ReloadChangedSources()) {
          w32::PlaySoundA(kReloadSoundFile, nullptr, w32::SND_ASYNC | w32::SND_FILENAME);
        } else {
          // The report box swallowed the key-ups of whatever was held.
          widgetManager->ClearHeldKeys();
        }
      }
      return false;

    case w32::VK_F2:
      if (Profiler::IsRunning()) {
        Profiler::Stop();
        ShowDeveloperBox(*this, Profiler::GetReportText(), "Perf Results");
        ResyncTiming();
      } else {
        ResyncTiming();
        Profiler::Start();
      }
      return false;

    case w32::VK_F3:
      if (shiftDown) {
        // Shift changes the kind only while the overlay is showing; a hidden one opens with kind
        // 0. From hidden, three presses give kinds 0, 1, 0.
        overlayKind = overlayShown ? (overlayKind == 0 ? 1 : 0) : 0;
        overlayShown = true;
      } else {
        overlayShown = !overlayShown;
      }
      widgetManager->InvalidateAll();
      if (overlayShown) fpsResetRequested = true;
      return false;

    case w32::VK_F8:
      if (shiftDown) {
        SetHardwareDrawing(!IsHardwareDrawing(), true);
        ShowDeveloperBox(*this,
                         std::string("3D-Mode: ") + (IsHardwareDrawing() ? "ON" : "OFF"),
                         "Mode Switch");
      } else {
        ShowVideoStats();
      }
      return true;

    case w32::VK_F10:
      if (ctrlDown) {
        // A speed other than 1.0, such as 1.5 from a playback key, goes back to 1.0 first and to
        // 0.25 on the next press.
        speed = speed == 1.0 ? 0.25 : 1.0;
      } else if (shiftDown) {
        debugStepMode = 0;
        ResyncTiming();
      } else {
        debugStepMode = 1;
      }
      return true;

    case w32::VK_F11:
      if (shiftDown) {
        DumpImages();
      } else {
        TakeScreenshot();
      }
      return true;

    default:
      return false;
  }
}

}  // namespace Wexo

#pragma once
// Test controls of the developer dialogs and of the desktop's screen-saver settings.

#include "platform/w32/types.h"

namespace w32::testing {

// The developer dialogs cannot be shown while this lives: both calls give -1.
class FailDevDialogs {
 public:
  FailDevDialogs();
  ~FailDevDialogs();
  FailDevDialogs(const FailDevDialogs&) = delete;
  FailDevDialogs& operator=(const FailDevDialogs&) = delete;
};

// The screen-saver settings SystemParametersInfoA answers while this lives, in place of the
// defaults (not active, timeout 0, not running). The previous settings come back at the end.
class ScriptScreenSaver {
 public:
  ScriptScreenSaver(bool active, int timeoutSeconds, bool running = false);
  ~ScriptScreenSaver();
  ScriptScreenSaver(const ScriptScreenSaver&) = delete;
  ScriptScreenSaver& operator=(const ScriptScreenSaver&) = delete;

 private:
  bool active_;
  int timeout_;
  bool running_;
};

}  // namespace w32::testing

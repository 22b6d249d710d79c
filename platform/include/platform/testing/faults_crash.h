#pragma once
// Test control of the crash boxes: scripted answers and a log of every box and progress text.

#include <deque>
#include <string>
#include <vector>

namespace w32::testing {

class ScriptCrashUI {
 public:
  struct Box {
    std::string kind;  // "crash", "details", "retry"
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
  };
  // The labels of the buttons to press, box by box; when they run out, the last button of the
  // box is pressed ("Close Now", "Abort", "Cancel").
  explicit ScriptCrashUI(std::deque<std::string> answers, std::string userText = "");
  ~ScriptCrashUI();
  ScriptCrashUI(const ScriptCrashUI&) = delete;
  ScriptCrashUI& operator=(const ScriptCrashUI&) = delete;

  std::vector<Box> boxes;
  std::vector<std::string> progress;
  std::deque<std::string> answers;
  std::string userText;
  // Each box is a process of its own, as the desktop's is, that stays up until it is ended; the
  // box then answers as a failed desktop box does.
  bool boxProcesses = false;
  // The same, but the box makes no process of its own: it stays up in the process that shows it.
  bool boxStaysInProcess = false;
  // The box never comes up: it waits for ever before, as one waiting on a lock the fault holds.
  bool stuckBeforeUp = false;
  // The box's process is made, as the desktop's is, but the box never shows: the process waits
  // for ever on a lock the fault held when it was forked.
  bool boxNeverShows = false;

 private:
  ScriptCrashUI* previous_;
};

}  // namespace w32::testing

#pragma once
// An application for widget tests: logs every call it receives, one line each ("cursor 1",
// "step", "remove 7", "pressed 7 1000", "released 7 1001"), answers the hardware-drawing
// query from a field and runs a scripted loop step.

#include <functional>
#include <string>
#include <vector>

#include "widgets/AppLink.h"
#include "widgets/DialogListener.h"

namespace Wexo::testing {

class FakeApp : public AppLink, public DialogListener {
 public:
  std::vector<std::string> mCalls;
  std::vector<int> mCursors;  // every SetCursor argument, in order
  bool mHardwareDrawing = false;
  // Runs inside AppStep; its result is the step's. Without one the step returns false.
  std::function<bool()> mStep;
  // Runs inside RemoveDialog after it is logged.
  std::function<void(int)> mOnRemoveDialog;

  void SetCursor(int cursor) override;
  bool IsHardwareDrawing() override { return mHardwareDrawing; }
  bool AppStep(bool& updated) override;
  void RemoveDialog(int id) override;
  DialogListener* GetDialogListener() override { return this; }

  void OnDialogButtonPressed(int dialogId, int buttonId) override;
  void OnDialogButtonReleased(int dialogId, int buttonId) override;

  int Count(const std::string& call) const;
};

// Installs an application as gAppLink for one scope.
class ScopedAppLink {
 public:
  explicit ScopedAppLink(AppLink* app) : mPrevious(gAppLink) { gAppLink = app; }
  ~ScopedAppLink() { gAppLink = mPrevious; }
  ScopedAppLink(const ScopedAppLink&) = delete;
  ScopedAppLink& operator=(const ScopedAppLink&) = delete;

 private:
  AppLink* mPrevious;
};

}  // namespace Wexo::testing

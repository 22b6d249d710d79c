/*
 * Each override appends one text line to the shared mCalls list, so the order of different calls
 * can be checked afterwards.
 */
#include "tests/support/widgets/FakeApp.h"

#include <algorithm>

namespace Wexo::testing {

void FakeApp::SetCursor(int cursor) {
  mCursors.push_back(cursor);
  mCalls.push_back("cursor " + std::to_string(cursor));
}

bool FakeApp::AppStep(bool& updated) {
  mCalls.push_back("step");
  updated = true;
  // The test matters because calling an empty std::function throws std::bad_function_call.
  return mStep ? mStep() : false;
}

void FakeApp::RemoveDialog(int id) {
  mCalls.push_back("remove " + std::to_string(id));
  if (mOnRemoveDialog) mOnRemoveDialog(id);
}

void FakeApp::OnDialogButtonPressed(int dialogId, int buttonId) {
  mCalls.push_back("pressed " + std::to_string(dialogId) + " " + std::to_string(buttonId));
}

void FakeApp::OnDialogButtonReleased(int dialogId, int buttonId) {
  mCalls.push_back("released " + std::to_string(dialogId) + " " + std::to_string(buttonId));
}

int FakeApp::Count(const std::string& call) const {
  // Whole lines are compared, so "remove 7" does not count "remove 70".
  return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), call));
}

}  // namespace Wexo::testing

// Message boxes: shown by the desktop on the main thread; when it cannot show one, the caption
// and text go to stderr (unless the caller has told stderr itself) and the first button answers,
// so an unattended run never hangs on a box.
// Once the program is asked to end, no box is shown: the program is on its way out.

#include <cstdio>
#include <string>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/NullHost.h"
#include "platform/src/host/Signals.h"
#include "platform/src/host/Text.h"
#include "platform/w32/user.h"

namespace w32::user {
namespace {

int ShowBox(HWND owner, const std::string& textUtf8, const std::string& captionUtf8,
            UINT type, bool toldOnStderr) {
  int answer = -1;
  host::RunOnMainThread([&] {
    if (host::TerminationRequested()) return;
    host::BoxProcessScope box;
    answer = host::Current().ShowMessageBox(owner, captionUtf8, textUtf8, type);
  });
  if (answer < 0) {
    if (!toldOnStderr) {
      std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
      std::fflush(stderr);
    }
    answer = host::FirstButton(type);
  }
  return answer;
}

int ShowNarrowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, bool toldOnStderr) {
  return ShowBox(owner, host::Cp1252ToUtf8(text ? text : ""), host::Cp1252ToUtf8(caption ? caption : "Error"), type,
                 toldOnStderr);
}

}  // namespace
}  // namespace w32::user

namespace w32 {

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return user::ShowNarrowBox(owner, text, caption, type, false);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return user::ShowBox(owner, host::WideToUtf8(text ? text : L""),
                       host::WideToUtf8(caption ? caption : L"Error"), type, false);
}

}  // namespace w32

namespace plat {

int MessageBoxToldA(w32::HWND owner, const char* text, const char* caption, w32::UINT type) {
  return w32::user::ShowNarrowBox(owner, text, caption, type, true);
}

}  // namespace plat

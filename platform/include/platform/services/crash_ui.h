#pragma once
// The boxes a crash report shows: the crash box, the details box, the Retry/Cancel box, and
// progress texts. On the main thread with the desktop's video up they are desktop message boxes;
// elsewhere (another thread faulted, no desktop, or the box failed) the crash box's text goes to
// stderr once and every question is answered "Close Now". Tests script the answers
// (testing/faults_crash.h). Texts are Windows-1252 with "\r\n" line ends.

#include <string>
#include <vector>

namespace plat::crash_ui {

// "Fatal Error!" with `message`, a blank line and `text`; the buttons "Send Report" and
// "Close Now", or "Close Now" alone. True when "Send Report" was chosen. The desktop sizes the box
// by its longest line: keep the text short. `onUp`, when given, is called once the box is on the
// screen and before the player answers: the box is then shown from a process of its own, which
// tells through a pipe when its box is up, however the desktop makes it (or the test script took
// it); never for a box that is not shown, nor while its process may still hang before it shows.
// Where the desktop cannot tell when its box is up (not X11), the box counts as up once asked for.
bool ShowCrashBox(const std::string& message, const std::string& text, bool offerSend,
                  void (*onUp)() = nullptr);

// "Error Details" with `request`; "Continue" and "Abort". True for "Continue"; `userText` gets
// what the user typed (a message box takes no typing: it stays empty there).
bool ShowDetailsBox(const std::string& request, std::string& userText);

// "Connection Failed": "Failed to connect to server." with "Retry" and "Cancel". True for Retry.
bool ShowRetryBox();

// A progress text of the submission.
void ShowProgress(const std::string& text);

}  // namespace plat::crash_ui

#pragma once
// Termination signals as window messages. The handlers only write the signal's number to a
// pipe; the main thread's pump reads it: SIGTERM and SIGHUP send WM_ENDSESSION (wParam 1) to the
// main window, SIGINT posts WM_CLOSE. A second SIGINT that arrives before the pump has seen the
// first takes the default action, so a hung program still ends on Ctrl+C.
//
// A termination that comes before there is a window is kept and delivered to the first window.
// A process forked by this one (the desktop shows a message box from one) ends with it, holds
// none of its locks, and is ended when a termination signal comes while the box is up: the box
// closes and the program goes on to end as it does anywhere else.

namespace w32::host {

// Installs the handlers once: the program does it before anything else runs; the first pump
// does it otherwise.
void InstallSignalHandlers();
void ServiceSignals();

// True once SIGTERM or SIGHUP came: no message box is shown any more.
bool TerminationRequested();

// A test's session starts with no termination asked for.
void ForgetTerminationForTests();

// Marks a message box up for the lifetime of the object (main thread).
class BoxProcessScope {
 public:
  BoxProcessScope();
  ~BoxProcessScope();
  BoxProcessScope(const BoxProcessScope&) = delete;
  BoxProcessScope& operator=(const BoxProcessScope&) = delete;
};

}  // namespace w32::host

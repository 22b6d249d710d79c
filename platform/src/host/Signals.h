#pragma once
// Termination signals as window messages. The handlers only write the signal's number to a
// pipe; the main thread's pump reads it: SIGTERM and SIGHUP send WM_ENDSESSION (wParam 1) to the
// main window, SIGINT posts WM_CLOSE. A second SIGINT that arrives before the pump has seen the
// first takes the default action, so a hung program still ends on Ctrl+C.

namespace w32::host {

// Installs the handlers once (the first pump does it).
void InstallSignalHandlers();
void ServiceSignals();

}  // namespace w32::host

#include "platform/src/host/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/src/user/UserState.h"

namespace w32::host {
namespace {

int gPipe[2] = {-1, -1};
std::atomic<bool> gInstalled{false};
// Set by the handler so that the pump reads the pipe only when a signal came.
std::atomic<int> gPending{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  if (gPipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
  }
  gPending.store(1);  // after the byte: the pump that sees the flag finds the byte
  errno = saved;
}

void Handle(int number, bool once) {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | (once ? SA_RESETHAND : 0);
  sigaction(number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  bool expected = false;
  if (!gInstalled.compare_exchange_strong(expected, true)) return;
  if (pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  Handle(SIGTERM, false);
  Handle(SIGHUP, false);
  Handle(SIGINT, true);
}

void ServiceSignals() {
  InstallSignalHandlers();
  if (gPipe[0] < 0 || gPending.exchange(0) == 0) return;
  unsigned char bytes[32];
  for (;;) {
    const ssize_t n = read(gPipe[0], bytes, sizeof bytes);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const HWND main = user::MainWindow();
      if (bytes[i] == SIGINT) {
        // Handled: the next Ctrl+C asks again instead of killing.
        Handle(SIGINT, true);
        if (main) user::Post(main, WM_CLOSE, 0, 0);
      } else if (main) {
        user::Deliver(main, WM_ENDSESSION, 1, 0);
      }
    }
  }
}

}  // namespace w32::host

#include "platform/src/host/Signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

#include "platform/src/user/UserState.h"

namespace w32::host {
namespace {

int gPipe[2] = {-1, -1};
// The process the handlers, the pipe and the shared state belong to: a forked process that
// becomes a program of its own makes its own.
std::atomic<pid_t> gInstalledIn{0};
// Set by the handler so that the pump reads the pipe only when a signal came.
std::atomic<int> gPending{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> gTerminating{false};
// A termination read by the pump while there was no window to tell (main thread).
bool gUndelivered = false;

// Shared with the processes this one forks: the box's process publishes its id, the handler
// its request, each before reading the other's, so one of the two always sees the other.
struct SharedBoxState {
  std::atomic<int> terminating{0};
  std::atomic<pid_t> box{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free);
SharedBoxState* gShared = nullptr;
std::atomic<bool> gBoxUp{false};
std::atomic<pid_t> gForkingParent{0};
std::atomic<bool> gForkHooks{false};

void OnSignal(int number) {
  const int saved = errno;
  if (number != SIGINT) {
    gTerminating.store(true);
    if (gShared != nullptr) {
      gShared->terminating.store(1);
      const pid_t box = gShared->box.load();
      if (box > 0) kill(box, SIGKILL);
    }
  }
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

void BeforeFork() { gForkingParent.store(getpid()); }

// Only async-signal-safe calls: the parent may have other threads.
void InForkedChild();

void RegisterForkHooks() {
  if (!gForkHooks.exchange(true)) pthread_atfork(&BeforeFork, nullptr, &InForkedChild);
}

void InForkedChild() {
  // Dies with the parent, whatever ends it; a parent already gone by now is caught by its id.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gForkingParent.load()) _exit(1);
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
  if (gShared != nullptr && gBoxUp.load()) {
    gShared->box.store(getpid());
    if (gShared->terminating.load() != 0) _exit(1);
  }
}

}  // namespace

void InstallSignalHandlers() {
  const pid_t self = getpid();
  if (gInstalledIn.exchange(self) == self) return;
  // What a forked process inherited is its parent's.
  if (gShared != nullptr) munmap(gShared, sizeof(SharedBoxState));
  gShared = nullptr;
  for (int& fd : gPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  void* shared = mmap(nullptr, sizeof(SharedBoxState), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared != MAP_FAILED) gShared = new (shared) SharedBoxState;
  RegisterForkHooks();
  if (pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
  // Without the pipe the request is still kept; the pump then finds it by the flag.
  Handle(SIGTERM, false);
  Handle(SIGHUP, false);
  Handle(SIGINT, true);
}

bool TerminationRequested() { return gTerminating.load(); }

void ForgetTerminationForTests() {
  gTerminating.store(false);
  gUndelivered = false;
  if (gShared != nullptr) gShared->terminating.store(0);
}

BoxProcessScope::BoxProcessScope() {
  // A box shown before the handlers were installed still dies with the program.
  RegisterForkHooks();
  gBoxUp.store(true);
}

BoxProcessScope::~BoxProcessScope() {
  gBoxUp.store(false);
  if (gShared != nullptr) gShared->box.store(0);
}

void ServiceSignals() {
  InstallSignalHandlers();
  if (gPending.exchange(0) != 0) {
    unsigned char bytes[32];
    for (;;) {
      const ssize_t n = gPipe[0] >= 0 ? read(gPipe[0], bytes, sizeof bytes) : 0;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (bytes[i] == SIGINT) {
          // Handled: the next Ctrl+C asks again instead of killing.
          Handle(SIGINT, true);
          if (const HWND main = user::MainWindow()) user::Post(main, WM_CLOSE, 0, 0);
        } else {
          gUndelivered = true;
        }
      }
    }
    if (gPipe[0] < 0 && gTerminating.load()) gUndelivered = true;
  }
  if (!gUndelivered) return;
  if (const HWND main = user::MainWindow()) {
    gUndelivered = false;
    user::Deliver(main, WM_ENDSESSION, 1, 0);
  }
}

}  // namespace w32::host

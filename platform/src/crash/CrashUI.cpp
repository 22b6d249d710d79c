// Crash boxes: desktop message boxes on the main thread, stderr elsewhere, scripted in tests.

#include "platform/services/crash_ui.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/services/crash_capture.h"
#include "platform/src/host/Signals.h"
#include "platform/src/host/Text.h"
#include "platform/src/host/X11Desktop.h"
#include "platform/testing/faults_crash.h"

namespace plat::crash_ui {
namespace {

w32::testing::ScriptCrashUI* gScript = nullptr;
std::atomic<bool> gReportOnStderr{false};

std::string ForDesktop(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return w32::host::Cp1252ToUtf8(plain);
}

void WriteStderr(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(2, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
}

bool DesktopUsable() {
  return w32::crash::OnMainThread() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Called by a box once it is on the screen, from whichever thread or process sees it there.
using Shown = std::function<void()>;

// The index of the button pressed, or -1 when the desktop could not show the box. Asked only
// where the desktop is usable (DesktopUsable). `shown` is told once the box is on the screen;
// where the desktop cannot say so, as soon as the box is asked for.
int DesktopBox(const std::string& title, const std::string& text,
               const std::vector<std::string>& buttons, const Shown& shown) {
  const std::string titleUtf8 = ForDesktop(title);
  const std::string textUtf8 = ForDesktop(text);
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SDL_MessageBoxButtonData b{};
    b.buttonid = static_cast<int>(i);
    b.text = buttons[i].c_str();
    if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(b);
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.title = titleUtf8.c_str();
  box.message = textUtf8.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int pressed = -1;
  {
    w32::host::BoxShown watch(shown);
    if (!watch.Watching()) shown();
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  }
  return pressed < 0 ? static_cast<int>(buttons.size()) - 1 : pressed;
}

// A box that stands in for the desktop's: it stays up until it is ended, and answers as the
// desktop does when its process dies (-1). It forks a process of its own, as a desktop's may, or
// stays in the process that shows it; it tells `shown` once it is up, unless it never shows.
int StandInBox(bool forks, bool neverShows, const Shown& shown) {
  const auto stayUp = [&] {
    if (!neverShows) shown();
    for (;;) pause();
  };
  if (!forks) stayUp();
  const pid_t box = fork();
  if (box < 0) return -1;
  if (box == 0) stayUp();
  int status = 0;
  while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

ssize_t ReadByte(int fd, unsigned char& byte) {
  ssize_t n = 0;
  while ((n = read(fd, &byte, 1)) < 0 && errno == EINTR) {
  }
  return n;
}

// Shows the box from a process of our own, which says through a pipe when the box is on the
// screen, and then the answer: `onUp` is called in this process once the box is up, whichever
// way the desktop brings up its own (or none). Until then the box's process may wait on a lock
// the fault held when it was forked: the caller's deadline ends it, with this process. -1 when
// the process could not be made or ended without an answer.
template <typename Show>
int InBoxProcess(Show show, void (*onUp)()) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  const pid_t box = fork();
  if (box < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return -1;
  }
  if (box == 0) {
    close(pipeEnds[0]);
    const int up = pipeEnds[1];
    std::atomic<bool> told{false};
    const Shown shown = [up, &told] {
      const unsigned char byte = 0;
      if (!told.exchange(true) && write(up, &byte, 1) != 1) _exit(1);
    };
    const int pressed = show(shown);
    // The answer is read second, after the byte that tells the box was up: a box answered was
    // on the screen, whether or not the watch saw it there, and one that failed has ended, so
    // nothing of it waits any more.
    shown();
    const unsigned char byte = pressed < 0 || pressed > 254 ? 255 : static_cast<unsigned char>(pressed);
    [[maybe_unused]] const ssize_t written = write(up, &byte, 1);
    _exit(0);
  }
  close(pipeEnds[1]);
  unsigned char byte = 0;
  int pressed = -1;
  if (ReadByte(pipeEnds[0], byte) == 1) {
    onUp();
    if (ReadByte(pipeEnds[0], byte) == 1 && byte != 255) pressed = byte;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
  }
  return pressed;
}

// The desktop shows its box from a process of its own: the box is ended, like every other box,
// when the program is asked to end, and none is shown once it has been. A box that must tell
// when it is up (`onUp`) is shown from a process of ours.
template <typename Show>
int InBoxScope(Show show, void (*onUp)()) {
  if (w32::host::TerminationRequested()) return -1;
  w32::host::BoxProcessScope scope;
  return onUp != nullptr ? InBoxProcess(show, onUp) : show([] {});
}

// Runs one box: scripted, on the desktop, or (-1) not at all.
int Ask(const char* kind, const std::string& title, const std::string& text,
        const std::vector<std::string>& buttons, void (*onUp)() = nullptr) {
  if (gScript != nullptr) {
    if (gScript->stuckBeforeUp) {
      for (;;) pause();
    }
    gScript->boxes.push_back({kind, title, text, buttons});
    if (gScript->boxProcesses || gScript->boxStaysInProcess || gScript->boxNeverShows) {
      const bool forks = gScript->boxProcesses;
      const bool neverShows = gScript->boxNeverShows;
      return InBoxScope(
          [forks, neverShows](const Shown& shown) { return StandInBox(forks, neverShows, shown); },
          onUp);
    }
    if (onUp != nullptr) onUp();
    std::string answer;
    if (!gScript->answers.empty()) {
      answer = gScript->answers.front();
      gScript->answers.pop_front();
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == answer) return static_cast<int>(i);
    }
    return static_cast<int>(buttons.size()) - 1;
  }
  if (!DesktopUsable()) return -1;
  return InBoxScope([&](const Shown& shown) { return DesktopBox(title, text, buttons, shown); },
                    onUp);
}

}  // namespace

bool ShowCrashBox(const std::string& message, const std::string& text, bool offerSend,
                  void (*onUp)()) {
  std::vector<std::string> buttons;
  if (offerSend) buttons.push_back("Send Report");
  buttons.push_back("Close Now");
  const int pressed = Ask("crash", "Fatal Error!", message + "\r\n\r\n" + text, buttons, onUp);
  if (pressed < 0) {
    if (!gReportOnStderr.exchange(true)) {
      WriteStderr("Fatal Error!\n" + ForDesktop(message) + "\n\n" + ForDesktop(text) + "\n");
    }
    return false;
  }
  return offerSend && pressed == 0;
}

bool ShowDetailsBox(const std::string& request, std::string& userText) {
  userText.clear();
  const int pressed = Ask("details", "Error Details", request, {"Continue", "Abort"});
  if (pressed == 0 && gScript != nullptr) userText = gScript->userText;
  return pressed == 0;
}

bool ShowRetryBox() {
  return Ask("retry", "Connection Failed", "Failed to connect to server.", {"Retry", "Cancel"}) ==
         0;
}

void ShowProgress(const std::string& text) {
  if (gScript != nullptr) {
    gScript->progress.push_back(text);
    return;
  }
  WriteStderr(ForDesktop(text) + "\n");
}

}  // namespace plat::crash_ui

namespace w32::testing {

ScriptCrashUI::ScriptCrashUI(std::deque<std::string> answersToGive, std::string text)
    : answers(std::move(answersToGive)), userText(std::move(text)),
      previous_(plat::crash_ui::gScript) {
  plat::crash_ui::gScript = this;
}

ScriptCrashUI::~ScriptCrashUI() { plat::crash_ui::gScript = previous_; }

}  // namespace w32::testing

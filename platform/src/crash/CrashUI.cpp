// Crash boxes: desktop message boxes on the main thread, stderr elsewhere, scripted in tests.

#include "platform/services/crash_ui.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/services/crash_capture.h"
#include "platform/src/host/Signals.h"
#include "platform/src/host/Text.h"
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

// The index of the button pressed, or -1 when the desktop could not show the box. Asked only
// where the desktop is usable (DesktopUsable).
int DesktopBox(const std::string& title, const std::string& text,
               const std::vector<std::string>& buttons) {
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
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  return pressed < 0 ? static_cast<int>(buttons.size()) - 1 : pressed;
}

// A box that stands in for the desktop's: it stays up until it is ended, and answers as the
// desktop does when its process dies (-1). It forks a process of its own, as a desktop's may, or
// stays in the process that shows it.
int StandInBox(bool forks) {
  if (!forks) {
    for (;;) pause();
  }
  const pid_t box = fork();
  if (box < 0) return -1;
  if (box == 0) {
    for (;;) pause();
  }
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

// Shows the box from a process of our own, which says through a pipe that it runs before it
// shows the box, and then the answer: `onUp` is called in this process once the box's process
// is there, whichever way the desktop brings up its own (or none). -1 when the process could not
// be made or ended without an answer.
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
    unsigned char byte = 0;
    if (write(pipeEnds[1], &byte, 1) != 1) _exit(1);
    const int pressed = show();
    byte = pressed < 0 || pressed > 254 ? 255 : static_cast<unsigned char>(pressed);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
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
  return onUp != nullptr ? InBoxProcess(show, onUp) : show();
}

// Runs one box: scripted, on the desktop, or (-1) not at all.
int Ask(const char* kind, const std::string& title, const std::string& text,
        const std::vector<std::string>& buttons, void (*onUp)() = nullptr) {
  if (gScript != nullptr) {
    if (gScript->stuckBeforeUp) {
      for (;;) pause();
    }
    gScript->boxes.push_back({kind, title, text, buttons});
    if (gScript->boxProcesses || gScript->boxStaysInProcess) {
      const bool forks = !gScript->boxStaysInProcess;
      return InBoxScope([forks] { return StandInBox(forks); }, onUp);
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
  return InBoxScope([&] { return DesktopBox(title, text, buttons); }, onUp);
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

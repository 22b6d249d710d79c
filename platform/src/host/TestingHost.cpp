// The test controls of the null host (faults_host.h).

#include "platform/src/host/NullHost.h"
#include "platform/src/host/Signals.h"
#include "platform/src/user/UserState.h"
#include "platform/testing/faults_host.h"

namespace w32::testing {
namespace {

// Runs at both ends of a session, so a test neither inherits this state nor leaves it behind; a
// session nested in another would wipe the outer one's state as well.
void ResetAll() {
  user::ResetForTests();
  user::ResetCursorsForTests();
  user::ResetClipboardForTests();
  host::ResetToNullHost();
  host::ForgetTerminationForTests();
}

// Runs f on the current null host with its lock held and returns what f returns. Without a null
// host f is not called and the caller gets a value-initialised result, such as 0, false or an
// empty vector, so a setter then does nothing. The getters' lambdas return by value, so their
// copies are made before the lock is released.
template <class F>
auto WithNull(F f) -> decltype(f(*host::CurrentNull())) {
  host::NullHost* n = host::CurrentNull();
  if (!n) return decltype(f(*n))();
  std::lock_guard guard(n->lock);
  return f(*n);
}

}  // namespace

NullHostSession::NullHostSession() { ResetAll(); }
NullHostSession::~NullHostSession() { ResetAll(); }

void NullHostSession::Inject(HWND window, const SDL_Event& event) {
  WithNull([&](host::NullHost& n) {
    n.injected.emplace_back(window, event);
    return 0;
  });
}

// Clears the key's held state without queueing an event for it; scancodes outside SDL's range are
// ignored.
void NullHostSession::LetGoUnseen(int scancode) {
  WithNull([&](host::NullHost& n) {
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) n.held[static_cast<std::size_t>(scancode)] = false;
    return 0;
  });
}

// Both rectangles change under one hold of the lock, so a reader that takes it never sees the new
// desktop with the old work area.
void NullHostSession::SetDesktop(RECT desktop, RECT workArea) {
  WithNull([&](host::NullHost& n) {
    n.desktop = desktop;
    n.workArea = workArea;
    return 0;
  });
}

void NullHostSession::SetFrameBorders(int left, int top, int right, int bottom) {
  WithNull([&](host::NullHost& n) {
    n.borders = host::Borders{left, top, right, bottom};
    return 0;
  });
}

void NullHostSession::SetPointer(int x, int y) {
  WithNull([&](host::NullHost& n) {
    // Cleared together with the position, so that a window stored earlier is not paired with the
    // new coordinates.
    n.pointerWindow = nullptr;
    n.pointer = POINT{x, y};
    return 0;
  });
}

void NullHostSession::SetRefreshRate(int hertz) {
  WithNull([&](host::NullHost& n) {
    n.refresh = hertz;
    return 0;
  });
}

std::vector<NullHostSession::Frame> NullHostSession::Frames() const {
  return WithNull([](host::NullHost& n) { return std::vector<Frame>(n.frames.begin(), n.frames.end()); });
}

int NullHostSession::FrameCount() const {
  return WithNull([](host::NullHost& n) { return n.frameCount; });
}

std::vector<NullHostSession::DesktopWindow> NullHostSession::DesktopWindows() const {
  return WithNull([](host::NullHost& n) {
    std::vector<DesktopWindow> out;
    for (auto& [id, w] : n.windows) {
      out.push_back(DesktopWindow{w.window, w.params.x, w.params.y, w.params.width,
                                  w.params.height, w.params.fullScreen, w.shown, w.minimized,
                                  w.params.titleUtf8});
    }
    return out;
  });
}

// Appended, so calls add up: {1, 2} followed by {3} leaves 1, 2, 3 behind any answers still
// waiting.
void NullHostSession::ScriptAnswers(std::initializer_list<int> answers) {
  WithNull([&](host::NullHost& n) {
    n.answers.insert(n.answers.end(), answers.begin(), answers.end());
    return 0;
  });
}

std::vector<NullHostSession::Box> NullHostSession::Boxes() const {
  return WithNull([](host::NullHost& n) { return n.boxes; });
}

std::string NullHostSession::ClipboardUtf8() const {
  return WithNull([](host::NullHost& n) { return n.clipboard; });
}

std::vector<std::string> NullHostSession::OpenedUrls() const {
  return WithNull([](host::NullHost& n) { return n.urls; });
}

bool NullHostSession::ScreenSaverAllowed() const {
  return WithNull([](host::NullHost& n) { return n.screenSaverAllowed; });
}

int NullHostSession::CursorId() const {
  return WithNull([](host::NullHost& n) { return n.cursorId; });
}

bool NullHostSession::CursorVisible() const {
  return WithNull([](host::NullHost& n) { return n.cursorVisible; });
}

bool NullHostSession::MouseCaptured() const {
  return WithNull([](host::NullHost& n) { return n.captured; });
}

}  // namespace w32::testing

#include "platform/src/host/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if WEXO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#endif

namespace w32::host {

#if WEXO_HAVE_X11
namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The first few errors are told; a flood of them would bury everything else on stderr.
int ReportError(Display* display, XErrorEvent* error) {
  static std::atomic<int> told{0};
  constexpr int kToldAtMost = 10;
  const int count = told.fetch_add(1);
  if (count >= kToldAtMost) return 0;
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)%s\n", text,
               error->request_code, error->minor_code, error->resourceid,
               count + 1 == kToldAtMost ? "; further X errors are not shown" : "");
  return 0;
}

// Windows of other clients may vanish between two requests; Xlib's default answer to that is
// to end the process. The handler is process-wide, so it is swapped only for short spells on
// the main thread.
class QuietErrors {
 public:
  explicit QuietErrors(Display* display) : display_(display) {
    XSync(display_, False);
    previous_ = XSetErrorHandler(&IgnoreError);
  }
  ~QuietErrors() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

// The window a _NET_SUPPORTING_WM_CHECK property of `on` names, or None.
::Window CheckWindow(Display* display, ::Window on, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ::Window found = None;
  if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    found = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Error handling is the caller's (QuietErrors).
bool NoWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  const ::Window manager = CheckWindow(display, DefaultRootWindow(display), check);
  // A window manager that ended may leave the root's property behind; a running one's check
  // window names itself.
  return manager == None || CheckWindow(display, manager, check) != manager;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

std::vector<::Window> TopLevelWindows(Display* display) {
  ::Window root = None;
  ::Window parent = None;
  ::Window* children = nullptr;
  unsigned int count = 0;
  std::vector<::Window> windows;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0 &&
      children != nullptr) {
    windows.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return windows;
}

bool Viewable(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable && !attributes.override_redirect;
}

// The X connection and window behind an SDL window; false for a window on another system.
bool X11Window(SDL_Window* window, Display*& display, ::Window& handle) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return true;
}

}  // namespace

bool WithoutWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  ::Window handle = 0;
  if (!X11Window(window, display, handle)) return false;
  QuietErrors quiet(display);
  return NoWindowManager(display);
}

bool PointerInWindow(SDL_Window* window, int& rootX, int& rootY, int& x, int& y) {
  Display* display = nullptr;
  ::Window handle = 0;
  if (!X11Window(window, display, handle)) return false;
  QuietErrors quiet(display);
  ::Window root = 0, child = 0;
  int windowX = 0, windowY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, handle, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
    return false;  // the pointer is on another screen
  }
  x = windowX;
  y = windowY;
  return true;
}

void KeepXErrorsNonFatal() {
  if (OnX11()) XSetErrorHandler(&ReportError);
}

// Watches for the message box that SDL shows next: the one top-level window that shows up while
// the watch lives. A connection of our own: SDL's is the main thread's, which the box blocks. It
// is opened on the thread that shows the box, before the box: SDL shows the box from a process it
// forks, and a connection being opened on another thread at that moment would leave Xlib's
// global lock taken there.
struct NewWindowWatch {
  // Null off X11 or without a connection; `onlyWithoutManager` also when a window manager runs.
  // `found` is called once, from the watch's thread, with the box's window.
  static std::unique_ptr<NewWindowWatch> Start(bool onlyWithoutManager,
                                               std::function<void(Display*, ::Window)> found) {
    if (!OnX11()) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    auto watch = std::make_unique<NewWindowWatch>();
    watch->display = display;
    watch->quiet = std::make_unique<QuietErrors>(display);
    // The watch closes its connection as it goes.
    if (onlyWithoutManager && !NoWindowManager(display)) return nullptr;
    int revert = 0;
    XGetInputFocus(display, &watch->focusBefore, &revert);
    watch->before = TopLevelWindows(display);
    std::sort(watch->before.begin(), watch->before.end());
    NewWindowWatch* w = watch.get();
    watch->thread = std::thread([w, found = std::move(found)] {
      for (int pass = 0; pass < 1000 && !w->done.load(); ++pass) {
        for (::Window candidate : TopLevelWindows(w->display)) {
          if (std::binary_search(w->before.begin(), w->before.end(), candidate)) continue;
          if (!Viewable(w->display, candidate)) continue;
          found(w->display, candidate);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    return watch;
  }

  // Ends the thread; the connection stays for the owner's last requests.
  void Stop() {
    done.store(true);
    if (thread.joinable()) thread.join();
  }

  ~NewWindowWatch() {
    Stop();
    quiet.reset();
    XCloseDisplay(display);
  }

  Display* display = nullptr;
  std::unique_ptr<QuietErrors> quiet;
  ::Window focusBefore = None;
  std::vector<::Window> before;
  std::atomic<bool> done{false};
  std::thread thread;
};

struct BoxKeyboard::Watch {
  std::unique_ptr<NewWindowWatch> windows;
};

BoxKeyboard::BoxKeyboard() {
  // The box is given the keyboard once, as a window manager would.
  auto windows = NewWindowWatch::Start(true, [](Display* display, ::Window box) {
    XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
  });
  if (windows == nullptr) return;
  watch_ = std::make_unique<Watch>();
  watch_->windows = std::move(windows);
}

BoxKeyboard::~BoxKeyboard() {
  if (!watch_) return;
  NewWindowWatch& windows = *watch_->windows;
  windows.Stop();
  Display* display = windows.display;
  if (windows.focusBefore > PointerRoot && Viewable(display, windows.focusBefore)) {
    XSetInputFocus(display, windows.focusBefore, RevertToPointerRoot, CurrentTime);
  }
}

struct BoxShown::Watch {
  std::unique_ptr<NewWindowWatch> windows;
};

BoxShown::BoxShown(std::function<void()> shown) {
  auto windows = NewWindowWatch::Start(
      false, [shown = std::move(shown)](Display*, ::Window) { shown(); });
  if (windows == nullptr) return;
  watch_ = std::make_unique<Watch>();
  watch_->windows = std::move(windows);
}

BoxShown::~BoxShown() = default;

bool BoxShown::Watching() const { return watch_ != nullptr; }

#else

bool WithoutWindowManager(SDL_Window*) { return false; }

bool PointerInWindow(SDL_Window*, int&, int&, int&, int&) { return false; }

void KeepXErrorsNonFatal() {}

struct BoxKeyboard::Watch {};

BoxKeyboard::BoxKeyboard() = default;

BoxKeyboard::~BoxKeyboard() = default;

struct BoxShown::Watch {};

BoxShown::BoxShown(std::function<void()>) {}

BoxShown::~BoxShown() = default;

bool BoxShown::Watching() const { return false; }

#endif

}  // namespace w32::host

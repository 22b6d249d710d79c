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

struct BoxKeyboard::Watch {
  // A connection of our own: SDL's is the main thread's, which the box blocks. It is opened on
  // the main thread before the box: SDL shows the box from a process it forks, and a connection
  // being opened on another thread at that moment would leave Xlib's global lock taken there.
  Display* display = nullptr;
  std::unique_ptr<QuietErrors> quiet;
  ::Window focusBefore = None;
  std::vector<::Window> before;
  std::atomic<bool> done{false};
  std::thread thread;
};

BoxKeyboard::BoxKeyboard() {
  if (!OnX11()) return;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  auto watch = std::make_unique<Watch>();
  watch->display = display;
  watch->quiet = std::make_unique<QuietErrors>(display);
  if (!NoWindowManager(display)) {
    watch->quiet.reset();
    XCloseDisplay(display);
    return;
  }
  int revert = 0;
  XGetInputFocus(display, &watch->focusBefore, &revert);
  watch->before = TopLevelWindows(display);
  std::sort(watch->before.begin(), watch->before.end());
  Watch* w = watch.get();
  watch->thread = std::thread([w] {
    // The box is the one top-level window that shows up while it is open; it is given the
    // keyboard once, as a window manager would.
    for (int pass = 0; pass < 1000 && !w->done.load(); ++pass) {
      for (::Window candidate : TopLevelWindows(w->display)) {
        if (std::binary_search(w->before.begin(), w->before.end(), candidate)) continue;
        if (!Viewable(w->display, candidate)) continue;
        XSetInputFocus(w->display, candidate, RevertToPointerRoot, CurrentTime);
        XSync(w->display, False);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  watch_ = std::move(watch);
}

BoxKeyboard::~BoxKeyboard() {
  if (!watch_) return;
  watch_->done.store(true);
  if (watch_->thread.joinable()) watch_->thread.join();
  Display* display = watch_->display;
  if (watch_->focusBefore > PointerRoot && Viewable(display, watch_->focusBefore)) {
    XSetInputFocus(display, watch_->focusBefore, RevertToPointerRoot, CurrentTime);
  }
  watch_->quiet.reset();
  XCloseDisplay(display);
}

#else

bool WithoutWindowManager(SDL_Window*) { return false; }

bool PointerInWindow(SDL_Window*, int&, int&, int&, int&) { return false; }

void KeepXErrorsNonFatal() {}

struct BoxKeyboard::Watch {};

BoxKeyboard::BoxKeyboard() = default;

BoxKeyboard::~BoxKeyboard() = default;

#endif

}  // namespace w32::host

// The SDL host on an X server that no window manager serves (a private Xvfb): full screen
// covers the screen and shows the whole picture, and a message box takes Return and Escape
// from the keyboard, which goes where the server sends it (the focus), as a real key would.
// Skipped where Xvfb or SDL's X11 driver is missing.

#include <gtest/gtest.h>

#if __has_include(<X11/Xlib.h>)

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A private X server on a display number it picks itself; no window manager.
class PrivateServer {
 public:
  PrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      // -noreset: the server would reset whenever its last client leaves (between the cases'
      // child processes), and drop a client that connects while it resets.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateServer() {
    if (pid_ > 0) {
      // A server can sleep through a SIGTERM that comes just as it goes idle: it has five
      // seconds, then it is killed.
      kill(pid_, SIGTERM);
      bool ended = false;
      for (int i = 0; i < 50 && !ended; ++i) {
        ended = waitpid(pid_, nullptr, WNOHANG) != 0;
        if (!ended) usleep(100000);
      }
      if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Each case runs in a child process of its own, which ends with _exit: the desktop libraries
// under SDL keep allocations until the process ends, and the server of the suite outlives no
// connection to it.
class HostX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new PrivateServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (server_->Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  }

  // Runs `body` on the desktop host of the private server in a child process; returns the
  // numbers it gave, or nothing when the host could not start there (SDL without X11).
  static std::vector<long> InChild(const std::function<std::vector<long>()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      // A box nobody answers, or a window that never shows, ends the child and so fails the test
      // instead of hanging it.
      alarm(kChildSeconds);
      setenv("DISPLAY", server_->Display().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      std::vector<long> numbers;
      {
        wexo_test::HostWindows windows;
        if (!UseDesktopHost()) _exit(kNoDesktop);
        numbers = body();
      }
      const std::size_t bytes = numbers.size() * sizeof(long);
      const bool written = write(fds[1], numbers.data(), bytes) == static_cast<ssize_t>(bytes);
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    std::vector<long> numbers;
    long value = 0;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
      numbers.push_back(value);
    }
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kNoDesktop) return {};
    if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "the child process ended abnormally (status " << status << ")";
      return {-1};
    }
    return numbers;
  }
  static constexpr int kNoDesktop = 4;
  static constexpr unsigned kChildSeconds = 60;

  static SDL_Window* SdlWindowOf(const char* title) {
    for (Uint32 id = 1; id < 64; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::strcmp(SDL_GetWindowTitle(w), title) == 0) return w;
    }
    return nullptr;
  }

  // The X window's place and size as the server has them: x, y, width, height.
  static std::vector<long> OnServer(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
      return {-1, -1, -1, -1};
    }
    ::Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, info.info.x11.window, &attributes);
    int x = -1, y = -1;
    ::Window child = None;
    XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
  }

  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  static PrivateServer* server_;
};

PrivateServer* HostX11::server_ = nullptr;

TEST_F(HostX11, FullScreenCoversTheScreenAndAWindowGetsItsSizeBack) {
  const std::vector<long> got = InChild([] {
    std::vector<long> numbers;
    HWND full = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", "Full", WS_POPUP | WS_VISIBLE, 0,
                                0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(full, SW_SHOW);
    Settle();
    SDL_Window* sdl = SdlWindowOf("Full");
    for (long n : OnServer(sdl)) numbers.push_back(n);
    // A frame with a red last column: the whole picture shows, scaled.
    std::vector<std::uint32_t> frame(320 * 200, 0xFF336699u);
    for (std::size_t row = 0; row < 200; ++row) frame[row * 320 + 319] = 0xFFFF0000u;
    PresentWindowFrame(full, frame.data(), 320, 200, 320 * 4);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> back = sdl ? wexo_test::ShownPixels(sdl, w, h)
                                                : std::vector<std::uint32_t>{};
    numbers.push_back(w);
    numbers.push_back(h);
    const auto at = [&](int x, int y) -> long {
      if (x < 0 || y < 0 || x >= w || y >= h) return -1;
      return back[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
    };
    numbers.push_back(at(w - 1, h / 2));
    numbers.push_back(at(w / 2, h / 2));

    // Back to a captioned window: a mode change recreates the main window.
    DestroyWindow(full);
    HWND window = CreateWindowExA(0, "MainWindow", "Windowed", 0x82CA0000, 30, 40, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    Settle();
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<long> again = OnServer(SdlWindowOf("Windowed"));
    numbers.push_back(again[2]);
    numbers.push_back(again[3]);
    numbers.push_back(client.right);
    numbers.push_back(client.bottom);
    return numbers;
  });
  if (got.empty()) GTEST_SKIP() << "SDL cannot use the X server";
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0], 0) << "x";
  EXPECT_EQ(got[1], 0) << "y";
  EXPECT_EQ(got[2], kScreenWidth);
  EXPECT_EQ(got[3], kScreenHeight);
  // What is drawn is what the server shows.
  EXPECT_EQ(got[4], kScreenWidth);
  EXPECT_EQ(got[5], kScreenHeight);
  // 320 x 200 fills the width of 640 x 480 (scale 2), centred in the height.
  EXPECT_EQ(got[6], 0xFF0000);
  EXPECT_EQ(got[7], 0x336699);
  EXPECT_EQ(got[8], got[10]) << "the window's width is its client area's";
  EXPECT_EQ(got[9], got[11]);
  EXPECT_EQ(got[10], 200);
  EXPECT_EQ(got[11], 100);
}

// Presses a key where the server sends keys: the focus window, or the window under the pointer
// when the focus follows the pointer. Returns false when no window has the keyboard.
bool PressKey(::Display* d, KeySym key) {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == PointerRoot) {
    ::Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    focus = child;
  }
  if (focus == None) return false;
  XEvent event{};
  event.xkey.display = d;
  event.xkey.window = focus;
  event.xkey.root = DefaultRootWindow(d);
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(d, key);
  for (int type : {KeyPress, KeyRelease}) {
    event.type = type;
    XSendEvent(d, focus, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XSync(d, False);
  return true;
}

// Sends a key to the box window itself, whatever has the keyboard.
void KeyToWindow(::Display* d, ::Window window, KeySym key) {
  XEvent event{};
  event.xkey.display = d;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(d);
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(d, key);
  for (int type : {KeyPress, KeyRelease}) {
    event.type = type;
    XSendEvent(d, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XSync(d, False);
}

// The viewable top-level window titled `title`, or None.
::Window FindTitled(::Display* d, const char* title) {
  ::Window root = None, parent = None;
  ::Window* children = nullptr;
  unsigned int count = 0;
  ::Window found = None;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) {
      continue;
    }
    // The box names itself in whichever encoding the locale gives; an ASCII title reads the
    // same in all of them.
    XTextProperty name{};
    if (XGetWMName(d, children[i], &name) && name.value != nullptr) {
      if (name.nitems == std::strlen(title) &&
          std::memcmp(name.value, title, name.nitems) == 0) {
        found = children[i];
      }
      XFree(name.value);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The box titled `title` once it is up, waiting up to 5 s; None when it never came.
::Window WaitForTitled(::Display* d, const char* title) {
  ::Window box = None;
  for (int i = 0; i < 500 && box == None; ++i) {
    box = FindTitled(d, title);
    if (box == None) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return box;
}

// Makes the connection `wm` name itself as the desktop's window manager, as a running one does
// (on the root window and on a window of its own that names itself); returns that window.
::Window NameAsManager(::Display* wm) {
  const Atom check = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window self = XCreateSimpleWindow(wm, DefaultRootWindow(wm), -10, -10, 1, 1, 0, 0, 0);
  for (::Window on : {DefaultRootWindow(wm), self}) {
    XChangeProperty(wm, on, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&self), 1);
  }
  XSync(wm, False);
  return self;
}

TEST_F(HostX11, AMessageBoxTakesReturnAndEscapeFromTheKeyboard) {
  struct Case {
    KeySym key;
    KeySym otherKey;  // sent to the box itself when the key did not reach it, to end the box
    long answer;
  };
  const std::string display = server_->Display();
  for (const Case c : {Case{XK_Return, XK_Escape, IDOK}, Case{XK_Escape, XK_Return, IDCANCEL}}) {
    SCOPED_TRACE(c.key == XK_Return ? "Return" : "Escape");
    const std::vector<long> got = InChild([&] {
      // The game's window is up and has the keyboard, as after any start without a window
      // manager.
      HWND game = CreateWindowExA(0, "MainWindow", "Game", 0x82CA0000, 10, 10, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
      ShowWindow(game, SW_SHOWNORMAL);
      Settle();
      std::atomic<bool> pressed{false};
      // Connected before the box: SDL shows it from a process it forks, which must not start
      // while another thread is connecting (a lock of the connection would be taken for good).
      ::Display* d = XOpenDisplay(display.c_str());
      if (d == nullptr) return std::vector<long>{};
      std::thread user([&] {
        const ::Window box = WaitForTitled(d, "Box");
        if (box != None) {
          // A person reads the box before pressing a key.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          pressed = PressKey(d, c.key);
          for (int i = 0; i < 100 && FindTitled(d, "Box") != None; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          if (FindTitled(d, "Box") != None) KeyToWindow(d, box, c.otherKey);
        }
      });
      const long answer = MessageBoxA(game, "Press a key", "Box", MB_OKCANCEL);
      user.join();
      XCloseDisplay(d);
      return std::vector<long>{pressed.load() ? 1 : 0, answer};
    });
    if (got.empty()) GTEST_SKIP() << "SDL cannot use the X server";
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 1) << "no window had the keyboard";
    EXPECT_EQ(got[1], c.answer);
  }
}

// Under a window manager the box's keyboard is the manager's to give: the host leaves it alone,
// and the box comes up and answers as under any desktop.
TEST_F(HostX11, AMessageBoxUnderAWindowManagerComesUpAndAnswers) {
  const std::string display = server_->Display();
  // The manager names itself on the root window for as long as the box is asked for.
  ::Display* wm = XOpenDisplay(display.c_str());
  ASSERT_NE(wm, nullptr);
  const ::Window self = NameAsManager(wm);
  const std::vector<long> got = InChild([&] {
    HWND game = CreateWindowExA(0, "MainWindow", "Game", 0x82CA0000, 10, 10, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    ShowWindow(game, SW_SHOWNORMAL);
    Settle();
    ::Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return std::vector<long>{};
    std::thread user([&] {
      const ::Window box = WaitForTitled(d, "Box");
      if (box != None) KeyToWindow(d, box, XK_Return);
    });
    const long answer = MessageBoxA(game, "Press a key", "Box", MB_OKCANCEL);
    user.join();
    XCloseDisplay(d);
    return std::vector<long>{answer};
  });
  XDeleteProperty(wm, DefaultRootWindow(wm), XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False));
  XDestroyWindow(wm, self);
  XCloseDisplay(wm);
  if (got.empty()) GTEST_SKIP() << "SDL cannot use the X server";
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], IDOK);
}

// A request naming a window that is gone (as when a window manager destroys its frame around
// ours between two of SDL's requests) is told on stderr; Xlib's own answer would end the
// process with code 1 before the program's exit save.
TEST_F(HostX11, AnXErrorIsToldAndTheProgramGoesOn) {
  const std::vector<long> got = InChild([] {
    HWND game = CreateWindowExA(0, "MainWindow", "Game", 0x82CA0000, 10, 10, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(game, SW_SHOWNORMAL);
    Settle();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SdlWindowOf("Game");
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
      return std::vector<long>{-1};
    }
    ::Display* d = info.info.x11.display;
    const ::Window gone =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, gone);
    char told[512] = "";
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int original = dup(fileno(stderr));
    if (capture == nullptr || original < 0) return std::vector<long>{-2};
    dup2(fileno(capture), fileno(stderr));
    int x = 0, y = 0;
    ::Window child = None;
    const Bool translated =
        XTranslateCoordinates(d, gone, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSync(d, False);
    std::fflush(stderr);
    dup2(original, fileno(stderr));
    close(original);
    std::rewind(capture);
    const std::size_t length = std::fread(told, 1, sizeof told - 1, capture);
    told[length] = '\0';
    std::fclose(capture);
    Settle();  // the window goes on working
    const bool named = std::strstr(told, "X error ignored: BadWindow") != nullptr &&
                       std::strstr(told, "request 40.") != nullptr;
    return std::vector<long>{translated ? 1 : 0, named ? 1 : 0, IsWindow(game) ? 1 : 0};
  });
  if (got.empty()) GTEST_SKIP() << "SDL cannot use the X server";
  ASSERT_EQ(got.size(), 3u) << "the process did not go on after the X error";
  EXPECT_EQ(got[0], 0) << "the request should have failed";
  EXPECT_EQ(got[1], 1) << "stderr does not name the error and the request";
  EXPECT_EQ(got[2], 1);
}

// A window manager that starts after the program made its full screen a window covering the
// screen frames that window like any other, a title bar above the screen's whole height. The
// host asks the manager for its full screen instead, as soon as it sees the window handled.
TEST_F(HostX11, AManagerStartingLaterIsAskedForItsFullScreen) {
  const std::string display = server_->Display();
  const std::vector<long> got = InChild([&] {
    HWND full = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", "Full", WS_POPUP | WS_VISIBLE, 0,
                                0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(full, SW_SHOW);
    Settle();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SdlWindowOf("Full");
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
      return std::vector<long>{-1};
    }
    const ::Window ours = info.info.x11.window;
    // The manager: it names itself on the root window and hears the requests sent there.
    ::Display* wm = XOpenDisplay(display.c_str());
    if (wm == nullptr) return std::vector<long>{-2};
    const ::Window root = DefaultRootWindow(wm);
    const Atom check = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom state = XInternAtom(wm, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(wm, "_NET_WM_STATE_FULLSCREEN", False);
    NameAsManager(wm);
    XSelectInput(wm, root, SubstructureNotifyMask);
    // It frames the window: the client area moves below a title bar.
    XMoveWindow(wm, ours, 1, 20);
    XSync(wm, False);
    // The request may come late on a busy machine: up to 5 s.
    long asked = 0;
    for (int round = 0; round < 25 && asked == 0; ++round) {
      Settle();
      XSync(wm, False);
      while (XPending(wm) > 0) {
        XEvent event{};
        XNextEvent(wm, &event);
        if (event.type == ClientMessage && event.xclient.window == ours &&
            event.xclient.message_type == state && event.xclient.data.l[0] == 1 &&
            static_cast<Atom>(event.xclient.data.l[1]) == fullScreen) {
          asked = 1;
        }
      }
    }
    XDeleteProperty(wm, root, check);
    XCloseDisplay(wm);
    return std::vector<long>{asked};
  });
  if (got.empty()) GTEST_SKIP() << "SDL cannot use the X server";
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 1) << "the manager was not asked for its full screen";
}

}  // namespace

#else

TEST(HostX11, NeedsXlib) { GTEST_SKIP() << "built without Xlib"; }

#endif

// Windows, the queue, timers, painting, the default procedure, window events, metrics and
// display settings on the null host.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/src/host/Host.h"
#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;
using wexo_test::Delivered;
using wexo_test::HostWindows;
using wexo_test::KeyEvent;
using wexo_test::WindowEvent;

// Drives windows through the Win32 calls and checks the messages, rectangles and state that
// result. HostWindows records each delivered message in a log, and an override may answer a
// message itself or return nullopt to let normal handling go on. Desktop events are injected into
// the session and turn into messages when the queue is pumped. Tests that count messages therefore
// pump first, clear the log, act, and read the log last. Timer and screen saver tests put a manual
// clock in place before the session, so time moves only when they advance it.
constexpr DWORD kCaptioned = 0x82CA0000;

// Reduces the log to message numbers in order of delivery, so that whole sequences can be
// compared.
std::vector<UINT> Messages(const std::vector<Delivered>& log) {
  std::vector<UINT> out;
  for (const Delivered& d : log) out.push_back(d.message);
  return out;
}

// Tells only whether the message occurred, not how often or where in the sequence.
bool Has(const std::vector<UINT>& list, UINT message) {
  return std::find(list.begin(), list.end(), message) != list.end();
}

TEST(HostWindows, CreationAndDestructionAreSentToTheProcedure) {
  HostWindows windows;
  const char* seenName = nullptr;
  std::string seenTitle;
  windows.SetOverride([&](const Delivered& d) -> std::optional<LRESULT> {
    if (d.message == WM_CREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(d.lParam);
      seenName = create->lpszClass;
      // Copied into a string, so the comparison after creation does not depend on how long the
      // create structure lives.
      seenTitle = create->lpszName;
      EXPECT_EQ(create->cx, 640);
    }
    return std::nullopt;
  });
  // The class is asked for in lower case, which must still find the registered one.
  HWND window = windows.Create("mainwindow", kCaptioned, 10, 10, 640, 480, false);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(seenName, nullptr);
  EXPECT_EQ(seenTitle, "Test");
  char className[32] = {};
  // The result is the number of characters without the terminating zero: "MainWindow" has 10.
  EXPECT_EQ(GetClassNameA(window, className, sizeof className), 10);
  EXPECT_STREQ(className, "MainWindow");  // the class keeps its registered spelling
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(Has(Messages(windows.Log()), WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  HWND next = windows.Create();
  EXPECT_NE(next, window);  // handles are never reused
}

TEST(HostWindows, DestroyingAgainFromTheDestroyMessageIsHarmless) {
  HostWindows windows;
  int destroys = 0;
  windows.SetOverride([&](const Delivered& d) -> std::optional<LRESULT> {
    if (d.message == WM_DESTROY) {
      ++destroys;
      // The window is still valid while it handles WM_DESTROY, which is what lets a program call
      // DestroyWindow again from here.
      EXPECT_TRUE(IsWindow(d.window));
      DestroyWindow(d.window);
    }
    return std::nullopt;
  });
  HWND window = windows.Create();
  EXPECT_TRUE(DestroyWindow(window));
  // The nested call must not send a second WM_DESTROY, or this handler would call itself without
  // end.
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(IsWindow(window));
}

TEST(HostWindows, CreateFailsForUnknownClassAndWhenCreateRefuses) {
  HostWindows windows;
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  windows.SetOverride([](const Delivered& d) -> std::optional<LRESULT> {
    // Answering WM_CREATE with -1 vetoes the window: creation returns null, but the half-made
    // window still gets WM_DESTROY so that the procedure can clean up.
    if (d.message == WM_CREATE) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(windows.Create(), nullptr);
  EXPECT_TRUE(Has(Messages(windows.Log()), WM_DESTROY));
  WNDCLASSA again{};
  again.lpfnWndProc = &DefWindowProcA;
  again.lpszClassName = "MAINWINDOW";
  // Class names are compared without regard to case, so this collides with the class registered as
  // MainWindow.
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

// The argument carries a pointer to the list to fill. Returning FALSE on the second window ends
// the enumeration, so the list never grows past two.
BOOL CALLBACK_Collect(HWND window, LPARAM argument) {
  auto* list = reinterpret_cast<std::vector<HWND>*>(argument);
  list->push_back(window);
  return list->size() < 2 ? TRUE : FALSE;
}

TEST(HostWindows, EnumWindowsListsOwnTopLevelWindowsOldestFirst) {
  HostWindows windows;
  HWND a = windows.Create("MainWindow", kCaptioned, 0, 0, 100, 100, false);
  HWND invisible = windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
  HWND child = CreateWindowExA(0, "PlainWindow", "c", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  // Created last, so it would come after the two windows at which the callback stops.
  HWND c = windows.Create();
  std::vector<HWND> seen;
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, invisible}));  // the callback stopped after two
  (void)c;
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(child));  // children go with their parent
}

TEST(HostWindows, DesktopWindowsOnlyForSizedTopLevelWindows) {
  HostWindows windows;
  // Width and height of zero: the window exists for messages but gets nothing on the desktop.
  HWND invisible = windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
  HWND captioned = windows.Create("MainWindow", kCaptioned, 50, 60, 646, 508, true);
  // Shown through WS_VISIBLE in its style, although the flag before the extended style is false.
  HWND full = windows.Create("MainWindow", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, false,
                             WS_EX_TOPMOST);
  const auto desktop = windows.Session().DesktopWindows();
  ASSERT_EQ(desktop.size(), 2u);
  for (const auto& d : desktop) {
    EXPECT_NE(d.window, invisible);
    if (d.window == captioned) {
      EXPECT_FALSE(d.fullScreen);
      EXPECT_TRUE(d.shown);
    }
    if (d.window == full) {
      EXPECT_TRUE(d.fullScreen);
      EXPECT_TRUE(d.shown);
    }
  }
  // Giving the invisible window a size gives it a desktop window.
  SetWindowPos(invisible, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOMOVE);
  // The size alone made the difference, as no flag above asks for the window to be shown.
  EXPECT_EQ(windows.Session().DesktopWindows().size(), 3u);
}

TEST(HostWindows, FrameBordersSeparateOuterAndClientRectangles) {
  HostWindows windows;
  // The borders are given as left, top, right, bottom; the adjusted rectangle below grows by these
  // amounts on each side.
  windows.Session().SetFrameBorders(3, 25, 3, 3);
  windows.Session().SetDesktop(RECT{0, 0, 1280, 1024}, RECT{0, 30, 1280, 1024});
  RECT r{0, 0, 640, 480};
  ASSERT_TRUE(AdjustWindowRect(&r, kCaptioned, FALSE));
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.top, -25);
  EXPECT_EQ(r.right, 643);
  EXPECT_EQ(r.bottom, 483);
  RECT popup{0, 0, 640, 480};
  // A plain popup has no frame, so its rectangle stays as it was.
  AdjustWindowRect(&popup, WS_POPUP, FALSE);
  EXPECT_EQ(popup.right - popup.left, 640);

  // The size is the outer one: 646 less 3 and 3 leaves 640, and 508 less 25 and 3 leaves 480.
  HWND window = windows.Create("MainWindow", kCaptioned, 100, 200, 646, 508);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 200);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  POINT p{0, 0};
  ClientToScreen(window, &p);
  // The client origin is the outer corner plus the left and top borders: 100 + 3 and 200 + 25.
  EXPECT_EQ(p.x, 103);
  EXPECT_EQ(p.y, 225);
  ScreenToClient(window, &p);
  EXPECT_EQ(p.x, 0);

  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1280);
  // The work area is 1024 - 30 = 994 high, and the 25 of the top border come off as well. The
  // width above is not reduced by the side borders.
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 994 - 25);
  EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 30);
  // An unknown action is refused, not silently accepted.
  EXPECT_FALSE(SystemParametersInfoA(0x9999, 0, &work, 0));
}

// Window managers draw their frame outside the area a window was asked for and tell its size
// only once the window is on screen: the client area is the desktop window's drawable.
TEST(HostWindows, TheClientAreaIsTheDrawableWhateverTheFrame) {
  struct Case {
    RECT outer;
    host::Borders frame;
    bool fullScreen;
    host::Size drawable;
    host::Size client;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, {0, 0, 0, 0}, false, {640, 480}, {640, 480}},
      {{0, 0, 640, 480}, {1, 20, 1, 1}, false, {640, 480}, {640, 480}},  // sized before the frame
      {{0, 0, 642, 501}, {1, 20, 1, 1}, false, {640, 480}, {640, 480}},  // sized with it
      {{50, 60, 690, 540}, {1, 20, 1, 1}, false, {0, 0}, {638, 459}},    // no drawable yet
      {{0, 0, 640, 480}, {0, 0, 0, 0}, true, {1024, 768}, {640, 480}},  // scaled to the screen
      {{0, 0, 1, 1}, {4, 30, 4, 4}, false, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    // A full-screen window keeps its outer size, since its drawable is scaled. Otherwise the
    // drawable decides once it has a size, and until then the frame is taken off: 640 - 1 - 1 =
    // 638 and 480 - 20 - 1 = 459. A frame larger than the window gives zero, never a negative
    // size.
    const host::Size client = host::ClientSize(c.outer, c.frame, c.fullScreen, c.drawable);
    EXPECT_EQ(client.width, c.client.width) << c.frame.top << " " << c.drawable.width;
    EXPECT_EQ(client.height, c.client.height) << c.frame.top << " " << c.drawable.width;
  }

  // Through the window layer: the frame appears after the window was made.
  HostWindows windows;
  HWND window = windows.Create("MainWindow", kCaptioned, 100, 100, 640, 480);
  // Changed only after creation. Taking the new frame off the 640 by 480 window would shrink the
  // client area to 638 by 459, which must not happen.
  windows.Session().SetFrameBorders(1, 20, 1, 1);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
}

TEST(HostWindows, TimersComeOnlyWhenNothingElseWaitsOncePerTimer) {
  // Declared before the session so that it is in force for the session's whole life, from
  // construction to destruction.
  w32::testing::ManualClock clock;
  HostWindows windows;
  HWND window = windows.Create();
  windows.Pump();
  ASSERT_EQ(SetTimer(window, 100, 10, nullptr), 100u);
  clock.Advance(35);  // three periods passed: still one tick
  // Posted after the timer fell due, yet it must be fetched first, as WM_TIMER waits until the
  // queue holds nothing else.
  PostMessageA(window, WM_USER, 1, 2);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 100u);
  // Missed periods are not made up for: the 35 milliseconds gave one tick, not three.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  clock.Advance(10);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // peeking did not consume it
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_TRUE(KillTimer(window, 100));
  // Five periods pass, so a timer that had survived KillTimer would show up here.
  clock.Advance(50);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(window, 100));
}

TEST(HostWindows, PaintRepeatsUntilBeginPaint) {
  HostWindows windows;
  bool validate = false;
  // Until validate is set, the handler returns without calling BeginPaint, so the window stays
  // marked as needing paint.
  windows.SetOverride([&](const Delivered& d) -> std::optional<LRESULT> {
    if (d.message != WM_PAINT) return std::nullopt;
    if (validate) {
      PAINTSTRUCT ps;
      EXPECT_NE(BeginPaint(d.window, &ps), nullptr);
      EndPaint(d.window, &ps);
    }
    return 0;
  });
  HWND window = windows.Create();
  MSG msg{};
  // Removing WM_PAINT from the queue does not clear the need to paint, so the same message comes
  // back on every round.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);
  }
  validate = true;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  // BeginPaint cleared the need to paint, so no WM_PAINT is left until InvalidateRect asks for one
  // again.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
  InvalidateRect(window, nullptr, FALSE);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST(HostWindows, DefaultProcedureTurnsAltF4IntoClose) {
  struct Case {
    const char* name;
    bool handleClose;
    bool alive;
  };
  for (const Case c : {Case{"default closes", false, false}, Case{"handled close", true, true}}) {
    SCOPED_TRACE(c.name);
    HostWindows windows;
    HWND window = windows.Create();
    windows.Pump();
    windows.ClearLog();
    // Swallows only WM_CLOSE. The key and the system command still reach the default procedure,
    // which produces the next message of the chain from each.
    windows.SetOverride([&](const Delivered& d) -> std::optional<LRESULT> {
      if (d.message == WM_CLOSE && c.handleClose) return 0;
      return std::nullopt;
    });
    windows.Session().Inject(window, KeyEvent(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT));
    windows.Pump();
    std::vector<UINT> order;
    // Other messages may come in between, so only the three of the chain are kept for the
    // comparison of order.
    for (UINT m : Messages(windows.Log())) {
      if (m == WM_SYSKEYDOWN || m == WM_SYSCOMMAND || m == WM_CLOSE) order.push_back(m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_EQ(windows.Received(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    // Comparing with FALSE turns the BOOL into a bool that can be matched with the expected value.
    EXPECT_EQ(IsWindow(window) != FALSE, c.alive);
  }
}

TEST(HostWindows, DefaultAnswers) {
  HostWindows windows;
  HWND window = windows.Create();
  EXPECT_EQ(DefWindowProcA(window, WM_QUERYOPEN, 0, 0), TRUE);
  EXPECT_EQ(DefWindowProcA(window, WM_ERASEBKGND, 0, 0), TRUE);
  EXPECT_EQ(DefWindowProcA(window, WM_KEYDOWN, 'A', 0), 0);
  EXPECT_EQ(DefWindowProcA(window, WM_SYSKEYDOWN, 'R', 0), 0);
  // For the client area the default procedure sets the cursor itself and answers TRUE; here that
  // leaves the arrow as the current cursor.
  EXPECT_EQ(DefWindowProcA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT),
            TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST(HostWindows, ScreenSaverRunsOnlyWhenTheRequestReachesTheDefault) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    w32::testing::ManualClock clock;
    HostWindows windows;
    windows.SetOverride([&](const Delivered& d) -> std::optional<LRESULT> {
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before comparing.
      if (refuse && d.message == WM_SYSCOMMAND && (d.wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      return std::nullopt;
    });
    windows.Create();
    windows.Pump();
    // Creating a window and pumping is enough to bring up the request. Answering it with 0 keeps
    // it from the default procedure, and the screen saver stays off.
    EXPECT_EQ(windows.Session().ScreenSaverAllowed(), !refuse);
    // Without this check, the refusing round would also pass if no request had been sent at all.
    EXPECT_FALSE(windows.Received(WM_SYSCOMMAND).empty());
  }
}

TEST(HostWindows, RegisteredMessagesShareANumberByName) {
  HostWindows windows;
  const UINT a = RegisterWindowMessageA("NotifyProduct");
  // Registered messages are numbered from 0xC000 up, clear of WM_USER and WM_APP numbers.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("notifyproduct"), a);
  EXPECT_NE(RegisterWindowMessageA("Other"), a);
  // Zero is the failure value: an empty or null name gets no number.
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST(HostWindows, BroadcastReachesEveryTopLevelWindow) {
  HostWindows windows;
  HWND a = windows.Create();
  // Neither shown nor sized, but a top-level window all the same, so the broadcast must reach it.
  HWND b = windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
  windows.Pump();
  windows.ClearLog();
  const UINT notify = RegisterWindowMessageA("NotifyTest");
  EXPECT_TRUE(PostMessageA(HWND_BROADCAST, notify, 0, 7));
  windows.Pump();
  const auto got = windows.Received(notify);
  // One post becomes one message per window, delivered here in the order in which the windows were
  // made.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].window, a);
  EXPECT_EQ(got[1].window, b);
  EXPECT_EQ(got[1].lParam, 7);
  // Posting to a handle that names no window fails at once and queues nothing.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(std::uintptr_t{0x1234}), WM_USER, 0, 0));
}

TEST(HostWindows, QuitEndsGetMessage) {
  HostWindows windows;
  windows.Create();
  PostQuitMessage(3);
  MSG msg{};
  // Limits the loop to fewer than 100 dispatched messages, so a lost quit message fails the test
  // instead of hanging it.
  int guard = 0;
  while (GetMessageA(&msg, nullptr, 0, 0) && ++guard < 100) DispatchMessageA(&msg);
  EXPECT_EQ(msg.message, WM_QUIT);
  // The exit code given to PostQuitMessage arrives as wParam.
  EXPECT_EQ(msg.wParam, 3u);
  // A null message pointer is an error, reported as -1 to keep it apart from the 0 that means
  // quit.
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST(HostWindows, DesktopWindowEventsBecomeMessages) {
  HostWindows windows;
  windows.Session().SetFrameBorders(2, 20, 2, 2);
  // The outer size leaves a client area of 640 by 480: 644 - 2 - 2 and 502 - 20 - 2. The size
  // message after restoring reports that.
  HWND window = windows.Create("MainWindow", kCaptioned, 100, 100, 644, 502);
  windows.Pump();
  EXPECT_EQ(GetForegroundWindow(), window);
  windows.ClearLog();

  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  windows.Pump();
  auto sizes = windows.Received(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
  EXPECT_TRUE(IsIconic(window));
  WINDOWPLACEMENT placement{};
  GetWindowPlacement(window, &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  auto app = windows.Received(WM_ACTIVATEAPP);
  ASSERT_EQ(app.size(), 1u);
  // Minimising also deactivates the program, without a separate focus event.
  EXPECT_EQ(app[0].wParam, 0u);

  windows.ClearLog();
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_RESTORED));
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_RESTORED));  // repeated: nothing
  windows.Pump();
  sizes = windows.Received(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
  EXPECT_FALSE(IsIconic(window));
  std::vector<UINT> activation;
  for (UINT m : Messages(windows.Log())) {
    if (m == WM_ACTIVATEAPP || m == WM_NCACTIVATE || m == WM_ACTIVATE) activation.push_back(m);
  }
  // The program as a whole is activated first, then the frame, then the window.
  EXPECT_EQ(activation, (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}));

  windows.ClearLog();
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  // Both events are injected before one pump; they must not cancel out, so a loss and a gain are
  // expected in that order.
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  windows.Pump();
  app = windows.Received(WM_ACTIVATEAPP);
  ASSERT_EQ(app.size(), 2u);
  EXPECT_EQ(app[0].wParam, 0u);
  EXPECT_EQ(app[1].wParam, 1u);

  windows.ClearLog();
  // The event gives the position of the client area, not of the frame. The outer corner lies up
  // and left of it by the borders: 300 - 2 = 298 and 220 - 20 = 200.
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_MOVED, 300, 220));
  windows.Pump();
  const auto moves = windows.Received(WM_MOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(300, 220));  // the client origin
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 298);
  EXPECT_EQ(outer.top, 200);

  windows.ClearLog();
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_MAXIMIZED));
  windows.Pump();
  sizes = windows.Received(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);

  windows.ClearLog();
  windows.Session().Inject(window, WindowEvent(SDL_WINDOWEVENT_CLOSE));
  windows.Pump();
  EXPECT_EQ(windows.Received(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(window));  // the default procedure destroyed it
}

TEST(HostWindows, ShowingSendsSizeMoveAndActivatesOnce) {
  HostWindows windows;
  HWND window = windows.Create("MainWindow", kCaptioned, 10, 20, 640, 480, false);
  windows.ClearLog();
  ShowWindow(window, SW_SHOWNORMAL);
  // Showing a window that is already shown changes nothing, so the counts below stay at one.
  ShowWindow(window, SW_SHOWNORMAL);
  // Read without pumping, because these messages are sent straight to the procedure and not
  // queued.
  const std::vector<UINT> got = Messages(windows.Log());
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_SIZE), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_MOVE), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_ACTIVATEAPP), 1);
  EXPECT_TRUE(IsWindowVisible(window));
  ShowWindow(window, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(window));
  // The only window is now hidden, so there is none left to be in front.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST(HostWindows, UserDataHoldsAPointer) {
  HostWindows windows;
  HWND window = windows.Create();
  int object = 0;
  // A pointer must come back whole, so the stored value has to be as wide as LONG_PTR.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA)), &object);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE, static_cast<LONG_PTR>(WS_VISIBLE));
}

TEST(HostWindows, DisplaySettingsRefuseEveryModeButTheCurrentOne) {
  HostWindows windows;
  windows.Session().SetDesktop(RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740});
  windows.Session().SetRefreshRate(75);
  DEVMODEA current{};
  // The caller states the structure's size before the call, as the API requires.
  current.dmSize = DEVMODEA_SIZE;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
  EXPECT_EQ(current.dmPelsWidth, 1024u);
  EXPECT_EQ(current.dmPelsHeight, 768u);
  EXPECT_EQ(current.dmBitsPerPel, 32u);
  EXPECT_EQ(current.dmDisplayFrequency, 75u);
  // A null mode asks for the desktop's own settings, which are already in force.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  DEVMODEA same = current;
  // dmFields names the members that count; each of these equals the current mode, so the request
  // changes nothing and is accepted.
  same.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  EXPECT_EQ(ChangeDisplaySettingsA(&same, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  DEVMODEA smaller = current;
  smaller.dmPelsWidth = 640;
  smaller.dmPelsHeight = 480;
  EXPECT_EQ(ChangeDisplaySettingsA(&smaller, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  DEVMODEA depth16 = current;
  // Only the depth counts in this request. It differs from the current 32 bits, which is enough
  // for a refusal.
  depth16.dmFields = DM_BITSPERPEL;
  depth16.dmBitsPerPel = 16;
  EXPECT_EQ(ChangeDisplaySettingsA(&depth16, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

TEST(HostWindows, PresentedFramesAreKept) {
  HostWindows windows;
  HWND window = windows.Create();
  HWND invisible = windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
  std::vector<std::uint32_t> pixels(4 * 3);
  // Every pixel gets its own value, so a shifted or swapped row cannot pass the comparison.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
  // A pitch wider than the row: only the rows' pixels are kept.
  std::vector<std::uint32_t> padded(6 * 3, 0xDEADBEEF);
  // Row y starts at 6y in the padded buffer and at 4y in the packed one, so row 2 goes from 8 to
  // 12. The 16 bytes are four pixels; the last two of each padded row keep the filler.
  for (int y = 0; y < 3; ++y) std::memcpy(&padded[static_cast<std::size_t>(y) * 6], &pixels[static_cast<std::size_t>(y) * 4], 16);
  EXPECT_TRUE(PresentWindowFrame(window, padded.data(), 4, 3, 24));
  // A window without size has no desktop window to present to, so the frame is refused.
  EXPECT_FALSE(PresentWindowFrame(invisible, pixels.data(), 4, 3, 16));
  // Four pixels need 16 bytes a row, so a pitch of 8 would make the rows overlap and is refused.
  EXPECT_FALSE(PresentWindowFrame(window, pixels.data(), 4, 3, 8));
  const auto frames = windows.Session().Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].pixels, pixels);
  // Refused frames are not counted either.
  EXPECT_EQ(windows.Session().FrameCount(), 1);
}

}  // namespace

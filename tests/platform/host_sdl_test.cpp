// The SDL host under SDL's dummy video driver: desktop events pushed into SDL's queue give the
// same messages as the null host's injected ones, a presented frame reads back equal, and
// titles reach SDL as UTF-8.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;

class HostSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows_ = std::make_unique<wexo_test::HostWindows>();
    if (!UseDesktopHost()) GTEST_SKIP() << "SDL's dummy video driver is not available";
    window_ = CreateWindowExA(0, "MainWindow", "Caf\xE9", 0x82CA0000, 10, 10, 64, 48, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    sdlWindow_ = FindSdlWindow("Caf\xC3\xA9");
    ASSERT_NE(sdlWindow_, nullptr) << "no SDL window titled in UTF-8";
    windows_->Pump();
    windows_->ClearLog();
  }
  void TearDown() override { windows_.reset(); }

  static SDL_Window* FindSdlWindow(const char* title) {
    for (Uint32 id = 1; id < 64; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::string(SDL_GetWindowTitle(w)) == title) return w;
    }
    return nullptr;
  }

  std::vector<MSG> PushAndPump(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) {
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: e.key.windowID = SDL_GetWindowID(sdlWindow_); break;
        case SDL_TEXTINPUT: e.text.windowID = SDL_GetWindowID(sdlWindow_); break;
        case SDL_MOUSEMOTION: e.motion.windowID = SDL_GetWindowID(sdlWindow_); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: e.button.windowID = SDL_GetWindowID(sdlWindow_); break;
        default: break;
      }
      SDL_PushEvent(&e);
    }
    std::vector<MSG> input;
    for (const MSG& m : windows_->Pump(true)) {
      if (m.message >= WM_KEYDOWN && m.message <= WM_MOUSEWHEEL) input.push_back(m);
    }
    return input;
  }

  std::unique_ptr<wexo_test::HostWindows> windows_;
  HWND window_ = nullptr;
  SDL_Window* sdlWindow_ = nullptr;
};

TEST_F(HostSdl, PushedEventsGiveTheSameMessages) {
  const auto keys = PushAndPump({wexo_test::KeyEvent(true, SDLK_a, SDL_SCANCODE_A),
                                 wexo_test::KeyEvent(true, SDLK_F12, SDL_SCANCODE_F12),
                                 wexo_test::KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN,
                                                     KMOD_LALT),
                                 wexo_test::KeyEvent(false, SDLK_LALT, SDL_SCANCODE_LALT, 0)});
  ASSERT_EQ(keys.size(), 5u);  // Alt+Return also makes a WM_SYSCHAR
  EXPECT_EQ(keys[0].message, WM_KEYDOWN);
  EXPECT_EQ(keys[0].wParam, 0x41u);
  EXPECT_EQ(keys[1].wParam, 0x7Bu);
  EXPECT_EQ(keys[2].message, WM_SYSKEYDOWN);
  EXPECT_EQ(keys[2].wParam, 13u);
  EXPECT_EQ(keys[3].message, WM_SYSCHAR);
  EXPECT_EQ(keys[4].message, WM_SYSKEYUP);

  const auto text = PushAndPump({wexo_test::TextEvent("\xC3\xA9\xE2\x82\xAC")});
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].wParam, 0xE9u);
  EXPECT_EQ(text[1].wParam, 0x80u);

  const auto mouse = PushAndPump({wexo_test::MotionEvent(-5, 3),
                                  wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, 1, 2, 2)});
  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(mouse[0].lParam, 0x0003FFFB);
  EXPECT_EQ(mouse[1].message, WM_LBUTTONDBLCLK);
  EXPECT_EQ(mouse[0].hwnd, window_);
}

TEST_F(HostSdl, APresentedFrameReadsBackEqual) {
  std::vector<std::uint32_t> frame(64 * 48);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
  }
  ASSERT_TRUE(PresentWindowFrame(window_, frame.data(), 64, 48, 64 * 4));
  int w = 0, h = 0;
  EXPECT_EQ(wexo_test::ShownPixels(sdlWindow_, w, h), frame);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // Drawn in software into the window's surface: no renderer, so no GL stack behind it.
  EXPECT_EQ(SDL_GetRenderer(sdlWindow_), nullptr);
}

TEST_F(HostSdl, TitlesAndModeChangesKeepOneDesktopWindow) {
  SetWindowTextA(window_, "Men\xFC");
  EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow_), "Men\xC3\xBC");
  // Recreating the main window, as a mode change does, reuses the desktop window.
  DestroyWindow(window_);
  HWND full = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", "Full", WS_POPUP | WS_VISIBLE, 0, 0, 64,
                              48, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(FindSdlWindow("Full"), sdlWindow_);
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(HostSdl, FullScreenFramesAreScaledAndTheMouseMappedBack) {
  DestroyWindow(window_);
  HWND full = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", "Full", WS_POPUP | WS_VISIBLE, 0, 0,
                              320, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(full, nullptr);
  std::vector<std::uint32_t> frame(320 * 200, 0xFF336699u);
  ASSERT_TRUE(PresentWindowFrame(full, frame.data(), 320, 200, 320 * 4));
  int w = 0, h = 0;
  const std::vector<std::uint32_t> back = wexo_test::ShownPixels(sdlWindow_, w, h);
  ASSERT_GT(w, 320);
  // The frame fills the height or the width, centred; the rest is black.
  const double scale = std::min(static_cast<double>(w) / 320, static_cast<double>(h) / 200);
  const int shownW = static_cast<int>(320 * scale);
  const int shownH = static_cast<int>(200 * scale);
  const int left = (w - shownW) / 2;
  const int top = (h - shownH) / 2;
  EXPECT_EQ(back[static_cast<std::size_t>(top + shownH / 2) * w + left + shownW / 2] & 0xFFFFFF,
            0x336699u);
  if (top > 0) {
    EXPECT_EQ(back[static_cast<std::size_t>(w) / 2] & 0xFFFFFF, 0u);
  }
  if (left > 0) {
    EXPECT_EQ(back[static_cast<std::size_t>(h / 2) * w] & 0xFFFFFF, 0u);
  }

  // The middle of the screen is the middle of the frame, for the message and for the pointer
  // position that the cursor thread and the main thread read.
  SDL_Event move = wexo_test::MotionEvent(left + shownW / 2, top + shownH / 2);
  move.motion.windowID = SDL_GetWindowID(sdlWindow_);
  SDL_PushEvent(&move);
  bool seen = false;
  for (const MSG& m : windows_->Pump(false)) {
    if (m.message != WM_MOUSEMOVE) continue;
    seen = true;
    EXPECT_NEAR(GET_X_LPARAM(m.lParam), 160, 1);
    EXPECT_NEAR(GET_Y_LPARAM(m.lParam), 100, 1);
  }
  EXPECT_TRUE(seen);
  POINT onMain{};
  ASSERT_TRUE(GetCursorPos(&onMain));
  POINT onOther{};
  std::thread other([&] { GetCursorPos(&onOther); });
  other.join();
  EXPECT_NEAR(onMain.x, 160, 1);
  EXPECT_NEAR(onMain.y, 100, 1);
  EXPECT_EQ(onOther.x, onMain.x);
  EXPECT_EQ(onOther.y, onMain.y);
}

// Every motion moves the pointer that the cursor is drawn at, not only clicks; the main thread
// reading it (the mouse-leave test) keeps the place the event gave.
TEST_F(HostSdl, ThePointerFollowsEveryMotion) {
  for (POINT at : {POINT{5, 3}, POINT{40, 30}, POINT{12, 44}}) {
    SDL_Event move = wexo_test::MotionEvent(at.x, at.y);
    move.motion.windowID = SDL_GetWindowID(sdlWindow_);
    SDL_PushEvent(&move);
    windows_->Pump(false);
    POINT expected = at;
    ASSERT_TRUE(ClientToScreen(window_, &expected));
    POINT onMain{};
    ASSERT_TRUE(GetCursorPos(&onMain));
    EXPECT_EQ(onMain.x, expected.x);
    EXPECT_EQ(onMain.y, expected.y);
    POINT onOther{};
    std::thread other([&] { GetCursorPos(&onOther); });
    other.join();
    EXPECT_EQ(onOther.x, expected.x);
    EXPECT_EQ(onOther.y, expected.y);
  }
}

// The cursor thread turns screen points into client points: it sees the window's frame as the
// main thread measured it, and leaves SDL's window calls to the main thread.
TEST_F(HostSdl, AnotherThreadTurnsScreenPointsAsTheMainThreadDoes) {
  POINT onMain{100, 100};
  ASSERT_TRUE(ScreenToClient(window_, &onMain));
  POINT onOther{100, 100};
  bool ok = false;
  std::thread other([&] { ok = ScreenToClient(window_, &onOther) != FALSE; });
  other.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(onOther.x, onMain.x);
  EXPECT_EQ(onOther.y, onMain.y);
}

}  // namespace

// The developer dialogs on a desktop (SDL's dummy video driver): the call waits for input
// instead of returning at once, ends on it, and gives the window its own picture back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/services/dev_dialogs.h"
#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;
using plat::DevDialogs;

class DevDialogsDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows_ = std::make_unique<wexo_test::HostWindows>();
    if (!UseDesktopHost()) GTEST_SKIP() << "SDL's dummy video driver is not available";
    window_ = CreateWindowExA(0, "MainWindow", "Dialogs", 0x82CA0000, 10, 10, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    sdlWindow_ = SDL_GetWindowFromID(1);
    // The first window found among ids 1 to 63 is taken, which suits a fixture that opens a single
    // window.
    for (Uint32 id = 1; id < 64 && !sdlWindow_; ++id) sdlWindow_ = SDL_GetWindowFromID(id);
    ASSERT_NE(sdlWindow_, nullptr);
    windows_->Pump();
    // Gives the window a known picture, with a pitch of 400 * 4 = 1600 bytes, that the dialogs
    // must put back when they end.
    ASSERT_TRUE(PresentWindowFrame(window_, backdrop_.data(), 400, 300, 400 * 4));
  }
  void TearDown() override { windows_.reset(); }

  // Stamps the event with the window's id before queueing it, in the field that belongs to its
  // type, so that SDL input finds its way to this window. SDL copies the event, and its queue may
  // be filled from another thread, as the late key press below does.
  void Push(SDL_Event e) {
    const Uint32 id = SDL_GetWindowID(sdlWindow_);
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: e.key.windowID = id; break;
      case SDL_TEXTINPUT: e.text.windowID = id; break;
      case SDL_WINDOWEVENT: e.window.windowID = id; break;
      default: break;
    }
    SDL_PushEvent(&e);
  }

  std::vector<std::uint32_t> Shown() {
    int w = 0, h = 0;
    return wexo_test::ShownPixels(sdlWindow_, w, h);
  }

  std::unique_ptr<wexo_test::HostWindows> windows_;
  HWND window_ = nullptr;
  SDL_Window* sdlWindow_ = nullptr;
  std::vector<std::uint32_t> backdrop_ = std::vector<std::uint32_t>(400 * 300, 0xFF204060u);
};

TEST_F(DevDialogsDesktop, EndsOnDesktopInput) {
  Push(wexo_test::TextEvent("12"));
  // Both events are queued before the call, so the dialog finds its text and its ending already
  // waiting.
  Push(wexo_test::KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN));
  std::string text;
  EXPECT_EQ(DevDialogs::PromptText(window_, "Jump To Time", "", 500, &text), DevDialogs::kChosen);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(Shown(), backdrop_);

  // The window's close button closes the dialog, not the window.
  Push(wexo_test::WindowEvent(SDL_WINDOWEVENT_CLOSE));
  // Must still be 5 afterwards: a closed dialog does not write its result.
  int chosen = 5;
  EXPECT_EQ(DevDialogs::PickFromList(window_, "Marker List", {{"a", 1}}, &chosen),
            DevDialogs::kClosed);
  EXPECT_EQ(chosen, 5);
  EXPECT_TRUE(IsWindow(window_));
  // Runs the loop once more, so that a close request left over for the window would turn up in the
  // log checked next.
  windows_->Pump();
  EXPECT_TRUE(windows_->Received(WM_CLOSE).empty());
  EXPECT_EQ(Shown(), backdrop_);

  // With nothing waiting the dialog waits for the user rather than closing.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Comes about 50 ms into the call. A dialog that closed on an empty queue would have returned
    // kClosed before that.
    Push(wexo_test::KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN));
  });
  // Emptied so that "0:05" can only come from the dialog's initial text, accepted by the late
  // Enter.
  text.clear();
  EXPECT_EQ(DevDialogs::PromptText(window_, "Jump To Time", "0:05", 500, &text),
            DevDialogs::kChosen);
  // Joined before the test ends, since the thread uses the fixture through its captures.
  late.join();
  EXPECT_EQ(text, "0:05");
}

}  // namespace

#pragma once
// The null host: no desktop. Input is injected by tests, frames are kept in memory, message
// boxes answer from a script, and the clipboard and opened addresses are captured.

#include <SDL.h>

#include <bitset>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/src/host/Host.h"
#include "platform/testing/faults_host.h"

namespace w32::host {

class NullHost final : public Host {
 public:
  bool IsDesktop() const override { return false; }
  RECT Desktop() override;
  RECT WorkArea() override;
  Borders FrameBorders() override;
  int RefreshRate() override;
  int CreateHostWindow(HWND window, const HostWindowParams& params) override;
  void DestroyHostWindow(int id) override;
  void ConfigureHostWindow(int id, const HostWindowParams& params) override;
  void ShowHostWindow(int id, int command) override;
  void SetHostTitle(int id, const std::string& titleUtf8) override;
  bool Present(int id, const std::uint32_t* pixels, int width, int height,
               int pitchBytes) override;
  // What the window was last asked to be: a desktop that grants every size.
  Size DrawableSize(int id) override;
  bool LastFrame(int id, int& width, int& height, std::vector<std::uint32_t>& pixels) override;
  void Pump(const EventSink& sink) override;
  bool ScancodeHeld(int scancode) override;
  POINT CursorPos() override;
  void SetCursorPos(int x, int y) override;
  int MouseFocus() override { return -1; }
  void CaptureMouse(bool on) override;
  void* CreateSystemCursor(int idc) override;
  void* CreateMaskCursor(const std::uint8_t* data, const std::uint8_t* mask, int width,
                         int height, int hotX, int hotY) override;
  void FreeCursor(void* cursor) override;
  void ShowCursorPicture(void* cursor, bool visible) override;
  int ShowMessageBox(HWND owner, const std::string& captionUtf8, const std::string& textUtf8,
                     UINT type) override;
  bool SetClipboardText(const std::string& utf8) override;
  bool OpenUrl(const std::string& url) override;
  void AllowScreenSaver(bool allow) override;

  // Test controls (faults_host.h).
  struct HostWindow {
    HWND window = nullptr;
    HostWindowParams params;
    bool shown = false;
    bool minimized = false;
  };

  mutable std::mutex lock;
  RECT desktop{0, 0, 1024, 768};
  RECT workArea{0, 0, 1024, 768};
  Borders borders;
  POINT pointer{0, 0};
  // The last injected mouse position, turned into screen coordinates when asked for.
  HWND pointerWindow = nullptr;
  POINT pointerClient{0, 0};
  int refresh = 60;
  std::map<int, HostWindow> windows;
  int nextWindow = 1;
  std::deque<std::pair<HWND, SDL_Event>> injected;
  // The keyboard: what the key events pumped so far pressed and released, and the releases a
  // test made unseen.
  std::bitset<SDL_NUM_SCANCODES> held;
  // The last kKeptFrames presented frames, oldest first.
  static constexpr std::size_t kKeptFrames = 16;
  std::deque<testing::NullHostSession::Frame> frames;
  int frameCount = 0;
  std::deque<int> answers;
  std::vector<testing::NullHostSession::Box> boxes;
  std::string clipboard;
  std::vector<std::string> urls;
  bool screenSaverAllowed = true;
  int cursorId = 0;
  bool cursorVisible = true;
  bool captured = false;
};

// The null host in use, or null while the desktop host runs.
NullHost* CurrentNull();

// The answer of the first button of a message-box type.
int FirstButton(UINT type);

}  // namespace w32::host

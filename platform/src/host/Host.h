#pragma once
// The host under the window layer: what the desktop gives (windows, input, cursors, message
// boxes, clipboard, web addresses) behind one interface, with two implementations: the SDL host
// of the program and the null host of the tests. Hosts are called on the main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/w32/user.h"

union SDL_Event;

namespace w32::host {

// The frame a captioned window's client area sits in.
struct Borders {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A size in pixels.
struct Size {
  int width = 0;
  int height = 0;
};

// The client area of a top-level window whose outer rectangle is `outer` and frame `frame`.
// Window managers draw their frame outside the area a desktop window was asked for, and only
// tell the frame once the window is on screen: a captioned window sized before that would lose
// the frame's width from a client area the desktop never shrank. So a windowed host window's
// client area is its drawable (`drawable`, zero when unknown); a full-screen one, whose frames
// are scaled to the screen, and a window without a drawable keep the outer rectangle less the
// frame.
Size ClientSize(const RECT& outer, const Borders& frame, bool fullScreen, Size drawable);

// Where a host window's client area lies, in screen coordinates.
struct HostWindowParams {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool fullScreen = false;
  std::string titleUtf8;
};

// What a host event is delivered to: the translation of input into messages (Input.cpp).
using EventSink = std::function<void(HWND window, const SDL_Event& event)>;

class Host {
 public:
  virtual ~Host() = default;

  virtual bool IsDesktop() const = 0;

  virtual RECT Desktop() = 0;
  virtual RECT WorkArea() = 0;
  virtual Borders FrameBorders() = 0;
  virtual int RefreshRate() = 0;

  // Host windows are numbered from 1; 0 means none.
  virtual int CreateHostWindow(HWND window, const HostWindowParams& params) = 0;
  virtual void DestroyHostWindow(int id) = 0;
  virtual void ConfigureHostWindow(int id, const HostWindowParams& params) = 0;
  virtual void ShowHostWindow(int id, int command) = 0;
  virtual void SetHostTitle(int id, const std::string& titleUtf8) = 0;
  virtual bool Present(int id, const std::uint32_t* pixels, int width, int height,
                       int pitchBytes) = 0;
  // The drawable's size as the desktop last reported it (any thread); zero when unknown.
  virtual Size DrawableSize(int id) = 0;
  // The last frame presented in the window as it was handed over, rows packed (main thread);
  // false when the host no longer has it.
  virtual bool LastFrame(int id, int& width, int& height, std::vector<std::uint32_t>& pixels) = 0;

  // Delivers every waiting desktop event, mouse positions already in client coordinates.
  virtual void Pump(const EventSink& sink) = 0;

  // Whether the desktop's keyboard holds the key of that SDL scancode down now, whatever the
  // events delivered so far said: a release lost on its way shows here.
  virtual bool ScancodeHeld(int scancode) = 0;

  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  // The host window under the pointer, 0 when none of ours.
  virtual int MouseFocus() = 0;
  virtual void CaptureMouse(bool on) = 0;

  // Cursor pictures: system cursors by IDC_ number, monochrome ones from SDL masks.
  virtual void* CreateSystemCursor(int idc) = 0;
  virtual void* CreateMaskCursor(const std::uint8_t* data, const std::uint8_t* mask, int width,
                                 int height, int hotX, int hotY) = 0;
  virtual void FreeCursor(void* cursor) = 0;
  virtual void ShowCursorPicture(void* cursor, bool visible) = 0;

  // Returns the IDxx answer, or -1 when the box could not be shown. `owner` is the window the
  // box belongs to, or null.
  virtual int ShowMessageBox(HWND owner, const std::string& captionUtf8,
                             const std::string& textUtf8, UINT type) = 0;
  virtual bool SetClipboardText(const std::string& utf8) = 0;
  virtual bool OpenUrl(const std::string& url) = 0;
  virtual void AllowScreenSaver(bool allow) = 0;
};

// The host in use (the null host until UseDesktopHost succeeds).
Host& Current();
// Installs the null host again (tests).
void ResetToNullHost();
// Changes whenever another host takes over: pictures made by the old host are not used again.
std::uint64_t Generation();

// The program's start: installs the desktop host, or says on stderr why there is none ("cannot
// open a display: ...") and ends the process with code 1. A program on SDL's off-screen or dummy
// driver shows nothing and would run unseen for ever, so those count as no display unless the
// user chose the driver (SDL_VIDEODRIVER).
void RequireDesktopHost();

}  // namespace w32::host

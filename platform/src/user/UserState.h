#pragma once
// The state of the window layer: classes, windows, the posted queue, timers, activation and
// key state. One lock guards it all. It is never taken twice: code holding it calls no public
// function of the layer, and window procedures are always called with it released, since they
// call back into the layer.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/w32/user.h"

namespace w32::user {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string title;
  HWND parent = nullptr;
  RECT outer{};  // screen coordinates (relative to the parent's client area for a child)
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  bool visible = false;
  bool shownOnce = false;
  bool minimized = false;
  bool maximized = false;
  bool enabled = true;
  bool needsPaint = false;
  bool destroyStarted = false;  // WM_DESTROY is on its way; a second DestroyWindow does nothing
  int hostId = 0;
  std::uint64_t order = 0;
};

// A posted message with the modifier state (SDL key modifiers) at the time it was made.
struct Queued {
  MSG msg{};
  std::uint16_t modifiers = 0;
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  DWORD due = 0;
  TIMERPROC procedure = nullptr;
};

struct State {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::uintptr_t nextHandle = 0x10010;
  // The window found last: input comes in runs for one window.
  std::uintptr_t foundKey = 0;
  Window* found = nullptr;
  std::uint64_t nextOrder = 1;
  std::deque<Queued> queue;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 1;
  std::map<std::string, UINT> registeredMessages;  // by lower-case name
  std::map<UINT, std::string> registeredNames;
  UINT nextRegistered = 0xC000;
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  std::uint16_t currentModifiers = 0;  // as of the last message taken from the queue
  std::uint8_t keyDown[256] = {};
  std::uint8_t keyToggled[256] = {};
};

State& Get();

inline std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// Lock held by the caller.
Window* Find(HWND window);
// Own top-level windows, oldest first (lock held by the caller).
std::vector<HWND> TopLevelWindows();
// The window that signals and the desktop address: the newest visible sized top-level window,
// else the newest top-level window.
HWND MainWindow();
// The client origin in screen coordinates (lock held by the caller).
POINT ClientOrigin(const Window& window);
// The frame around the client area of a window with this style.
RECT FrameOf(DWORD style);

// Calls a window's procedure (lock not held); 0 for an unknown window.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Modifier state of a message that did not come from a key or mouse event.
constexpr std::uint16_t kUnknownModifiers = 0xFFFF;

// Posts from the layer itself (input translation, signals, the instance socket). `procedure`,
// when given, receives the window's procedure, found under the same lock.
bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
          std::uint16_t modifiers = kUnknownModifiers, bool front = false,
          WNDPROC* procedure = nullptr);

// The tick count at the start of the current pump: the time of the input it translates.
DWORD PumpTick();

// Activation of the application's windows, as the desktop reports it.
void Activate(HWND window);
void DeactivateApp();

// Host window events.
void HostMoved(HWND window, int clientX, int clientY);
void HostSized(HWND window, WPARAM kind);
void HostExposed(HWND window);

// The registered name of a message number, empty when it is not registered.
std::string RegisteredName(UINT message);
// The number of a registered name, 0 when it is not registered here.
UINT RegisteredNumber(const std::string& name);

// Takes in host input, work from other threads, signals and instance messages (main thread).
void PumpHost();

// Forgets every window, class, timer and queued message (tests).
void ResetForTests();
void ResetCursorsForTests();
void ResetClipboardForTests();

}  // namespace w32::user

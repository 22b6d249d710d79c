// The process-wide message queue: posting from any thread, peeking and dispatching on the main
// thread, character translation, registered messages, timers, painting and the default window
// procedure.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/Signals.h"
#include "platform/src/host/SingleInstance.h"
#include "platform/src/user/Input.h"
#include "platform/src/user/UserState.h"
#include "platform/w32/kernel.h"

namespace w32::user {
namespace {

constexpr DWORD kScreenSaverQueryPeriod = 1000;

DWORD gPumpTick = 0;  // main thread

std::condition_variable& Posted() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

// Threads waiting in GetMessageA; posting wakes someone only when there is one.
std::atomic<int> gWaiting{0};

void WakeWaiters() {
  if (gWaiting.load() > 0) Posted().notify_all();
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Matches(const MSG& msg, HWND window, UINT low, UINT high) {
  if (window && msg.hwnd != window) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

// The state GetKeyState answers follows the messages the program has taken from the queue.
void NoteTaken(State& s, const Queued& q) {
  if (q.modifiers != kUnknownModifiers) s.currentModifiers = q.modifiers;
  if (!IsKeyMessage(q.msg.message)) return;
  const auto vk = static_cast<std::uint8_t>(q.msg.wParam & 0xFF);
  const bool down = q.msg.message == WM_KEYDOWN || q.msg.message == WM_SYSKEYDOWN;
  if (down && !s.keyDown[vk]) s.keyToggled[vk] ^= 1;
  s.keyDown[vk] = down ? 1 : 0;
}

struct ScreenSaverQuery {
  bool reachedDefault = false;
  DWORD last = 0;
  bool started = false;
};

ScreenSaverQuery& SaverQuery() {
  static ScreenSaverQuery query;
  return query;
}

// Asks the active window, once a second, whether the desktop's screen saver may run: it may
// when the request reaches the default procedure.
void QueryScreenSaver() {
  ScreenSaverQuery& q = SaverQuery();
  const DWORD now = gPumpTick;
  if (q.started && now - q.last < kScreenSaverQueryPeriod) return;
  q.started = true;
  q.last = now;
  HWND target = GetActiveWindow();
  if (!target) {
    host::Current().AllowScreenSaver(true);
    return;
  }
  q.reachedDefault = false;
  Deliver(target, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  host::Current().AllowScreenSaver(q.reachedDefault);
}

}  // namespace

DWORD PumpTick() { return gPumpTick; }

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t modifiers,
          bool front, WNDPROC* procedure) {
  State& s = Get();
  const DWORD now = modifiers == kUnknownModifiers ? GetTickCount() : gPumpTick;
  {
    std::lock_guard guard(s.lock);
    Window* w = window ? Find(window) : nullptr;
    if (window && !w) return false;
    if (procedure) *procedure = w ? w->procedure : nullptr;
    Queued q;
    q.msg.hwnd = window;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = now;
    q.modifiers = modifiers;
    if (front) {
      s.queue.push_front(q);
    } else {
      s.queue.push_back(q);
    }
  }
  WakeWaiters();
  return true;
}

std::string RegisteredName(UINT message) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  auto it = s.registeredNames.find(message);
  return it == s.registeredNames.end() ? std::string() : it->second;
}

UINT RegisteredNumber(const std::string& name) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  auto it = s.registeredMessages.find(Lower(name));
  return it == s.registeredMessages.end() ? 0 : it->second;
}

void PumpHost() {
  if (!host::IsMainThread()) return;
  gPumpTick = GetTickCount();
  host::ServiceWorkList();
  host::ServiceSignals();
  host::ServiceInstanceSocket();
  host::Current().Pump([](HWND window, const SDL_Event& event) { TranslateHostEvent(window, event); });
  QueryScreenSaver();
}

void ResetForTests() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  s.classes.clear();
  s.found = nullptr;
  s.foundKey = 0;
  s.windows.clear();
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.timers.clear();
  s.active = nullptr;
  s.focus = nullptr;
  s.capture = nullptr;
  s.currentModifiers = 0;
  std::memset(s.keyDown, 0, sizeof s.keyDown);
  std::memset(s.keyToggled, 0, sizeof s.keyToggled);
  SaverQuery() = ScreenSaverQuery{};
  ResetInputForTests();
}

}  // namespace w32::user

namespace w32 {

using user::Get;
using user::State;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      State& s = Get();
      std::lock_guard guard(s.lock);
      tops = user::TopLevelWindows();
    }
    for (HWND top : tops) user::Post(top, message, wParam, lParam, user::kUnknownModifiers);
    const std::string name = user::RegisteredName(message);
    if (!name.empty()) host::BroadcastToInstanceOwners(name, wParam, lParam);
    return TRUE;
  }
  if (!user::Post(window, message, wParam, lParam, user::kUnknownModifiers)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      State& s = Get();
      std::lock_guard guard(s.lock);
      tops = user::TopLevelWindows();
    }
    for (HWND top : tops) SendMessageA(top, message, wParam, lParam);
    return 0;
  }
  LRESULT result = 0;
  host::RunOnMainThread([&] { result = user::Deliver(window, message, wParam, lParam); });
  return result;
}

void PostQuitMessage(int exitCode) {
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    s.quitPosted = true;
    s.quitCode = exitCode;
  }
  user::WakeWaiters();
}

namespace {

// The first posted message that matches, taken out when asked (lock held by the caller).
bool TakePosted(State& s, MSG* message, HWND window, UINT low, UINT high, bool take) {
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!user::Matches(it->msg, window, low, high)) continue;
    *message = it->msg;
    if (take) {
      user::NoteTaken(s, *it);
      if (it == s.queue.begin()) {
        s.queue.pop_front();  // the usual case, and much cheaper than erase
      } else {
        s.queue.erase(it);
      }
    }
    return true;
  }
  return false;
}

}  // namespace

BOOL PeekMessageA(MSG* message, HWND window, UINT low, UINT high, UINT remove) {
  if (!message) return FALSE;
  State& s = Get();
  const bool take = (remove & PM_REMOVE) != 0;
  {
    // Posted messages come before newer desktop input: the desktop is asked only when none
    // waits, which keeps a busy queue from paying for a pump per message.
    std::lock_guard guard(s.lock);
    if (TakePosted(s, message, window, low, high, take)) return TRUE;
  }
  user::PumpHost();
  std::lock_guard guard(s.lock);
  if (TakePosted(s, message, window, low, high, take)) return TRUE;
  const DWORD now = GetTickCount();
  if (s.quitPosted && (low == 0 && high == 0 ? true : WM_QUIT >= low && WM_QUIT <= high)) {
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, now, POINT{0, 0}};
    if (take) s.quitPosted = false;
    return TRUE;
  }
  for (auto& [key, w] : s.windows) {
    if (!w->needsPaint || !w->visible) continue;
    MSG paint{w->handle, WM_PAINT, 0, 0, now, POINT{0, 0}};
    if (!user::Matches(paint, window, low, high)) continue;
    *message = paint;
    return TRUE;
  }
  for (user::Timer& t : s.timers) {
    if (static_cast<std::int32_t>(now - t.due) < 0) continue;
    MSG tick{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.procedure), now,
             POINT{0, 0}};
    if (!user::Matches(tick, window, low, high)) continue;
    *message = tick;
    if (take) t.due = now + t.period;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT low, UINT high) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (PeekMessageA(message, window, low, high, PM_REMOVE)) {
      return message->message == WM_QUIT ? FALSE : TRUE;
    }
    State& s = Get();
    std::unique_lock guard(s.lock);
    ++user::gWaiting;
    user::Posted().wait_for(guard, std::chrono::milliseconds(5));
    --user::gWaiting;
  }
}

BOOL TranslateMessage(const MSG* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) {
    return FALSE;
  }
  std::uint16_t mods = 0;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    mods = s.currentModifiers;
  }
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  const bool caps = (mods & KMOD_CAPS) != 0;
  const int vk = static_cast<int>(message->wParam & 0xFF);
  if (message->message == WM_KEYDOWN) {
    int ch = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
      ch = vk;
    } else if (ctrl && !alt && vk >= 'A' && vk <= 'Z') {
      ch = vk - 'A' + 1;
    }
    if (ch == 0) return FALSE;
    user::Post(message->hwnd, WM_CHAR, static_cast<WPARAM>(ch), message->lParam, mods, true);
    return TRUE;
  }
  if (message->message == WM_SYSKEYDOWN && alt && !ctrl) {
    const int ch = user::CharacterOfKey(vk, shift != caps, shift);
    if (ch == 0) return FALSE;
    user::Post(message->hwnd, WM_SYSCHAR, static_cast<WPARAM>(ch), message->lParam, mods, true);
    return TRUE;
  }
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam != 0) {
    auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  if (!message->hwnd) return 0;
  return user::Deliver(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = Get();
  std::lock_guard guard(s.lock);
  const std::string key = user::Lower(name);
  auto it = s.registeredMessages.find(key);
  if (it != s.registeredMessages.end()) return it->second;
  if (s.nextRegistered > 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const UINT number = s.nextRegistered++;
  s.registeredMessages[key] = number;
  s.registeredNames[number] = name;
  return number;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(window, WM_CLOSE, 0, 0);
          break;
        case SC_SCREENSAVE:
          user::SaverQuery().reachedDefault = true;
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_SHOWMAXIMIZED);
          break;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETCURSOR: {
      if ((lParam & 0xFFFF) != HTCLIENT) return FALSE;
      HCURSOR cursor = nullptr;
      {
        State& s = Get();
        std::lock_guard guard(s.lock);
        user::Window* w = user::Find(window);
        if (!w) return FALSE;
        cursor = w->windowClass->cursor;
      }
      if (!cursor) return FALSE;
      SetCursor(cursor);
      return TRUE;
    }
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:
    case WM_QUERYOPEN:
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_MOUSEACTIVATE:
      return TRUE;
    default:
      return 0;
  }
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  if (window && !user::Find(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!window) id = s.nextTimerId++;
  const DWORD now = GetTickCount();
  for (user::Timer& t : s.timers) {
    if (t.window == window && t.id == id) {
      t.period = milliseconds;
      t.due = now + milliseconds;
      t.procedure = procedure;
      return window ? 1 : id;
    }
  }
  s.timers.push_back(user::Timer{window, id, milliseconds, now + milliseconds, procedure});
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  const std::size_t before = s.timers.size();
  std::erase_if(s.timers,
                [&](const user::Timer& t) { return t.window == window && t.id == id; });
  std::erase_if(s.queue, [&](const user::Queued& q) {
    return q.msg.message == WM_TIMER && q.msg.hwnd == window && q.msg.wParam == id;
  });
  return s.timers.size() != before ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  if (!window) {
    for (auto& [key, w] : s.windows) w->needsPaint = true;
    return TRUE;
  }
  user::Window* w = user::Find(window);
  if (!w) return FALSE;
  w->needsPaint = true;
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  user::Window* w = user::Find(window);
  if (!w) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  user::Window* w = user::Find(window);
  if (!w) return nullptr;
  w->needsPaint = false;
  // The window's handle stands for its paint context: nothing draws through it here.
  HDC dc = reinterpret_cast<HDC>(window);
  if (paint) {
    std::memset(paint, 0, sizeof *paint);
    paint->hdc = dc;
    const RECT frame = user::FrameOf(w->style);
    paint->rcPaint = RECT{0, 0,
                          (w->outer.right - w->outer.left) - frame.left - frame.right,
                          (w->outer.bottom - w->outer.top) - frame.top - frame.bottom};
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return IsWindow(window); }

short GetKeyState(int virtualKey) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  const std::uint16_t m = s.currentModifiers;
  bool down = false;
  bool toggled = false;
  switch (virtualKey) {
    case VK_SHIFT: down = (m & KMOD_SHIFT) != 0; break;
    case VK_CONTROL: down = (m & KMOD_CTRL) != 0; break;
    case VK_MENU: down = (m & KMOD_ALT) != 0; break;
    case VK_LSHIFT: down = (m & KMOD_LSHIFT) != 0; break;
    case VK_RSHIFT: down = (m & KMOD_RSHIFT) != 0; break;
    case VK_LCONTROL: down = (m & KMOD_LCTRL) != 0; break;
    case VK_RCONTROL: down = (m & KMOD_RCTRL) != 0; break;
    case VK_LMENU: down = (m & KMOD_LALT) != 0; break;
    case VK_RMENU: down = (m & KMOD_RALT) != 0; break;
    case VK_CAPITAL: toggled = (m & KMOD_CAPS) != 0; down = s.keyDown[VK_CAPITAL]; break;
    case VK_NUMLOCK: toggled = (m & KMOD_NUM) != 0; down = s.keyDown[VK_NUMLOCK]; break;
    default:
      if (virtualKey < 0 || virtualKey > 255) return 0;
      down = s.keyDown[virtualKey] != 0;
      toggled = s.keyToggled[virtualKey] != 0;
      break;
  }
  return static_cast<short>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

namespace {

// A key the messages hold whose press came from the desktop, and that the desktop's keyboard
// holds no more: its release was lost on its way.
bool ReleaseLost(int virtualKey) {
  if ((GetKeyState(virtualKey) & 0x8000) == 0) return false;
  const int scancode = user::PressedScancode(virtualKey);
  return scancode != 0 && host::IsMainThread() && !host::Current().ScancodeHeld(scancode);
}

}  // namespace

short GetAsyncKeyState(int virtualKey) {
  // A key the desktop pressed is held while its keyboard holds it, even when the release was
  // lost on its way; one only the messages know of is held as they say.
  if (ReleaseLost(virtualKey)) return 0;
  return static_cast<short>(GetKeyState(virtualKey) & 0x8000);
}

void ForgetLostKeyRelease(int virtualKey) {
  if (!ReleaseLost(virtualKey)) return;
  user::ForgetPress(virtualKey);
  State& s = Get();
  std::lock_guard guard(s.lock);
  s.keyDown[virtualKey & 0xFF] = 0;
}

HWND SetCapture(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  HWND old = s.capture;
  if (!user::Find(window)) return old;
  s.capture = window;
  host::Current().CaptureMouse(true);
  return old;
}

BOOL ReleaseCapture() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  if (s.capture) host::Current().CaptureMouse(false);
  s.capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  return s.capture;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = host::Current().CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  host::Current().SetCursorPos(x, y);
  return TRUE;
}

}  // namespace w32

// Window classes and windows: the handle table, creation and destruction, geometry, showing and
// activation. Windows are numbers into a table, never pointers, so a destroyed window's handle
// is recognised as dead.

#include <algorithm>
#include <cstring>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/Text.h"
#include "platform/src/user/UserState.h"
#include "platform/w32/kernel.h"

namespace w32::user {

// The first call creates the state, and the language makes that initialisation thread-safe, so the
// lock inside can be reached without another lock.
State& Get() {
  static State* state = new State;  // outlives static destructors that may still post
  return *state;
}

// Looks in the one-entry cache first, then in the table. Even a lookup writes the cache, which is
// why readers need the lock too. The cached pointer survives insertions because the table owns
// each Window through a unique_ptr; removing a window must clear the cache first. A miss leaves
// the cache as it was.
Window* Find(HWND window) {
  State& s = Get();
  const std::uintptr_t key = Key(window);
  if (key == s.foundKey && s.found) return s.found;
  auto it = s.windows.find(key);
  if (it == s.windows.end()) return nullptr;
  s.foundKey = key;
  s.found = it->second.get();
  return s.found;
}

// One state flag of a window, read under the lock; FALSE for a window that does not exist.
BOOL WindowFlag(HWND window, bool Window::*flag) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  // The null test comes first, so the member pointer is not applied to a missing window.
  return w && w->*flag ? TRUE : FALSE;
}

std::vector<HWND> TopLevelWindows() {
  State& s = Get();
  std::vector<const Window*> list;
  for (auto& [key, w] : s.windows) {
    if (w->parent == nullptr) list.push_back(w.get());
  }
  // The table iterates by handle, but raising a window gives it a new order number, so the list
  // has to be sorted by that number.
  std::sort(list.begin(), list.end(),
            [](const Window* a, const Window* b) { return a->order < b->order; });
  // Handles are returned instead of pointers because callers walk the list after releasing the
  // lock, when a window may already be gone.
  std::vector<HWND> out;
  for (const Window* w : list) out.push_back(w->handle);
  return out;
}

// Takes the lock itself, so it must not be called with the lock held. With a visible sized window
// of order 3 and a hidden one of order 7, the result is the window of order 3; if neither were
// visible, it would be the one of order 7.
HWND MainWindow() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  const Window* best = nullptr;
  const Window* anyTop = nullptr;
  for (auto& [key, w] : s.windows) {
    if (w->parent != nullptr) continue;
    if (!anyTop || w->order > anyTop->order) anyTop = w.get();
    const bool sized = w->outer.right > w->outer.left && w->outer.bottom > w->outer.top;
    if (sized && w->visible && (!best || w->order > best->order)) best = w.get();
  }
  if (best) return best->handle;
  return anyTop ? anyTop->handle : nullptr;
}

RECT FrameOf(DWORD style) {
  RECT frame{0, 0, 0, 0};
  // WS_CAPTION is made of two bits, so the whole mask is compared: a style with just one of them
  // gets no frame. The result holds four border thicknesses, not a position, and stays zero for
  // child windows.
  if ((style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION) {
    const host::Borders b = host::Current().FrameBorders();
    frame = RECT{b.left, b.top, b.right, b.bottom};
  }
  return frame;
}

// Works up the parent chain, since a child's rectangle is relative to its parent's client area.
// With a parent at (100, 50), a frame of 8 left and 30 top, and a child at (10, 20), the parent's
// origin is (108, 80) and the child's is (118, 100).
POINT ClientOrigin(const Window& window) {
  const RECT frame = FrameOf(window.style);
  POINT origin{window.outer.left + frame.left, window.outer.top + frame.top};
  if (window.parent) {
    if (Window* parent = Find(window.parent)) {
      const POINT p = ClientOrigin(*parent);
      origin.x += p.x;
      origin.y += p.y;
    }
  }
  return origin;
}

namespace {

// A popup without a full caption counts as full screen if it is topmost, whatever its size, or if
// it covers the desktop on all four sides. On a 1920 by 1080 desktop at (0, 0), a popup that is
// not topmost and ends at x = 1919 does not qualify.
bool IsFullScreenStyle(DWORD style, DWORD exStyle, const RECT& outer) {
  if ((style & WS_POPUP) == 0 || (style & WS_CAPTION) == WS_CAPTION) return false;
  if (exStyle & WS_EX_TOPMOST) return true;
  const RECT desktop = host::Current().Desktop();
  return outer.left <= desktop.left && outer.top <= desktop.top &&
         outer.right >= desktop.right && outer.bottom >= desktop.bottom;
}

host::HostWindowParams ParamsOf(const Window& w) {
  host::HostWindowParams p;
  // The position passed on is the client origin, not the outer corner. ShowWindow and SetWindowPos
  // reuse it as the WM_MOVE coordinates.
  const POINT origin = ClientOrigin(w);
  const RECT frame = FrameOf(w.style);
  p.x = origin.x;
  p.y = origin.y;
  p.fullScreen = IsFullScreenStyle(w.style, w.exStyle, w.outer);
  // What the desktop window is asked for: the program's outer rectangle less today's frame.
  const host::Size size =
      host::ClientSize(w.outer, host::Borders{frame.left, frame.top, frame.right, frame.bottom},
                       p.fullScreen, host::Size{});
  p.width = size.width;
  p.height = size.height;
  p.titleUtf8 = host::Cp1252ToUtf8(w.title);
  return p;
}

// Children and windows with an empty rectangle live in the table alone; SyncHostWindow gives them
// no desktop window.
bool WantsHostWindow(const Window& w) {
  return w.parent == nullptr && w.outer.right > w.outer.left && w.outer.bottom > w.outer.top;
}

// Gives or takes a window's desktop window after a change of size or style.
void SyncHostWindow(Window& w) {
  host::Host& h = host::Current();
  if (WantsHostWindow(w)) {
    const host::HostWindowParams params = ParamsOf(w);
    // A hostId of 0 means there is no desktop window, so a creation that returned 0 is tried again
    // at the next sync.
    if (w.hostId == 0) {
      w.hostId = h.CreateHostWindow(w.handle, params);
      // A window may have been shown while its rectangle was still empty. Its visibility has to be
      // applied once it gains a desktop window.
      if (w.hostId != 0 && w.visible) h.ShowHostWindow(w.hostId, SW_SHOW);
    } else {
      h.ConfigureHostWindow(w.hostId, params);
    }
  } else if (w.hostId != 0) {
    h.DestroyHostWindow(w.hostId);
    w.hostId = 0;
  }
}

// Folds A to Z alone, independent of locale. Registration, removal and creation all use it for
// class keys, so the three must keep folding names the same way.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

ATOM Register(const std::string& name, UINT style, WNDPROC procedure, HCURSOR cursor,
              HICON icon) {
  // Refusing an empty name also means that CreateWindowExA, which turns a null class name into an
  // empty one, finds no class for it.
  if (name.empty() || procedure == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = Get();
  std::lock_guard guard(s.lock);
  const std::string key = Lower(name);
  if (s.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  // The name keeps its original case for GetClassNameA; just the table key is lower case.
  cls->name = name;
  cls->style = style;
  cls->procedure = procedure;
  cls->cursor = cursor;
  cls->icon = icon;
  s.classes[key] = cls;
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

// Runs a window procedure with the layer's lock released.
LRESULT Call(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // SetWindowLongPtrA can store a null procedure, in which case a message yields 0.
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

}  // namespace

// Copies the procedure pointer under the lock and calls it after the inner block has released it.
// The mutex is not recursive, so a procedure calling back into the layer would otherwise lock up.
// The window may be destroyed during the call, so its Window pointer is not used afterwards.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return 0;
    procedure = w->procedure;
  }
  return Call(procedure, window, message, wParam, lParam);
}

void Activate(HWND window) {
  State& s = Get();
  HWND old = nullptr;
  std::vector<HWND> tops;
  {
    std::lock_guard guard(s.lock);
    // An unknown window or one that is already active ends here without messages. This also stops
    // a procedure that activates the same window again from recursing.
    if (!Find(window) || s.active == window) return;
    old = s.active;
    tops = TopLevelWindows();
    // The state changes before any message goes out, so a procedure that asks for the active
    // window already sees the new one.
    s.active = window;
    s.focus = window;
  }
  // Moving between two of the application's windows sends no WM_ACTIVATEAPP. That message goes to
  // the top-level windows when none was active before, ahead of the new window's own activation.
  if (old) {
    Deliver(old, WM_NCACTIVATE, FALSE, 0);
    Deliver(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  } else {
    for (HWND top : tops) Deliver(top, WM_ACTIVATEAPP, TRUE, 0);
  }
  Deliver(window, WM_NCACTIVATE, TRUE, 0);
  Deliver(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

void DeactivateApp() {
  State& s = Get();
  HWND old = nullptr;
  std::vector<HWND> tops;
  {
    std::lock_guard guard(s.lock);
    old = s.active;
    // With nothing active there is nothing to announce, so a second call in a row sends no
    // messages.
    if (!old) return;
    s.active = nullptr;
    s.focus = nullptr;
    tops = TopLevelWindows();
  }
  Deliver(old, WM_NCACTIVATE, FALSE, 0);
  Deliver(old, WM_ACTIVATE, WA_INACTIVE, 0);
  for (HWND top : tops) Deliver(top, WM_ACTIVATEAPP, FALSE, 0);
}

void HostMoved(HWND window, int clientX, int clientY) {
  State& s = Get();
  {
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return;
    // A full-screen window stands at the origin of the frame it shows, whatever place the
    // desktop reports: a window manager framing it, or a move meant for the window this desktop
    // window served before, would otherwise shift the picture drawn at the client origin and
    // leave the uncovered rows unpainted.
    if (IsFullScreenStyle(w->style, w->exStyle, w->outer)) return;
    // The desktop reports the client corner while the table keeps the outer rectangle, so the
    // frame is taken off and the size kept. A client at (108, 80) with a frame of 8 left and 30
    // top puts the outer corner at (100, 50).
    const RECT frame = FrameOf(w->style);
    const LONG width = w->outer.right - w->outer.left;
    const LONG height = w->outer.bottom - w->outer.top;
    w->outer.left = clientX - frame.left;
    w->outer.top = clientY - frame.top;
    w->outer.right = w->outer.left + width;
    w->outer.bottom = w->outer.top + height;
  }
  // The coordinates travel as 16-bit halves: -5 is sent as 0xFFFB, and the receiver has to
  // sign-extend it.
  Deliver(window, WM_MOVE, 0,
          MAKELPARAM(static_cast<WORD>(clientX), static_cast<WORD>(clientY)));
}

void HostSized(HWND window, WPARAM kind) {
  State& s = Get();
  LPARAM size = 0;
  bool deactivate = false;
  bool activate = false;
  {
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return;
    if (w->minimized == (kind == SIZE_MINIMIZED) && w->maximized == (kind == SIZE_MAXIMIZED)) {
      return;  // the desktop confirming a change the program made itself
    }
    // The old flag is saved before it is overwritten, because the activation test below depends on
    // a change from minimized.
    const bool wasMinimized = w->minimized;
    w->minimized = kind == SIZE_MINIMIZED;
    w->maximized = kind == SIZE_MAXIMIZED;
    // A minimized window reports a client size of 0 by 0, so its size is left at zero.
    if (kind != SIZE_MINIMIZED) {
      const host::HostWindowParams p = ParamsOf(*w);
      size = MAKELPARAM(static_cast<WORD>(p.width), static_cast<WORD>(p.height));
    }
    // Both decisions are made under the lock but carried out after WM_SIZE. Restoring activates
    // the window when it is visible and no other window is active.
    deactivate = w->minimized && s.active == window;
    activate = wasMinimized && !w->minimized && w->visible && s.active == nullptr;
  }
  Deliver(window, WM_SIZE, kind, size);
  if (deactivate) DeactivateApp();
  if (activate) Activate(window);
}

void HostExposed(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  // This just marks the window; UpdateWindow reads the mark when deciding whether to send
  // WM_PAINT.
  if (Window* w = Find(window)) w->needsPaint = true;
}

}  // namespace w32::user

namespace w32 {

using user::Find;
using user::Get;
using user::State;
using user::Window;

ATOM RegisterClassA(const WNDCLASSA* c) {
  if (!c || !c->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return user::Register(c->lpszClassName, c->style, c->lpfnWndProc, c->hCursor, c->hIcon);
}

ATOM RegisterClassExA(const WNDCLASSEXA* c) {
  if (!c || !c->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The fields shared with WNDCLASSA are stored; the structure size and the small icon are not
  // used.
  return user::Register(c->lpszClassName, c->style, c->lpfnWndProc, c->hCursor, c->hIcon);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className) return FALSE;
  State& s = Get();
  std::lock_guard guard(s.lock);
  // Existing windows outlive their class's removal: each holds a shared pointer to the class and
  // its own copy of the procedure.
  if (s.classes.erase(user::Lower(className)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

// Puts the window in the table and gives it a desktop window under the lock, then sends WM_CREATE
// with the lock released. The window is shown last, and only if the procedure accepted it.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  State& s = Get();
  HWND handle = nullptr;
  CREATESTRUCTA create{};
  std::string title = windowName ? windowName : "";
  std::string classCopy = className ? className : "";
  {
    std::lock_guard guard(s.lock);
    auto it = s.classes.find(user::Lower(classCopy));
    if (it == s.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent && !Find(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    auto w = std::make_unique<Window>();
    // The first handle is 0x10010, the next 0x10012. Numbers are not reused, so a stale handle
    // does not come to mean a newer window.
    handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 2;
    w->handle = handle;
    w->windowClass = it->second;
    w->procedure = it->second->procedure;
    // Visibility is kept in its own flag, which starts false. ShowWindow sets it at the end, and
    // that is what produces the show and size messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->title = title;
    // A parent is recorded for child windows alone; other windows count as top-level even when a
    // parent was passed and checked.
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    // A default x replaces y as well, and a default width replaces height, so the second value of
    // each pair is ignored in that case.
    if (x == CW_USEDEFAULT) x = 64, y = 64;
    if (width == CW_USEDEFAULT) width = 640, height = 480;
    // Negative sizes become 0, which leaves the window without a desktop window until it is given
    // a real size.
    width = std::max(0, width);
    height = std::max(0, height);
    w->outer = RECT{x, y, x + width, y + height};
    w->id = reinterpret_cast<LONG_PTR>(menu);
    w->enabled = (style & WS_DISABLED) == 0;
    w->order = s.nextOrder++;
    s.windows[user::Key(handle)] = std::move(w);
    // The unique_ptr has been moved into the table, so the window is looked up again; this also
    // puts it in the cache.
    Window* made = Find(handle);
    user::SyncHostWindow(*made);
  }
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  // These strings are local copies that stay alive until WM_CREATE has returned; a procedure that
  // needs them later must copy them.
  create.lpszName = title.c_str();
  create.lpszClass = classCopy.c_str();
  create.dwExStyle = exStyle;
  // A result of -1 refuses the creation. The window is in the table by then, so it goes through
  // the full DestroyWindow sequence before null is returned.
  if (user::Deliver(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

// Destroys the children, deactivates the application if this window was active, and sends
// WM_DESTROY and WM_NCDESTROY while the handle still works. The table entry and whatever refers to
// it go last.
BOOL DestroyWindow(HWND window) {
  State& s = Get();
  std::vector<HWND> children;
  {
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->destroyStarted) return TRUE;  // called again from its own WM_DESTROY
    w->destroyStarted = true;
    // Children are gathered first and destroyed after the lock is released, because each recursive
    // call takes the lock and changes this table.
    for (auto& [key, other] : s.windows) {
      if (other->parent == window) children.push_back(other->handle);
    }
  }
  for (HWND child : children) DestroyWindow(child);
  bool wasActive = false;
  {
    // Read after the children are gone, since their procedures may have changed which window is
    // active.
    std::lock_guard guard(s.lock);
    wasActive = s.active == window;
  }
  if (wasActive) user::DeactivateApp();
  user::Deliver(window, WM_DESTROY, 0, 0);
  user::Deliver(window, WM_NCDESTROY, 0, 0);
  std::lock_guard guard(s.lock);
  // Looked up afresh because procedures have run without the lock since the first lookup.
  auto it = s.windows.find(user::Key(window));
  if (it == s.windows.end()) return TRUE;
  if (it->second->hostId) host::Current().DestroyHostWindow(it->second->hostId);
  // The cache must be cleared before the erase, or Find would return a pointer to freed memory for
  // this handle.
  if (s.found == it->second.get()) s.found = nullptr, s.foundKey = 0;
  s.windows.erase(it);
  // Timers and queued messages for the window go with it, so nothing left in either list names a
  // dead handle.
  std::erase_if(s.timers, [&](const user::Timer& t) { return t.window == window; });
  std::erase_if(s.queue, [&](const user::Queued& q) { return q.msg.hwnd == window; });
  // A procedure may have made the window active or focused again during the destroy messages, so
  // these are cleared even after DeactivateApp.
  if (s.active == window) s.active = nullptr;
  if (s.focus == window) s.focus = nullptr;
  if (s.capture == window) {
    s.capture = nullptr;
    host::Current().CaptureMouse(false);
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  return Find(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) { return WindowFlag(window, &Window::visible); }

BOOL IsIconic(HWND window) { return WindowFlag(window, &Window::minimized); }

BOOL IsZoomed(HWND window) { return WindowFlag(window, &Window::maximized); }

// Updates the flags and the desktop window under the lock, and notes which messages are due. It
// then sends them in order: visibility, size, activation. The result tells whether the window was
// visible before, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command) {
  State& s = Get();
  bool wasVisible = false;
  bool firstShow = false;
  bool activate = false;
  bool deactivate = false;
  WPARAM sizeKind = SIZE_RESTORED;
  bool sendSize = false;
  LPARAM clientSize = 0;
  LPARAM clientPos = 0;
  {
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = w->visible;
    host::Host& h = host::Current();
    switch (command) {
      case SW_HIDE:
        w->visible = false;
        deactivate = s.active == window;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        w->visible = true;
        // Has to be worked out before the flag is set, so minimizing an already minimized window
        // sends no second WM_SIZE.
        sendSize = !w->minimized;
        w->minimized = true;
        w->maximized = false;
        sizeKind = SIZE_MINIMIZED;
        deactivate = s.active == window;
        break;
      case SW_SHOWMAXIMIZED:
        w->visible = true;
        sendSize = !w->maximized;
        w->minimized = false;
        w->maximized = true;
        sizeKind = SIZE_MAXIMIZED;
        activate = true;
        break;
      case SW_RESTORE:
        w->visible = true;
        sendSize = w->minimized || w->maximized;
        w->minimized = false;
        w->maximized = false;
        activate = true;
        break;
      case SW_SHOWNOACTIVATE:
      case SW_SHOWNA:
        w->visible = true;
        break;
      default:
        w->visible = true;
        // A minimized window stays minimized under the commands that end up here, so it is not
        // activated.
        activate = !w->minimized;
        break;
    }
    // Child windows are not activated, whatever the command asked for.
    if (w->parent) activate = false;
    if (w->visible && !wasVisible) w->needsPaint = true;
    if (w->visible && !w->shownOnce) {
      w->shownOnce = true;
      // The first show owes the program its initial size and position. A window first shown
      // minimized uses up that first show without sending them.
      firstShow = !w->minimized;
    }
    if (w->hostId) {
      int hostCommand = command;
      if (!w->visible) hostCommand = SW_HIDE;
      h.ShowHostWindow(w->hostId, hostCommand);
    }
    // Computed after the flags have changed and while the lock is held, so the messages below need
    // no further look at the window.
    const host::HostWindowParams p = user::ParamsOf(*w);
    clientSize = MAKELPARAM(static_cast<WORD>(p.width), static_cast<WORD>(p.height));
    clientPos = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  }
  // Sent just when visibility really changes: showing a hidden window compares false with true and
  // sends it, while showing a visible one compares true with true and does not.
  if (wasVisible != (command != SW_HIDE)) {
    user::Deliver(window, WM_SHOWWINDOW, command != SW_HIDE ? TRUE : FALSE, 0);
  }
  // When a size message is already due, for instance on a first show as maximized, that one stands
  // in for this pair.
  if (firstShow && !sendSize) {
    user::Deliver(window, WM_SIZE, SIZE_RESTORED, clientSize);
    user::Deliver(window, WM_MOVE, 0, clientPos);
  }
  if (sendSize) {
    user::Deliver(window, WM_SIZE, sizeKind, sizeKind == SIZE_MINIMIZED ? 0 : clientSize);
  }
  if (deactivate) user::DeactivateApp();
  if (activate) user::Activate(window);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  bool paint = false;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return FALSE;
    // Sends WM_PAINT straight to the procedure, and only for a visible window that is marked for
    // painting. The mark is read here, not cleared.
    paint = w->needsPaint && w->visible;
  }
  if (paint) user::Deliver(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled = false;
  bool changed = false;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return FALSE;
    wasDisabled = !w->enabled;
    // Any nonzero argument counts as enabling. Enabling an enabled window sends no WM_ENABLE and
    // returns FALSE, because the result says whether it was disabled before.
    changed = w->enabled != (enable != FALSE);
    w->enabled = enable != FALSE;
  }
  if (changed) user::Deliver(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) { return WindowFlag(window, &Window::enabled); }

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) return FALSE;
  w->title = text ? text : "";
  // The title is stored in the program's encoding and converted for the desktop alone, so
  // GetWindowTextA returns the same bytes that were set.
  if (w->hostId) host::Current().SetHostTitle(w->hostId, host::Cp1252ToUtf8(w->title));
  return TRUE;
}

namespace {

int CopyText(const std::string& text, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // The size includes the terminator: "Hello" into 4 bytes gives "Hel" and returns 3. A size of 1
  // stores just the terminator.
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(out, text.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

}  // namespace

int GetWindowTextA(HWND window, LPSTR text, int size) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) {
    // An unknown window leaves an empty string, so a caller that ignores the result does not read
    // stale text.
    if (text && size > 0) text[0] = '\0';
    return 0;
  }
  return CopyText(w->title, text, size);
}

int GetClassNameA(HWND window, LPSTR name, int size) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) return 0;
  return CopyText(w->windowClass->name, name, size);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_USERDATA:
      return w->userData;
    case GWL_STYLE:
      // The visible, minimized and maximized bits are added from their flags, since the stored
      // style does not carry them.
      return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) |
                               (w->minimized ? WS_MINIMIZE : 0) |
                               (w->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWL_ID:
      return w->id;
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->procedure);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      // The three state bits are dropped so that the stored style cannot contradict the flags.
      // Setting WS_VISIBLE here does not show the window; ShowWindow and SetWindowPos do that.
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      // A new style can change both the frame and the full-screen decision, so the desktop window
      // has to follow.
      user::SyncHostWindow(*w);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      user::SyncHostWindow(*w);
      break;
    case GWL_ID:
      old = w->id;
      w->id = value;
      break;
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->procedure);
      // Takes effect with the next message, since Deliver reads the pointer each time. The class
      // and its other windows keep the old procedure.
      w->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND window, int index) {
  // The result is cut to a LONG, so pointer-sized values belong with GetWindowLongPtrA.
  return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  RECT r = w->outer;
  if (w->parent) {
    if (Window* parent = Find(w->parent)) {
      // A child's rectangle is moved from its parent's client area to the screen: (10, 20, 60, 70)
      // under a parent origin of (108, 80) becomes (118, 100, 168, 150).
      const POINT o = user::ClientOrigin(*parent);
      OffsetRect(&r, o.x, o.y);
    }
  }
  *rect = r;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  const host::HostWindowParams p = user::ParamsOf(*w);
  host::Size size{p.width, p.height};
  // With a desktop window, its current drawable size also enters the calculation; otherwise the
  // size comes from the stored rectangle and frame alone.
  if (w->hostId != 0) {
    const RECT frame = user::FrameOf(w->style);
    size = host::ClientSize(w->outer,
                            host::Borders{frame.left, frame.top, frame.right, frame.bottom},
                            p.fullScreen, host::Current().DrawableSize(w->hostId));
  }
  *rect = RECT{0, 0, size.width, size.height};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w || !point) return FALSE;
  const POINT o = user::ClientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w || !point) return FALSE;
  const POINT o = user::ClientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
  if (!rect) return FALSE;
  // Grows a client rectangle to the outer one. With a frame of 8, 30, 8, 8, the rectangle (0, 0,
  // 640, 480) becomes (-8, -30, 648, 488). Child styles and styles without a full caption leave it
  // unchanged.
  const RECT frame = user::FrameOf(style);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                  UINT flags) {
  bool moved = false;
  bool sized = false;
  LPARAM clientPos = 0;
  LPARAM clientSize = 0;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    RECT r = w->outer;
    if ((flags & SWP_NOMOVE) == 0) {
      // Compared before the rectangle shifts. The shift moves both corners, so a move alone keeps
      // the size.
      moved = r.left != x || r.top != y;
      OffsetRect(&r, x - r.left, y - r.top);
    }
    if ((flags & SWP_NOSIZE) == 0) {
      width = std::max(0, width);
      height = std::max(0, height);
      sized = r.right - r.left != width || r.bottom - r.top != height;
      // Measured from the left and top edges after any move, so moving and resizing work together
      // in one call.
      r.right = r.left + width;
      r.bottom = r.top + height;
    }
    if ((flags & SWP_NOZORDER) == 0) {
      // The topmost bit matters beyond stacking: it makes a popup without a caption count as full
      // screen.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      w->order = s.nextOrder++;
    }
    w->outer = r;
    // The desktop window is left alone just when nothing moved or changed size, SWP_NOZORDER is
    // set and SWP_FRAMECHANGED is not. The new rectangle must be stored first, because the sync
    // reads it.
    if (moved || sized || (flags & (SWP_FRAMECHANGED | SWP_NOZORDER)) != SWP_NOZORDER) {
      user::SyncHostWindow(*w);
    }
    if (flags & SWP_SHOWWINDOW) w->visible = true, w->needsPaint = true;
    if (flags & SWP_HIDEWINDOW) w->visible = false;
    if (w->hostId && (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
      // Shown without activation here; whether to activate is decided at the end, once the lock is
      // released.
      host::Current().ShowHostWindow(w->hostId, w->visible ? SW_SHOWNA : SW_HIDE);
    }
    const host::HostWindowParams p = user::ParamsOf(*w);
    clientPos = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    clientSize = MAKELPARAM(static_cast<WORD>(p.width), static_cast<WORD>(p.height));
  }
  if (moved) user::Deliver(window, WM_MOVE, 0, clientPos);
  if (sized) user::Deliver(window, WM_SIZE, SIZE_RESTORED, clientSize);
  if ((flags & SWP_NOACTIVATE) == 0 && (flags & SWP_SHOWWINDOW)) user::Activate(window);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // These flags keep the stacking order and the active window as they are. SetWindowPos still
  // clamps the size and sends the move and size messages.
  if (!SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) {
    return FALSE;
  }
  if (repaint) InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w || !placement) return FALSE;
  placement->flags = 0;
  placement->showCmd = w->minimized   ? SW_SHOWMINIMIZED
                       : w->maximized ? SW_SHOWMAXIMIZED
                                      : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // The outer rectangle can serve as the normal position because ShowWindow and HostSized change
  // just the flags when minimizing or maximizing.
  placement->rcNormalPosition = w->outer;
  return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  // The right and bottom edges are outside: a span from 0 to 10 contains 9 but not 10, so touching
  // rectangles share no point and an empty one contains none.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM argument) {
  if (!callback) return FALSE;
  std::vector<HWND> tops;
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    // The callback runs on a snapshot with the lock released, so it may create or destroy windows.
    tops = user::TopLevelWindows();
  }
  for (HWND window : tops) {
    // An earlier callback may have destroyed this window after the snapshot was taken.
    if (!IsWindow(window)) continue;
    if (!callback(window, argument)) break;
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  // Null while none of the application's windows is active, as after DeactivateApp.
  return s.active;
}

HWND GetActiveWindow() { return GetForegroundWindow(); }

BOOL SetForegroundWindow(HWND window) {
  {
    State& s = Get();
    std::lock_guard guard(s.lock);
    Window* w = Find(window);
    if (!w) return FALSE;
    // The inner block has to end before Activate, which takes the same lock.
    if (w->hostId) host::Current().ShowHostWindow(w->hostId, SW_SHOW);
  }
  user::Activate(window);
  return TRUE;
}

HWND SetActiveWindow(HWND window) {
  // Read before the change. If the window is unknown, Activate does nothing and the active window
  // stays as it was.
  HWND old = GetActiveWindow();
  user::Activate(window);
  return old;
}

HWND SetFocus(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  HWND old = s.focus;
  // Null clears the focus, while an unknown handle leaves it alone; the previous focus is returned
  // in both cases.
  if (window == nullptr || Find(window)) s.focus = window;
  return old;
}

HWND GetFocus() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  return s.focus;
}

BOOL BringWindowToTop(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  if (!w) return FALSE;
  // The new order number puts the window ahead in MainWindow and WindowFromPoint; it is not
  // activated.
  w->order = s.nextOrder++;
  if (w->hostId) host::Current().ShowHostWindow(w->hostId, SW_SHOWNA);
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  const int focus = host::Current().MouseFocus();
  const Window* best = nullptr;
  for (auto& [key, w] : s.windows) {
    if (w->parent || !w->visible || w->minimized) continue;
    // When the host names a window under the mouse, just that one can match; a negative value sets
    // no such limit.
    if (focus >= 0 && w->hostId != focus) continue;
    if (!PtInRect(&w->outer, point)) continue;
    // Where windows overlap, the one with the highest order number wins, which is the one raised
    // or created last.
    if (!best || w->order > best->order) best = w.get();
  }
  return best ? best->handle : nullptr;
}

}  // namespace w32

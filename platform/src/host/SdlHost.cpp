#include "platform/src/host/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/src/host/MainThread.h"
#include "platform/src/host/PointerSpot.h"
#include "platform/src/host/Text.h"
#include "platform/src/host/X11Desktop.h"

namespace w32::host {
namespace {

struct Shown {
  SDL_Window* window = nullptr;
  HWND owner = nullptr;
  bool fullScreen = false;
  // Full screen made as a window covering the screen, for want of a window manager.
  bool covering = false;
  // Where the last frame landed in the drawable, for mapping the mouse back.
  SDL_Rect target{0, 0, 0, 0};
  int frameWidth = 0;
  int frameHeight = 0;
  // The window surface holds the last frame's bytes as they were handed over; otherwise (a
  // scaled or converted frame) `kept` holds them, for dialogs drawn over the frame.
  bool inSurface = false;
  std::vector<std::uint32_t> kept;
};

// The window's drawable in pixels.
Size DrawableOf(SDL_Window* window) {
  Size size;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  SDL_GetWindowSizeInPixels(window, &size.width, &size.height);
#else
  SDL_GetWindowSize(window, &size.width, &size.height);
#endif
  return size;
}

// Copies `height` rows of `rowBytes` bytes between buffers of the given pitches.
void CopyRows(std::uint8_t* to, std::size_t toPitch, const std::uint8_t* from,
              std::size_t fromPitch, std::size_t rowBytes, int height) {
  if (toPitch == rowBytes && fromPitch == rowBytes) {
    std::memcpy(to, from, rowBytes * static_cast<std::size_t>(height));
    return;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<std::size_t>(y) * toPitch,
                from + static_cast<std::size_t>(y) * fromPitch, rowBytes);
  }
}

// The largest rectangle of the frame's shape that fits the drawable, centred.
SDL_Rect Letterbox(int outW, int outH, int width, int height) {
  SDL_Rect dst{0, 0, outW, outH};
  if (static_cast<long long>(outW) * height > static_cast<long long>(outH) * width) {
    dst.w = static_cast<int>(static_cast<long long>(outH) * width / height);
  } else {
    dst.h = static_cast<int>(static_cast<long long>(outW) * height / width);
  }
  dst.x = (outW - dst.w) / 2;
  dst.y = (outH - dst.h) / 2;
  return dst;
}

bool IsPlain32(const SDL_Surface* surface) {
  return surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
         surface->format->format == SDL_PIXELFORMAT_RGB888;
}

SDL_SystemCursor SystemCursorOf(int idc) {
  switch (idc) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlHost final : public Host {
 public:
  ~SdlHost() override {
    for (auto& [id, shown] : windows_) Release(shown);
    if (spare_.window) Release(spare_);
  }

  bool IsDesktop() const override { return true; }

  RECT Desktop() override {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return RECT{0, 0, 640, 480};
    return RECT{0, 0, mode.w, mode.h};
  }

  RECT WorkArea() override {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return Desktop();
    return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  }

  // Other threads (the cursor thread turning screen into client points) get the borders the
  // main thread last measured: SDL's window calls and the window table are the main thread's.
  Borders FrameBorders() override {
    if (IsMainThread()) {
      for (auto& [id, shown] : windows_) {
        if (shown.fullScreen) continue;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(shown.window, &top, &left, &bottom, &right) == 0) {
          std::lock_guard guard(bordersLock_);
          borders_ = Borders{left, top, right, bottom};
          break;
        }
      }
    }
    std::lock_guard guard(bordersLock_);
    return borders_;
  }

  int RefreshRate() override {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
  }

  // A window made from another thread gets its number at once and its desktop window when the
  // main thread next services its work list; calls naming the number wait in the same line.
  int CreateHostWindow(HWND window, const HostWindowParams& params) override {
    const int id = nextId_.fetch_add(1);
    if (Deferred([this, id, window, params] { CreateAs(id, window, params); })) return id;
    return CreateAs(id, window, params) ? id : 0;
  }

  void DestroyHostWindow(int id) override {
    if (Deferred([this, id] { DestroyHostWindow(id); })) return;
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    if (spare_.window) Release(spare_);
    spare_ = std::move(it->second);
    spare_.owner = nullptr;
    spare_.inSurface = false;
    spare_.kept = {};
    spareHidden_ = false;
    windows_.erase(it);
    std::lock_guard guard(drawablesLock_);
    drawables_.erase(id);
  }

  void ConfigureHostWindow(int id, const HostWindowParams& params) override {
    if (Deferred([this, id, params] { ConfigureHostWindow(id, params); })) return;
    auto it = windows_.find(id);
    if (it != windows_.end()) Apply(id, it->second, params);
  }

  void ShowHostWindow(int id, int command) override {
    if (Deferred([this, id, command] { ShowHostWindow(id, command); })) return;
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    SDL_Window* w = it->second.window;
    switch (command) {
      case SW_HIDE: SDL_HideWindow(w); break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: SDL_MinimizeWindow(w); break;
      case SW_SHOWMAXIMIZED: SDL_ShowWindow(w); SDL_MaximizeWindow(w); break;
      case SW_RESTORE: SDL_ShowWindow(w); SDL_RestoreWindow(w); SDL_RaiseWindow(w); break;
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE: SDL_ShowWindow(w); break;
      default: SDL_ShowWindow(w); SDL_RaiseWindow(w); break;
    }
  }

  void SetHostTitle(int id, const std::string& titleUtf8) override {
    if (Deferred([this, id, titleUtf8] { SetHostTitle(id, titleUtf8); })) return;
    auto it = windows_.find(id);
    if (it != windows_.end()) SDL_SetWindowTitle(it->second.window, titleUtf8.c_str());
  }

  // Frames are written into the window's own surface (the desktop's shared memory under X11):
  // a frame of the drawable's size is one copy, a smaller one is scaled in software between
  // black bars. No renderer is made, so no GL stack is loaded.
  bool Present(int id, const std::uint32_t* pixels, int width, int height,
               int pitchBytes) override {
    if (!IsMainThread()) return false;
    auto it = windows_.find(id);
    if (it == windows_.end() || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) {
      return false;
    }
    Shown& s = it->second;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return false;
    NoteDrawable(id, Size{surface->w, surface->h});
    s.frameWidth = width;
    s.frameHeight = height;
    s.inSurface = false;
    if (surface->w <= 0 || surface->h <= 0) {
      s.target = SDL_Rect{0, 0, 0, 0};  // nothing to show it in (a minimised window)
      s.kept = {};
      return true;
    }
    const SDL_Rect target = Letterbox(surface->w, surface->h, width, height);
    const bool remapped = !SDL_RectEquals(&target, &s.target);
    s.target = target;
    // A mode change moves the picture under a pointer that may not move at all: the pointer
    // goes back onto the spot of the picture it stood on.
    if (remapped && spot_.Due() && pointerOverOurs_.load()) PutPointerOnSpot(s);
    spot_.FrameShown();
    if (remapped) RemapPointer(s);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (target.w == width && target.h == height && target.w == surface->w &&
        target.h == surface->h && IsPlain32(surface)) {
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
      CopyRows(static_cast<std::uint8_t*>(surface->pixels),
               static_cast<std::size_t>(surface->pitch),
               reinterpret_cast<const std::uint8_t*>(pixels),
               static_cast<std::size_t>(pitchBytes), rowBytes, height);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      s.inSurface = true;
      s.kept = {};
    } else {
      try {
        s.kept.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      } catch (const std::bad_alloc&) {
        s.kept = {};
        return false;
      }
      CopyRows(reinterpret_cast<std::uint8_t*>(s.kept.data()), rowBytes,
               reinterpret_cast<const std::uint8_t*>(pixels),
               static_cast<std::size_t>(pitchBytes), rowBytes, height);
      if (!ScaleInto(surface, target, s.kept.data(), width, height)) return false;
    }
    return SDL_UpdateWindowSurface(s.window) == 0;
  }

  Size DrawableSize(int id) override {
    std::lock_guard guard(drawablesLock_);
    auto it = drawables_.find(id);
    return it == drawables_.end() ? Size{} : it->second;
  }

  bool LastFrame(int id, int& width, int& height, std::vector<std::uint32_t>& pixels) override {
    if (!IsMainThread()) return false;
    auto it = windows_.find(id);
    if (it == windows_.end() || it->second.frameWidth <= 0 || it->second.frameHeight <= 0) {
      return false;
    }
    Shown& s = it->second;
    const std::size_t count =
        static_cast<std::size_t>(s.frameWidth) * static_cast<std::size_t>(s.frameHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(s.frameWidth) * 4;
    if (!s.inSurface) {
      if (s.kept.size() != count) return false;
      try {
        pixels = s.kept;
      } catch (const std::bad_alloc&) {
        return false;
      }
    } else {
      SDL_Surface* surface = SDL_GetWindowSurface(s.window);
      if (!surface || surface->w != s.frameWidth || surface->h != s.frameHeight ||
          !IsPlain32(surface)) {
        return false;
      }
      try {
        pixels.resize(count);
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
      CopyRows(reinterpret_cast<std::uint8_t*>(pixels.data()), rowBytes,
               static_cast<const std::uint8_t*>(surface->pixels),
               static_cast<std::size_t>(surface->pitch), rowBytes, s.frameHeight);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    width = s.frameWidth;
    height = s.frameHeight;
    return true;
  }

  void Pump(const EventSink& sink) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      Uint32 windowId = 0;
      switch (event.type) {
        case SDL_WINDOWEVENT: windowId = event.window.windowID; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: windowId = event.key.windowID; break;
        case SDL_TEXTINPUT: windowId = event.text.windowID; break;
        case SDL_MOUSEMOTION: windowId = event.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: windowId = event.button.windowID; break;
        case SDL_MOUSEWHEEL: windowId = event.wheel.windowID; break;
        default: continue;
      }
      const int id = IdOfSdlWindow(windowId);
      if (id == 0) continue;
      Shown* s = &windows_[id];
      // Framing a window moves its client area and shows it again.
      if (event.type == SDL_WINDOWEVENT && s->covering &&
          (event.window.event == SDL_WINDOWEVENT_MOVED ||
           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
        TakeUpWindowManager(id, *s);
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        NoteDrawable(id, DrawableOf(s->window));
      }
      // The pointer's last event was measured from where the window stood before the window
      // manager moved it (made it cover the display, placed it): while the pointer has not moved
      // since, a move where it now stands in the window is sent after this event.
      if (event.type == SDL_WINDOWEVENT && pointerOverOurs_.load() && !spot_.Held() &&
          (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        const PointerPlace now = PointerNow(*s);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(s->window, &ww, &wh);
        const PixelPoint last = spot_.LastEvent();
        if (now.window != last && now.window.x >= 0 &&
            now.window.y >= 0 && now.window.x < ww && now.window.y < wh) {
          SDL_Event move{};
          move.type = SDL_MOUSEMOTION;
          move.motion.windowID = windowId;
          move.motion.x = now.window.x;
          move.motion.y = now.window.y;
          move.motion.xrel = now.window.x - last.x;
          move.motion.yrel = now.window.y - last.y;
          move.motion.state = SDL_GetMouseState(nullptr, nullptr);
          SDL_PushEvent(&move);
        }
      }
      // A window manager places the new window after the pointer was put on its spot: the
      // pointer goes along while nobody has moved it.
      if (event.type == SDL_WINDOWEVENT && spot_.Held() && s->target.w > 0 &&
          (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        if (!spot_.LetGoIfMovedByHand(PointerNow(*s))) {
          PutPointerOnSpot(*s);
          RemapPointer(*s);
        }
      }
      if (event.type == SDL_MOUSEMOTION) {
        NotePointer(*s, event.motion.x, event.motion.y);
        MapBack(*s, event.motion.x, event.motion.y);
      } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        NotePointer(*s, event.button.x, event.button.y);
        MapBack(*s, event.button.x, event.button.y);
      } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
        pointerOverOurs_.store(false);
      }
      sink(s->owner, event);
    }
    if (spare_.window && !spareHidden_) {
      SDL_HideWindow(spare_.window);  // not taken up again by the time input is read
      spareHidden_ = true;
    }
    SDL_Window* focus = SDL_GetMouseFocus();
    int focusId = 0;
    for (auto& [id, shown] : windows_) {
      if (shown.window == focus) focusId = id;
    }
    mouseFocus_.store(focusId);
  }

  // Over our windows the pointer is where their last mouse event put it, mapped back into the
  // frame like the event itself: the desktop's own answer is unscaled, and SDL refreshes it only
  // on some kinds of input (a click, not a synthetic motion), so reading it there would move
  // the drawn cursor to another place, or only on clicks. Elsewhere the desktop is asked.
  POINT CursorPos() override {
    if (IsMainThread() && !pointerOverOurs_.load()) {
      int x = 0, y = 0;
      SDL_GetGlobalMouseState(&x, &y);
      // Before its first mouse event a window the pointer already stands in (a full-screen
      // start) shows the pointer where it is in the picture, as the events will.
      if (!AdoptPointer()) {
        StorePointer(x, y);
        return POINT{x, y};
      }
    }
    const std::uint64_t packed = pointer_.load();
    return POINT{static_cast<std::int32_t>(packed >> 32), static_cast<std::int32_t>(packed)};
  }

  void SetCursorPos(int x, int y) override {
    if (!IsMainThread()) return;
    SDL_WarpMouseGlobal(x, y);
    StorePointer(x, y);
  }

  int MouseFocus() override { return mouseFocus_.load(); }

  // SDL's own keyboard, which it also sets right when its window gets the focus back and the
  // server's key map says a key went up meanwhile, or when it sends a key event for no window.
  bool ScancodeHeld(int scancode) override {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return keys != nullptr && scancode >= 0 && scancode < count && keys[scancode] != 0;
  }

  void CaptureMouse(bool on) override {
    if (IsMainThread()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
  }

  void* CreateSystemCursor(int idc) override { return SDL_CreateSystemCursor(SystemCursorOf(idc)); }

  void* CreateMaskCursor(const std::uint8_t* data, const std::uint8_t* mask, int width,
                         int height, int hotX, int hotY) override {
    return SDL_CreateCursor(data, mask, width, height, hotX, hotY);
  }

  void FreeCursor(void* cursor) override {
    if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
  }

  void ShowCursorPicture(void* cursor, bool visible) override {
    if (cursor) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
    SDL_ShowCursor(visible && cursor ? SDL_ENABLE : SDL_DISABLE);
  }

  int ShowMessageBox(HWND, const std::string& captionUtf8, const std::string& textUtf8,
                     UINT type) override {
    struct Choice {
      int answer;
      const char* label;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL: choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
      case MB_ABORTRETRYIGNORE:
        choices = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        break;
      case MB_YESNOCANCEL: choices = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
      case MB_YESNO: choices = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
      case MB_RETRYCANCEL: choices = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
      default: choices = {{IDOK, "OK"}}; break;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      SDL_MessageBoxButtonData b{};
      b.buttonid = choices[i].answer;
      b.text = choices[i].label;
      if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i + 1 == choices.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    const UINT icon = type & MB_ICONMASK;
    data.flags = icon == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                 : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
    data.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // The desktop's box takes each line as it comes, and a long one would make it wider than the
    // screen, cut at both ends: lines are broken to fit the screen.
    const std::string message = WrapLines(textUtf8, BoxColumns());
    data.title = captionUtf8.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    {
      BoxKeyboard keyboard;
      if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    }
    // Closing the box without a button is the escape button's answer.
    return pressed < 0 ? choices.back().answer : pressed;
  }

  bool SetClipboardText(const std::string& utf8) override {
    return SDL_SetClipboardText(utf8.c_str()) == 0;
  }

  bool OpenUrl(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }

  void AllowScreenSaver(bool allow) override {
    if (allow) {
      SDL_EnableScreenSaver();
    } else {
      SDL_DisableScreenSaver();
    }
  }

 private:
  // Characters per line of a message box that fit the desktop's width: the box's font draws
  // ordinary text at 8 to 10 pixels a character, and the box adds its margins.
  static std::size_t BoxColumns() {
    constexpr int kPixelsPerCharacter = 10;
    constexpr int kBoxMargins = 100;
    constexpr int kFewest = 30;
    SDL_DisplayMode mode{};
    int width = 1024;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) width = mode.w;
    return static_cast<std::size_t>(std::max(kFewest, (width - kBoxMargins) / kPixelsPerCharacter));
  }

  // SDL's window calls and the window table are the main thread's. Another thread's call on a
  // window is handed to the main thread, which carries it out later, after whatever it did
  // meanwhile: the work finds the window again by its number, so a window destroyed in between
  // is left alone, and a host replaced in between is not reached at all. True when handed over.
  bool Deferred(std::function<void()> work) {
    if (IsMainThread()) return false;
    const std::uint64_t generation = Generation();
    PostToMainThread([generation, work = std::move(work)] {
      if (Generation() == generation) work();
    });
    return true;
  }

  bool CreateAs(int id, HWND window, const HostWindowParams& params) {
    Shown shown;
    if (spare_.window) {
      // The main window is recreated on every mode change; keeping its desktop window avoids
      // a new window (and a new place on the desktop) each time.
      shown = spare_;
      spare_ = Shown{};
    } else {
      // Full screen is applied below, once it is known whether a window manager carries it out.
      const Uint32 flags = SDL_WINDOW_HIDDEN;
      shown.window = SDL_CreateWindow(params.titleUtf8.c_str(), params.x, params.y,
                                      std::max(1, params.width), std::max(1, params.height),
                                      flags);
      if (!shown.window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
      }
    }
    shown.owner = window;
    windows_[id] = std::move(shown);
    Apply(id, windows_[id], params);
    return true;
  }

  static void Release(Shown& s) {
    if (s.window) SDL_DestroyWindow(s.window);
    s = Shown{};
  }

  void Apply(int id, Shown& s, const HostWindowParams& p) {
    if (p.fullScreen != s.fullScreen) NoteSpot(s);
    SDL_SetWindowTitle(s.window, p.titleUtf8.c_str());
    s.fullScreen = p.fullScreen;
    // Without a window manager SDL's full screen would change only SDL's idea of the window's
    // size (a cut picture in an unchanged window): there a window covering the screen is it.
    const bool coverScreen = p.fullScreen && WithoutWindowManager(s.window);
    s.covering = coverScreen;
    if (p.fullScreen && !coverScreen) {
      SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(s.window, 0);
      SDL_Rect place{p.x, p.y, p.width, p.height};
      if (coverScreen) {
        const int display = std::max(0, SDL_GetWindowDisplayIndex(s.window));
        if (SDL_GetDisplayBounds(display, &place) != 0) {
          const RECT desktop = Desktop();
          place = SDL_Rect{0, 0, desktop.right, desktop.bottom};
        }
      }
      SDL_SetWindowSize(s.window, std::max(1, place.w), std::max(1, place.h));
      SDL_SetWindowPosition(s.window, place.x, place.y);
    }
    s.inSurface = false;  // a new size gives the window a new surface
    NoteDrawable(id, DrawableOf(s.window));
    // Until the next frame lays the picture out, the pointer reads as standing on its spot.
    if (spot_.Due()) {
      int wx = 0, wy = 0;
      if (!s.fullScreen) SDL_GetWindowPosition(s.window, &wx, &wy);
      StorePointer(wx + spot_.Spot().x, wy + spot_.Spot().y);
    }
  }

  // A window manager that started after a full-screen window was made to cover the screen
  // frames it like any other: a title bar above a window of the screen's size pushes its bottom
  // off the screen. Such a window becomes the manager's full screen as soon as one is seen.
  void TakeUpWindowManager(int id, Shown& s) {
    if (WithoutWindowManager(s.window)) return;
    s.covering = false;
    SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.inSurface = false;
    NoteDrawable(id, DrawableOf(s.window));
  }

  // The spot of the picture under the pointer, when the pointer stands over the shown picture.
  void NoteSpot(const Shown& s) {
    spot_.LetGo();
    if (!pointerOverOurs_.load() || s.frameWidth <= 0 || s.frameHeight <= 0 || s.target.w <= 0 ||
        s.target.h <= 0) {
      return;
    }
    // Where the pointer is now: a key switches the mode, and the last mouse event may be older
    // than the pointer's last move.
    const PointerPlace now = PointerNow(s);
    const int x = now.window.x;
    const int y = now.window.y;
    if (x < s.target.x || y < s.target.y || x >= s.target.x + s.target.w || y >= s.target.y + s.target.h) return;
    spot_.Note(WindowToFrame(TargetOf(s), now.window), now);
  }

  // Moves the pointer onto the noted spot of the picture in its new place in the window.
  void PutPointerOnSpot(const Shown& s) {
    if (s.frameWidth <= 0 || s.frameHeight <= 0) return;
    const PixelPoint put = FrameToWindow(TargetOf(s), spot_.Spot());
    SDL_WarpMouseInWindow(s.window, put.x, put.y);
    const SDL_Point origin = OriginOf(s);
    desktopPointer_ = SDL_Point{origin.x + put.x, origin.y + put.y};
    spot_.PutOn(PointerNow(s));
  }

  // The pointer now: on the desktop and in the window's drawable. The X server is asked where
  // there is one; elsewhere SDL's desktop answer is measured from the window's place.
  static PointerPlace PointerNow(const Shown& s) {
    PointerPlace place;
    if (PointerInWindow(s.window, place.desktop.x, place.desktop.y, place.window.x, place.window.y)) return place;
    SDL_GetGlobalMouseState(&place.desktop.x, &place.desktop.y);
    const SDL_Point origin = OriginOf(s);
    place.window = PixelPoint{place.desktop.x - origin.x, place.desktop.y - origin.y};
    return place;
  }

  // Where the window's drawable starts on the desktop. A full-screen window covers its display:
  // under a window manager SDL learns the window's place only from the manager's answer, and
  // until then reports the place it asked for.
  static SDL_Point OriginOf(const Shown& s) {
    SDL_Point origin{0, 0};
    if (s.fullScreen) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &bounds) == 0) {
        return SDL_Point{bounds.x, bounds.y};
      }
    }
    SDL_GetWindowPosition(s.window, &origin.x, &origin.y);
    return origin;
  }

  // Takes a desktop pointer standing inside one of our shown windows as over it, until the first
  // mouse event: later a pointer that left the window may stand over another one covering it.
  bool AdoptPointer() {
    if (spot_.EventSeen()) return false;
    SDL_Window* focus = SDL_GetMouseFocus();
    for (auto& [id, shown] : windows_) {
      if (shown.window == nullptr || (focus != nullptr && focus != shown.window)) continue;
      if ((SDL_GetWindowFlags(shown.window) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MINIMIZED)) != SDL_WINDOW_SHOWN) {
        continue;
      }
      const PointerPlace now = PointerNow(shown);
      int ww = 0, wh = 0;
      SDL_GetWindowSize(shown.window, &ww, &wh);
      if (now.window.x < 0 || now.window.y < 0 || now.window.x >= ww || now.window.y >= wh) continue;
      const SDL_Point origin = OriginOf(shown);
      desktopPointer_ = SDL_Point{origin.x + now.window.x, origin.y + now.window.y};
      pointerOverOurs_.store(true);
      RemapPointer(shown);
      return true;
    }
    return false;
  }

  void NoteDrawable(int id, Size size) {
    std::lock_guard guard(drawablesLock_);
    drawables_[id] = size;
  }

  // Scales a packed frame into `target` of the surface (nearest pixel, as the desktop shows a
  // low resolution full screen) and paints the rest black.
  static bool ScaleInto(SDL_Surface* surface, const SDL_Rect& target, std::uint32_t* frame,
                        int width, int height) {
    if (target.w != surface->w || target.h != surface->h) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars
    }
    // The frame's alpha byte is not transparency: read as XRGB, every pixel shows as it is.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame, width, height, 32, width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect to = target;
    const bool ok = SDL_BlitScaled(source, nullptr, surface, &to) == 0;
    SDL_FreeSurface(source);
    return ok;
  }

  int IdOfSdlWindow(Uint32 sdlId) {
    for (auto& [id, shown] : windows_) {
      if (SDL_GetWindowID(shown.window) == sdlId) return id;
    }
    return 0;
  }

  // Window coordinates to frame coordinates when the frame was scaled into the window.
  static void MapBack(const Shown& s, Sint32& x, Sint32& y) {
    const PixelPoint frame = WindowToFrame(TargetOf(s), PixelPoint{x, y});
    x = frame.x;
    y = frame.y;
  }

  static FrameTarget TargetOf(const Shown& s) {
    return FrameTarget{s.target.x, s.target.y, s.target.w, s.target.h, s.frameWidth, s.frameHeight};
  }

  // Takes a mouse event's place in the window's drawable (before mapping back).
  void NotePointer(const Shown& s, Sint32 x, Sint32 y) {
    if (spot_.state() != PointerSpot::State::kNone) spot_.LetGoIfMovedByHand(PointerNow(s));
    spot_.MouseEvent(PixelPoint{x, y});
    const SDL_Point origin = OriginOf(s);
    desktopPointer_ = SDL_Point{origin.x + x, origin.y + y};
    pointerOverOurs_.store(true);
    RemapPointer(s);
  }

  // The pointer in our screen coordinates from its last place on the desktop: in a full-screen
  // window the frame's, in a captioned one the desktop's.
  void RemapPointer(const Shown& s) {
    if (!pointerOverOurs_.load()) return;
    const SDL_Point origin = OriginOf(s);
    const int wx = origin.x, wy = origin.y;
    Sint32 x = desktopPointer_.x - wx;
    Sint32 y = desktopPointer_.y - wy;
    MapBack(s, x, y);
    if (s.fullScreen) {
      StorePointer(x, y);
    } else {
      StorePointer(wx + x, wy + y);
    }
  }

  void StorePointer(int x, int y) {
    pointer_.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                   static_cast<std::uint32_t>(y));
  }

  std::map<int, Shown> windows_;
  Shown spare_;
  bool spareHidden_ = false;
  std::atomic<int> nextId_{1};
  std::mutex bordersLock_;
  Borders borders_;
  std::mutex drawablesLock_;
  std::map<int, Size> drawables_;
  std::atomic<std::uint64_t> pointer_{0};
  // The last mouse event was one of our windows' and the pointer has not left them since.
  std::atomic<bool> pointerOverOurs_{false};
  SDL_Point desktopPointer_{0, 0};  // main thread
  // The spot of the picture kept across mode switches, and the last mouse event (main thread).
  PointerSpot spot_;
  std::atomic<int> mouseFocus_{0};
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost(std::string& failure) {
  // Signals are the layer's own (a self-pipe read by the pump); SDL must not turn them into
  // quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames are drawn in software: a window surface backed by GL would load the system's whole
  // GL stack (a second of start-up, tens of megabytes, driver threads) to show them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    failure = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool showsNothing = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                  std::strcmp(driver, "dummy") == 0);
  if (showsNothing && (chosen == nullptr || *chosen == '\0')) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
      failure = "DISPLAY is not set";
    } else {
      failure = std::string("no desktop answered; SDL fell back to its ") + driver +
                " video driver, which shows nothing";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  KeepXErrorsNonFatal();
  SDL_StartTextInput();
  return std::make_unique<SdlHost>();
}

}  // namespace w32::host

/*
 * Plays the desktop in memory: windows, presented frames, pointer, held keys, message boxes and
 * clipboard are plain records behind one lock. Input comes from a queue of injected events, which
 * Pump hands to the sink with the lock released, noting held keys and the last mouse position on
 * the way. CursorPos turns that position into screen coordinates when asked. Message boxes are
 * answered from prepared answers, or with the first button when none are left.
 */
#include "platform/src/host/NullHost.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/src/user/UserState.h"
#include "platform/w32/kernel.h"

namespace w32::host {

namespace {

// Copies `count` pixels into a kept buffer that nothing reads until a test asks for it: on x86
// the stores bypass the cache, so keeping frames does not push out the pixels the next frame is
// drawn from. The source rows need not be aligned (any pitch is taken).
void CopyToKept(std::uint32_t* to, const std::uint8_t* from, std::size_t count) {
#if defined(__SSE2__)
  std::size_t i = 0;
  // Streaming stores need a 16-byte aligned target, so single pixels are copied up to the first
  // boundary. With a target 8 bytes past one and 11 pixels, 2 go here, 8 in the loop below and 1
  // in the final memcpy.
  for (; i < count && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) {
    std::memcpy(to + i, from + i * 4, 4);
  }
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4)));
  }
  std::memcpy(to + i, from + i * 4, (count - i) * 4);
  // Streaming stores are weakly ordered; the fence completes them before the lock is released and
  // another thread may read the frame.
  _mm_sfence();
#else
  std::memcpy(to, from, count * 4);
#endif
}

}  // namespace

// The mask strips icon and default-button flags, so MB_DEFBUTTON2 does not change the answer.
// MB_OK and MB_OKCANCEL fall to the default.
int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

RECT NullHost::Desktop() {
  std::lock_guard guard(lock);
  return desktop;
}

RECT NullHost::WorkArea() {
  std::lock_guard guard(lock);
  return workArea;
}

Borders NullHost::FrameBorders() {
  std::lock_guard guard(lock);
  return borders;
}

int NullHost::RefreshRate() {
  std::lock_guard guard(lock);
  return refresh;
}

int NullHost::CreateHostWindow(HWND window, const HostWindowParams& params) {
  std::lock_guard guard(lock);
  // Numbers count up instead of being reused, so a late call with a destroyed window's number
  // finds no entry.
  const int id = nextWindow++;
  windows[id] = HostWindow{window, params, false, false};
  return id;
}

void NullHost::DestroyHostWindow(int id) {
  std::lock_guard guard(lock);
  windows.erase(id);
}

void NullHost::ConfigureHostWindow(int id, const HostWindowParams& params) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it != windows.end()) it->second.params = params;
}

void NullHost::ShowHostWindow(int id, int command) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it == windows.end()) return;
  // A minimized window still counts as shown. Commands in neither list below, such as SW_SHOW,
  // leave the minimized flag as it was.
  it->second.shown = command != SW_HIDE;
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    it->second.minimized = true;
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED) {
    it->second.minimized = false;
  }
}

void NullHost::SetHostTitle(int id, const std::string& titleUtf8) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it != windows.end()) it->second.params.titleUtf8 = titleUtf8;
}

// Keeps a packed copy of the frame, dropping the oldest once kKeptFrames are held. Fails for an
// unknown window, null pixels, an empty size or a pitch shorter than a row of 4-byte pixels.
bool NullHost::Present(int id, const std::uint32_t* pixels, int width, int height,
                       int pitchBytes) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it == windows.end() || !pixels || width <= 0 || height <= 0 ||
      pitchBytes < width * 4) {
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  testing::NullHostSession::Frame frame;
  if (frames.size() >= kKeptFrames) {
    // The oldest frame's buffer takes the new one: a steady stream of frames of one size
    // allocates nothing, and only pixels beyond the old size are cleared before the copy.
    // Sized in place first, so a failed allocation leaves the kept frames as they were.
    frames.front().pixels.resize(count);
    frame.pixels = std::move(frames.front().pixels);
    frames.pop_front();
  } else {
    frame.pixels.resize(count);
  }
  frame.window = it->second.window;
  frame.width = width;
  frame.height = height;
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // At width 100, a pitch of 400 is copied in one go; a pitch of 416 goes row by row, leaving out
  // the 16 bytes after each row.
  if (static_cast<std::size_t>(pitchBytes) == rowBytes) {
    CopyToKept(frame.pixels.data(), row, count);
  } else {
    for (int y = 0; y < height; ++y) {
      CopyToKept(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                 row + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitchBytes),
                 static_cast<std::size_t>(width));
    }
  }
  frames.push_back(std::move(frame));
  // Counts every frame presented, including those since dropped from the kept ones.
  ++frameCount;
  return true;
}

Size NullHost::DrawableSize(int id) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it == windows.end()) return Size{};
  // No desktop resizes anything here, so the drawable is just the size last configured.
  return Size{it->second.params.width, it->second.params.height};
}

bool NullHost::LastFrame(int id, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  std::lock_guard guard(lock);
  auto it = windows.find(id);
  if (it == windows.end()) return false;
  // Searches from the newest frame back, by window handle, as frames do not carry the host
  // window's number. A window whose frames were all pushed out by others gets false.
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    if (frame->window != it->second.window) continue;
    try {
      pixels = frame->pixels;
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Written only after the pixel copy succeeded, so a failed allocation leaves the caller's size
    // alone.
    width = frame->width;
    height = frame->height;
    return true;
  }
  return false;
}

void NullHost::Pump(const EventSink& sink) {
  std::unique_lock guard(lock);
  if (injected.empty()) return;  // an idle pump allocates nothing
  std::deque<std::pair<HWND, SDL_Event>> events;
  events.swap(injected);
  // Delivery runs unlocked so that the sink can call back into the host. Events injected meanwhile
  // land in the emptied queue and wait for the next Pump.
  guard.unlock();
  HWND lastWindow = nullptr;
  POINT lastPoint{0, 0};
  for (auto& [window, event] : events) {
    if (event.type == SDL_MOUSEMOTION) {
      lastWindow = window;
      lastPoint = POINT{event.motion.x, event.motion.y};
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
      lastWindow = window;
      lastPoint = POINT{event.button.x, event.button.y};
    }
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode >= 0 &&
        event.key.keysym.scancode < SDL_NUM_SCANCODES) {
      std::lock_guard keys(lock);
      // Updated before the sink sees the event, so ScancodeHeld already agrees with the key event
      // being handled.
      held[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
    }
    sink(window, event);
  }
  // Only the last mouse position of the batch is kept, in client coordinates; CursorPos converts
  // it on demand.
  if (lastWindow) {
    std::lock_guard guard(lock);
    pointerWindow = lastWindow;
    pointerClient = lastPoint;
  }
}

bool NullHost::ScancodeHeld(int scancode) {
  std::lock_guard guard(lock);
  // The range is tested before the cast, as a negative scancode would turn into a huge index.
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES && held[static_cast<std::size_t>(scancode)];
}

// Converts a position left by Pump once and keeps the result: client point (10, 5) in a window
// whose client area starts at (100, 50) becomes (110, 55), and later calls return that until the
// pointer moves. The window and point are copied out first because the conversion needs the lock.
POINT NullHost::CursorPos() {
  HWND window = nullptr;
  POINT client{};
  {
    std::lock_guard guard(lock);
    if (!pointerWindow) return pointer;
    window = pointerWindow;
    client = pointerClient;
  }
  POINT screen = client;
  const bool placed = ClientToScreen(window, &screen) != FALSE;  // takes this host's lock
  std::lock_guard guard(lock);
  // Another thread may have moved the pointer while the lock was free; a position for a different
  // window, or one set by SetCursorPos, wins. If the conversion failed, the last known screen
  // position stands.
  if (pointerWindow == window) {
    if (placed) pointer = screen;
    pointerWindow = nullptr;
  }
  return pointer;
}

void NullHost::SetCursorPos(int x, int y) {
  std::lock_guard guard(lock);
  // Drops a position still waiting for conversion, which would otherwise overwrite this one at the
  // next CursorPos.
  pointerWindow = nullptr;
  pointer = POINT{x, y};
}

void NullHost::CaptureMouse(bool on) {
  std::lock_guard guard(lock);
  captured = on;
}

// Pictures are tags, not objects: nothing to free when a test session replaces the host.
void* NullHost::CreateSystemCursor(int idc) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(idc));
}

void* NullHost::CreateMaskCursor(const std::uint8_t*, const std::uint8_t*, int, int, int, int) {
  return reinterpret_cast<void*>(std::uintptr_t{1});
}

void NullHost::FreeCursor(void*) {}

void NullHost::ShowCursorPicture(void* cursor, bool visible) {
  std::lock_guard guard(lock);
  const auto tag = reinterpret_cast<std::uintptr_t>(cursor);
  // Mask cursors all share tag 1 and are recorded as -1; system cursors keep their IDC_ number. A
  // null cursor is recorded as 0 and not visible.
  cursorId = tag == 1 ? -1 : static_cast<int>(tag);
  cursorVisible = visible && cursor != nullptr;
}

// A count rather than a flag, so FailMessageBoxDisplay objects may overlap: boxes fail until the
// last one is gone.
std::atomic<int> gBoxesFail{0};

int NullHost::ShowMessageBox(HWND owner, const std::string& captionUtf8,
                             const std::string& textUtf8, UINT type) {
  // Returns before the answers are touched, so a prepared answer stays for the next box that can
  // be shown, and the failed box is not recorded.
  if (gBoxesFail.load() > 0) return -1;
  int answer = 0;
  {
    std::lock_guard guard(lock);
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    } else {
      answer = FirstButton(type);
    }
    boxes.push_back(
        testing::NullHostSession::Box{captionUtf8, textUtf8, type, answer, GetCurrentThreadId(),
                                      owner});
  }
  // Death tests read the box from stderr.
  std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
  std::fflush(stderr);
  return answer;
}

bool NullHost::SetClipboardText(const std::string& utf8) {
  std::lock_guard guard(lock);
  clipboard = utf8;
  return true;
}

bool NullHost::OpenUrl(const std::string& url) {
  std::lock_guard guard(lock);
  urls.push_back(url);
  return true;
}

void NullHost::AllowScreenSaver(bool allow) {
  std::lock_guard guard(lock);
  screenSaverAllowed = allow;
}

}  // namespace w32::host

namespace w32::testing {

FailMessageBoxDisplay::FailMessageBoxDisplay() { ++host::gBoxesFail; }
FailMessageBoxDisplay::~FailMessageBoxDisplay() { --host::gBoxesFail; }

}  // namespace w32::testing

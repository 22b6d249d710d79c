// Showing primary surfaces through the window layer's host. A primary drawn on by the main
// thread is shown at once; one drawn on by another thread (the cursor thread) is marked dirty and
// shown by the main thread at its next message pump.

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <new>
#include <thread>

#include "platform/src/dx/DDrawInternal.h"
#include "platform/src/host/MainThread.h"

namespace w32::dx {

namespace {

// Bounds each side of the client area in SyncBacking, so that a wild window rectangle cannot ask
// for an unbounded allocation.
constexpr int kMaxSide = 16384;

struct Primaries {
  std::mutex lock;
  Surface* live = nullptr;
};

Primaries& Registry() {
  static auto* registry = new Primaries;  // the presenting thread may outlive static objects
  return *registry;
}

// The thread that hands pending presentations to the main thread: the thread that drew cannot
// wait for the main thread itself, as it may hold the display's lock the main thread wants.
struct Presenter {
  std::mutex lock;
  std::condition_variable wake;
  bool pending = false;
  bool started = false;
};

Presenter& ThePresenter() {
  // Never freed, because the detached PresenterLoop thread goes on using it until the process
  // ends.
  static auto* presenter = new Presenter;
  return *presenter;
}

void PresenterLoop() {
  Presenter& p = ThePresenter();
  for (;;) {
    {
      std::unique_lock guard(p.lock);
      p.wake.wait(guard, [&] { return p.pending; });
      // Cleared before the presentation runs, so a request made while it is under way sets the
      // flag again and gets a round of its own. Several requests made before this point share one
      // round.
      p.pending = false;
    }
    // The guard's scope has closed by now, so SchedulePendingPresent can take the lock while this
    // call is in progress.
    host::RunOnMainThread([] { PresentPending(); });
  }
}

// A channel of `bits` bits widened to 8, its top bits repeated below.
std::uint32_t Widen(std::uint32_t value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  std::uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | value;
    filled += bits;
  }
  return (out >> (filled - 8)) & 0xFF;
}

struct Channel {
  int shift = 0;
  int bits = 0;
  DWORD mask = 0;
  explicit Channel(DWORD m) : mask(m) {
    if (m != 0) {
      // The mask is taken to be one unbroken run of bits: 0xF800 gives shift 11 and 5 bits. A zero
      // mask leaves bits at 0, and Read then yields 0.
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  std::uint32_t Read(std::uint32_t pixel) const { return Widen((pixel & mask) >> shift, bits); }
};

bool IsX8R8G8B8(const Format& f) {
  return f.bits == 32 && f.red == 0xFF0000 && f.green == 0xFF00 && f.blue == 0xFF;
}

}  // namespace

bool RegisterPrimary(Surface* surface) {
  Primaries& r = Registry();
  std::lock_guard guard(r.lock);
  // One primary is live at a time. Registering the same surface again succeeds.
  if (r.live != nullptr && r.live != surface) return false;
  r.live = surface;
  return true;
}

void UnregisterPrimary(Surface* surface) {
  Primaries& r = Registry();
  std::lock_guard guard(r.lock);
  // A surface whose registration was refused must not clear the entry of the one that holds it.
  if (r.live == surface) r.live = nullptr;
}

Surface* LivePrimary() {
  Primaries& r = Registry();
  std::lock_guard guard(r.lock);
  // A primary whose count has reached zero waits for this lock in UnregisterPrimary before it is
  // deleted, so the pointer is still valid here. TryAddRef refuses it rather than reviving it. The
  // caller owns the reference returned.
  if (r.live == nullptr || !r.live->TryAddRef()) return nullptr;
  return r.live;
}

bool PresentPending() {
  if (!host::IsMainThread()) return false;
  Surface* primary = LivePrimary();
  if (primary == nullptr) return false;
  const bool shown = primary->ShowIfDirty();
  primary->Release();
  return shown;
}

void SchedulePendingPresent() {
  Presenter& p = ThePresenter();
  std::lock_guard guard(p.lock);
  p.pending = true;
  if (!p.started) {
    // Set under the lock, so that concurrent first calls start a single thread.
    p.started = true;
    std::thread(PresenterLoop).detach();
  }
  p.wake.notify_one();
}

HWND Surface::PresentWindow() const {
  if (clipper_ != nullptr && clipper_->Window() != nullptr) return clipper_->Window();
  return window_;
}

void Surface::SyncBacking() {
  if (!windowedPrimary_) return;
  const HWND window = PresentWindow();
  RECT client{};
  POINT origin{0, 0};
  if (window == nullptr || !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
    client = RECT{};
  }
  const int w = std::clamp<int>(client.right - client.left, 0, kMaxSide);
  const int h = std::clamp<int>(client.bottom - client.top, 0, kMaxSide);
  // An unchanged size keeps the pixels, so a window that merely moves updates the origin below. A
  // new size starts over with zeroed pixels.
  if (w != backW_ || h != backH_) {
    const std::ptrdiff_t pitch = (static_cast<std::ptrdiff_t>(w) * format_.Bytes() + 3) / 4 * 4;
    try {
      memory_.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 0);
      pitch_ = pitch;
      backW_ = w;
      backH_ = h;
    } catch (const std::bad_alloc&) {
      memory_.clear();
      pitch_ = 0;
      // A size of 0 by 0 makes PresentNow skip the surface, and the next call with a real client
      // area tries the allocation again.
      backW_ = backH_ = 0;
    }
  }
  backX_ = origin.x;
  backY_ = origin.y;
}

// Width and height describe the whole surface, while the rectangle describes the part that has
// memory. For a windowed primary that part is the client area at its screen position.
View Surface::ViewLocked() {
  View v;
  v.base = memory_.data();
  v.pitch = pitch_;
  v.width = width_;
  v.height = height_;
  v.bytes = format_.Bytes();
  if (windowedPrimary_) {
    v.x = backX_;
    v.y = backY_;
    v.w = backW_;
    v.h = backH_;
  } else {
    v.w = width_;
    v.h = height_;
  }
  return v;
}

void Surface::Show() {
  if (!IsPrimary()) return;
  if (host::IsMainThread()) {
    PresentNow();
  } else {
    dirty_ = true;
    SchedulePendingPresent();
  }
}

bool Surface::ShowIfDirty() {
  // The exchange lets one caller claim the mark, so a single drawing is not shown twice.
  if (!dirty_.exchange(false)) return false;
  PresentNow();
  return true;
}

void Surface::PresentNow() {
  std::lock_guard guard(pixels);
  // Cleared before the pixels are read: a drawing that marks the surface later is shown again.
  dirty_ = false;
  const HWND window = PresentWindow();
  if (window == nullptr) return;
  SyncBacking();
  const View v = ViewLocked();
  if (v.w <= 0 || v.h <= 0 || v.base == nullptr) return;
  // The pixels already have the layout the window takes, so no converted copy is made.
  if (IsX8R8G8B8(format_)) {
    PresentWindowFrame(window, reinterpret_cast<const std::uint32_t*>(v.base), v.w, v.h,
                       static_cast<int>(v.pitch));
    return;
  }
  try {
    frame_.resize(static_cast<std::size_t>(v.w) * static_cast<std::size_t>(v.h));
  } catch (const std::bad_alloc&) {
    return;
  }
  const Channel r(format_.red), g(format_.green), b(format_.blue);
  PALETTEENTRY entries[256];
  if (format_.palette) {
    for (int i = 0; i < 256; ++i) {
      entries[i] = palette_ != nullptr ? palette_->Entry(i)
                                       : PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i),
                                                      static_cast<BYTE>(i), 0};
    }
  }
  for (int y = 0; y < v.h; ++y) {
    const std::uint8_t* row = v.base + static_cast<std::ptrdiff_t>(y) * v.pitch;
    std::uint32_t* out = frame_.data() + static_cast<std::size_t>(y) * v.w;
    for (int x = 0; x < v.w; ++x) {
      if (format_.palette) {
        const PALETTEENTRY& e = entries[row[x]];
        out[x] = 0xFF000000u | static_cast<std::uint32_t>(e.peRed) << 16 |
                 static_cast<std::uint32_t>(e.peGreen) << 8 | e.peBlue;
        continue;
      }
      std::uint32_t p = 0;
      const std::uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * v.bytes;
      // Builds the pixel from its low byte upwards. In R5G6B5 the bytes 1F F8 give 0xF81F, which
      // has full red, no green and full blue, and is written as 0xFFFF00FF.
      for (int i = 0; i < v.bytes; ++i) p |= static_cast<std::uint32_t>(at[i]) << (8 * i);
      out[x] = 0xFF000000u | r.Read(p) << 16 | g.Read(p) << 8 | b.Read(p);
    }
  }
  PresentWindowFrame(window, frame_.data(), v.w, v.h, v.w * 4);
}

}  // namespace w32::dx

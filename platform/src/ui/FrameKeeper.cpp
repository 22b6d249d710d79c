#include "platform/src/ui/FrameKeeper.h"

#include <cstring>
#include <mutex>
#include <new>

namespace w32::ui {
namespace {

struct Keeper {
  std::mutex lock;
  HWND window = nullptr;
  KeptFrame frame;
  int paused = 0;
  std::uint64_t presents = 0;
};

Keeper& TheKeeper() {
  static auto* keeper = new Keeper;
  return *keeper;
}

}  // namespace

void KeepFrame(HWND window, const std::uint32_t* pixels, int width, int height, int pitchBytes) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return;
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  ++k.presents;
  if (k.paused > 0) return;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  try {
    k.frame.pixels.resize(count);
  } catch (const std::bad_alloc&) {
    k.window = nullptr;
    k.frame = KeptFrame{};
    return;
  }
  k.window = window;
  k.frame.width = width;
  k.frame.height = height;
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (static_cast<std::size_t>(pitchBytes) == rowBytes) {
    std::memcpy(k.frame.pixels.data(), row, rowBytes * static_cast<std::size_t>(height));
    return;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(k.frame.pixels.data() + static_cast<std::size_t>(y) * width,
                row + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitchBytes),
                rowBytes);
  }
}

std::uint64_t PresentCount() {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  return k.presents;
}

bool FrameOf(HWND window, KeptFrame& out) {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  if (!window || window != k.window || k.frame.pixels.empty()) return false;
  try {
    out = k.frame;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PauseKeeping::PauseKeeping() {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  ++k.paused;
}

PauseKeeping::~PauseKeeping() {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  --k.paused;
}

}  // namespace w32::ui

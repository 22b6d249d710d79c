/*
 * Remembers which window presented last, with its host id and the host generation at that moment.
 * FrameOf copies the id under the lock, releases it, and then has the host read the pixels.
 */
#include "platform/src/ui/FrameKeeper.h"

#include <mutex>
#include <utility>

#include "platform/src/host/Host.h"

namespace w32::ui {
namespace {

struct Keeper {
  std::mutex lock;
  HWND window = nullptr;
  int hostId = 0;
  std::uint64_t hostGeneration = 0;
  std::uint64_t presents = 0;
};

Keeper& TheKeeper() {
  static auto* keeper = new Keeper;
  return *keeper;
}

}  // namespace

void KeepFrame(HWND window, int hostId) {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  ++k.presents;
  k.window = window;
  k.hostId = hostId;
  k.hostGeneration = host::Generation();
}

std::uint64_t PresentCount() {
  Keeper& k = TheKeeper();
  std::lock_guard guard(k.lock);
  return k.presents;
}

bool FrameOf(HWND window, KeptFrame& out) {
  int hostId = 0;
  {
    Keeper& k = TheKeeper();
    std::lock_guard guard(k.lock);
    // An id kept under an earlier host generation may mean nothing to the current host, so it is
    // refused.
    if (!window || window != k.window || k.hostGeneration != host::Generation()) return false;
    hostId = k.hostId;
  }
  KeptFrame frame;
  if (!host::Current().LastFrame(hostId, frame.width, frame.height, frame.pixels) ||
      frame.width <= 0 || frame.height <= 0) {
    return false;
  }
  out = std::move(frame);
  return true;
}

}  // namespace w32::ui

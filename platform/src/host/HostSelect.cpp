// The host in use: the null host from the start, the SDL host once the program asks for it.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio/output.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/NullHost.h"
#include "platform/src/host/SdlHost.h"

namespace w32::host {
namespace {

struct Slot {
  std::atomic<Host*> current{nullptr};
  std::atomic<std::uint64_t> generation{1};
  std::unique_ptr<Host> owned;
  std::mutex lock;
};

Slot& TheSlot() {
  static Slot* slot = new Slot;  // hosts stay reachable while static destructors run
  return *slot;
}

}  // namespace

Host& Current() {
  Slot& slot = TheSlot();
  Host* host = slot.current.load(std::memory_order_acquire);
  if (host) return *host;
  std::lock_guard guard(slot.lock);
  if (!slot.owned) {
    slot.owned = std::make_unique<NullHost>();
    slot.current.store(slot.owned.get(), std::memory_order_release);
  }
  return *slot.owned;
}

void ResetToNullHost() {
  Slot& slot = TheSlot();
  std::lock_guard guard(slot.lock);
  auto fresh = std::make_unique<NullHost>();
  slot.current.store(fresh.get(), std::memory_order_release);
  // The old host is kept alive until the next reset: another thread may still be inside it.
  static std::unique_ptr<Host> retired;
  retired = std::move(slot.owned);
  slot.owned = std::move(fresh);
  slot.generation.fetch_add(1);
}

std::uint64_t Generation() { return TheSlot().generation.load(); }

NullHost* CurrentNull() { return dynamic_cast<NullHost*>(&Current()); }

void RequireDesktopHost() {
  if (UseDesktopHost()) return;
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace w32::host

namespace w32 {

bool UseDesktopHost() {
  host::Slot& slot = host::TheSlot();
  std::lock_guard guard(slot.lock);
  if (slot.owned && slot.owned->IsDesktop()) return true;
  std::string failure;
  std::unique_ptr<host::Host> desktop = host::MakeSdlHost(failure);
  if (!desktop) {
    std::fprintf(stderr, "cannot open a display: %s\n", failure.c_str());
    return false;
  }
  slot.current.store(desktop.get(), std::memory_order_release);
  slot.owned = std::move(desktop);
  slot.generation.fetch_add(1);
  plat::UseAudioDevice(true);
  return true;
}

}  // namespace w32

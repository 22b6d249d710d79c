// The adapter identity and video memory of the layer, and their test overrides. Overrides stack:
// the latest living one answers.

#include "platform/src/dx/Adapter.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/w32/kernel.h"

namespace w32::dx {
namespace {

// Keeps the answers to which display adapter the layer reports and how much video memory it has.
// Two stacks in one shared state, under one mutex, hold the overrides: the constructors of the two
// override types push, their destructors pop, and the readers take the top entry or fall back to a
// default. A destructor drops the newest entry, not its own, so overrides of one kind must end in
// the reverse order of their making.
constexpr DWORD kVideoMemoryTotal = 256u << 20;
constexpr DWORD kVideoMemoryFree = 192u << 20;

// A fixed identifier of the software device.
constexpr GUID kDeviceGuid = {
    0x5745584F, 0x3D07, 0x4C1A, {0x9E, 0x52, 0x44, 0x44, 0x52, 0x41, 0x57, 0x37}};

struct Overrides {
  std::mutex lock;
  std::vector<testing::AdapterIdentity> identities;
  std::vector<DWORD> memory;
};

Overrides& State() {
  static auto* state = new Overrides;  // asked by display objects that may outlive a test
  return *state;
}

}  // namespace

testing::AdapterIdentity CurrentAdapterIdentity() {
  {
    Overrides& s = State();
    std::lock_guard guard(s.lock);
    if (!s.identities.empty()) return s.identities.back();
  }
  // Built after the guard's block has closed, so the module name is looked up without holding the
  // lock.
  return testing::DefaultAdapterIdentity();
}

// Bytes after the terminator keep what they held: "abc" in a field of 8 writes bytes 0 to 3 and
// leaves 4 to 7.
void CopyIdentityText(const std::string& text, char* field, std::size_t size) {
  const std::size_t n = std::min(text.size(), size);
  std::memcpy(field, text.data(), n);
  if (n < size) field[n] = 0;
}

// An override sets the total alone, and the free amount is capped by it: 64 MiB gives 64 free, 512
// MiB gives 192.
void VideoMemory(DWORD* total, DWORD* free) {
  Overrides& s = State();
  std::lock_guard guard(s.lock);
  if (s.memory.empty()) {
    *total = kVideoMemoryTotal;
    *free = kVideoMemoryFree;
  } else {
    *total = s.memory.back();
    *free = std::min(kVideoMemoryFree, *total);
  }
}

}  // namespace w32::dx

namespace w32::testing {

AdapterIdentity DefaultAdapterIdentity() {
  AdapterIdentity identity;
  identity.guid = dx::kDeviceGuid;
  char program[4096] = {};
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  // A truncated name returns the full buffer size, so the length is capped at 4095; a failed call
  // returns 0 and leaves the driver empty.
  identity.driver.assign(program, std::min<std::size_t>(length, sizeof program - 1));
  identity.description = kSoftwareAdapterDescription;
  return identity;
}

DeviceIdentity::DeviceIdentity(AdapterIdentity identity) {
  dx::Overrides& s = dx::State();
  std::lock_guard guard(s.lock);
  s.identities.push_back(std::move(identity));
}

DeviceIdentity::~DeviceIdentity() {
  dx::Overrides& s = dx::State();
  std::lock_guard guard(s.lock);
  s.identities.pop_back();
}

AvailableVideoMemory::AvailableVideoMemory(DWORD total) {
  dx::Overrides& s = dx::State();
  std::lock_guard guard(s.lock);
  s.memory.push_back(total);
}

AvailableVideoMemory::~AvailableVideoMemory() {
  dx::Overrides& s = dx::State();
  std::lock_guard guard(s.lock);
  s.memory.pop_back();
}

}  // namespace w32::testing

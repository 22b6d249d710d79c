// The card defects a test can switch on, and the depth a render target reports when locked after
// a defective scene. The device asks at each draw and scene end; tests set them up.

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/src/dx/soft3d/Link.h"
#include "platform/testing/faults_d3d.h"

namespace w32::testing::D3D {
namespace {

struct DefectSlot {
  bool used = false;
  DefectKind kind = DefectKind::AlphaAsOne;
  int scene = 0;
};

struct DefectState {
  std::mutex lock;
  std::vector<DefectSlot> slots;
  std::map<const void*, int> lockDepths;
};

// Defects alive: the device asks at every draw, and without one it takes no lock for it.
std::atomic<int> gActive{0};
// Render targets reporting another depth: every surface lock asks, mostly when there is none.
std::atomic<int> gReported{0};

DefectState& S() {
  static auto* state = new DefectState;  // devices may outlive the test that set a defect
  return *state;
}

}  // namespace

Defect::Defect(DefectKind kind, int scene) {
  DefectState& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  auto free = std::find_if(s.slots.begin(), s.slots.end(), [](const DefectSlot& d) {
    return !d.used;
  });
  if (free == s.slots.end()) free = s.slots.insert(s.slots.end(), DefectSlot{});
  *free = DefectSlot{true, kind, scene};
  slot_ = static_cast<int>(free - s.slots.begin());
  ++gActive;
}

Defect::~Defect() {
  DefectState& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  s.slots[static_cast<std::size_t>(slot_)].used = false;
  --gActive;
}

bool DefectIn(DefectKind kind, int scene) {
  if (gActive.load(std::memory_order_relaxed) == 0) return false;
  DefectState& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  return std::any_of(s.slots.begin(), s.slots.end(), [&](const DefectSlot& d) {
    return d.used && d.kind == kind && d.scene == scene;
  });
}

}  // namespace w32::testing::D3D

namespace w32::soft3d {

void SetReportedLockDepth(const IDirectDrawSurface7* surface, int bits) {
  auto& s = testing::D3D::S();
  std::lock_guard<std::mutex> hold(s.lock);
  if (bits == 0) {
    s.lockDepths.erase(surface);
  } else {
    s.lockDepths[surface] = bits;
  }
  testing::D3D::gReported.store(static_cast<int>(s.lockDepths.size()));
}

int ReportedLockDepth(const IDirectDrawSurface7* surface) {
  if (testing::D3D::gReported.load() == 0) return 0;
  auto& s = testing::D3D::S();
  std::lock_guard<std::mutex> hold(s.lock);
  auto it = s.lockDepths.find(surface);
  return it == s.lockDepths.end() ? 0 : it->second;
}

}  // namespace w32::soft3d

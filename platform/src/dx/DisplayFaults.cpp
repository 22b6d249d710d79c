// The display's fault switches and the DirectDraw layer's shared state: desktop format, pitch
// padding, call faults, the refresh-rate override, live-object counts and the call log.
// Counters, so that nested objects of one kind stack.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/src/dx/DDrawInternal.h"
#include "platform/testing/faults_display.h"

namespace w32::testing {
namespace {

std::atomic<int> gCreateFails{0};
std::atomic<int> gSurfaceFails{0};
std::atomic<int> gExclusiveRefused{0};
std::atomic<int> gModeRefused{0};
// Unlike the counters above, this is a number of presents still to be lost: it is assigned, then
// counted down by TakeLostPresent.
std::atomic<int> gLostPresents{0};

// State shared by the test switches and the drawing code. Its one lock guards every field,
// including the contents of the fault records.
struct Shared {
  std::mutex lock;
  DDPIXELFORMAT desktop = dx::Format{}.ToDD();
  int padding = 0;
  std::vector<std::shared_ptr<FailDirectDrawCall::Record>> faults;
  int frequencyOverrides = 0;
  DWORD frequency = 0;
  int logs = 0;
  std::vector<DDCallRecord> calls;
};

// Callers take the lock themselves. It isn't recursive, so no function here may call another that
// locks while holding it.
Shared& State() {
  static auto* state = new Shared;  // other threads may still draw during exit
  return *state;
}

// Swaps the format in one locked step and returns the old one, which the switch objects put back
// when destroyed. Nested objects must therefore end in reverse order.
DDPIXELFORMAT ExchangeDesktop(const DDPIXELFORMAT& format) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  return std::exchange(s.desktop, format);
}

void RestoreDesktop(const DDPIXELFORMAT& format) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.desktop = format;
}

}  // namespace

// One injected fault. A positive count is the number of failures left, zero means used up, and a
// negative count never runs out; skip is the number of matching calls to let through first.
struct FailDirectDrawCall::Record {
  DDCall call;
  HRESULT code;
  int count;
  SurfaceMatch match;
  int skip;
  int failures = 0;
};

FailDisplayCreate::FailDisplayCreate() { ++gCreateFails; }
FailDisplayCreate::~FailDisplayCreate() { --gCreateFails; }
FailDisplaySurface::FailDisplaySurface() { ++gSurfaceFails; }
FailDisplaySurface::~FailDisplaySurface() { --gSurfaceFails; }
RefuseExclusiveMode::RefuseExclusiveMode() { ++gExclusiveRefused; }
RefuseExclusiveMode::~RefuseExclusiveMode() { --gExclusiveRefused; }
RefuseDisplayMode::RefuseDisplayMode() { ++gModeRefused; }
RefuseDisplayMode::~RefuseDisplayMode() { --gModeRefused; }
DesktopDepth::DesktopDepth(int bits)
    : previous_(ExchangeDesktop(dx::FormatOfDepth(bits).ToDD())) {}
DesktopDepth::~DesktopDepth() { RestoreDesktop(previous_); }
// The masks aren't checked here. If FormatFromDD refuses them, dx::DesktopFormat reports the
// default format, while DesktopBitsPerPixel still returns the depth given.
DesktopFormat::DesktopFormat(int bits, DWORD redMask, DWORD greenMask, DWORD blueMask) {
  dx::Format f;
  f.bits = bits;
  f.red = redMask;
  f.green = greenMask;
  f.blue = blueMask;
  previous_ = ExchangeDesktop(f.ToDD());
}
DesktopFormat::~DesktopFormat() { RestoreDesktop(previous_); }
LosePrimarySurface::LosePrimarySurface(int presents) { gLostPresents = presents; }
LosePrimarySurface::~LosePrimarySurface() { gLostPresents = 0; }

bool DisplayCreateFails() { return gCreateFails > 0; }
bool DisplaySurfaceFails() { return gSurfaceFails > 0; }
bool ExclusiveModeRefused() { return gExclusiveRefused > 0; }
bool DisplayModeRefused() { return gModeRefused > 0; }
int DesktopBitsPerPixel() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  return static_cast<int>(s.desktop.dwRGBBitCount);
}

// Uses up one lost present, if there is one. The compare and exchange keeps two threads from
// taking the same one or going below zero; when it fails, it reloads left and the loop tests
// again.
bool TakeLostPresent() {
  int left = gLostPresents.load();
  while (left > 0) {
    if (gLostPresents.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

// LivePrimary hands back a reference, so it is released once the surface is marked. surface_ keeps
// only the address, for comparison later, and doesn't keep the surface alive.
LosePrimary::LosePrimary() : surface_(nullptr) {
  if (dx::Surface* primary = dx::LivePrimary()) {
    primary->SetLost(true);
    surface_ = primary;
    primary->Release();
  }
}

LosePrimary::~LosePrimary() {
  dx::Surface* primary = dx::LivePrimary();
  if (primary == nullptr) return;
  // The primary may have been replaced in the meantime, so the mark is removed only from the
  // surface that got it.
  if (primary == surface_) primary->SetLost(false);
  primary->Release();
}

FailDirectDrawCall::FailDirectDrawCall(DDCall call, HRESULT code, int count, SurfaceMatch match,
                                       int skip)
    : record_(std::make_shared<Record>(Record{call, code, count, match, skip})) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.faults.push_back(record_);
}

FailDirectDrawCall::~FailDirectDrawCall() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  // Records are compared by pointer, so two faults with the same settings are separate and only
  // this object's own is removed.
  s.faults.erase(std::remove(s.faults.begin(), s.faults.end(), record_), s.faults.end());
}

int FailDirectDrawCall::Failures() const {
  Shared& s = State();
  // Take raises this number on whichever thread makes the call, so reading it needs the lock too.
  std::lock_guard guard(s.lock);
  return record_->failures;
}

MonitorFrequency::MonitorFrequency(DWORD hertz) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  ++s.frequencyOverrides;
  s.frequency = hertz;
}

MonitorFrequency::~MonitorFrequency() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  --s.frequencyOverrides;
}

PadSurfacePitch::PadSurfacePitch(int bytes) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  // Limits the padding to 0 to 4096 bytes and rounds it up to a multiple of 4: 5 becomes 8, and
  // 10000 becomes 4096.
  previous_ = std::exchange(s.padding, (std::clamp(bytes, 0, 4096) + 3) / 4 * 4);
}

PadSurfacePitch::~PadSurfacePitch() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.padding = previous_;
}

int LiveDirectDrawObjects() { return dx::LiveObjects().load(); }
int LiveDirectDrawSurfaces() { return dx::LiveSurfaces().load(); }
int LiveDirectDrawClippers() { return dx::LiveClippers().load(); }
int LiveDirectDrawPalettes() { return dx::LivePalettes().load(); }

DirectDrawCallLog::DirectDrawCallLog() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  // Only the outermost log starts with an empty list. Nested logs share it, so an inner one also
  // sees calls made before it was created.
  if (s.logs++ == 0) s.calls.clear();
}

DirectDrawCallLog::~DirectDrawCallLog() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  if (--s.logs == 0) s.calls.clear();
}

// Returns a copy, so the caller can go through it while other threads keep logging.
std::vector<DDCallRecord> DirectDrawCallLog::Calls() const {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  return s.calls;
}

// Lists call names in the order logged, for one object or, when object is null, for all of them.
std::vector<std::string> DirectDrawCallLog::Names(const void* object) const {
  std::vector<std::string> names;
  for (const DDCallRecord& record : Calls()) {
    if (object == nullptr || record.object == object) names.push_back(record.call);
  }
  return names;
}

void DirectDrawCallLog::Clear() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.calls.clear();
}

bool PresentPendingFrames() { return dx::PresentPending(); }

}  // namespace w32::testing

namespace w32::dx {

// Copies the stored description under the lock and converts it afterwards. A description that
// FormatFromDD refuses gives the default format.
Format DesktopFormat() {
  testing::Shared& s = testing::State();
  DDPIXELFORMAT pf;
  {
    std::lock_guard guard(s.lock);
    pf = s.desktop;
  }
  Format f;
  if (!FormatFromDD(pf, &f)) return Format{};
  return f;
}

int PitchPadding() {
  testing::Shared& s = testing::State();
  std::lock_guard guard(s.lock);
  return s.padding;
}

namespace {

struct Subject {
  DWORD caps;
  int width;
  int height;
};

// Every bit of capsAll must be present and no bit of capsNone. A width or height of 0 in the match
// accepts any size, so 640 by 0 matches every surface 640 wide.
bool Matches(const testing::SurfaceMatch& m, const Subject& s) {
  if ((s.caps & m.capsAll) != m.capsAll || (s.caps & m.capsNone) != 0) return false;
  if (m.width != 0 && m.width != s.width) return false;
  return m.height == 0 || m.height == s.height;
}

// Finds the first fault that applies and uses up one of its failures. With skip 1 and count 2, the
// first matching call passes, the second and third fail, and later ones pass.
HRESULT Take(testing::DDCall call, const Subject* subjects, int count) {
  testing::Shared& s = testing::State();
  std::lock_guard guard(s.lock);
  for (auto& record : s.faults) {
    if (record->call != call) continue;
    bool hit = false;
    // Stops at the first subject that matches, so a blit whose source and destination both match
    // counts as one call.
    for (int i = 0; i < count && !hit; ++i) hit = Matches(record->match, subjects[i]);
    if (!hit) continue;
    if (record->skip > 0) {
      // A skipped call goes on to the later records, so another fault can still fail it.
      --record->skip;
      continue;
    }
    // A used-up record stays in the list until its owner is destroyed, and is passed over here.
    // Negative counts get past both tests and are never lowered.
    if (record->count == 0) continue;
    if (record->count > 0) --record->count;
    ++record->failures;
    return record->code;
  }
  return DD_OK;
}

}  // namespace

HRESULT TakeFault(testing::DDCall call, DWORD caps, int width, int height) {
  const Subject subject{caps, width, height};
  return Take(call, &subject, 1);
}

HRESULT TakeBltFault(DWORD destCaps, int destWidth, int destHeight, DWORD srcCaps, int srcWidth,
                     int srcHeight) {
  // A blit has two surfaces, and a fault applies if either one matches.
  const Subject subjects[2] = {{destCaps, destWidth, destHeight}, {srcCaps, srcWidth, srcHeight}};
  return Take(testing::DDCall::Blt, subjects, 2);
}

// Returns false and leaves *hertz alone when no override is active, so the caller goes on to ask
// the host.
bool MonitorFrequencyOverride(DWORD* hertz) {
  testing::Shared& s = testing::State();
  std::lock_guard guard(s.lock);
  if (s.frequencyOverrides == 0) return false;
  *hertz = s.frequency;
  return true;
}

bool CallLogActive() {
  testing::Shared& s = testing::State();
  std::lock_guard guard(s.lock);
  return s.logs > 0;
}

void LogCall(const char* call, const void* object, const void* source, DWORD flags,
             HRESULT result) {
  testing::Shared& s = testing::State();
  std::lock_guard guard(s.lock);
  // Nothing is stored without a live log, which keeps the list from growing in normal use.
  if (s.logs == 0) return;
  s.calls.push_back(testing::DDCallRecord{call, object, source, flags, result});
}

// The counters live inside functions so that each is set up on first use, whatever order the
// files' globals are initialized in.
std::atomic<int>& LiveObjects() {
  static std::atomic<int> count{0};
  return count;
}
std::atomic<int>& LiveSurfaces() {
  static std::atomic<int> count{0};
  return count;
}
std::atomic<int>& LiveClippers() {
  static std::atomic<int> count{0};
  return count;
}
std::atomic<int>& LivePalettes() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace w32::dx

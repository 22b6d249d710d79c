// State behind the Direct3D test controls. One lock: the controls are set up by tests and read
// by the device, possibly from other threads.

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/src/dx/soft3d/Link.h"
#include "platform/testing/faults_d3d.h"

namespace w32::testing::D3D {
namespace {

// Slots are reused by index: a Fail object keeps its position in the vector, so an entry is marked
// unused rather than erased.
struct FaultSlot {
  bool used = false;
  Call call = Call::SetTexture;
  HRESULT result = 0;
  // Matching calls still to fail. 0 means spent, and a negative count never runs down, so the
  // fault lasts as long as its Fail object.
  int left = 0;
  int failures = 0;
};

// The first six vectors are stacks: a control object pushes its value, the last one is in force,
// and an empty stack means the default.
struct State {
  std::mutex lock;
  std::vector<HRESULT> queryInterface;
  std::vector<HRESULT> createDevice;
  std::vector<HRESULT> getCaps;
  std::vector<CapsValues> caps;
  std::vector<bool> alphaPalette;
  std::vector<std::vector<DDPIXELFORMAT>> formats;
  std::vector<FaultSlot> faults;
  bool logging = false;
  std::vector<LoggedCall> log;
};

State& S() {
  static State* state = new State;  // kept to the end of the process: devices may outlive tests
  return *state;
}

// Armed faults, whether a log records and whether render targets are refused: the device asks
// at every call, and while none is set it takes no lock for them. Changed under the lock, read
// without it.
std::atomic<int> gArmedFaults{0};
std::atomic<bool> gLogging{false};
std::atomic<bool> gRefuseTarget{false};

// Takes the lock itself, and the mutex is not recursive, so a caller must not already hold it.
template <typename T>
void Push(std::vector<T>& stack, T value) {
  std::lock_guard<std::mutex> hold(S().lock);
  stack.push_back(std::move(value));
}

// Removes the newest value, whichever object pushed it. Controls of one kind must therefore end in
// the reverse order of their creation, as nested scopes do.
template <typename T>
void Pop(std::vector<T>& stack) {
  std::lock_guard<std::mutex> hold(S().lock);
  if (!stack.empty()) stack.pop_back();
}

}  // namespace

}  // namespace w32::testing::D3D

namespace w32::soft3d {

std::atomic<int>& Direct3DCount() {
  static std::atomic<int> count{0};
  return count;
}
std::atomic<int>& DeviceCount() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace w32::soft3d

namespace w32::testing::D3D {

FailQueryInterface::FailQueryInterface(HRESULT result) { Push(S().queryInterface, result); }
FailQueryInterface::~FailQueryInterface() { Pop(S().queryInterface); }
FailCreateDevice::FailCreateDevice(HRESULT result) { Push(S().createDevice, result); }
FailCreateDevice::~FailCreateDevice() { Pop(S().createDevice); }
FailGetCaps::FailGetCaps(HRESULT result) { Push(S().getCaps, result); }
FailGetCaps::~FailGetCaps() { Pop(S().getCaps); }
Caps::Caps(const CapsValues& values) { Push(S().caps, values); }
Caps::~Caps() { Pop(S().caps); }
// An empty list still counts as an override, since only the stack's size decides whether one is
// set.
TextureFormats::TextureFormats(std::vector<DDPIXELFORMAT> formats) {
  Push(S().formats, std::move(formats));
}
TextureFormats::~TextureFormats() { Pop(S().formats); }
AlphaPalette::AlphaPalette(bool offered) { Push(S().alphaPalette, offered); }
AlphaPalette::~AlphaPalette() { Pop(S().alphaPalette); }

Fail::Fail(Call call, HRESULT result, int count) {
  std::lock_guard<std::mutex> hold(S().lock);
  auto& faults = S().faults;
  slot_ = -1;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (!faults[i].used) {
      slot_ = static_cast<int>(i);
      break;
    }
  }
  if (slot_ < 0) {
    faults.emplace_back();
    slot_ = static_cast<int>(faults.size()) - 1;
  }
  // Overwriting the whole slot also resets the failure count left by an earlier user. With a count
  // of 2, the next two matching calls fail and the third passes.
  faults[static_cast<std::size_t>(slot_)] = FaultSlot{true, call, result, count, 0};
  // Counts living Fail objects, including those whose failures are used up.
  gArmedFaults.fetch_add(1);
}

Fail::~Fail() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().faults[static_cast<std::size_t>(slot_)].used = false;
  gArmedFaults.fetch_sub(1);
}

int Fail::Failures() const {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().faults[static_cast<std::size_t>(slot_)].failures;
}

// Each object remembers the setting it replaced, so nested ones restore correctly when destroyed
// in reverse order.
RefuseRenderTarget::RefuseRenderTarget(bool refuse) {
  std::lock_guard<std::mutex> hold(S().lock);
  previous_ = gRefuseTarget.load();
  gRefuseTarget.store(refuse);
}

RefuseRenderTarget::~RefuseRenderTarget() {
  std::lock_guard<std::mutex> hold(S().lock);
  gRefuseTarget.store(previous_);
}

// All CallLog objects share one log and one switch. Creating a second empties what the first
// gathered, and destroying either stops recording for both.
CallLog::CallLog() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().logging = true;
  gLogging.store(true);
  S().log.clear();
}

CallLog::~CallLog() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().logging = false;
  gLogging.store(false);
  S().log.clear();
}

std::vector<LoggedCall> CallLog::Calls() const {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().log;
}

std::vector<LoggedCall> CallLog::Calls(const std::string& call) const {
  std::lock_guard<std::mutex> hold(S().lock);
  std::vector<LoggedCall> out;
  for (const LoggedCall& c : S().log) {
    if (c.call == call) out.push_back(c);
  }
  return out;
}

void CallLog::Clear() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().log.clear();
}

int LiveDirect3D() { return soft3d::Direct3DCount().load(); }
int LiveDevices() { return soft3d::DeviceCount().load(); }

namespace {
// 0 is S_OK, so an empty stack reads as no fault.
HRESULT Top(const std::vector<HRESULT>& stack) {
  std::lock_guard<std::mutex> hold(S().lock);
  return stack.empty() ? 0 : stack.back();
}
}  // namespace

HRESULT QueryInterfaceFault() { return Top(S().queryInterface); }
HRESULT CreateDeviceFault() { return Top(S().createDevice); }
HRESULT GetCapsFault() { return Top(S().getCaps); }

CapsValues CurrentCaps() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().caps.empty() ? CapsValues{} : S().caps.back();
}

bool AlphaPaletteOffered() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().alphaPalette.empty() ? true : S().alphaPalette.back();
}

// On false, the caller's list is left untouched.
bool TextureFormatsOverride(std::vector<DDPIXELFORMAT>* formats) {
  std::lock_guard<std::mutex> hold(S().lock);
  if (S().formats.empty()) return false;
  *formats = S().formats.back();
  return true;
}

// One call uses up at most one fault, the first match in slot order. If slot 0 holds one failure
// and slot 1 holds -1 for the same call, the first call gets slot 0's result and later ones get
// slot 1's.
HRESULT TakeFault(Call call) {
  if (gArmedFaults.load() == 0) return 0;
  std::lock_guard<std::mutex> hold(S().lock);
  for (FaultSlot& f : S().faults) {
    if (!f.used || f.call != call || f.left == 0) continue;
    if (f.left > 0) --f.left;
    ++f.failures;
    return f.result;
  }
  return 0;
}

bool RenderTargetRefused() {
  return gRefuseTarget.load();
}

bool LogActive() { return gLogging.load(); }

void Log(LoggedCall call) {
  std::lock_guard<std::mutex> hold(S().lock);
  // Checked again under the lock, because the log may have ended since the caller asked LogActive.
  // Such a late entry is dropped.
  if (S().logging) S().log.push_back(std::move(call));
}

}  // namespace w32::testing::D3D

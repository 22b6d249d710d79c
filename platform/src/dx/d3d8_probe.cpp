// "d3d8.dll": the Direct3D 8 object as far as it reads the adapter's identity. The module is
// not among the built-in ones; testing::D3D8::Present registers it, so that a program probing
// for Direct3D 8 normally finds no such library and falls back to DirectDraw's identifier.

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dx/d3d8.h"
#include "platform/src/dx/Adapter.h"
#include "platform/src/modules/ModuleTable.h"
#include "platform/testing/faults_d3d.h"

namespace w32::dx {
namespace {

constexpr const char* kModuleName = "d3d8.dll";

struct ProbeState {
  std::mutex lock;
  std::vector<testing::AdapterIdentity> identities;  // one per living Present
  std::vector<HRESULT> failures;
};

ProbeState& State() {
  static auto* state = new ProbeState;  // objects may be released after the test's end
  return *state;
}

std::atomic<int>& LiveCount() {
  static std::atomic<int> count{0};
  return count;
}

class Direct3D8 final : public IDirect3D8 {
 public:
  Direct3D8() { ++LiveCount(); }

  HRESULT QueryInterface(REFIID, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER8* identifier) override {
    if (identifier == nullptr || adapter != D3DADAPTER_DEFAULT ||
        (flags & ~D3DENUM_NO_WHQL_LEVEL) != 0) {
      return D3DERR_INVALIDCALL;
    }
    testing::AdapterIdentity identity;
    {
      ProbeState& s = State();
      std::lock_guard guard(s.lock);
      if (!s.failures.empty()) return s.failures.back();
      // Present is gone but an object made under it lives on: it keeps answering the layer's
      // identity rather than an empty one.
      identity = s.identities.empty() ? CurrentAdapterIdentity() : s.identities.back();
    }
    *identifier = D3DADAPTER_IDENTIFIER8{};
    CopyIdentityText(identity.driver, identifier->Driver, sizeof identifier->Driver);
    CopyIdentityText(identity.description, identifier->Description,
                     sizeof identifier->Description);
    identifier->DeviceIdentifier = identity.guid;
    return D3D_OK;
  }

 private:
  ~Direct3D8() { --LiveCount(); }
  std::atomic<ULONG> refs_{1};
};

}  // namespace
}  // namespace w32::dx

namespace w32 {

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new dx::Direct3D8();
}

}  // namespace w32

namespace w32::testing::D3D8 {

Present::Present(AdapterIdentity identity) {
  {
    dx::ProbeState& s = dx::State();
    std::lock_guard guard(s.lock);
    s.identities.push_back(std::move(identity));
  }
  LPDIRECT3DCREATE8 create = Direct3DCreate8;
  detail::AddModuleDefinition(detail::ModuleDefinition{
      dx::kModuleName, {{"Direct3DCreate8", reinterpret_cast<FARPROC>(create)}}});
}

Present::~Present() {
  detail::RemoveAddedModule(dx::kModuleName);
  dx::ProbeState& s = dx::State();
  std::lock_guard guard(s.lock);
  s.identities.pop_back();
}

FailAdapterIdentifier::FailAdapterIdentifier(HRESULT result) {
  dx::ProbeState& s = dx::State();
  std::lock_guard guard(s.lock);
  s.failures.push_back(result);
}

FailAdapterIdentifier::~FailAdapterIdentifier() {
  dx::ProbeState& s = dx::State();
  std::lock_guard guard(s.lock);
  s.failures.pop_back();
}

int LiveObjects() { return dx::LiveCount().load(); }

}  // namespace w32::testing::D3D8

// The Direct3D 8 probe module: absent until a test registers it, then an object that reports the
// adapter's identity within fixed fields, is released, and leaves the module freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dx/d3d8.h"
#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"

namespace {

using namespace w32;
namespace wt = w32::testing;
namespace D3D8 = w32::testing::D3D8;

constexpr GUID kOtherGuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// What a program does to read the identity: load, create, ask, release, free.
struct Probe {
  // Stays E_FAIL when the module, the export or the object is missing, which tells that case from
  // a refusal by the device itself.
  HRESULT result = E_FAIL;
  // Zeroed, so a description running past its field would show up as a nonzero VendorId.
  D3DADAPTER_IDENTIFIER8 id{};
};

Probe RunProbe(UINT adapter = D3DADAPTER_DEFAULT) {
  Probe probe;
  HMODULE module = LoadLibraryA("d3d8.dll");
  if (module == nullptr) return probe;
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(GetProcAddress(module, "Direct3DCreate8"));
  if (create != nullptr) {
    if (IDirect3D8* d3d = create(D3D_SDK_VERSION)) {
      probe.result = d3d->GetAdapterIdentifier(adapter, D3DENUM_NO_WHQL_LEVEL, &probe.id);
      // The object goes before the module that made it; after FreeLibrary its code may no longer
      // be called.
      d3d->Release();
    }
  }
  // Reached without an export or an object too, so a successful load is matched by one free.
  FreeLibrary(module);
  return probe;
}

TEST(D3D8Probe, AbsentUnlessATestRegistersIt) {
  EXPECT_EQ(LoadLibraryA("d3d8.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  {
    D3D8::Present present;
    // Another spelling of the name than the loads around it: the lookup ignores case, as on
    // Windows.
    HMODULE module = LoadLibraryA("D3D8.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "Direct3DCreate8"), nullptr);
    FreeLibrary(module);
  }
  EXPECT_EQ(LoadLibraryA("d3d8.dll"), nullptr);
}

// With no identity given the probe names the same adapter as DirectDraw's device identifier.
TEST(D3D8Probe, DefaultIdentityIsDirectDrawsAndEverythingIsLetGo) {
  D3D8::Present present;
  const Probe probe = RunProbe();
  ASSERT_EQ(probe.result, D3D_OK);
  // RunProbe has returned, so anything still counted here is something it left behind.
  EXPECT_EQ(D3D8::LiveObjects(), 0);
  EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 0);

  void* object = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
  auto* dd = static_cast<IDirectDraw7*>(object);
  DDDEVICEIDENTIFIER2 dd_id{};
  ASSERT_EQ(dd->GetDeviceIdentifier(&dd_id, 0), DD_OK);
  dd->Release();

  EXPECT_STREQ(probe.id.Description, kSoftwareAdapterDescription);
  EXPECT_STREQ(probe.id.Description, dd_id.szDescription);
  EXPECT_STREQ(probe.id.Driver, dd_id.szDriver);
  EXPECT_TRUE(probe.id.DeviceIdentifier == dd_id.guidDeviceIdentifier);
  // A null module handle asks for the running program's own path, which is what the driver field
  // is expected to hold.
  char program[MAX_DEVICE_IDENTIFIER_STRING] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  EXPECT_STREQ(probe.id.Driver, program);
  EXPECT_EQ(probe.id.Driver[0], '/');
}

TEST(D3D8Probe, GivenIdentityFillsFieldsAndLongTextsStayWithinThem) {
  struct Case {
    const char* name;
    std::size_t length;
    // Whether a zero byte is expected inside the field: 12 characters leave room for one, a text
    // as long as the field does not.
    bool terminated;
  };
  const Case cases[] = {
      {"short", 12, true},
      {"one short of the field", MAX_DEVICE_IDENTIFIER_STRING - 1, true},
      {"exactly the field", MAX_DEVICE_IDENTIFIER_STRING, false},
      {"longer than the field", 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string description(c.length, 'd');
    const std::string driver(c.length, 'v');
    // Different letters for the two texts, so that swapped fields would fail.
    D3D8::Present present(wt::AdapterIdentity{kOtherGuid, driver, description});
    const Probe probe = RunProbe();
    ASSERT_EQ(probe.result, D3D_OK);
    EXPECT_TRUE(probe.id.DeviceIdentifier == kOtherGuid);
    const std::size_t kept = std::min<std::size_t>(c.length, MAX_DEVICE_IDENTIFIER_STRING);
    // Compared by count, since a full field has no terminator and reading it as a C string would
    // run on past its end.
    EXPECT_EQ(std::string(probe.id.Description, kept), description.substr(0, kept));
    EXPECT_EQ(std::string(probe.id.Driver, kept), driver.substr(0, kept));
    EXPECT_EQ(std::memchr(probe.id.Description, 0, sizeof probe.id.Description) != nullptr,
              c.terminated);
    // The field after the description is untouched by an over-long text.
    EXPECT_EQ(probe.id.VendorId, 0u);
  }
}

TEST(D3D8Probe, OnlyVersion220AndAdapterZeroAnswer) {
  D3D8::Present present;
  HMODULE module = LoadLibraryA("d3d8.dll");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(GetProcAddress(module, "Direct3DCreate8"));
  ASSERT_NE(create, nullptr);
  // Both neighbours of 220 and both ends of the range, so a check for "at least" or "at most"
  // would fail.
  for (UINT version : {0u, 120u, 219u, 221u, 0xFFFFFFFFu}) {
    EXPECT_EQ(create(version), nullptr) << version;
  }
  EXPECT_EQ(D3D8::LiveObjects(), 0);

  IDirect3D8* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(D3D8::LiveObjects(), 1);
  D3DADAPTER_IDENTIFIER8 id{};
  EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(d3d->GetAdapterIdentifier(1, D3DENUM_NO_WHQL_LEVEL, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, nullptr), D3DERR_INVALIDCALL);
  {
    D3D8::FailAdapterIdentifier fail(E_OUTOFMEMORY);
    // A nonzero pattern, so that even clearing the fields on failure would be noticed.
    std::memset(&id, 0x5A, sizeof id);
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), E_OUTOFMEMORY);
    // A failed call leaves the caller's fields alone.
    EXPECT_EQ(static_cast<unsigned char>(id.Description[0]), 0x5Au);
  }
  EXPECT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  // Starts non-null to prove that the refused query sets it to null.
  void* other = &id;
  EXPECT_EQ(d3d->QueryInterface(IID_IDirectDraw7, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  EXPECT_EQ(d3d->AddRef(), 2u);
  EXPECT_EQ(d3d->Release(), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(D3D8::LiveObjects(), 0);
  // Releasing the last object does not undo the load; that takes the FreeLibrary below.
  EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 1);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 0);
}

TEST(D3D8Probe, ARemovedExportOrModuleIsAFailedProbe) {
  D3D8::Present present;
  {
    wt::RemoveExport gone("d3d8.dll", "Direct3DCreate8");
    EXPECT_EQ(RunProbe().result, E_FAIL);
  }
  {
    // Here the load itself fails, whereas above the module loads and the export lookup comes back
    // null.
    wt::RemoveModule gone("d3d8.dll");
    EXPECT_EQ(RunProbe().result, E_FAIL);
  }
  EXPECT_EQ(RunProbe().result, D3D_OK);
  EXPECT_EQ(RunProbe(1).result, D3DERR_INVALIDCALL);
  // Three of the four probes loaded the module, and each of them freed it again.
  EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 0);
}

}  // namespace

#pragma once
// The 3D hardware test's tests: an application with a registry key, demo state and a demo
// stream of its own; a scratch current folder for card lists, a registry kept under it, a
// 640 x 480 x 32 desktop, a window and a DirectDraw object to test on.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DTester.h"
#include "platform/testing/faults.h"
#include "platform/w32/registry.h"
#include "platform/w32/user.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/display/DisplayFixture.h"

namespace tester_test {

class TesterApp : public display_test::FakeDisplayApp {
 public:
  bool AutoDetect3D() override { return autoDetect; }
  bool PlayingDemo() override { return playing; }
  std::string RegistryKey() override { return registryKey; }
  // Recording appends "S:<text>" and "B:0"/"B:1"; playback takes the front of `demo` and
  // answers what it holds.
  void RecordOrReplayString(std::string& text) override {
    if (playing && !demo.empty()) {
      text = demo.front().substr(2);
      demo.pop_front();
    } else if (recording) {
      demo.push_back("S:" + text);
    }
  }
  void RecordOrReplayBool(bool& flag) override {
    if (playing && !demo.empty()) {
      flag = demo.front() == "B:1";
      demo.pop_front();
    } else if (recording) {
      demo.push_back(flag ? "B:1" : "B:0");
    }
  }

  bool autoDetect = false;
  bool playing = false;
  bool recording = false;
  std::string registryKey = "TesterTest";
  std::deque<std::string> demo;
};

// One value of the cache key as stored.
struct CacheValue {
  bool exists = false;
  w32::DWORD type = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const CacheValue&) const = default;
};

inline constexpr char kCacheKey[] = "SOFTWARE\\TesterTest\\Test3D";

inline std::vector<std::uint8_t> GuidBytes(const w32::GUID& g) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(g.Data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(g.Data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(g.Data3 >> (8 * i)));
  for (int i = 0; i < 8; ++i) out.push_back(g.Data4[i]);
  return out;
}

inline std::vector<std::uint8_t> DwordBytes(w32::DWORD v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Text with its terminator, as the cache stores it.
inline std::vector<std::uint8_t> SzBytes(const std::string& text) {
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

class TesterRig {
 public:
  explicit TesterRig(int bits = 32, w32::DWORD red = 0x00FF0000, w32::DWORD green = 0x0000FF00,
                     w32::DWORD blue = 0x000000FF)
      : registry((scratch.Path() / "config").string()), desktop(bits, red, green, blue) {
    host.SetDesktop(w32::RECT{0, 0, 640, 480}, w32::RECT{0, 0, 640, 480});
    w32::WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &w32::DefWindowProcA;
    windowClass.lpszClassName = "TesterTest";
    w32::RegisterClassA(&windowClass);
    window = w32::CreateWindowExA(0, "TesterTest", "tester", w32::WS_POPUP | w32::WS_VISIBLE, 0,
                                  0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    void* object = nullptr;
    if (w32::DirectDrawCreateEx(nullptr, &object, w32::IID_IDirectDraw7, nullptr) == w32::DD_OK) {
      dd = static_cast<w32::IDirectDraw7*>(object);
    }
  }
  ~TesterRig() {
    if (dd != nullptr) dd->Release();
    if (window != nullptr) w32::DestroyWindow(window);
  }
  TesterRig(const TesterRig&) = delete;
  TesterRig& operator=(const TesterRig&) = delete;

  // A whole test on the rig's DirectDraw object (or none).
  std::unique_ptr<Wexo::D3DTester> Run(bool withDirectDraw = true) {
    auto tester = std::make_unique<Wexo::D3DTester>(&app);
    tester->SetMemoryLimits(6, 14);
    tester->Run(withDirectDraw ? dd : nullptr, window);
    return tester;
  }

  // A tester set up as far as the checks (false: Setup refused), its device ready.
  std::unique_ptr<Wexo::D3DTester> SetUp() {
    auto tester = std::make_unique<Wexo::D3DTester>(&app);
    tester->SetMemoryLimits(6, 14);
    setUpResult = tester->Setup(dd, window);
    return tester;
  }

  CacheValue Read(const char* name) const {
    CacheValue value;
    w32::HKEY key = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, kCacheKey, 0, w32::KEY_READ, &key) !=
        w32::ERROR_SUCCESS) {
      return value;
    }
    std::vector<std::uint8_t> data(70000);
    w32::DWORD size = static_cast<w32::DWORD>(data.size());
    if (w32::RegQueryValueExA(key, name, nullptr, &value.type, data.data(), &size) ==
        w32::ERROR_SUCCESS) {
      value.exists = true;
      value.bytes.assign(data.begin(), data.begin() + size);
    }
    w32::RegCloseKey(key);
    return value;
  }

  // Writes a value as a hand edit would.
  void Write(const char* name, w32::DWORD type, const std::vector<std::uint8_t>& bytes) const {
    w32::HKEY key = nullptr;
    if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, kCacheKey, 0, nullptr,
                             w32::REG_OPTION_NON_VOLATILE, w32::KEY_ALL_ACCESS, nullptr, &key,
                             nullptr) != w32::ERROR_SUCCESS) {
      return;
    }
    w32::RegSetValueExA(key, name, 0, type, bytes.data(), static_cast<w32::DWORD>(bytes.size()));
    w32::RegCloseKey(key);
  }

  // A valid cache of the default adapter and limits 6 / 14 with this result.
  void WriteCache(const std::string& failure, const std::string& warning) const {
    Write("Version", w32::REG_DWORD, DwordBytes(2));
    Write("MinVidMemory", w32::REG_DWORD, DwordBytes(6));
    Write("RecVidMemory", w32::REG_DWORD, DwordBytes(14));
    Write("DisplayGUID", w32::REG_BINARY,
          GuidBytes(w32::testing::DefaultAdapterIdentity().guid));
    Write("FailureReason", w32::REG_SZ, SzBytes(failure));
    Write("Warning", w32::REG_SZ, SzBytes(warning));
  }

  Wexo::testing::ScratchFolder scratch{"d3dtester"};
  w32::testing::NullHostSession host;
  w32::testing::RegistryFolder registry;
  w32::testing::DesktopFormat desktop;
  TesterApp app;
  w32::HWND window = nullptr;
  w32::IDirectDraw7* dd = nullptr;
  bool setUpResult = false;
};

}  // namespace tester_test

// What the 3D hardware test reads of the machine: the adapter's identity and video memory from
// DirectDraw, the desktop's size and depth from the screen's DC, the system folder, and the
// driver file's write time.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dx/ddraw.h"
#include "platform/testing/faults.h"
#include "platform/w32/files.h"
#include "platform/w32/gdi.h"
#include "platform/w32/kernel.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace w32;
namespace wt = w32::testing;

// Asks the emulated DirectDraw, GDI and kernel calls about the machine and compares the answers
// with the values set for them. Many are set by scoped objects from the testing header: an answer
// changes when such an object is built and falls back when it goes, so the braces in these tests
// decide which value is in force. The DirectDraw tests share a fixture that holds one interface,
// and a scoped failure makes a chosen call return an error instead. This GUID merely has to differ
// from the standard adapter's.
constexpr GUID kOtherGuid = {0xA1A2A3A4, 0xB1B2, 0xC1C2, {1, 2, 3, 4, 5, 6, 7, 8}};

class DirectDrawObject : public ::testing::Test {
 protected:
  void SetUp() override {
    void* object = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    dd_ = static_cast<IDirectDraw7*>(object);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the pointer can still be
    // null here.
    if (dd_ != nullptr) dd_->Release();
  }
  HRESULT Memory(DWORD* total, DWORD* free) {
    DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    return dd_->GetAvailableVidMem(&caps, total, free);
  }
  IDirectDraw7* dd_ = nullptr;
};

TEST_F(DirectDrawObject, IdentityFollowsItsOverrideAndCanFail) {
  DDDEVICEIDENTIFIER2 own{};
  ASSERT_EQ(dd_->GetDeviceIdentifier(&own, 0), DD_OK);
  const wt::AdapterIdentity standard = wt::DefaultAdapterIdentity();
  EXPECT_TRUE(own.guidDeviceIdentifier == standard.guid);
  EXPECT_EQ(std::string(own.szDriver), standard.driver);
  EXPECT_STREQ(own.szDescription, kSoftwareAdapterDescription);
  EXPECT_TRUE(std::filesystem::path(own.szDriver).is_absolute());
  {
    // The override reaches dd_, which was created before it, so the identity is looked up at the
    // call and not kept from creation.
    wt::DeviceIdentity other({kOtherGuid, "atidrv.dll", "ATI RADEON 9600"});
    DDDEVICEIDENTIFIER2 id{};
    ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_TRUE(id.guidDeviceIdentifier == kOtherGuid);
    EXPECT_STREQ(id.szDriver, "atidrv.dll");
    EXPECT_STREQ(id.szDescription, "ATI RADEON 9600");
    {
      // A description filling its field has no terminator; the driver field after it is intact.
      wt::DeviceIdentity full({kOtherGuid, "x", std::string(MAX_DDDEVICEID_STRING + 40, 'R')});
      ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
      // memchr stops at the field's size; a string function would run past it, since the 40
      // surplus characters leave no zero inside.
      EXPECT_EQ(std::memchr(id.szDescription, 0, sizeof id.szDescription), nullptr);
      EXPECT_STREQ(id.szDriver, "x");
    }
    // With the inner override gone the outer one answers again, not the default.
    ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_STREQ(id.szDescription, "ATI RADEON 9600");
  }
  // The count of 1 limits the failure to the first call, so the second one succeeds and gives the
  // standard identity again.
  wt::FailDirectDrawCall fail(wt::DDCall::GetDeviceIdentifier, DDERR_GENERIC, 1);
  // Started after the earlier queries, so it holds just the two calls below; the failed one is
  // logged too, with its error as the result.
  wt::DirectDrawCallLog log;
  DDDEVICEIDENTIFIER2 id{};
  EXPECT_EQ(dd_->GetDeviceIdentifier(&id, 0), DDERR_GENERIC);
  EXPECT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_TRUE(id.guidDeviceIdentifier == standard.guid);
  ASSERT_EQ(log.Calls().size(), 2u);
  EXPECT_EQ(log.Calls()[0].call, "GetDeviceIdentifier");
  EXPECT_EQ(log.Calls()[0].result, DDERR_GENERIC);
}

TEST_F(DirectDrawObject, VideoMemoryFollowsItsOverrideAndCanFail) {
  struct Case {
    DWORD total;
    DWORD expectedFree;
  };
  // In these cases free is the smaller of the total and 192 MB (192 << 20 = 201326592 bytes): a 6
  // MB card reports all 6 MB free, while 0xFFFFFFFF is cut to 192 MB.
  const Case cases[] = {
      {4u << 20, 4u << 20},
      {6u << 20, 6u << 20},
      {0, 0},
      {0xFFFFFFFFu, 192u << 20},
  };
  for (const Case& c : cases) {
    wt::AvailableVideoMemory memory(c.total);
    // Starting from 1 shows that the call writes both values even when the answer is 0.
    DWORD total = 1, free = 1;
    ASSERT_EQ(Memory(&total, &free), DD_OK);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(free, c.expectedFree);
  }
  DWORD total = 0, free = 0;
  ASSERT_EQ(Memory(&total, &free), DD_OK);
  // The last override ended with the loop, so the default card is back: 256 MB in all, 192 MB
  // free.
  EXPECT_EQ(total, 256u << 20);
  EXPECT_EQ(free, 192u << 20);
  {
    wt::FailDirectDrawCall fail(wt::DDCall::GetAvailableVidMem, DDERR_NODIRECTDRAWHW);
    total = free = 7;
    EXPECT_EQ(Memory(&total, &free), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(total, 7u);
  }
  EXPECT_EQ(Memory(&total, nullptr), DD_OK);
}

// The default driver is the program file; its write time lies after 2001, so without card lists
// the emulated card counts as a current one.
TEST(DriverFile, TheProgramIsReadableAndWrittenAfter2001) {
  const wt::AdapterIdentity standard = wt::DefaultAdapterIdentity();
  HANDLE file = CreateFileA(standard.driver.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  SYSTEMTIME time{};
  ASSERT_TRUE(FileTimeToSystemTime(&written, &time));
  EXPECT_GE(time.wYear, 2002);
}

TEST(ScreenDC, AnswersTheDesktopsSizeAndDepth) {
  wt::NullHostSession session;
  struct Case {
    const char* name;
    int width;
    int height;
    int bits;
    DWORD red, green, blue;
  };
  // 565 gives green six bits (0x07E0), 555 gives it five (0x03E0) and leaves the top bit unused,
  // yet both must report 16 bits per pixel.
  const Case cases[] = {
      {"32-bit", 640, 480, 32, 0xFF0000, 0xFF00, 0xFF},
      {"565", 800, 600, 16, 0xF800, 0x07E0, 0x001F},
      {"555", 1024, 768, 16, 0x7C00, 0x03E0, 0x001F},
      {"24-bit", 1280, 1024, 24, 0xFF0000, 0xFF00, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.SetDesktop(RECT{0, 0, c.width, c.height}, RECT{0, 0, c.width, c.height});
    wt::DesktopFormat format(c.bits, c.red, c.green, c.blue);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), c.width);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), c.height);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.bits);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The handle is gone once released.
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0);
  }
  {
    wt::DesktopDepth depth(8);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    ReleaseDC(nullptr, screen);
  }
  // A memory DC is no screen: it has no size.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 0);
  DeleteDC(memory);
}

TEST(SystemDirectory, IsTheProgramsFolderUnlessATestPointsItElsewhere) {
  char program[4096] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  const std::string folder = std::filesystem::path(program).parent_path().string();

  char buffer[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  // On success the length leaves out the terminator, for a short buffer it counts it: a folder of
  // 259 characters fits into MAX_PATH (260), while one of 260 gives 261.
  if (folder.size() < MAX_PATH) {
    ASSERT_EQ(length, folder.size());
    EXPECT_EQ(std::string(buffer), folder);
  } else {
    EXPECT_EQ(length, folder.size() + 1);
  }

  Wexo::testing::ScratchFolder scratch("wexo-sysdir");
  const std::string test = scratch.Path().string();
  plat::testing::SystemDirectory pointed(test);
  // Too small a buffer (or none) asks for the size with the terminator and writes nothing.
  char small[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(GetSystemDirectoryA(small, 4), test.size() + 1);
  EXPECT_EQ(std::string(small, 4), "keep");
  EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), test.size() + 1);
  // The boundary: for a path of 20 characters a 20-byte buffer is one short and gives 21, and a
  // 21-byte buffer succeeds and gives 20.
  EXPECT_EQ(GetSystemDirectoryA(buffer, static_cast<UINT>(test.size())), test.size() + 1);
  ASSERT_EQ(GetSystemDirectoryA(buffer, static_cast<UINT>(test.size() + 1)), test.size());
  EXPECT_EQ(std::string(buffer), test);

  // A bare driver name found there, through the path resolver (its case need not match).
  Wexo::testing::WriteFileBytes(scratch.Path() / "Drv9600.dll", "driver");
  const std::string path = std::string(buffer) + "/DRV9600.DLL";
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME written{};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
}

}  // namespace

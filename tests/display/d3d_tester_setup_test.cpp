// The 3D hardware test as a whole: the first run and the cache it leaves, cache entries edited
// or stale, the adapter's identity, video memory, the card lists, refused set-up steps, demo
// playback and recording, and the display's decision from the results.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt.h"
#include "tests/display/d3d_tester_rig.h"

namespace {

using tester_test::CacheValue;
using tester_test::DwordBytes;
using tester_test::GuidBytes;
using tester_test::SzBytes;
using tester_test::TesterRig;
namespace wt = w32::testing;
namespace D3D = w32::testing::D3D;
namespace D3D8 = w32::testing::D3D8;

// Follows a whole 3D test from the adapter's identity and video memory, through set-up and the
// checks, to the result kept in the registry and the display's choice of 3D. Most tests walk a
// table of cases, build a new TesterRig for a case, arrange its registry values, files or faults,
// and then call Run. Later runs on the same rig see the cache left by earlier ones, so the order
// of runs matters. Faults last as long as their object, and the blocks inside the tests end them
// on purpose. The last tests go through DDInterface, which turns the tester's three results into
// its 3D setting.
constexpr w32::GUID kOtherGuid = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Flattens the cache into text so that two snapshots can be compared in one step. A missing value
// becomes its name followed by \":0:0:\", and the bytes keep their NULs, so changes of presence,
// type or content all show.
std::vector<std::string> AllCacheValues(const TesterRig& rig) {
  std::vector<std::string> out;
  for (const char* name :
       {"Version", "MinVidMemory", "RecVidMemory", "DisplayGUID", "FailureReason", "Warning"}) {
    const CacheValue v = rig.Read(name);
    out.push_back(std::string(name) + ":" + std::to_string(v.exists) + ":" +
                  std::to_string(v.type) + ":" + std::string(v.bytes.begin(), v.bytes.end()));
  }
  return out;
}

// Counts the calls made since the log was built. A run that trusts its cache gives 0, which is how
// the tests tell it from one that really drew.
int DevicesCreated(const D3D::CallLog& log) {
  return static_cast<int>(log.Calls("CreateDevice").size());
}

// The last write time of a file, set to noon of 1 June of `year` (UTC).
void SetFileYear(const std::string& path, int year) {
  std::tm date{};
  // The tm structure counts years from 1900 and months from 0, so 2002 is stored as 102 and June
  // as 5.
  date.tm_year = year - 1900;
  date.tm_mon = 5;
  date.tm_mday = 1;
  date.tm_hour = 12;
  // timegm reads the date as UTC whatever the machine's zone is. With a day in the middle of the
  // year, the year stays the same even if it is read back in local time.
  const std::time_t when = timegm(&date);
  // utimensat takes the access time first and the modification time second; both are set alike.
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(D3DTesterRun, FirstRunPassesAndASecondTrustsTheCache) {
  TesterRig rig;
  {
    D3D::CallLog log;
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
    EXPECT_TRUE(tester->mFirstTest);
    // A first test also asks for the stored 3D setting to be erased; the cached run below asks for
    // neither.
    EXPECT_TRUE(tester->mEraseIs3DSetting);
    EXPECT_EQ(DevicesCreated(log), 1);
    EXPECT_EQ(tester->mDescription, w32::kSoftwareAdapterDescription);
  }
  EXPECT_EQ(rig.Read("Version"), (CacheValue{true, w32::REG_DWORD, DwordBytes(2)}));
  EXPECT_EQ(rig.Read("MinVidMemory"), (CacheValue{true, w32::REG_DWORD, DwordBytes(6)}));
  EXPECT_EQ(rig.Read("RecVidMemory"), (CacheValue{true, w32::REG_DWORD, DwordBytes(14)}));
  EXPECT_EQ(rig.Read("DisplayGUID"),
            (CacheValue{true, w32::REG_BINARY, GuidBytes(wt::DefaultAdapterIdentity().guid)}));
  EXPECT_EQ(rig.Read("FailureReason"), (CacheValue{true, w32::REG_SZ, SzBytes("")}));
  EXPECT_EQ(rig.Read("Warning"), (CacheValue{true, w32::REG_SZ, SzBytes("")}));
  // Counted after the block has destroyed the tester, so nothing of the test's device may outlive
  // it.
  EXPECT_EQ(D3D::LiveDevices(), 0);
  EXPECT_EQ(D3D::LiveDirect3D(), 0);

  // The snapshot and the surface count are taken between the two runs, and the new log starts
  // empty, so what follows concerns the second run alone.
  const std::vector<std::string> cache = AllCacheValues(rig);
  const int surfaces = wt::LiveDirectDrawSurfaces();
  D3D::CallLog log;
  auto second = rig.Run();
  EXPECT_EQ(DevicesCreated(log), 0);
  // Trusting the cache means no Direct3D call whatever, not merely no new device.
  EXPECT_EQ(log.Calls().size(), 0u);
  EXPECT_EQ(second->mFailureReason, "");
  EXPECT_EQ(second->mWarning, "");
  EXPECT_FALSE(second->mFirstTest);
  EXPECT_FALSE(second->mEraseIs3DSetting);
  EXPECT_EQ(AllCacheValues(rig), cache);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces);
}

// A cache is trusted if its six values are present with the right type, size and contents, and it
// holds no failure. A valid cache with a failure is tested again but is no longer a first test; a
// broken or foreign one counts as if there were none. Every row expects a passing run in the end,
// so the cache is repaired each time.
TEST(D3DTesterRun, CacheEntriesDecideWhetherTheTestRunsAgain) {
  struct Case {
    const char* name;
    std::function<void(const TesterRig&)> edit;
    bool devices;  // the set-up and checks ran
    bool firstTest;
    const char* warning;
  };
  // One case below captures this text by reference, so it must be declared before the table and
  // outlive it.
  const std::string longText(5000, 'x');
  const Case cases[] = {
      // Stored with a second terminator: the rewrite shows as the value's usual form.
      {"valid pass keeps its warning and is written again",
       [](const TesterRig& r) {
         r.WriteCache("", "Old warning.");
         // The length of 13 is given because the text would otherwise end at its inner NUL.
         // SzBytes adds another, so 14 bytes are stored, and the check further down expects the
         // usual 13.
         r.Write("Warning", w32::REG_SZ, SzBytes(std::string("Old warning.\0", 13)));
       },
       false, false, "Old warning."},
      {"cached failure is tested again",
       [](const TesterRig& r) { r.WriteCache("Alpha blend Not Supported", ""); }, true, false, ""},
      {"other adapter",
       [](const TesterRig& r) {
         // The warning \"w\" is a marker: had the spoilt cache been believed, it would turn up in
         // the result, where an empty warning is expected.
         r.WriteCache("", "w");
         r.Write("DisplayGUID", w32::REG_BINARY, GuidBytes(kOtherGuid));
       },
       true, true, ""},
      {"other minimum",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         // The rig tests with limits 6 and 14. A result reached with a minimum of 7 says nothing
         // about these and is dropped, as is a recommendation of 15 in the next case.
         r.Write("MinVidMemory", w32::REG_DWORD, DwordBytes(7));
       },
       true, true, ""},
      {"other recommendation",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         r.Write("RecVidMemory", w32::REG_DWORD, DwordBytes(15));
       },
       true, true, ""},
      {"version 3",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         // The version must be exactly 2; a higher number is refused too.
         r.Write("Version", w32::REG_DWORD, DwordBytes(3));
       },
       true, true, ""},
      {"version as text",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         // The text has the right digit but the wrong registry type, and the type is checked as
         // well.
         r.Write("Version", w32::REG_SZ, SzBytes("2"));
       },
       true, true, ""},
      {"15-byte GUID",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         auto bytes = GuidBytes(wt::DefaultAdapterIdentity().guid);
         bytes.pop_back();
         r.Write("DisplayGUID", w32::REG_BINARY, bytes);
       },
       true, true, ""},
      {"17-byte GUID",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         auto bytes = GuidBytes(wt::DefaultAdapterIdentity().guid);
         // The first 16 bytes still match the adapter, so this entry is refused for its length
         // alone.
         bytes.push_back(0);
         r.Write("DisplayGUID", w32::REG_BINARY, bytes);
       },
       true, true, ""},
      {"failure reason as a number",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         r.Write("FailureReason", w32::REG_DWORD, DwordBytes(0));
       },
       true, true, ""},
      {"unterminated warning",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         // A registry string may lack its terminator. Such a value is refused, not read as \"ab\".
         r.Write("Warning", w32::REG_SZ, {'a', 'b'});
       },
       true, true, ""},
      {"warning longer than its buffer",
       [&longText](const TesterRig& r) {
         r.WriteCache("", "w");
         r.Write("Warning", w32::REG_SZ, SzBytes(longText));
       },
       true, true, ""},
      {"warning missing",
       [](const TesterRig& r) {
         r.WriteCache("", "w");
         w32::HKEY key = nullptr;
         w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, tester_test::kCacheKey, 0,
                            w32::KEY_ALL_ACCESS, &key);
         // One missing value is enough to make the whole cache invalid, even with the other five
         // in order.
         w32::RegDeleteValueA(key, "Warning");
         w32::RegCloseKey(key);
       },
       true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    c.edit(rig);
    D3D::CallLog log;
    auto tester = rig.Run();
    EXPECT_EQ(DevicesCreated(log) > 0, c.devices);
    EXPECT_EQ(tester->mFirstTest, c.firstTest);
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, c.warning);
    // Whatever was there, the cache now holds this run's valid result.
    EXPECT_EQ(rig.Read("DisplayGUID").bytes, GuidBytes(wt::DefaultAdapterIdentity().guid));
    EXPECT_EQ(rig.Read("Warning"), (CacheValue{true, w32::REG_SZ, SzBytes(c.warning)}));
    // A second run on the same rig proves the repair: it finds a valid cache and is no longer a
    // first test.
    auto again = rig.Run();
    EXPECT_FALSE(again->mFirstTest);
  }
}

TEST(D3DTesterRun, WithoutAWritableKeyEveryRunIsAFirstTestAndNothingIsWritten) {
  TesterRig rig;
  {
    wt::FailRegistryWrite refused;
    // Taken once writing is already refused, so that the comparison after the loop covers both
    // runs.
    const int writes = wt::RegistryWriteCount();
    for (int run = 0; run < 2; ++run) {
      D3D::CallLog log;
      auto tester = rig.Run();
      EXPECT_TRUE(tester->mFirstTest);
      EXPECT_EQ(tester->mFailureReason, "");
      // With nothing kept, the second run has to create its device and draw again like the first.
      EXPECT_EQ(DevicesCreated(log), 1);
    }
    EXPECT_EQ(wt::RegistryWriteCount(), writes);
  }
  EXPECT_FALSE(rig.Read("Version").exists);
  // An application without a registry key has no cache either.
  rig.app.registryKey.clear();
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(rig.Run()->mFirstTest);
  EXPECT_FALSE(rig.Read("Version").exists);
}

// The identity is taken from the Direct3D 8 probe if that answers, else from DirectDraw's device
// identifier; if that is refused too, the test fails. The blocks take these sources away one after
// the other on a single rig.
TEST(D3DTesterIdentity, ProbeThenDeviceIdentifierThenNothing) {
  TesterRig rig;
  wt::AdapterIdentity probed;
  probed.guid = kOtherGuid;
  probed.driver = "probe.dll";
  probed.description = std::string(600, 'P');  // fills the field with no terminator
  {
    D3D8::Present present(probed);
    auto tester = rig.Run();
    EXPECT_EQ(tester->mDriver, "probe.dll");
    EXPECT_EQ(tester->mDescription, std::string(w32::MAX_DEVICE_IDENTIFIER_STRING, 'P'));
    // The probe's GUID goes into the cache. When the probe fails in the inner block, the identity
    // changes back to the default one and the stored GUID follows it.
    EXPECT_EQ(rig.Read("DisplayGUID").bytes, GuidBytes(kOtherGuid));
    EXPECT_EQ(w32::testing::D3D8::LiveObjects(), 0);
    // The tester still exists here, so the probe has let go of its objects and its library by
    // itself, not through the tester's destructor.
    EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 0);
    // No card list and a driver that does not exist: the description's words decide.
    EXPECT_EQ(tester->mWarning, "Unsupported video card: " + tester->mDescription);
    {
      D3D8::FailAdapterIdentifier refused;
      auto fallback = rig.Run();
      EXPECT_EQ(fallback->mDescription, w32::kSoftwareAdapterDescription);
      EXPECT_EQ(rig.Read("DisplayGUID").bytes, GuidBytes(wt::DefaultAdapterIdentity().guid));
      EXPECT_EQ(w32::testing::D3D8::LiveObjects(), 0);
      EXPECT_EQ(wt::ModuleReferenceCount("d3d8.dll"), 0);
    }
  }
  {
    // The device identifier's text fields, full and unterminated, are read within their size.
    wt::AdapterIdentity identity = wt::DefaultAdapterIdentity();
    identity.driver = std::string(700, 'd');
    identity.description = std::string(700, 'D');
    wt::DeviceIdentity device(identity);
    auto tester = rig.Run();
    EXPECT_EQ(tester->mDriver, std::string(w32::MAX_DDDEVICEID_STRING, 'd'));
    EXPECT_EQ(tester->mDescription, std::string(w32::MAX_DDDEVICEID_STRING, 'D'));
  }
  {
    wt::FailDirectDrawCall refused(wt::DDCall::GetDeviceIdentifier, w32::DDERR_SURFACEBUSY);
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "DXError - GetDeviceIdentifier: DDERR_SURFACEBUSY");
  }
  {
    wt::RemoveExport missing("ddraw.dll", "DirectDrawCreateEx");
    // Run(false) passes no DirectDraw object, so the tester must look up DirectDrawCreateEx itself
    // and fails here because the export is gone.
    auto tester = rig.Run(false);
    EXPECT_EQ(tester->mFailureReason, "No DirectDrawCreateEx");
  }
  // Without the display's object the test makes its own.
  const int objects = wt::LiveDirectDrawObjects();
  auto own = rig.Run(false);
  EXPECT_EQ(own->mFailureReason, "");
  // The count is already back while the tester is still alive: the object it made for itself is
  // released by the end of the run.
  EXPECT_EQ(wt::LiveDirectDrawObjects(), objects);
}

TEST(D3DTesterMemory, LimitsAgainstTheReportedTotalAndTheDesktop) {
  // The 640 x 480 x 32 desktop adds 1,228,800 bytes.
  struct Case {
    const char* name;
    // Bytes reported as the total, before the desktop is added. With 4 MB the sum is 5,423,104
    // bytes, a little over 5 MB and below the minimum of 6. For 0xFFFFFFFF a 32-bit sum would wrap
    // to 1,228,799, about 1 MB, and a large card would fail.
    w32::DWORD total;
    bool fails;
    const char* failure;
  };
  const Case cases[] = {
      {"4 MB", 4u << 20, false, "Not enough video memory."},
      {"6 MB is 7 in all: low, but the warning is dropped", 6u << 20, false, ""},
      {"a total near 4 GB does not wrap", 0xFFFFFFFFu, false, ""},
      {"the call fails: no warning", 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool reasonBefore : {false, true}) {
      TesterRig rig;
      // Writes this one value and no others, which is not a valid cache but does show that an
      // earlier run left a result.
      if (reasonBefore) rig.Write("FailureReason", w32::REG_SZ, SzBytes("earlier"));
      wt::AvailableVideoMemory memory(c.total);
      std::unique_ptr<wt::FailDirectDrawCall> refused;
      if (c.fails) {
        // Held by a pointer because just one case needs the refusal; it then lasts until the end
        // of the pass, over the whole run.
        refused = std::make_unique<wt::FailDirectDrawCall>(wt::DDCall::GetAvailableVidMem,
                                                           w32::DDERR_SURFACEBUSY);
      }
      D3D::CallLog log;
      auto tester = rig.Run();
      EXPECT_EQ(tester->mFailureReason, c.failure);
      EXPECT_EQ(tester->mWarning, "");
      EXPECT_EQ(rig.Read("FailureReason"), (CacheValue{true, w32::REG_SZ, SzBytes(c.failure)}));
      const bool stoppedEarly = *c.failure != '\0';
      EXPECT_EQ(DevicesCreated(log), stoppedEarly ? 0 : 1);
      if (stoppedEarly) {
        // When memory stops the run, it is a first test only if no FailureReason was stored
        // before. A run that goes on to the checks judges the whole cache instead, and the lone
        // value does not make that valid, so it is a first test either way.
        EXPECT_EQ(tester->mFirstTest, !reasonBefore);
      } else {
        EXPECT_TRUE(tester->mFirstTest);
      }
    }
  }
  // Low memory on a first test: with its warning dropped, detection turns 3D on.
  TesterRig rig;
  rig.app.autoDetect = true;
  wt::AvailableVideoMemory memory(6u << 20);
  Wexo::DDInterface display(&rig.app);
  // The display borrows the rig's object without adding a reference, and the rig releases it in
  // its destructor. The pointer is therefore taken back before the display goes out of scope.
  display.mDD7 = rig.dd;
  EXPECT_TRUE(display.RunD3DTest(rig.window));
  EXPECT_TRUE(display.mIs3D);
  EXPECT_TRUE(display.mD3DTester->mFirstTest);
  display.mDD7 = nullptr;
}

// The banned list is asked first and a match there is final. If an allowed list exists, it alone
// decides, whatever the driver's year or the vendor. Without one, a driver of 2002 or later is
// accepted, and an older or unknown one needs a vendor word in the description.
TEST(D3DTesterCards, ListsAndTheFallbackRule) {
  struct Case {
    const char* name;
    // No value means that the file does not exist, which differs from an empty file: an empty
    // allowed list refuses every card, even with a driver of 2010, while a missing one leaves the
    // choice to the year and the vendor words.
    std::optional<std::string> banned;   // "vhwb.dat"
    std::optional<std::string> allowed;  // "vhw.dat"
    int driverYear;
    const char* description;
    bool supported;
  };
  const Case cases[] = {
      {"banned wins over allowed", "GeForce\n", "geforce\n", 2005, "NVIDIA GeForce4 Ti 4200",
       false},
      {"allowed between blanks", std::nullopt, "   GeForce4   \n", 1999, "NVIDIA GeForce4 Ti 4200",
       true},
      {"allowed list without the card", std::nullopt, "Voodoo\n", 2010, "NVIDIA GeForce4 Ti 4200",
       false},
      {"banned list without the card", "Voodoo\n", std::nullopt, 2002, "Wexo Software 3D", true},
      {"blank lines never match", std::nullopt, "\n   \n\t\n", 2010, "Wexo Software 3D", false},
      {"case ignored, CRLF", std::nullopt, "other\r\nWEXO SOFTWARE\r\n", 0, "Wexo Software 3D", true},
      {"last line without newline", std::nullopt, "other\nsoftware 3d", 0, "Wexo Software 3D", true},
      {"empty allowed list", std::nullopt, "", 2010, "Wexo Software 3D", false},
      {"NUL ends a line's pattern", std::nullopt, std::string("Wexo\0zzz\n", 9), 0,
       "Wexo Software 3D", true},
      {"driver of 2002", std::nullopt, std::nullopt, 2002, "RAGE PRO", true},
      {"driver of 2001", std::nullopt, std::nullopt, 2001, "RAGE PRO", false},
      {"unknown driver year", std::nullopt, std::nullopt, 0, "RAGE PRO", false},
      {"vendor words", std::nullopt, std::nullopt, 1998, "ATI RADEON 9600", true},
      {"ati needs its blank", std::nullopt, std::nullopt, 1998, "Matisse", false},
      {"nvidia in any case", std::nullopt, std::nullopt, 1998, "nVidia thing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wexo::testing::ScratchFolder folder("cards");
    // The names are relative, so the scratch folder must already be the current one when the lists
    // are written.
    if (c.banned) Wexo::testing::WriteFileBytes("vhwb.dat", *c.banned);
    if (c.allowed) Wexo::testing::WriteFileBytes("vhw.dat", *c.allowed);
    Wexo::D3DTester tester;
    // The year is set by hand because IsSupportedCard is called without a run that would look up a
    // driver file.
    tester.mDriverYear = c.driverYear;
    EXPECT_EQ(tester.IsSupportedCard(c.description), c.supported);
  }
  // The lists are looked up by the path resolver, which matches names in any case.
  for (const auto& [name, listed] : {std::pair{"VHWB.DAT", false}, std::pair{"Vhw.Dat", true}}) {
    SCOPED_TRACE(name);
    Wexo::testing::ScratchFolder folder("cards");
    Wexo::testing::WriteFileBytes(name, std::string("Voodoo\nsoftware 3d\n"));
    Wexo::D3DTester tester;
    // A driver of 2010 would be accepted by its year alone, so the two refusals under VHWB.DAT can
    // come only from the list.
    tester.mDriverYear = 2010;
    EXPECT_EQ(tester.IsSupportedCard("Wexo Software 3D"), listed);
    EXPECT_EQ(tester.IsSupportedCard("Voodoo5 5500"), listed);
  }
}

TEST(D3DTesterCards, ListsThatCannotBeReadMatchNothing) {
  Wexo::testing::ScratchFolder folder("cards");
  std::filesystem::create_directory("vhw.dat");
  Wexo::D3DTester tester;
  tester.mDriverYear = 2010;
  // Opened or not, a folder never lists the card; without a readable list the year decides.
  const bool supported = tester.IsSupportedCard("Wexo Software 3D");
  // Whether a folder can be opened as a file depends on the platform, so the test tries it the
  // same way and derives the answer. If it opens, it counts as a list without the card and the
  // card is refused; if not, the year 2010 accepts it.
  std::FILE* probe = plat::fopen("vhw.dat", "r");
  EXPECT_EQ(supported, probe == nullptr);
  if (probe != nullptr) std::fclose(probe);
}

TEST(D3DTesterCards, PatternsOfLongLinesAndLineReading) {
  struct Case {
    const char* name;
    std::string content;
    std::string text;
    bool found;
  };
  // Lines are read in pieces of at most 3999 characters, and each piece is a pattern of its own.
  // This line of 5000 splits exactly where the letter changes: 3999 of a, then 1001 of b.
  const std::string line = std::string(3999, 'a') + std::string(1001, 'b') + "\n";
  const Case cases[] = {
      {"first piece of a 5000-character line", line, std::string(3999, 'a'), true},
      {"second piece of it", line, std::string(1001, 'b'), true},
      {"the second piece is 1001 long", line, std::string(1000, 'b'), false},
      {"the first piece is 3999 long", line, std::string(3998, 'a'), false},
      {"empty file", "", "anything", false},
      {"blank lines only", " \n\t\r\n\n", "anything at all", false},
      {"empty text", "x\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fmemopen works directly on this buffer, so the copy must live until the stream is closed at
    // the end of the pass.
    std::string bytes = c.content;
    // A size of zero is not accepted everywhere, so an empty file is made from a one-byte buffer
    // opened with \"w+\", which truncates it and makes the first read hit the end.
    std::FILE* file = bytes.empty() ? fmemopen(nullptr, 1, "w+")
                                    : fmemopen(bytes.data(), bytes.size(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Wexo::FileHasLineIn(file, c.text), c.found);
    std::fclose(file);
  }
}

// The driver's name is looked up in the system folder and the year of that file's last write is
// used. RAGE PRO has no vendor word that would help it, so the year alone decides whether the
// warning appears.
TEST(D3DTesterCards, DriverYearFromTheSystemFolderAndTheWarning) {
  struct Case {
    const char* name;
    const char* driver;  // as the adapter names it
    int year;            // of the file written in the system folder
    const char* warning;
  };
  const Case cases[] = {
      {"bare name, 2002", "drv.sys", 2002, ""},
      {"bare name, 2001", "drv.sys", 2001, "Unsupported video card: RAGE PRO"},
      {"missing driver", "none.sys", 2005, "Unsupported video card: RAGE PRO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    const std::string system = (rig.scratch.Path() / "system").string();
    Wexo::testing::WriteFileBytes(rig.scratch.Path() / "system" / "drv.sys", std::string("x"));
    // Set after the file is written, as writing would bring the time back to today.
    SetFileYear(system + "/drv.sys", c.year);
    plat::testing::SystemDirectory folder(system);
    wt::AdapterIdentity identity = wt::DefaultAdapterIdentity();
    identity.driver = c.driver;
    identity.description = "RAGE PRO";
    wt::DeviceIdentity device(identity);
    auto tester = rig.Run();
    // In the last case drv.sys from 2005 is there, but the adapter names none.sys. The year must
    // then be 0 and not that of some other file.
    EXPECT_EQ(tester->mDriverYear, std::strcmp(c.driver, "drv.sys") == 0 ? c.year : 0);
    EXPECT_EQ(tester->mWarning, c.warning);
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_TRUE(tester->mFirstTest);
  }
  // A list of the data set's own that does not name the card.
  TesterRig rig;
  // The file goes into the rig's scratch folder, so it can be written only once the rig exists.
  Wexo::testing::WriteFileBytes("vhw.dat", std::string("Some Card\n"));
  auto tester = rig.Run();
  EXPECT_EQ(tester->mWarning, "Unsupported video card: Wexo Software 3D");
}

TEST(D3DTesterSetUp, RefusedStepsGiveTheirReasons) {
  // These capabilities pick the render target out of the surfaces being created, so that the
  // refusal does not hit another one.
  const w32::DWORD targetCaps = w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>()> fault;
    const char* reason;
  };
  // Returns a maker, so the fault starts only when the case is run. The inner lambda copies its
  // arguments because it outlives this call. A skip of 1 lets the first texture through and
  // refuses the second.
  auto dd = [](wt::DDCall call, wt::SurfaceMatch match = wt::SurfaceMatch::Any(), int skip = 0) {
    return [=]() -> std::shared_ptr<void> {
      return std::make_shared<wt::FailDirectDrawCall>(call, w32::DDERR_SURFACEBUSY, 1, match, skip);
    };
  };
  const Case cases[] = {
      {"query", [] { return std::make_shared<D3D::FailQueryInterface>(w32::DDERR_SURFACEBUSY); },
       "DXError - QueryInterface IID_IDirect3D7: DDERR_SURFACEBUSY"},
      {"cooperative level", dd(wt::DDCall::SetCooperativeLevel),
       "DXError - SetCooperativeLevel: DDERR_SURFACEBUSY"},
      {"render target", dd(wt::DDCall::CreateSurface, {targetCaps, 0, 0, 0}),
       "DXError - CreateSurface (Primary): DDERR_SURFACEBUSY"},
      {"device", [] { return std::make_shared<D3D::FailCreateDevice>(); },
       "DXError - CreateDevice: D3DERR_INITFAILED"},
      {"formats",
       [] {
         return std::make_shared<D3D::Fail>(D3D::Call::EnumTextureFormats, w32::DDERR_SURFACEBUSY);
       },
       "DXError - EnumTextureFormats: DDERR_SURFACEBUSY"},
      {"first texture", dd(wt::DDCall::CreateSurface, wt::SurfaceMatch::Texture()),
       "DXError - CreateSurface (TextureSurface1): DDERR_SURFACEBUSY"},
      {"second texture", dd(wt::DDCall::CreateSurface, wt::SurfaceMatch::Texture(), 1),
       "DXError - CreateSurface (TextureSurfacd2): DDERR_SURFACEBUSY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    // Counted with the rig ready and before the run, so that surfaces left over from a
    // half-finished set-up would show as a difference afterwards.
    const int surfaces = wt::LiveDirectDrawSurfaces();
    {
      auto fault = c.fault();
      auto tester = rig.Run();
      EXPECT_EQ(tester->mFailureReason, c.reason);
      EXPECT_TRUE(tester->mFirstTest);
      // A failed set-up is cached like a failed check, with its full text.
      EXPECT_EQ(rig.Read("FailureReason"), (CacheValue{true, w32::REG_SZ, SzBytes(c.reason)}));
    }
    EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces);
    // Wherever set-up stopped, what had been made up to then is gone once the tester is destroyed.
    EXPECT_EQ(D3D::LiveDevices(), 0);
    EXPECT_EQ(D3D::LiveDirect3D(), 0);
    // The failure was cached: it is tested again, as not the first test.
    auto again = rig.Run();
    EXPECT_EQ(again->mFailureReason, "");
    EXPECT_FALSE(again->mFirstTest);
  }
}

TEST(D3DTesterSetUp, TextureFormatsOffered) {
  auto format = [](int textureFormat) {
    w32::DDPIXELFORMAT f{};
    Wexo::MakeTexturePixelFormat(f, textureFormat);
    return f;
  };
  TesterRig rig;
  rig.app.registryKey.clear();  // no cache: every run tests
  {
    // Losing A8R8G8B8 costs a warning as long as A4R4G4B4 is offered, since the checks can be
    // drawn with 16-bit textures. With neither of them, as in the next block, the run fails and
    // keeps the warning beside the failure.
    D3D::TextureFormats offered({format(Wexo::TEXFMT_A4R4G4B4), format(Wexo::TEXFMT_R5G6B5)});
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "A8R8G8B8 texture format not supported.");
    EXPECT_FALSE(Wexo::gD3DTestUseA8R8G8B8);
  }
  {
    D3D::TextureFormats offered({format(Wexo::TEXFMT_R5G6B5)});
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
    EXPECT_EQ(tester->mWarning, "A8R8G8B8 texture format not supported.");
  }
  // The restricted offers ended with their blocks, so the card has its usual formats again. The
  // flag is global and not part of a tester; this run shows that it is set anew and does not stay
  // false.
  auto tester = rig.Run();
  EXPECT_EQ(tester->mWarning, "");
  EXPECT_TRUE(Wexo::gD3DTestUseA8R8G8B8);
}

TEST(D3DTesterDemo, PlaybackTakesTheResultsFromTheDemoAndRecordingWritesThem) {
  TesterRig rig;
  rig.WriteCache("", "cached");
  rig.app.playing = true;
  // Playback takes the entries in this order: failure reason, warning, first-test flag. They
  // differ from the cached warning on purpose, so the source of the results is plain.
  rig.app.demo = {"S:Recorded failure", "S:Recorded warning", "B:1"};
  const int writes = wt::RegistryWriteCount();
  {
    wt::DirectDrawCallLog ddLog;
    D3D::CallLog log;
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "Recorded failure");
    EXPECT_EQ(tester->mWarning, "Recorded warning");
    EXPECT_TRUE(tester->mFirstTest);
    // During playback neither DirectDraw nor Direct3D is touched, and the cache is neither used
    // nor rewritten: the demo alone supplies the results.
    EXPECT_TRUE(ddLog.Calls().empty());
    EXPECT_TRUE(log.Calls().empty());
  }
  EXPECT_EQ(wt::RegistryWriteCount(), writes);
  EXPECT_EQ(rig.Read("Warning").bytes, SzBytes("cached"));

  rig.app.playing = false;
  rig.app.recording = true;
  rig.app.demo.clear();
  {
    // 1 MB plus the desktop's 1.17 MB is below the minimum of 6. The memory is checked even though
    // a passing result is cached, so the run fails in spite of it.
    wt::AvailableVideoMemory memory(1u << 20);
    rig.Run();
  }
  // Recorded in the order that playback reads. The cached warning is gone, and the flag is 0
  // because a FailureReason was already stored.
  const std::deque<std::string> recorded = {"S:Not enough video memory.", "S:", "B:0"};
  EXPECT_EQ(rig.app.demo, recorded);
}

// The display's decision from the three results, through DDInterface::RunD3DTest.
TEST(D3DTesterDecision, DisplayTurns3DOnOrOff) {
  struct Case {
    const char* name;
    bool autoDetect;
    bool stored;  // the 3D choice came from the settings
    bool is3DBefore;
    std::function<void(TesterRig&)> arrange;
    // The expected return value of RunD3DTest: whether a test was made, not whether the card
    // passed.
    bool ran;
    bool is3DAfter;
  };
  auto pass = [](TesterRig&) {};
  auto warnFirst = [](TesterRig&) {
    // An allowed list that names another card gives a warning without a failure, and with no cache
    // present it comes from a first test.
    Wexo::testing::WriteFileBytes("vhw.dat", std::string("Some Card\n"));
  };
  // The same kind of result but out of a valid cache, so the first-test flag is false and 3D stays
  // as it was.
  auto warnCached = [](TesterRig& r) { r.WriteCache("", "cached"); };
  const Case cases[] = {
      {"nothing asks for the test", false, false, true, pass, false, true},
      {"detection, pass", true, false, false, pass, true, true},
      {"detection, first-test warning", true, false, true, warnFirst, true, false},
      {"detection, cached warning leaves 3D", true, false, true, warnCached, true, true},
      {"detection, cached warning, 3D off stays", true, false, false, warnCached, true, false},
      {"settings, pass keeps the choice", false, true, false, pass, true, false},
      {"settings, pass keeps 3D", false, true, true, pass, true, true},
      {"settings, first-test warning", false, true, true, warnFirst, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    // The arrangement needs the rig's scratch folder and registry, and must be done before the
    // display runs its test.
    c.arrange(rig);
    rig.app.autoDetect = c.autoDetect;
    rig.app.stored3D = c.stored;
    Wexo::DDInterface display(&rig.app);
    display.mDD7 = rig.dd;
    display.mIs3D = c.is3DBefore;
    EXPECT_EQ(display.RunD3DTest(rig.window), c.ran);
    EXPECT_EQ(display.mIs3D, c.is3DAfter);
    EXPECT_FALSE(display.RunD3DTest(rig.window)) << "at most once per display";
    display.mDD7 = nullptr;
  }
  // A failure turns 3D off, first test or not.
  for (bool reasonBefore : {false, true}) {
    TesterRig rig;
    // With a reason already stored, the memory failure is not a first test. Unlike a warning, it
    // must turn 3D off all the same.
    if (reasonBefore) rig.Write("FailureReason", w32::REG_SZ, SzBytes("earlier"));
    wt::AvailableVideoMemory memory(1u << 20);
    rig.app.autoDetect = true;
    Wexo::DDInterface display(&rig.app);
    display.mDD7 = rig.dd;
    display.mIs3D = true;
    EXPECT_TRUE(display.RunD3DTest(rig.window));
    EXPECT_FALSE(display.mIs3D);
    display.mDD7 = nullptr;
  }
}

// A first start on this platform: the emulated card passes, detection turns 3D on and the
// renderer sets up; a later display trusts the cache and makes no test device.
TEST(D3DTesterDecision, AutomaticDetectionTurns3DOnAtTheDisplaysSetUp) {
  TesterRig rig;
  rig.app.autoDetect = true;
  {
    D3D::CallLog log;
    Wexo::DDInterface display(&rig.app);
    ASSERT_EQ(display.Init(rig.window, true), Wexo::RESULT_OK) << display.mErrorString;
    EXPECT_TRUE(display.mIs3D);
    ASSERT_NE(display.mD3DTester, nullptr);
    EXPECT_TRUE(display.mD3DTester->mFirstTest);
    EXPECT_EQ(display.mD3DTester->mFailureReason, "");
    EXPECT_EQ(display.mD3DTester->mWarning, "");
    // Checked inside the block, while the display is alive: one device belongs to the finished
    // test and the other to the renderer.
    EXPECT_EQ(DevicesCreated(log), 2) << "the test's device, then the renderer's";
  }
  // A new log starts at zero, so the single device counted below is the second display's own. The
  // rig is kept, and with it the cache that lets this display skip the test.
  D3D::CallLog log;
  Wexo::DDInterface display(&rig.app);
  ASSERT_EQ(display.Init(rig.window, true), Wexo::RESULT_OK) << display.mErrorString;
  EXPECT_TRUE(display.mIs3D);
  EXPECT_FALSE(display.mD3DTester->mFirstTest);
  EXPECT_EQ(DevicesCreated(log), 1) << "the renderer's only";
}

}  // namespace

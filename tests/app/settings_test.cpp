// The application's settings: the key and value names, the framework values and their
// conversions, the unfinished-run marker, screen-saver runs, demo recording and playback, and
// failed writes.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/w32/registry.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::FakeDemo;
using wexo_test::TestApp;

class Settings : public ::testing::Test {
 protected:
  // Apps with the same key share the same stored values, so a test can play several runs in a row
  // by creating one app after another.
  std::unique_ptr<TestApp> NewApp(const std::string& key = "WexoTest") {
    auto app = std::make_unique<TestApp>();
    app->registryKey = key;
    return app;
  }

  // Reads a value straight from the store.
  bool Query(const std::string& key, const std::string& name, w32::DWORD& type,
             std::string& bytes) {
    w32::HKEY handle = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, w32::KEY_READ, &handle) != 0) {
      return false;
    }
    char buffer[256] = {};
    // Holds the buffer's capacity on the way in and the stored length on the way out, which then
    // cuts the bytes to the value's real size. They mean something only when the value was found.
    w32::DWORD size = sizeof(buffer);
    bool found = w32::RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                       reinterpret_cast<w32::BYTE*>(buffer), &size) == 0;
    w32::RegCloseKey(handle);
    bytes.assign(buffer, size);
    return found;
  }

  // Apps are locals of the test bodies, so they are gone before the sandbox and its settings
  // folder are.
  AppSandbox sandbox;
};

TEST_F(Settings, WithoutAKeyNothingIsStoredOrRead) {
  auto app = NewApp("");
  // Counting writes catches one made under some unexpected key, which a look at the stored values
  // would miss.
  const int writes = w32::testing::RegistryWriteCount();
  int value = 0;
  EXPECT_FALSE(app->StoreSettingInt("MusicVolume", 5));
  EXPECT_FALSE(app->StoreSettingString("Name", "text"));
  EXPECT_FALSE(app->LoadSettingInt("MusicVolume", value));
  app->EraseSetting("MusicVolume");
  app->LoadRegistrySettings();
  app->SaveRegistrySettings();
  EXPECT_EQ(w32::testing::RegistryWriteCount(), writes);
  // Loading counts as done even though there was no key to read from.
  EXPECT_TRUE(app->settingsLoaded);
}

TEST_F(Settings, ANameWithABackslashLandsInASubkey) {
  auto app = NewApp();
  // The quotes and the byte outside ASCII have to come back unchanged, which checks the store's
  // escaping along with the subkey.
  ASSERT_TRUE(app->StoreSettingString("Test3D\\RuntimeError", "card \"X\" \xE9"));
  w32::DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(Query("SOFTWARE\\WexoTest\\Test3D", "RuntimeError", type, bytes));
  EXPECT_EQ(type, w32::REG_SZ);
  // The stored text includes its terminating zero, as is usual for REG_SZ, so the expected bytes
  // need one too.
  EXPECT_EQ(bytes, std::string("card \"X\" \xE9") + '\0');
  // The part before the backslash must have become a key: the value may not also appear in the
  // parent.
  EXPECT_FALSE(Query("SOFTWARE\\WexoTest", "RuntimeError", type, bytes));
}

TEST_F(Settings, FrameworkValuesAreReadWithoutLimits) {
  {
    auto writer = NewApp();
    writer->StoreSettingInt("MusicVolume", 57);
    writer->StoreSettingInt("SfxVolume", 250);
    writer->StoreSettingInt("Muted", -3);
    writer->StoreSettingInt("ScreenMode", 2);
    writer->StoreSettingString("PreferredX", "100");
    writer->StoreSettingInt("PreferredY", -40);
    writer->StoreSettingInt("WaitForVSync", 7);
  }
  auto app = NewApp();
  app->LoadRegistrySettings();
  EXPECT_DOUBLE_EQ(app->musicVolume, 0.57);
  // 250 percent is kept as 2.5 and not cut to 1.
  EXPECT_DOUBLE_EQ(app->sfxVolume, 2.5);
  // A negative mute value is the exception to reading values as they are: -3 becomes no mute at
  // all.
  EXPECT_EQ(app->muteCount, 0);
  // A ScreenMode of 2 still means full screen, although saving a full-screen choice writes 1.
  EXPECT_FALSE(app->windowed);
  // Stored as text above, so the number is not accepted and the default of -1 stays. The negative
  // PreferredY has the right type and is kept.
  EXPECT_EQ(app->preferredX, -1);
  EXPECT_EQ(app->preferredY, -40);
  EXPECT_TRUE(app->waitForVSync);
  int found = 0;
  EXPECT_TRUE(app->LoadSettingInt("Musicvolume", found)) << "names ignore letter case";
  EXPECT_EQ(found, 57);
}

// Volumes are kept to the nearest percent: the profile's 0.7 (a float) and a read-back 57 / 100
// both lie a hair below their percent.
TEST_F(Settings, SavingRoundsVolumesAndWritesEveryValue) {
  auto app = NewApp();
  // As a double 0.7f is about 0.69999999, so cutting off the fraction would store 69. In the same
  // way 0.57 * 100 comes out just below 57 and would store 56.
  app->musicVolume = 0.7f;
  app->sfxVolume = 57 / 100.0;
  app->muteCount = 3;
  // All three mutes are automatic, which leaves none of the user's own, so Muted is written as 0.
  app->autoMuteCount = 3;
  app->windowedChoice = false;
  app->preferredX = 12;
  app->customCursors = true;
  app->SaveRegistrySettings();
  struct Expect {
    const char* name;
    int value;
  };
  for (Expect e : {Expect{"MusicVolume", 70}, Expect{"SfxVolume", 57}, Expect{"Muted", 0},
                   Expect{"ScreenMode", 1}, Expect{"PreferredX", 12}, Expect{"PreferredY", -1},
                   Expect{"CustomCursors", 1}, Expect{"InProgress", 0},
                   Expect{"WaitForVSync", 0}}) {
    // A value that no row expects, so a load that leaves it untouched cannot pass for a match.
    int value = -99;
    EXPECT_TRUE(app->LoadSettingInt(e.name, value)) << e.name;
    EXPECT_EQ(value, e.value) << e.name;
  }
  // One value on each side of the rounding limit: 99.4 goes down to 99 and 99.6 goes up to 100.
  app->musicVolume = 0.994;
  app->sfxVolume = 0.996;
  // Two of the three mutes are now the user's own. Muted is a flag, so 1 is written and not 2.
  app->autoMuteCount = 1;
  app->SaveRegistrySettings();
  int percent = 0;
  EXPECT_TRUE(app->LoadSettingInt("MusicVolume", percent));
  EXPECT_EQ(percent, 99);
  EXPECT_TRUE(app->LoadSettingInt("SfxVolume", percent));
  EXPECT_EQ(percent, 100);
  int muted = 0;
  app->LoadSettingInt("Muted", muted);
  EXPECT_EQ(muted, 1) << "mutes of the user's own count";
}

// Every write of the settings file is synced, which on a busy disk takes a good part of a
// second: the settings of the run's end, all of them new, go into one write, and one that fails
// is said as any failed write.
TEST_F(Settings, TheSettingsAreSavedInOneWrite) {
  struct Case {
    const char* what;
    bool failWrites;
    int writes;
    bool said;
  };
  const Case cases[] = {{"a usable folder", false, 1, false}, {"a write the disk refuses", true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own key, so the second starts without the first one's values and really
    // has something new to write.
    auto app = NewApp(std::string("WexoOneWrite") + (c.failWrites ? "Refused" : ""));
    std::optional<w32::testing::FailRegistryWrite> failing;
    // The failure stays in force while this optional holds a value, that is, to the end of this
    // pass of the loop.
    if (c.failWrites) failing.emplace();
    const int writes = w32::testing::RegistryWriteCount();
    ::testing::internal::CaptureStderr();
    app->SaveRegistrySettings();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // A refused write does not raise the count, so the failing case expects no increase.
    EXPECT_EQ(w32::testing::RegistryWriteCount(), writes + c.writes);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(said.rfind("cannot save the settings to ", 0) == 0, c.said) << said;
  }
}

TEST_F(Settings, AnUnfinishedRunIsNoticedAtTheNextStart) {
  {
    auto first = NewApp();
    first->LoadRegistrySettings();
    EXPECT_TRUE(first->lastRunEndedCleanly);
    int marker = 0;
    first->LoadSettingInt("InProgress", marker);
    // Loading sets the marker for the length of the run, and the save that follows clears it. A
    // run that never gets to save leaves the 1 behind.
    EXPECT_EQ(marker, 1);
    first->SaveRegistrySettings();
  }
  {
    auto second = NewApp();
    second->LoadRegistrySettings();
    EXPECT_TRUE(second->lastRunEndedCleanly);
    // Killed: the run's own shutdown never saves.
    second->settingsLoaded = false;
  }
  auto third = NewApp();
  third->LoadRegistrySettings();
  // The second run left its marker at 1, which is the sign the third one reads.
  EXPECT_FALSE(third->lastRunEndedCleanly);
}

TEST_F(Settings, AScreenSaverRunReadsTheMarkerButNeverWritesIt) {
  auto app = NewApp();
  // As if an earlier run had been cut short. The saver run must report that, but must not change
  // the marker for the next normal run.
  app->StoreSettingInt("InProgress", 1);
  const int writes = w32::testing::RegistryWriteCount();
  app->screenSaverMode = true;
  app->LoadRegistrySettings();
  EXPECT_FALSE(app->lastRunEndedCleanly);
  EXPECT_EQ(w32::testing::RegistryWriteCount(), writes);
}

TEST_F(Settings, RecordingKeepsEveryOutcome) {
  auto app = NewApp();
  app->recording = true;
  // Four different bytes make the order visible: the record below holds them lowest first, as 4,
  // 3, 2, 1.
  EXPECT_TRUE(app->StoreSettingInt("A", 0x01020304));
  int value = 0;
  EXPECT_TRUE(app->LoadSettingInt("A", value));
  EXPECT_FALSE(app->LoadSettingInt("Missing", value));
  {
    w32::testing::FailRegistryWrite failing;
    EXPECT_FALSE(app->StoreSettingInt("A", 5));
  }
  // The failed store is recorded too, so playback can give the application the same answer it got
  // at the time.
  EXPECT_EQ(app->fakeDemo().stores, (std::vector<bool>{true, false}));
  ASSERT_EQ(app->fakeDemo().loads.size(), 2u);
  EXPECT_TRUE(app->fakeDemo().loads[0].found);
  EXPECT_EQ(app->fakeDemo().loads[0].type, w32::REG_DWORD);
  EXPECT_EQ(app->fakeDemo().loads[0].bytes, (std::vector<std::uint8_t>{4, 3, 2, 1}));
  EXPECT_FALSE(app->fakeDemo().loads[1].found);
}

TEST_F(Settings, PlaybackWritesNothingAndReadsTheRecordedAnswers) {
  auto app = NewApp();
  app->StoreSettingInt("Is3D", 1);
  app->StoreSettingInt("MusicVolume", 10);
  const int writes = w32::testing::RegistryWriteCount();
  app->playingDemo = true;
  FakeDemo& demo = app->fakeDemo();
  // The answers are used up in order, one per call, whatever name is asked for. The stores and
  // loads below must therefore match these lists in number and sequence.
  demo.storeAnswers = {true, false};
  demo.loadAnswers.push_back({true, w32::REG_DWORD, {40, 0, 0, 0}});
  demo.loadAnswers.push_back({false, 0, {}});
  demo.loadAnswers.push_back({true, w32::REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}});

  // The recorded answer says the store succeeded, but nothing is written: the old 10 is still
  // found after playback.
  EXPECT_TRUE(app->StoreSettingInt("MusicVolume", 77));
  EXPECT_FALSE(app->StoreSettingInt("MusicVolume", 78));
  // Erasing is held back as well; Is3D can still be loaded once playback is off.
  app->EraseSetting("Is3D");
  EXPECT_EQ(w32::testing::RegistryWriteCount(), writes);

  int value = 0;
  // This name was never stored. The 40 comes from the first recorded answer, whose bytes are
  // lowest first.
  EXPECT_TRUE(app->LoadSettingInt("Anything", value));
  EXPECT_EQ(value, 40);
  EXPECT_FALSE(app->LoadSettingInt("MusicVolume", value)) << "recorded as not there";
  std::uint8_t small[4] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(small);
  // The recorded value has 8 bytes and the caller has room for 4. The load fails, reports the size
  // needed and leaves the buffer alone.
  EXPECT_FALSE(app->LoadSetting("Big", type, small, size));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(small[0], 0) << "nothing copied past the caller's room";

  app->playingDemo = false;
  EXPECT_TRUE(app->LoadSettingInt("Is3D", value));
  EXPECT_TRUE(app->LoadSettingInt("MusicVolume", value));
  EXPECT_EQ(value, 10);

  // A window closed by the user ends the replay: writes succeed, reads find nothing.
  app->playingDemo = true;
  // The close takes precedence over the recorded answers, so neither call below needs one in the
  // lists.
  app->closedByUser = true;
  EXPECT_TRUE(app->StoreSettingInt("X", 1));
  EXPECT_FALSE(app->LoadSettingInt("X", value));
}

TEST_F(Settings, AFailedWriteIsReportedAndLeavesTheOldValue) {
  auto app = NewApp();
  ASSERT_TRUE(app->StoreSettingInt("PreferredX", 3));
  {
    w32::testing::FailRegistryWrite failing;
    EXPECT_FALSE(app->StoreSettingInt("PreferredX", 4));
  }
  // A separate app reads the value, so the result comes from the store and not from anything the
  // writing app may have kept.
  auto reader = NewApp();
  int value = 0;
  EXPECT_TRUE(reader->LoadSettingInt("PreferredX", value));
  EXPECT_EQ(value, 3);
}

TEST_F(Settings, SettingsThatCannotBeSavedSayWhereAndWhyInOneLine) {
  // Tests run as root, which writes into read-only folders: these places fail for every user.
  const std::string plainFile = sandbox.scratch.path() + "/plain";
  // The temporary stream closes at the end of the statement, so the file exists before it is used
  // as a folder. A path below a plain file fails even for root.
  std::ofstream(plainFile) << "a file, not a folder";
  const std::string usable = sandbox.scratch.path() + "/usable";
  struct Case {
    const char* name;
    std::string configFolder;
    bool failWrites;
    std::string line;  // empty: saved
  };
  const std::string start = "cannot save the settings to ";
  const Case cases[] = {
      {"no home folder", "", false, start + "~/.config/WexoUnsaved/registry.txt: HOME is not set\n"},
      {"a settings folder below a file", plainFile + "/config", false,
       start + plainFile + "/config/WexoUnsaved/registry.txt: Not a directory\n"},
      {"a write the disk refuses", usable, true,
       start + usable + "/WexoUnsaved/registry.txt: Input/output error\n"},
      {"a usable folder", usable, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the sandbox's settings folder for this pass. The empty path of the first case
    // leaves the home folder as the only choice.
    w32::testing::RegistryFolder folder(c.configFolder);
    std::optional<w32::testing::FailRegistryWrite> failing;
    if (c.failWrites) failing.emplace();
    // Created after the folder and the failure, and so destroyed before them: anything the app
    // still writes on its way out meets the same conditions.
    auto app = NewApp("WexoUnsaved");
    ::testing::internal::CaptureStderr();
    app->LoadRegistrySettings();
    app->SaveRegistrySettings();
    app->SaveRegistrySettings();
    const bool stored = app->StoreSettingInt("PreferredX", 4);
    // One load, two saves and a store all run into the same trouble, yet the captured text must be
    // exactly one line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    // The message is given once, but the failure itself is still returned to the caller.
    EXPECT_EQ(stored, c.line.empty());
  }
}

TEST_F(Settings, TheLocalizedRegistryKeyReplacesTheGivenOne) {
  auto app = NewApp("Given");
  // Set before loading, because that is when the localized key takes the place of the given one.
  app->SetString("RegistryKey", L"Localized");
  app->LoadRegistrySettings();
  EXPECT_EQ(app->registryKey, "Localized");
  w32::DWORD type = 0;
  std::string bytes;
  // The marker written during loading already lies under the new key, so the switch comes before
  // the first write.
  EXPECT_TRUE(Query("SOFTWARE\\Localized", "InProgress", type, bytes));
}

}  // namespace

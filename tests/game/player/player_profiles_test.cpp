// "profile.dat": records at their offsets, the list operations, the repairs of a damaged file,
// the damaged file kept aside before the first save, and saves that are whole or nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/ProblemBoxes.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/ScratchProfile.h"
#include "platform/testing/faults_files.h"
#include "platform/testing/faults_host.h"
#include "platform/testing/faults_kernel.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/PlayerFileFixtures.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;
using plat::testing::FailFileStep;
using plat::testing::FileStep;
using testing::ProfileFields;
using testing::ProfileFileBytes;
using testing::ProfileFileFields;

std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ProfileNames() {
  std::vector<std::string> names;
  for (int i = 0; i < ProfileCount(); ++i) names.emplace_back(ProfileAt(i)->name);
  return names;
}

std::string CurrentName() {
  const PlayerProfile* current = CurrentProfile();
  return current == nullptr ? std::string("(none)") : std::string(current->name);
}

class ProfilesTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearProfiles(); }

  static void WriteProfileFile(const std::vector<std::uint8_t>& bytes) {
    testing::WriteFileBytes(kProfileFileName, bytes);
  }

  testing::ScratchFolder folder_{"wexo-profiles"};
  // The application's way of telling the player; a new one has told nothing yet.
  std::optional<ProblemBoxes> boxes_{std::in_place};
};

TEST_F(ProfilesTest, AFileLoadsInOrderWithItsCurrentProfileAndSavesByteForByte) {
  ProfileFields a{.name = "A", .money = 100};
  a.foundMasks = {{47, 0x80000005u}, {199, 1}};
  a.bought = {47};
  ProfileFields b{.name = "B", .fullScreen = 0, .customCursor = 0, .musicVolume = 0.25f,
                  .soundVolume = 1.0f, .track = 3, .openTrack = 4, .level = 19, .money = 4000000000u,
                  .lives = -2, .openLevel = 7, .stars = 9, .shopLevels = {0, 1, 2, 4},
                  .shopIntro = 3, .shopTutorialShown = 1, .newGame = 0,
                  .keys = {65, 68, 87, 83, 13, -1, 0x7FFFFFFF}};
  const std::vector<std::uint8_t> file =
      ProfileFileBytes({.profiles = {a, b, ProfileFields{.name = "C"}}, .currentName = "B"});
  WriteProfileFile(file);

  ASSERT_TRUE(LoadProfiles());
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(CurrentProfilePosition(), 1);
  EXPECT_EQ(ProfileHeader().count, 3u);
  EXPECT_STREQ(ProfileHeader().currentName, "B");
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kGood);

  const PlayerProfile& loaded = *CurrentProfile();
  EXPECT_EQ(loaded.fullScreen, 0);
  EXPECT_EQ(loaded.musicVolume, 0.25f);
  EXPECT_EQ(loaded.track, 3);
  EXPECT_EQ(loaded.level, 19);
  EXPECT_EQ(loaded.money, 4000000000u);
  EXPECT_EQ(loaded.keys[6], 0x7FFFFFFF);
  const PlayerProfile& first = *ProfileAt(0);
  ASSERT_NE(LevelRecordAt(first, 2, 7), nullptr);
  EXPECT_EQ(LevelRecordAt(first, 2, 7), &first.levelRecords[47]);
  EXPECT_EQ(LevelRecordAt(first, 2, 7)->foundMask, 0x80000005u);
  EXPECT_EQ(LevelRecordAt(first, 2, 7)->bought, 1);
  EXPECT_EQ(LevelRecordAt(first, 9, 19)->foundMask, 1u);
  for (auto [track, level] : {std::pair{10, 0}, {0, 20}, {-1, 0}, {0, -1}}) {
    EXPECT_EQ(LevelRecordAt(first, track, level), nullptr) << track << ", " << level;
  }

  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), file);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{kProfileFileName});
}

TEST_F(ProfilesTest, ANewProfileHoldsTheDefaultsAtEveryOffset) {
  EXPECT_FALSE(LoadProfiles());
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kMissing);
  EXPECT_EQ(CurrentProfile(), nullptr);
  ASSERT_TRUE(CreateProfile("Tom", false, true));
  ASSERT_TRUE(CreateProfile("A name of twenty-five bytes", true, false));
  ASSERT_TRUE(SaveProfiles());
  const std::vector<std::uint8_t> expected = ProfileFileBytes(
      {.profiles = {ProfileFields{.name = "Tom", .fullScreen = 0, .customCursor = 1},
                    ProfileFields{.name = "A name of twenty-fi", .fullScreen = 1, .customCursor = 0}},
       .currentName = "A name of twenty-fi"});
  EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), expected);
}

TEST_F(ProfilesTest, NoProfileSavesAHeaderAlone) {
  EXPECT_FALSE(LoadProfiles());
  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), ProfileFileBytes({}));
}

// Test mode's levels play on a scratch profile held while any of them exists: new-profile values
// each time the first hold starts it, never saved, and the player's profile back after the last.
TEST_F(ProfilesTest, TheScratchProfileStandsInForThePlayersWhileHeldAndNeverReachesTheFile) {
  ASSERT_TRUE(CreateProfile("Tom", false, true));
  CurrentProfile()->money = 500;
  ASSERT_TRUE(SaveProfiles());
  const std::vector<std::uint8_t> saved = testing::ReadFileBytes(kProfileFileName);

  for (int round = 0; round < 2; ++round) {
    HoldScratchProfile();
    ASSERT_NE(&GameProfile(), CurrentProfile()) << round;
    EXPECT_EQ(GameProfile().money, PlayerProfile().money) << round;
    EXPECT_EQ(GameProfile().lives, PlayerProfile().lives) << round;
    GameProfile().money = 999;
    HoldScratchProfile();  // the next level is built while the last one still exists
    EXPECT_EQ(GameProfile().money, 999u) << round;
    SaveGameProgress();
    EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), saved) << round;
    ReleaseScratchProfile();
    EXPECT_EQ(GameProfile().money, 999u) << round;
    ReleaseScratchProfile();
    EXPECT_EQ(&GameProfile(), CurrentProfile()) << round;
    EXPECT_EQ(GameProfile().money, 500u) << round;
    ReleaseScratchProfile();  // one release too many changes nothing
    EXPECT_EQ(&GameProfile(), CurrentProfile()) << round;
  }
}

TEST_F(ProfilesTest, CreatingStopsAtTheMostProfilesAFileIsReadWith) {
  for (std::uint32_t i = 0; i < kMostProfiles; ++i) {
    const std::string name = std::to_string(i);
    ASSERT_TRUE(CreateProfile(name.c_str(), true, true)) << i;
  }
  EXPECT_FALSE(CreateProfile("One more", true, true));
  ASSERT_TRUE(SaveProfiles());
  ClearProfiles();
  ASSERT_TRUE(LoadProfiles());
  EXPECT_EQ(ProfileHeader().count, kMostProfiles);
  EXPECT_EQ(CurrentName(), std::to_string(kMostProfiles - 1));
}

TEST_F(ProfilesTest, CreatingRefusesATakenNameByteForByte) {
  ASSERT_TRUE(CreateProfile("Player", true, true));
  EXPECT_FALSE(CreateProfile("Player", false, false));
  // The cut name is the one compared.
  EXPECT_TRUE(CreateProfile("Nineteen characters", true, true));
  EXPECT_FALSE(CreateProfile("Nineteen characters and more", true, true));
  EXPECT_TRUE(CreateProfile("player", true, true));
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Player", "Nineteen characters", "player"}));
  EXPECT_EQ(CurrentName(), "player");
  EXPECT_EQ(ProfileHeader().count, 3u);
  EXPECT_EQ(ProfileAt(0)->fullScreen, 1);

  int position = -7;
  EXPECT_FALSE(FindProfile("PLAYER", position));
  EXPECT_EQ(position, -7);
  EXPECT_TRUE(FindProfile("Player", position));
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(SelectProfile("Nineteen characters"));
  EXPECT_STREQ(ProfileHeader().currentName, "Nineteen characters");
  EXPECT_FALSE(SelectProfile("nobody"));
  EXPECT_EQ(CurrentProfilePosition(), 1);
}

TEST_F(ProfilesTest, DeletingMakesTheNeighbourCurrent) {
  struct Case {
    std::vector<std::string> profiles;
    std::string deleted;
    std::vector<std::string> left;
    std::string current;
    std::string currentName;  // of the header
  };
  const Case cases[] = {
      {{"A", "B", "C"}, "B", {"A", "C"}, "A", "A"},
      {{"A", "B", "C"}, "A", {"B", "C"}, "B", "B"},
      {{"A", "B", "C"}, "C", {"A", "B"}, "B", "B"},
      {{"A"}, "A", {}, "(none)", "A"},
      {{"A", "B"}, "Z", {"A", "B"}, "B", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted + " of " + std::to_string(c.profiles.size()));
    ClearProfiles();
    for (const std::string& name : c.profiles) ASSERT_TRUE(CreateProfile(name.c_str(), true, true));
    PlayerProfile* kept = ProfileAt(ProfileCount() - 1);
    DeleteProfile(c.deleted.c_str());
    EXPECT_EQ(ProfileNames(), c.left);
    EXPECT_EQ(CurrentName(), c.current);
    EXPECT_STREQ(ProfileHeader().currentName, c.currentName.c_str());
    EXPECT_EQ(ProfileHeader().count, c.left.size());
    // The survivors keep their addresses.
    if (c.deleted != c.profiles.back()) {
      EXPECT_EQ(ProfileAt(ProfileCount() - 1), kept);
    }
  }
}

TEST_F(ProfilesTest, ADamagedFileIsRepairedInMemoryAndKeptAsideAtTheFirstSave) {
  const ProfileFields a{.name = "A"};
  const ProfileFields b{.name = "B"};
  auto withTail = [](std::vector<std::uint8_t> bytes, std::size_t extra) {
    bytes.resize(bytes.size() + extra, 0xEE);
    return bytes;
  };
  // A record of zeros only, at the place of record `index`.
  auto withZeroRecordAt = [](std::vector<std::uint8_t> bytes, std::size_t index) {
    bytes.insert(bytes.begin() + static_cast<long>(kProfileHeaderSize + index * kProfileRecordSize),
                 kProfileRecordSize, 0);
    return bytes;
  };
  const PlayerProfile* none = nullptr;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    bool loads;
    std::vector<std::string> profiles;
    std::string current;
    bool bad;
    std::function<void(const PlayerProfile*)> check;
  };
  const Case cases[] = {
      {"a 10-byte file", std::vector<std::uint8_t>(10, 1), false, {}, "(none)", true, nullptr},
      {"record size 1024 and count 3 of 2 records",
       ProfileFileBytes({.profiles = {a, b}, .currentName = "A", .recordSize = 1024, .count = 3}), false, {},
       "(none)", true, nullptr},
      {"count 5 with 2 records", ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .count = 5}),
       true, {"A", "B"}, "B", true, nullptr},
      {"count 0xFFFFFFFF", ProfileFileBytes({.profiles = {a}, .currentName = "A", .count = 0xFFFFFFFFu}),
       true, {"A"}, "A", true, nullptr},
      // A record of zeros is no player, inside the count or past it.
      {"a record of zeros counted last",
       withZeroRecordAt(ProfileFileBytes({.profiles = {a}, .currentName = "A", .count = 2}), 1), true, {"A"}, "A",
       true, nullptr},
      {"a record of zeros counted between two",
       withZeroRecordAt(ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .count = 3}), 1), true,
       {"A", "B"}, "B", true, nullptr},
      {"only a record of zeros", withZeroRecordAt(ProfileFileBytes({.count = 1}), 0), false, {}, "(none)", true,
       nullptr},
      // Its repair leaves zeros: saved so, it would be dropped at the next load.
      {"a record of zeros but track 12", [&] {
         std::vector<std::uint8_t> bytes = withZeroRecordAt(ProfileFileBytes({.profiles = {a}, .currentName = "A", .count = 2}), 1);
         bytes[kProfileHeaderSize + kProfileRecordSize + 32] = 12;
         return bytes;
       }(), true, {"A"}, "A", true, nullptr},
      {"a trailing half record", withTail(ProfileFileBytes({.profiles = {a, b}, .currentName = "A"}), 880),
       true, {"A", "B"}, "A", true, nullptr},
      {"an unterminated name",
       ProfileFileBytes({.profiles = {a, ProfileFields{.name = "ABCDEFGHIJKLMNOPQRST"}},
                         .currentName = "ABCDEFGHIJKLMNOPQRST"}),
       true, {"A", "ABCDEFGHIJKLMNOPQRS"}, "ABCDEFGHIJKLMNOPQRS", true, nullptr},
      {"track 12", ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .track = 12, .openTrack = 12}},
                                     .currentName = "A"}),
       true, {"A"}, "A", true,
       [](const PlayerProfile* p) {
         EXPECT_EQ(p->track, 0);
         EXPECT_EQ(p->openTrack, 12);  // progress is kept as it is
       }},
      {"level -1", ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .track = 9, .level = -1}},
                                     .currentName = "A"}),
       true, {"A"}, "A", true,
       [](const PlayerProfile* p) {
         EXPECT_EQ(p->level, 0);
         EXPECT_EQ(p->track, 9);
       }},
      {"shop level 9",
       ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .shopLevels = {9, -5, 4, -1}}},
                         .currentName = "A"}),
       true, {"A"}, "A", true,
       [](const PlayerProfile* p) {
         EXPECT_EQ(p->shopLevels[0], 4);
         EXPECT_EQ(p->shopLevels[1], -1);
         EXPECT_EQ(p->shopLevels[2], 4);
       }},
      {"a NaN volume",
       ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .musicVolume = std::nanf(""),
                                                    .soundVolume = 3.0f}},
                         .currentName = "A"}),
       true, {"A"}, "A", true,
       [](const PlayerProfile* p) {
         EXPECT_EQ(p->musicVolume, 0.5f);
         EXPECT_EQ(p->soundVolume, 1.0f);
       }},
      {"an unknown current name", ProfileFileBytes({.profiles = {a, b}, .currentName = "Zed"}), true,
       {"A", "B"}, "A", false, nullptr},
      // The game never writes an empty file: one was cut.
      {"an empty file", {}, false, {}, "(none)", true, nullptr},
      {"a header with count 0", ProfileFileBytes({.currentName = "A"}), false, {}, "(none)", false, nullptr},
  };
  for (const Case& c : cases) {
    for (bool badTaken : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (badTaken ? ", \".bad\" taken" : ""));
      for (const std::string& name : FolderNames()) fs::remove(name);
      WriteProfileFile(c.file);
      const std::string earlier = "an earlier damaged file";
      if (badTaken) testing::WriteFileBytes("profile.dat.bad", earlier);

      EXPECT_EQ(LoadProfiles(), c.loads);
      EXPECT_EQ(ProfileNames(), c.profiles);
      EXPECT_EQ(CurrentName(), c.current);
      if (CurrentProfile() != none) {
        EXPECT_STREQ(ProfileHeader().currentName, CurrentProfile()->name);
      }
      EXPECT_EQ(ProfileHeader().count, c.profiles.size());
      EXPECT_EQ(ProfileFileState() == PlayerFileState::kBad, c.bad);
      if (c.check) c.check(CurrentProfile());

      w32::testing::CaptureDebugOutput debug;
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(SaveProfiles());
      const std::string said = ::testing::internal::GetCapturedStderr();
      // One name keeps the damaged file: a newer one replaces an earlier one there.
      const std::string aside = "profile.dat.bad";
      if (c.bad) {
        EXPECT_EQ(testing::ReadFileBytes(aside), c.file);
        EXPECT_NE(said.find(c.file.empty() ? "profile.dat was empty" : "profile.dat was damaged"), std::string::npos)
            << said;
        EXPECT_NE(said.find("kept as " + aside + " and"), std::string::npos) << said;
        EXPECT_EQ(debug.Text(), said);
      } else if (badTaken) {
        EXPECT_EQ(testing::ReadFileText(aside), earlier);
        EXPECT_EQ(said, "");
      } else {
        EXPECT_FALSE(fs::exists(aside));
        EXPECT_EQ(said, "");
      }
      EXPECT_FALSE(fs::exists("profile.dat.bad1"));

      // What was written reads back as it stood in memory, and is no longer bad.
      const std::vector<std::string> saved = ProfileNames();
      EXPECT_EQ(LoadProfiles(), !saved.empty());
      EXPECT_EQ(ProfileNames(), saved);
      EXPECT_EQ(ProfileFileState(), PlayerFileState::kGood);
    }
  }
}

TEST_F(ProfilesTest, ADamagedSizeFieldOrACutLastRecordKeepsTheWholeRecordsAndTellsThePlayer) {
  w32::testing::NullHostSession host;
  const ProfileFields a{.name = "A"};
  const ProfileFields b{.name = "B", .money = 5000};
  const ProfileFields c{.name = "C"};
  auto cut = [](std::vector<std::uint8_t> bytes, std::size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::string> profiles;
    std::string current;
    const char* told;
  };
  const Case cases[] = {
      {"record size 1768", ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .recordSize = 1768}),
       {"A", "B"}, "B", "2 profiles could be read"},
      {"record size with its top bit set",
       ProfileFileBytes({.profiles = {a}, .currentName = "A", .recordSize = 1760u | 0x80000000u}), {"A"}, "A",
       "1 profile could be read"},
      {"record size 1768 and a byte short",
       cut(ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .recordSize = 1768}), 1), {}, "(none)",
       "0 profiles could be read"},
      // Many bits off, but the count and the length agree on whole records of today's size.
      {"record size 1024, count and length agree",
       ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .recordSize = 1024}), {"A", "B"}, "B",
       "2 profiles could be read"},
      {"record size 0, count and length agree",
       ProfileFileBytes({.profiles = {a}, .currentName = "A", .recordSize = 0}), {"A"}, "A",
       "1 profile could be read"},
      // Many bits off and the count disagrees: another kind of record.
      {"record size 1024, count 3 of 2 records",
       ProfileFileBytes({.profiles = {a, b}, .currentName = "A", .recordSize = 1024, .count = 3}), {},
       "(none)", "0 profiles could be read"},
      {"the last of three records cut", cut(ProfileFileBytes({.profiles = {a, b, c}, .currentName = "B"}), 1000),
       {"A", "B"}, "B", "2 profiles could be read"},
      {"the only record cut", cut(ProfileFileBytes({.profiles = {a}, .currentName = "A"}), 1), {}, "(none)",
       "0 profiles could be read"},
      // A count that disagrees with a file of whole records: the length tells how many there are.
      {"count 0 of one whole record", ProfileFileBytes({.profiles = {a}, .currentName = "A", .count = 0}),
       {"A"}, "A", "1 profile could be read"},
      {"count 1 of three whole records", ProfileFileBytes({.profiles = {a, b, c}, .currentName = "B", .count = 1}),
       {"A", "B", "C"}, "B", "3 profiles could be read"},
      {"count 9 of two whole records", ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .count = 9}),
       {"A", "B"}, "B", "2 profiles could be read"},
      // With a cut last record the count still says how many of the whole ones were meant.
      {"count 1 of two whole records and a cut one",
       cut(ProfileFileBytes({.profiles = {a, b, c}, .currentName = "A", .count = 1}), 1000), {"A"}, "A",
       "1 profile could be read"},
  };
  const std::string folder = fs::current_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : FolderNames()) fs::remove(name);
    WriteProfileFile(c.file);
    EXPECT_EQ(LoadProfiles(), !c.profiles.empty());
    EXPECT_EQ(ProfileNames(), c.profiles);
    EXPECT_EQ(CurrentName(), c.current);
    EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
    if (c.current == "B") {
      ASSERT_NE(CurrentProfile(), nullptr);
      EXPECT_EQ(CurrentProfile()->money, 5000u);
    }

    const std::size_t before = host.Boxes().size();
    TellOfDamagedProfileFile();
    const auto boxes = host.Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    const std::string& text = boxes.back().textUtf8;
    EXPECT_NE(text.find("profile.dat was damaged"), std::string::npos) << text;
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
    EXPECT_NE(text.find("kept as profile.dat.bad in " + folder), std::string::npos) << text;

    // The damaged file is kept where the box said; the records read are saved and read back.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveProfiles());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::ReadFileBytes("profile.dat.bad"), c.file);
    EXPECT_EQ(LoadProfiles(), !c.profiles.empty());
    EXPECT_EQ(ProfileNames(), c.profiles);
    EXPECT_EQ(ProfileFileState(), PlayerFileState::kGood);
    // A good file tells nothing.
    TellOfDamagedProfileFile();
    EXPECT_EQ(host.Boxes().size(), before + 1);
  }
}

// A file far longer than any profile file (a damaged one) is read no further than the most
// records a file is read with; the whole records at its head are kept and the file is kept
// aside whole at the next save.
TEST_F(ProfilesTest, AHugeFileIsReadNoFurtherThanTheLargestProfileFile) {
  w32::testing::NullHostSession host;
  const std::vector<std::uint8_t> head = ProfileFileBytes(
      {.profiles = {ProfileFields{.name = "Kit", .money = 9}, ProfileFields{.name = "Ada"}}, .currentName = "Kit"});
  constexpr std::uintmax_t kHuge = std::uintmax_t{64} << 20;
  for (const std::uintmax_t size : {std::uintmax_t{kLargestProfileFile}, std::uintmax_t{kLargestProfileFile} + 1, kHuge}) {
    SCOPED_TRACE(size);
    for (const std::string& name : FolderNames()) fs::remove(name);
    WriteProfileFile(head);
    fs::resize_file(kProfileFileName, size);  // sparse: the rest reads as zeros
    const long long before = wexo_test::HeapBytes();
    EXPECT_TRUE(LoadProfiles());
    EXPECT_LT(wexo_test::HeapBytes() - before, static_cast<long long>(2 * kLargestProfileFile));
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Kit", "Ada"}));
    EXPECT_EQ(CurrentProfile()->money, 9u);
    EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveProfiles());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::file_size("profile.dat.bad"), size);
    EXPECT_EQ(fs::file_size(kProfileFileName), 28u + 2 * 1760u);
  }
}

// An empty file is no first start: it is told once and kept aside at the next save.
TEST_F(ProfilesTest, AnEmptyFileIsToldAndKeptAside) {
  w32::testing::NullHostSession host;
  WriteProfileFile({});
  EXPECT_FALSE(LoadProfiles());
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
  TellOfDamagedProfileFile();
  ASSERT_EQ(host.Boxes().size(), 1u);
  const std::string text = host.Boxes()[0].textUtf8;
  EXPECT_NE(text.find("profile.dat is empty"), std::string::npos) << text;
  EXPECT_NE(text.find("kept as profile.dat.bad"), std::string::npos) << text;
  ASSERT_TRUE(CreateProfile("Kit", true, true));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SaveProfiles());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kept as profile.dat.bad"), std::string::npos);
  EXPECT_EQ(fs::file_size("profile.dat.bad"), 0u);
  ASSERT_TRUE(LoadProfiles());
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kGood);
  TellOfDamagedProfileFile();
  EXPECT_EQ(host.Boxes().size(), 1u);
}

TEST_F(ProfilesTest, WhatCannotBeReadIsMovedAsideAsWell) {
  fs::create_directory(kProfileFileName);
  testing::WriteFileBytes("profile.dat/inside", "kept");
  EXPECT_FALSE(LoadProfiles());
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SaveProfiles());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::ReadFileText("profile.dat.bad/inside"), "kept");
  EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), ProfileFileBytes({}));
}

// A name that cannot even be examined (a link that leads to itself) is no proof of nothing
// there: it is kept aside as it is, never replaced unkept.
TEST_F(ProfilesTest, ANameThatCannotBeExaminedIsKeptAsideNotTakenForNoFile) {
  fs::create_symlink(kProfileFileName, kProfileFileName);
  EXPECT_FALSE(LoadProfiles());
  EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
  ASSERT_TRUE(CreateProfile("Kit", true, true));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SaveProfiles());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kept as profile.dat.bad"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink("profile.dat.bad"));
  EXPECT_EQ(fs::read_symlink("profile.dat.bad"), fs::path(kProfileFileName));
  ASSERT_TRUE(LoadProfiles());
  EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Kit"});
}

TEST_F(ProfilesTest, ADamagedFileThatCannotBeKeptIsLeftAndNothingIsWritten) {
  const std::vector<std::uint8_t> file =
      ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .track = 12}}, .currentName = "A"});
  WriteProfileFile(file);
  ASSERT_TRUE(LoadProfiles());
  ASSERT_EQ(ProfileFileState(), PlayerFileState::kBad);
  {
    // No second name for it, and no copy either.
    const FailFileStep noLink(kProfileFileName, FileStep::kLink);
    const FailFileStep noCopy("profile.dat.bad", FileStep::kCreate);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveProfiles());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, said.find('\n')),
              std::string("could not save profile.dat: ") + std::strerror(EACCES) +
                  "; the file on the disk is left as it was")
        << said;
  }
  EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), file);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{kProfileFileName});
  // Once it can be kept, the next save keeps it.
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SaveProfiles());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::ReadFileBytes("profile.dat.bad"), file);
}

TEST_F(ProfilesTest, ADamagedFileRemovedBeforeTheSaveLeavesNothingToKeep) {
  WriteProfileFile(
      ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .level = 20}}, .currentName = "A"}));
  ASSERT_TRUE(LoadProfiles());
  ASSERT_EQ(ProfileFileState(), PlayerFileState::kBad);
  fs::remove(kProfileFileName);
  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(FolderNames(), std::vector<std::string>{kProfileFileName});
}

// A run killed while saving leaves its temporary file; the next start removes those of runs that
// have ended and leaves a running one's alone.
TEST_F(ProfilesTest, TemporaryFilesOfEndedRunsAreRemovedAtTheLoad) {
  // Process ids stay below pid_max: that one never runs.
  unsigned long gone = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;
  const std::string dead = std::string(kProfileFileName) + "." + std::to_string(gone) + ".3.tmp";
  const std::string live = std::string(kProfileFileName) + "." + std::to_string(getpid()) + ".0.tmp";
  const std::string foreign = std::string(kProfileFileName) + ".old.tmp";
  WriteProfileFile(ProfileFileBytes({.profiles = {ProfileFields{.name = "A"}}, .currentName = "A"}));
  for (const std::string& name : {dead, live, foreign}) std::ofstream(name) << "x";
  ASSERT_TRUE(LoadProfiles());
  std::vector<std::string> expected{kProfileFileName, live, foreign};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(), expected);
}

// The player is told of the first failed save of a run in a box; the game goes on, and a later
// save that can be written is.
TEST_F(ProfilesTest, AFailedSaveLeavesTheOldFileWholeAndIsReported) {
  w32::testing::NullHostSession host;
  boxes_.emplace();
  const std::vector<std::uint8_t> file =
      ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .money = 5}}, .currentName = "A"});
  // The line names the reason of the step that failed, not of the clean-up after it.
  const std::pair<FileStep, int> steps[] = {{FileStep::kCreate, EACCES},
                                            {FileStep::kWrite, ENOSPC},
                                            {FileStep::kSync, EIO},
                                            {FileStep::kRename, EACCES}};
  for (const auto& [step, error] : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    WriteProfileFile(file);
    ASSERT_TRUE(LoadProfiles());
    CurrentProfile()->money = 6;
    const FailFileStep fault(kProfileFileName, step);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveProfiles());
    // The line; the headless host writes the box after it.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              std::string("could not save profile.dat: ") + std::strerror(error) +
                  "; the file on the disk is left as it was\n");
    EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), file);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{kProfileFileName});
  }
  const auto boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "Player file");
  const std::string told = "Your progress could not be saved: the file profile.dat in " +
                           fs::current_path().string() + " could not be written (" +
                           std::strerror(EACCES) + ").";
  EXPECT_EQ(boxes[0].textUtf8.rfind(told, 0), 0u) << boxes[0].textUtf8;
  ASSERT_TRUE(SaveProfiles());
  ASSERT_TRUE(LoadProfiles());
  EXPECT_EQ(CurrentProfile()->money, 6u);
}

// The first save after a damaged file: whatever step fails, and wherever the process is killed,
// "profile.dat" still holds the damaged file, and the next start repairs the same records again.
TEST_F(ProfilesTest, AFailureOrAKillInTheSaveAfterADamagedFileLeavesItToBeReadAgain) {
  w32::testing::NullHostSession host;
  // Two profiles; bit 0 of the count flipped, so that it reads 3.
  std::vector<std::uint8_t> file = ProfileFileBytes(
      {.profiles = {ProfileFields{.name = "Kit", .money = 700}, ProfileFields{.name = "Ada", .openLevel = 4}},
       .currentName = "Ada"});
  file[0] ^= 1;
  const auto loads = [&](PlayerFileState state) {
    ClearProfiles();
    EXPECT_TRUE(LoadProfiles());
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Kit", "Ada"}));
    EXPECT_EQ(ProfileFileState(), state);
    EXPECT_EQ(CurrentName(), "Ada");
  };
  const std::pair<const char*, FileStep> steps[] = {{"the new file's sync", FileStep::kSync},
                                                     {"keeping the old file aside", FileStep::kLink},
                                                     {"the rename", FileStep::kRename}};
  for (const auto& [name, step] : steps) {
    for (bool killed : {false, true}) {
      SCOPED_TRACE(std::string(killed ? "killed at " : "failed at ") + name);
      boxes_.emplace();
      for (const std::string& entry : FolderNames()) fs::remove(entry);
      WriteProfileFile(file);
      loads(PlayerFileState::kBad);
      if (killed) {
        EXPECT_EXIT(
            {
              const plat::testing::KillAtFileStep kill(kProfileFileName, step);
              SaveProfiles();
              std::_Exit(0);  // not reached
            },
            ::testing::KilledBySignal(SIGKILL), "");
      } else {
        // Without a second name the copy is made; fail that as well.
        const FailFileStep fault(kProfileFileName, step);
        const FailFileStep noCopy("profile.dat.bad", FileStep::kCreate);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveProfiles());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ProfileFileState(), PlayerFileState::kBad);
      }
      EXPECT_EQ(testing::ReadFileBytes(kProfileFileName), file);
      // The next start: the same records, the same repair, the same box.
      loads(PlayerFileState::kBad);
      for (const std::string& entry : FolderNames()) {
        EXPECT_TRUE(entry == kProfileFileName || entry == "profile.dat.bad") << entry;
      }
      const std::size_t boxes = host.Boxes().size();
      TellOfDamagedProfileFile();
      EXPECT_EQ(host.Boxes().size(), boxes + 1);
      // A save that goes through keeps the damaged bytes aside.
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(SaveProfiles());
      const std::string said = ::testing::internal::GetCapturedStderr();
      // One name, whatever a killed save left there before.
      EXPECT_NE(said.find("kept as profile.dat.bad and"), std::string::npos) << said;
      EXPECT_EQ(testing::ReadFileBytes("profile.dat.bad"), file);
      EXPECT_EQ(FolderNames(), (std::vector<std::string>{kProfileFileName, "profile.dat.bad"}));
      loads(PlayerFileState::kGood);
    }
  }
}

}  // namespace
}  // namespace Wexo

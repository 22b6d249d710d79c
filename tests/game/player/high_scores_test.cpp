// "highscore.dat" and "record.dat": where a score enters the table and what the file then holds,
// scores printed with commas over the whole unsigned range, damaged score files kept aside, and
// the whole records of the record file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/player/RecordFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/PlayerFileFixtures.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;
using testing::HighScoreFileBytes;
using testing::ScoreFields;

std::vector<std::uint32_t> Scores() {
  std::vector<std::uint32_t> scores;
  for (int i = 0; i < kHighScoreCount; ++i) scores.push_back(HighScoreAt(i)->score);
  return scores;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < kHighScoreCount; ++i) names.emplace_back(HighScoreAt(i)->name);
  return names;
}

std::vector<std::uint32_t> Padded(std::vector<std::uint32_t> scores) {
  scores.resize(kHighScoreCount, 0);
  return scores;
}

class HighScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateProfile("P", true, true));
  }
  void TearDown() override {
    ClearProfiles();
    ClearHighScores();
    ClearRecords();
  }
  static void SetMoney(std::uint32_t money) { CurrentProfile()->money = money; }

  testing::ScratchFolder folder_{"wexo-scores"};
};

TEST_F(HighScoresTest, AScoreEntersBelowEqualOnesAndTheFileFollows) {
  const std::vector<ScoreFields> full = {{"a", 9000}, {"b", 8000}, {"c", 7000}, {"d", 6000}, {"e", 5000},
                                         {"f", 4000}, {"g", 3000}, {"h", 2000}, {"i", 1500}, {"j", 1000}};
  struct Case {
    const char* name;
    std::vector<ScoreFields> table;  // none: no file
    std::uint32_t money;
    int rank;
    std::vector<std::uint32_t> scores;
    std::vector<std::string> names;  // the first ones
  };
  const Case cases[] = {
      {"empty table", {}, 500, 1, {500}, {"P", ""}},
      {"equal scores stay above", {{"a", 900}, {"b", 700}, {"c", 700}}, 700, 4, {900, 700, 700, 700},
       {"a", "b", "c", "P", ""}},
      {"the 700s move down", {{"a", 900}, {"b", 700}, {"c", 700}}, 800, 2, {900, 800, 700, 700},
       {"a", "P", "b", "c", ""}},
      {"equal to the lowest of a full table", full, 1000, 0,
       {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500, 1000}, {"a"}},
      {"above the lowest", full, 1001, 10, {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500, 1001},
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "P"}},
      {"above the highest", full, 4000000000u, 1,
       {4000000000u, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500}, {"P", "a"}},
      {"money 0", {}, 0, 0, {}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(kHighScoreFileName);
    std::vector<std::uint8_t> before;
    if (!c.table.empty()) {
      before = HighScoreFileBytes(c.table);
      testing::WriteFileBytes(kHighScoreFileName, before);
    }
    EXPECT_EQ(LoadHighScores(), !c.table.empty());
    SetMoney(c.money);
    EXPECT_EQ(SubmitHighScore(), c.rank);
    EXPECT_EQ(Scores(), Padded(c.scores));
    const std::vector<std::string> names = Names();
    EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), names.begin()));
    if (c.rank == 0) {
      // Nothing written: the file is as it was, or still missing.
      EXPECT_EQ(fs::exists(kHighScoreFileName), !c.table.empty());
      if (!c.table.empty()) {
        EXPECT_EQ(testing::ReadFileBytes(kHighScoreFileName), before);
      }
    } else {
      std::vector<ScoreFields> expected;
      for (int i = 0; i < kHighScoreCount; ++i) expected.push_back({names[i], Scores()[i]});
      EXPECT_EQ(testing::ReadFileBytes(kHighScoreFileName), HighScoreFileBytes(expected));
    }
    EXPECT_FALSE(fs::exists("highscore.dat.bad"));
  }
}

TEST_F(HighScoresTest, NoCurrentProfileEntersNothing) {
  ClearProfiles();
  EXPECT_EQ(SubmitHighScore(), 0);
  EXPECT_FALSE(fs::exists(kHighScoreFileName));
}

TEST_F(HighScoresTest, ClearingEmptiesOnlyTheMemory) {
  const std::vector<std::uint8_t> file = HighScoreFileBytes({{"a", 900}, {"b", 700}});
  testing::WriteFileBytes(kHighScoreFileName, file);
  ASSERT_TRUE(LoadHighScores());
  ClearHighScores();
  EXPECT_EQ(Scores(), Padded({}));
  EXPECT_EQ(testing::ReadFileBytes(kHighScoreFileName), file);
  SetMoney(10);
  EXPECT_EQ(SubmitHighScore(), 1);
  EXPECT_EQ(testing::ReadFileBytes(kHighScoreFileName), HighScoreFileBytes({{"P", 10}}));
}

TEST_F(HighScoresTest, ADamagedFileFillsTheTableAndIsKeptAsideBeforeTheRewrite) {
  const std::vector<std::uint8_t> table = HighScoreFileBytes({{"a", 900}, {"b", 700}});
  std::vector<std::uint8_t> longer = table;
  longer.resize(300, 'x');
  std::vector<std::uint8_t> shorter(table.begin(), table.begin() + 30);
  std::vector<std::uint8_t> unterminated = HighScoreFileBytes({{"ABCDEFGHIJKLMNOPQRST", 900}, {"b", 700}});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> scores;
    std::vector<std::string> names;
    int rank;  // of money 800
  };
  const Case cases[] = {
      {"300 bytes", longer, {900, 700}, {"a", "b", ""}, 2},
      // The second entry's name is cut inside, its score is all zero.
      {"30 bytes", shorter, {900}, {"a", "b", ""}, 2},
      {"an unterminated name", unterminated, {900, 700}, {"ABCDEFGHIJKLMNOPQRS", "b", ""}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    testing::WriteFileBytes(kHighScoreFileName, c.file);
    ASSERT_TRUE(LoadHighScores());
    EXPECT_EQ(HighScoreFileState(), PlayerFileState::kBad);
    EXPECT_EQ(Scores(), Padded(c.scores));
    const std::vector<std::string> names = Names();
    EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), names.begin()));

    SetMoney(800);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SubmitHighScore(), c.rank);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("highscore.dat.bad"), std::string::npos) << said;
    EXPECT_EQ(testing::ReadFileBytes("highscore.dat.bad"), c.file);
    EXPECT_EQ(fs::file_size(kHighScoreFileName), 240u);
    // Set aside once: the next entry replaces the new file.
    SetMoney(850);
    EXPECT_EQ(SubmitHighScore(), 2);
    EXPECT_FALSE(fs::exists("highscore.dat.bad1"));
  }
}

TEST(FormatScoreTest, GroupsThreeDigitsOverTheWholeUnsignedRange) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "0"},           {12, "12"},
      {999, "999"},       {1000, "1,000"},
      {123456, "123,456"}, {1000000, "1,000,000"},
      {2147483648u, "2,147,483,648"}, {3000000000u, "3,000,000,000"},
      {4294967295u, "4,294,967,295"},
  };
  for (const auto& [value, text] : cases) {
    char buffer[kScoreTextSize];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    FormatScore(value, buffer);
    EXPECT_STREQ(buffer, text);
  }
}

class RecordFileTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearRecords(); }
  testing::ScratchFolder folder_{"wexo-records"};
};

TEST_F(RecordFileTest, OnlyWholeRecordsAreRead) {
  std::vector<std::uint8_t> file(100);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
  struct Case {
    const char* name;
    std::size_t size;  // of the file's first bytes; SIZE_MAX: no file
    bool loads;
    std::size_t count;
  };
  const Case cases[] = {
      {"100 bytes", 100, true, 3}, {"one record", 32, true, 1},  {"less than one", 20, true, 0},
      {"empty", 0, false, 0},      {"missing", SIZE_MAX, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(kRecordFileName);
    GrowRecords(2);  // a load starts from an empty table
    if (c.size != SIZE_MAX) {
      testing::WriteFileBytes(kRecordFileName,
                              std::vector<std::uint8_t>(file.begin(), file.begin() + c.size));
    }
    EXPECT_EQ(LoadRecords(), c.loads);
    ASSERT_EQ(RecordCount(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_TRUE(std::equal(std::begin(RecordAt(i)->bytes), std::end(RecordAt(i)->bytes),
                             file.begin() + 32 * i));
    }
    EXPECT_EQ(RecordAt(c.count), nullptr);
  }
  GrowRecords(2);
  EXPECT_EQ(RecordCount(), 2u);
  EXPECT_EQ(RecordAt(1)->bytes[31], 0);
  ClearRecords();
  EXPECT_EQ(RecordCount(), 0u);
}

}  // namespace
}  // namespace Wexo

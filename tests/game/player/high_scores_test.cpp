// "highscore.dat" and "record.dat": where a score enters the table and what the file then holds,
// scores printed with commas over the whole unsigned range, damaged score files kept aside, and
// the whole records of the record file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/ProblemBoxes.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/player/RecordFile.h"
#include "platform/testing/faults_host.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/PlayerFileFixtures.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;
using testing::HighScoreFileBytes;
using testing::ScoreFields;

// Reads every place of the table, filled or not. HighScoreAt is dereferenced unchecked, so it has
// to return an entry for each index below kHighScoreCount even when the table is empty; such
// places count as score 0.
std::vector<std::uint32_t> Scores() {
  std::vector<std::uint32_t> scores;
  for (int i = 0; i < kHighScoreCount; ++i) scores.push_back(HighScoreAt(i)->score);
  return scores;
}

// Copies the names into strings, so a list taken here stays as it was when a later submit shifts
// the entries.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < kHighScoreCount; ++i) names.emplace_back(HighScoreAt(i)->name);
  return names;
}

// Lets a case list only the filled places: {500} becomes 500 followed by zeros up to
// kHighScoreCount. A longer list would be cut without notice, so a case must not name more scores
// than the table holds.
std::vector<std::uint32_t> Padded(std::vector<std::uint32_t> scores) {
  scores.resize(kHighScoreCount, 0);
  return scores;
}

class HighScoresTest : public ::testing::Test {
 protected:
  // SubmitHighScore takes both name and score from the current profile, so each test starts with
  // "P" created and current. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(CreateProfile("P", true, true));
  }
  // Profiles, scores and records live outside the fixture, so they would carry over into the next
  // test of this process if they were not emptied here.
  void TearDown() override {
    ClearProfiles();
    ClearHighScores();
    ClearRecords();
  }
  // The current profile's money is the score that the next SubmitHighScore enters. There must be a
  // current profile: after ClearProfiles this would go through a null pointer.
  static void SetMoney(std::uint32_t money) { CurrentProfile()->money = money; }

  testing::ScratchFolder folder_{"wexo-scores"};
  w32::testing::NullHostSession host;
  ProblemBoxes boxes_;
};

// Each case loads a table, submits one score, then compares the returned rank, the table in memory
// and the bytes of the file. Rank counts from 1, and 0 means that the score did not enter. With
// 900, 700, 700 in the table, another 700 ranks 4, below both equals, while 800 ranks 2 and pushes
// them down.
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
    // The case before may have written a file; without the removal, a case with no table would
    // load that one.
    fs::remove(kHighScoreFileName);
    std::vector<std::uint8_t> before;
    if (!c.table.empty()) {
      before = HighScoreFileBytes(c.table);
      testing::WriteFileBytes(kHighScoreFileName, before);
    }
    // A load that finds no file must also empty the table in memory: the last case follows one
    // that left ten scores there, yet expects zeros only.
    EXPECT_EQ(LoadHighScores(), !c.table.empty());
    SetMoney(c.money);
    EXPECT_EQ(SubmitHighScore(), c.rank);
    EXPECT_EQ(Scores(), Padded(c.scores));
    const std::vector<std::string> names = Names();
    // Compares only as many names as the case lists; the names after them are not looked at here.
    EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), names.begin()));
    if (c.rank == 0) {
      // Nothing written: the file is as it was, or still missing.
      EXPECT_EQ(fs::exists(kHighScoreFileName), !c.table.empty());
      if (!c.table.empty()) {
        EXPECT_EQ(testing::ReadFileBytes(kHighScoreFileName), before);
      }
    } else {
      std::vector<ScoreFields> expected;
      // The expected file is built from all places in memory, the empty ones included. The scores
      // were checked against the case above, so this ties the file to a table already known to be
      // right.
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

// The file outlives the clearing only until the next entry: a submit writes the table as it stands
// in memory, so "a" and "b" are gone from the file once 10 is entered.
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
  // 240 bytes for ten places make 24 bytes an entry, so 30 bytes hold the first entry whole and 6
  // bytes of the second, enough for the name "b" but not for its score.
  std::vector<std::uint8_t> shorter(table.begin(), table.begin() + 30);
  // Twenty letters fill the name field and leave no room for the ending zero; the load is expected
  // to keep the first nineteen.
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
    // Clears out the ".bad" file of the case before as well, so the one found later can only come
    // from this case.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    testing::WriteFileBytes(kHighScoreFileName, c.file);
    // A damaged file that still yields entries loads as true; only the file state tells it from a
    // good one.
    ASSERT_TRUE(LoadHighScores());
    EXPECT_EQ(HighScoreFileState(), PlayerFileState::kBad);
    EXPECT_EQ(Scores(), Padded(c.scores));
    const std::vector<std::string> names = Names();
    EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), names.begin()));
    // The player is told at the start: one box, one line on stderr.
    const std::size_t boxes = host.Boxes().size();
    ::testing::internal::CaptureStderr();
    TellOfDamagedHighScoreFile();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.Boxes().size(), boxes + 1);
    const std::string counted = std::to_string(c.scores.size()) + (c.scores.size() == 1 ? " score" : " scores");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; further output may follow the line.
    EXPECT_EQ(told.rfind("highscore.dat was damaged. " + counted +
                             " could be read from it. It will be kept as highscore.dat.bad when the game saves.\n",
                         0),
              0u)
        << told;

    SetMoney(800);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SubmitHighScore(), c.rank);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("highscore.dat.bad"), std::string::npos) << said;
    EXPECT_EQ(testing::ReadFileBytes("highscore.dat.bad"), c.file);
    EXPECT_EQ(fs::file_size(kHighScoreFileName), 240u);
    // Set aside once: the next entry replaces the new file.
    SetMoney(850);
    // 800 has just entered at place 2 below 900, so 850 takes place 2 and moves it down.
    EXPECT_EQ(SubmitHighScore(), 2);
    EXPECT_FALSE(fs::exists("highscore.dat.bad1"));
  }
  // An empty file and a pipe (never waited on) are no table either: told, and kept aside at the
  // first score saved. A good file tells nothing.
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a pipe" : "an empty file");
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    if (pipe) {
      ASSERT_EQ(::mkfifo(kHighScoreFileName, 0600), 0);
    } else {
      testing::WriteFileBytes(kHighScoreFileName, std::vector<std::uint8_t>());
    }
    ::alarm(60);
    // Opening a pipe for reading can block until a writer comes. The alarm's signal then ends the
    // process, so a load that waits fails the run instead of hanging it.
    EXPECT_FALSE(LoadHighScores());
    ::alarm(0);
    EXPECT_EQ(HighScoreFileState(), PlayerFileState::kBad);
    ::testing::internal::CaptureStderr();
    TellOfDamagedHighScoreFile();
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind(pipe ? "highscore.dat is a named pipe, not a file. 0 scores"
                                                                  : "highscore.dat is empty. 0 scores", 0),
              0u);
    EXPECT_NE(host.Boxes().back().textUtf8.find(pipe ? "The named pipe will be kept as highscore.dat.bad"
                                                     : "The empty file will be kept as highscore.dat.bad"),
              std::string::npos)
        << host.Boxes().back().textUtf8;
    SetMoney(800);
    ::testing::internal::CaptureStderr();
    // Rank 1 also shows that the failed load emptied the table: against the scores left by the
    // round or case before, 800 would rank lower.
    EXPECT_EQ(SubmitHighScore(), 1);
    ::testing::internal::GetCapturedStderr();
    // The pipe itself has to be moved, not copied: the kept name must still be a pipe.
    EXPECT_EQ(pipe ? fs::is_fifo("highscore.dat.bad") : fs::file_size("highscore.dat.bad") == 0, true);
    ASSERT_TRUE(LoadHighScores());
    const std::size_t boxes = host.Boxes().size();
    TellOfDamagedHighScoreFile();
    EXPECT_EQ(host.Boxes().size(), boxes);
  }
}

TEST(FormatScoreTest, GroupsThreeDigitsOverTheWholeUnsignedRange) {
  // Values from 2147483648 up would come out negative if they were formatted as signed; 999 and
  // 1000 stand on either side of the first comma.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "0"},           {12, "12"},
      {999, "999"},       {1000, "1,000"},
      {123456, "123,456"}, {1000000, "1,000,000"},
      {2147483648u, "2,147,483,648"}, {3000000000u, "3,000,000,000"},
      {4294967295u, "4,294,967,295"},
  };
  for (const auto& [value, text] : cases) {
    char buffer[kScoreTextSize];
    // Filled with 'x' so that a missing ending zero shows up in the comparison. The longest text,
    // "4,294,967,295", needs 14 chars with its zero.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    FormatScore(value, buffer);
    EXPECT_STREQ(buffer, text);
  }
}

class RecordFileTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearRecords(); }
  testing::ScratchFolder folder_{"wexo-records"};
  ProblemBoxes boxes_;
};

TEST_F(RecordFileTest, OnlyWholeRecordsAreRead) {
  std::vector<std::uint8_t> file(100);
  // The hundred bytes all differ, so a record read from a wrong offset cannot compare equal.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
  struct Case {
    const char* name;
    std::size_t size;  // of the file's first bytes; SIZE_MAX: no file
    bool loads;
    std::size_t count;
  };
  // 100 bytes hold three records of 32, and the 4 bytes left over are dropped. A file of 20 bytes
  // loads as true with no records, whereas an empty one loads as false.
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
    // Stops the test on a wrong count, because the loop below would otherwise dereference the null
    // that RecordAt gives past the end.
    ASSERT_EQ(RecordCount(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_TRUE(std::equal(std::begin(RecordAt(i)->bytes), std::end(RecordAt(i)->bytes),
                             file.begin() + 32 * i));
    }
    EXPECT_EQ(RecordAt(c.count), nullptr);
  }
  // The last case left no records, so both of these are new, and new records are expected to be
  // zeroed.
  GrowRecords(2);
  EXPECT_EQ(RecordCount(), 2u);
  EXPECT_EQ(RecordAt(1)->bytes[31], 0);
  ClearRecords();
  EXPECT_EQ(RecordCount(), 0u);
}

// A damaged "record.dat" far longer than any the game knows is read no further than the most
// records, and a pipe in its place is never waited on; both are told on stderr and left as they
// are, as the game never writes the file.
TEST_F(RecordFileTest, AHugeFileOrAPipeIsToldAndNeverHoldsTheStart) {
  struct Case {
    const char* name;
    bool pipe;
    bool loads;
    std::size_t count;
    const char* told;
  };
  const Case cases[] = {
      {"a gibibyte", false, true, kMostRecords, "record.dat holds more than 65536 records"},
      {"a pipe", true, false, 0, "record.dat is not a file the game can read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(kRecordFileName);
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(kRecordFileName, 0600), 0);
    } else {
      testing::WriteFileBytes(kRecordFileName, std::vector<std::uint8_t>(32, 9));
      // Only the first record holds nines; the extension reads as zeros. A gibibyte would be
      // 33554432 records of 32 bytes, far above the limit of 65536.
      fs::resize_file(kRecordFileName, std::uintmax_t{1} << 30);  // sparse: no disk taken
    }
    // A reader that waits on the pipe ends the test here instead of hanging it.
    ::alarm(60);
    const long long before = wexo_test::HeapBytes();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadRecords(), c.loads);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::alarm(0);
    // Four times the largest table, 8 MiB at 65536 records of 32 bytes: room for a growing buffer,
    // but far too little for the whole file.
    EXPECT_LT(wexo_test::HeapBytes() - before, static_cast<long long>(4 * kMostRecords * kRecordEntrySize));
    EXPECT_EQ(RecordCount(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(RecordAt(0)->bytes[0], 9);
    }
    EXPECT_NE(said.find(c.told), std::string::npos) << said;
    EXPECT_EQ(c.pipe ? fs::is_fifo(kRecordFileName) : fs::file_size(kRecordFileName) == std::uintmax_t{1} << 30, true);
    ClearRecords();
  }
}

}  // namespace
}  // namespace Wexo

// Files written whole or not at all: a step that fails anywhere on the way leaves the old file
// as it was and nothing beside it; a write that succeeds replaces the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/testing/faults_files.h"
#include "tests/support/ScratchFolder.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;
using plat::testing::FailFileStep;
using plat::testing::FileStep;

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder_{"wexo-atomic"};
};

TEST_F(AtomicFileTest, AFailedStepLeavesTheOldFileAndNothingBesideIt) {
  const std::string old("old\r\n\0bytes", 11);
  struct Case {
    const char* name;
    FileStep step;
  };
  const Case cases[] = {
      {"creating the temporary file", FileStep::kCreate},
      {"a write", FileStep::kWrite},
      {"the sync", FileStep::kSync},
      {"the rename", FileStep::kRename},
  };
  for (const Case& c : cases) {
    // Less than the stream's buffer fails when flushed, more fails in the write itself.
    for (std::size_t size : {std::size_t{10}, std::size_t{300000}}) {
      for (bool existed : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes" +
                     (existed ? "" : ", no old file"));
        fs::remove("Saved.dat");
        if (existed) testing::WriteFileBytes("Saved.dat", old);
        // Over an old file, the fault and the write may name it in other spellings.
        const FailFileStep fault("saved.dat", c.step);
        EXPECT_FALSE(WriteWholeFile(existed ? "SAVED.DAT" : "saved.dat", std::string(size, 'n')));
        if (existed) {
          EXPECT_EQ(testing::ReadFileText("Saved.dat"), old);
          EXPECT_EQ(Names(), std::vector<std::string>{"Saved.dat"});
        } else {
          EXPECT_EQ(Names(), std::vector<std::string>{});
        }
      }
    }
  }
}

TEST_F(AtomicFileTest, ASuccessfulWriteReplacesTheFile) {
  fs::create_directory("Sub");
  testing::WriteFileBytes("Sub/Saved.dat", "an older and longer content");
  // A fault on another file of the folder changes nothing here.
  const FailFileStep fault("sub/other.dat", FileStep::kRename);
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xFF, '\r', '\n'};
  ASSERT_TRUE(WriteWholeFile("sub\\SAVED.dat", bytes));
  EXPECT_EQ(testing::ReadFileBytes("Sub/Saved.dat"), bytes);
  ASSERT_TRUE(WriteWholeFile("sub/saved.dat", ""));
  EXPECT_EQ(fs::file_size("Sub/Saved.dat"), 0u);
  ASSERT_TRUE(WriteWholeFile("New.txt", "text"));
  EXPECT_EQ(testing::ReadFileText("New.txt"), "text");
  EXPECT_EQ(Names("Sub"), std::vector<std::string>{"Saved.dat"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"New.txt", "Sub"}));
}

TEST_F(AtomicFileTest, AFileLeftUncommittedOrWithoutAFolderChangesNothing) {
  testing::WriteFileBytes("Saved.dat", "old");
  {
    AtomicFile file("Saved.dat");
    ASSERT_TRUE(file.Write("new", 3));
  }
  {
    AtomicFile file("Saved.dat");
    ASSERT_TRUE(file.Write("new", 3));
    file.Discard();
    EXPECT_FALSE(file.Write("more", 4));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_FALSE(WriteWholeFile("missing/Saved.dat", "new"));
  EXPECT_EQ(testing::ReadFileText("Saved.dat"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"Saved.dat"});
}

}  // namespace
}  // namespace Wexo

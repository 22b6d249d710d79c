// Files written whole or not at all: a step that fails anywhere on the way leaves the old file
// as it was and nothing beside it; a write that succeeds replaces the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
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
using plat::testing::KillAtFileStep;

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

// Keeping the old file aside as it is replaced: at every moment, also when a step fails or the
// process is killed there, "Saved.dat" holds the old file or the new one, whole.
TEST_F(AtomicFileTest, TheOldFileKeptAsideHoldsItsNameUntilTheNewOneTakesIt) {
  const std::string old("old\0damaged", 11);
  // Whether the commit succeeded, and whether it kept an old file.
  auto commit = [](const std::string& bytes = "new") {
    AtomicFile file("Saved.dat");
    file.KeepDamagedAside();
    const bool ok = file.Write(bytes.data(), bytes.size()) && file.Commit();
    return std::pair(ok, file.KeptAside());
  };
  const std::pair committedAndKept(true, true);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, FileStep>> faults;
  };
  const Case failing[] = {
      {"the sync", {{"Saved.dat", FileStep::kSync}}},
      {"the rename", {{"Saved.dat", FileStep::kRename}}},
      {"the link and the copy", {{"Saved.dat", FileStep::kLink}, {"Saved.dat.bad", FileStep::kCreate}}},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : Names()) fs::remove(name);
    testing::WriteFileBytes("Saved.dat", old);
    std::vector<std::unique_ptr<FailFileStep>> faults;
    for (const auto& [path, step] : c.faults) faults.push_back(std::make_unique<FailFileStep>(path, step));
    EXPECT_EQ(commit(), std::pair(false, false));
    EXPECT_EQ(testing::ReadFileText("Saved.dat"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Saved.dat"});
  }

  // A kill before the new file is on the disk or before it takes the name leaves the old file
  // (and its temporary file, which the next start removes).
  for (FileStep step : {FileStep::kSync, FileStep::kLink, FileStep::kRename}) {
    SCOPED_TRACE("killed at step " + std::to_string(static_cast<int>(step)));
    for (const std::string& name : Names()) fs::remove(name);
    testing::WriteFileBytes("Saved.dat", old);
    EXPECT_EXIT(
        {
          const KillAtFileStep kill("Saved.dat", step);
          commit();
          std::_Exit(0);  // not reached
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(testing::ReadFileText("Saved.dat"), old);
    RemoveStaleTemporaryFiles("Saved.dat");
    for (const std::string& name : Names()) {
      EXPECT_TRUE(name == "Saved.dat" || name == "Saved.dat.bad") << name;
    }
  }

  // Kept by a second name, or by a copy where the file system has none.
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "linked" : "copied");
    for (const std::string& name : Names()) fs::remove(name);
    testing::WriteFileBytes("Saved.dat", old);
    std::optional<FailFileStep> noLinks;
    if (!links) noLinks.emplace("Saved.dat", FileStep::kLink);
    EXPECT_EQ(commit(), committedAndKept);
    EXPECT_EQ(testing::ReadFileText("Saved.dat"), "new");
    EXPECT_EQ(testing::ReadFileText("Saved.dat.bad"), old);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Saved.dat", "Saved.dat.bad"}));
  }

  // Nothing there keeps nothing. One aside name serves every commit: an earlier file there gives
  // way to the newer one, whole at every moment.
  for (const std::string& name : Names()) fs::remove(name);
  EXPECT_EQ(commit(), std::pair(true, false));
  EXPECT_EQ(Names(), std::vector<std::string>{"Saved.dat"});
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "aside name taken, linked" : "aside name taken, copied");
    testing::WriteFileBytes("Saved.dat", old);
    testing::WriteFileBytes("Saved.dat.bad", "earlier");
    std::optional<FailFileStep> noLinks;
    if (!links) noLinks.emplace("Saved.dat", FileStep::kLink);
    EXPECT_EQ(commit("newer"), committedAndKept);
    EXPECT_EQ(testing::ReadFileText("Saved.dat"), "newer");
    EXPECT_EQ(testing::ReadFileText("Saved.dat.bad"), old);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Saved.dat", "Saved.dat.bad"}));
  }
  // A kill between the keeping and the rename leaves the old file under both names: the next
  // commit finds it kept already and adds no other name.
  for (const std::string& name : Names()) fs::remove(name);
  testing::WriteFileBytes("Saved.dat", old);
  fs::create_hard_link("Saved.dat", "Saved.dat.bad");
  EXPECT_EQ(commit(), committedAndKept);
  EXPECT_EQ(testing::ReadFileText("Saved.dat.bad"), old);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Saved.dat", "Saved.dat.bad"}));
  // A folder cannot be linked or copied: it moves aside and the file takes its place.
  fs::remove("Saved.dat");
  fs::remove("Saved.dat.bad");
  fs::create_directory("Saved.dat");
  testing::WriteFileBytes("Saved.dat/inside", "kept");
  EXPECT_EQ(commit(), committedAndKept);
  EXPECT_EQ(testing::ReadFileText("Saved.dat"), "new");
  EXPECT_EQ(testing::ReadFileText("Saved.dat.bad/inside"), "kept");
}

// A symbolic link in the destination's place is kept as a link, by a second name or, where the
// file system has none, by a link made anew: never by a copy of what it leads to, which stays
// as it was, and a link that leads nowhere is kept all the same.
TEST_F(AtomicFileTest, ALinkIsKeptAsideAsALinkWithOrWithoutHardLinks) {
  for (bool links : {true, false}) {
    for (const char* leadsTo : {"target.dat", "missing.dat"}) {
      SCOPED_TRACE(std::string(links ? "linked, " : "no hard links, ") + leadsTo);
      for (const std::string& name : Names()) fs::remove(name);
      testing::WriteFileBytes("target.dat", "target");
      fs::create_symlink(leadsTo, "Saved.dat");
      std::optional<FailFileStep> noLinks;
      if (!links) noLinks.emplace("Saved.dat", FileStep::kLink);
      AtomicFile file("Saved.dat");
      file.KeepDamagedAside();
      ASSERT_TRUE(file.Write("new", 3) && file.Commit());
      EXPECT_TRUE(file.KeptAside());
      ASSERT_TRUE(fs::is_symlink("Saved.dat.bad"));
      EXPECT_EQ(fs::read_symlink("Saved.dat.bad"), fs::path(leadsTo));
      EXPECT_FALSE(fs::is_symlink("Saved.dat"));
      EXPECT_EQ(testing::ReadFileText("Saved.dat"), "new");
      EXPECT_EQ(testing::ReadFileText("target.dat"), "target");
      EXPECT_EQ(Names(), (std::vector<std::string>{"Saved.dat", "Saved.dat.bad", "target.dat"}));
    }
  }
}

// What the writer says it kept aside: after a commit, the file as damaged or empty; after a
// failed commit that could not rename a folder back into place, where the folder now lies.
TEST_F(AtomicFileTest, TheNoteTellsWhatWasKeptAsideAndWhereAFolderWasLeft) {
  // The temporary file's own name, and no other.
  const std::string temporary = "Saved.dat." + std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string old;    // "folder" for a folder in the file's place
    std::string fault;  // renames from or to this name fail, after `passes` of them
    int passes;
    bool committed;
    std::string note;
  };
  const Case cases[] = {
      {"damaged", "old", "", 0, true, "Saved.dat was damaged; it is kept as Saved.dat.bad and written anew"},
      {"empty", "", "", 0, true, "Saved.dat was empty; it is kept as Saved.dat.bad and written anew"},
      {"nothing kept", "old", "Saved.dat", 0, false, ""},
      // The folder moves aside, and neither the new file nor the folder can take the name then.
      {"folder left aside", "folder", "Saved.dat", 1, false,
       "Saved.dat could not be written anew, and what was there is left as Saved.dat.bad: it could not be put back "
       "(Permission denied)"},
      // The folder moves aside and back again: nothing is kept.
      {"folder put back", "folder", temporary, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Names()) fs::remove_all(name);
    if (c.old == "folder") {
      fs::create_directory("Saved.dat");
    } else {
      testing::WriteFileBytes("Saved.dat", c.old);
    }
    std::optional<FailFileStep> renames;
    if (!c.fault.empty()) renames.emplace(c.fault, FileStep::kRename, c.passes);
    AtomicFile file("Saved.dat");
    file.KeepDamagedAside();
    EXPECT_EQ(file.Write("new", 3) && file.Commit(), c.committed);
    EXPECT_EQ(file.KeptAsideNote(), c.note);
    EXPECT_EQ(file.KeptAside(), !c.note.empty());
    // Only a commit that failed to put the folder back leaves the name free.
    EXPECT_EQ(fs::exists("Saved.dat"), c.note.find("put back") == std::string::npos);
  }
}

// A kill while the old file is copied aside (a file system without hard links) leaves the copy's
// temporary file; the sweep of the destination's name removes it with the destination's own,
// once the writer no longer runs, and leaves a live writer's and foreign names alone.
TEST_F(AtomicFileTest, TheSweepRemovesTheTemporaryFilesOfTheFileAndOfItsAsideCopy) {
  testing::WriteFileBytes("Saved.dat", "old");
  EXPECT_EXIT(
      {
        const FailFileStep noLinks("Saved.dat", FileStep::kLink);
        const KillAtFileStep kill("Saved.dat.bad", FileStep::kSync);
        AtomicFile file("Saved.dat");
        file.KeepDamagedAside();
        file.Write("new", 3);
        file.Commit();
        std::_Exit(0);  // not reached
      },
      ::testing::KilledBySignal(SIGKILL), "");
  std::vector<std::string> left = Names();
  ASSERT_EQ(left.size(), 3u);  // the file, its temporary file and the copy's
  EXPECT_EQ(left[0], "Saved.dat");
  EXPECT_EQ(left[1].rfind("Saved.dat.", 0), 0u);
  EXPECT_EQ(left[2].rfind("Saved.dat.bad.", 0), 0u);
  const std::string live = "Saved.dat.bad." + std::to_string(::getpid()) + ".1.tmp";
  for (const char* name : {"Saved.dat.x.tmp", "Other.dat.1.2.tmp"}) testing::WriteFileBytes(name, "x");
  testing::WriteFileBytes(live, "x");
  RemoveStaleTemporaryFiles("Saved.dat");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Other.dat.1.2.tmp", "Saved.dat", live, "Saved.dat.x.tmp"}));
  EXPECT_EQ(testing::ReadFileText("Saved.dat"), "old");
}

}  // namespace
}  // namespace Wexo

// Directories, file times, the version tests, the data folder, the folder-path library and the
// leak report, in a temporary folder that is the current directory during each test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "platform/testing/faults.h"
#include "platform/w32/modules.h"
#include "base/AllocationTracker.h"
#include "base/DebugOutput.h"
#include "base/FileUtils.h"
#include "tests/support/ScratchFolder.h"

namespace Wexo {
namespace {

namespace fs = std::filesystem;

// Runs the file and folder helpers on real files in a scratch folder, so that plain relative names
// resolve inside it. SetUp makes the folder and keeps its root, a test writes input with Put and
// reads results with Get, and TearDown drops the folder. LeakReportTest builds on the same fixture
// and adds a fixed clock and captured debug output, which makes the whole report text predictable.
// The data folder and XDG_DATA_HOME are process-wide, so the tests that change them put the old
// values back themselves.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("wexo-utils");
    root_ = folder_->Path();
  }
  void TearDown() override { folder_.reset(); }

  static void Put(const fs::path& path, const std::string& bytes) {
    testing::WriteFileBytes(path, bytes);
  }

  static std::string Get(const fs::path& path) { return testing::ReadFileText(path); }

  fs::path root_;

 private:
  std::optional<testing::ScratchFolder> folder_;
};

TEST_F(FileUtilsTest, MakeDirectoriesCreatesEveryLevelAndRepeats) {
  MakeDirectories("a\\B/c");
  EXPECT_TRUE(fs::is_directory("a/B/c"));
  MakeDirectories("a\\B/c");
  MakeDirectories("A/b/c/d");  // existing levels are matched without regard to case
  EXPECT_TRUE(fs::is_directory("a/B/c/d"));
  EXPECT_FALSE(fs::exists("A"));
  MakeDirectories((root_ / "abs" / "x").string());
  EXPECT_TRUE(fs::is_directory("abs/x"));
}

TEST_F(FileUtilsTest, GetFileModifiedTime) {
  Put("f.txt", "x");
  // The second entry is the modification time. Its extra half second shows that the fraction is
  // dropped: 1000000000.5 reads as 1000000000, where rounding up would give 1000000001.
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "f.txt", times, 0), 0);
  EXPECT_EQ(GetFileModifiedTime("F.TXT"), 1000000000);
  EXPECT_EQ(GetFileModifiedTime("missing.txt"), 0);
  EXPECT_EQ(GetFileModifiedTime(""), 0);
}

TEST_F(FileUtilsTest, ReadWholeFileBytesAnswersPerKindOfPath) {
  Put("Data/bytes.bin", std::string("a\r\n\0z", 5));
  Put("empty.bin", "");
  fs::create_directory("folder");
  // Sparse, so the length costs no disk.
  Put("huge.bin", "");
  // 2^31 bytes is one more than the largest std::int32_t, 2147483647, so the length output could
  // not hold it.
  fs::resize_file("huge.bin", std::uintmax_t{1} << 31);
  // A pipe with a writer held open, so that opening it to read does not wait.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // On Linux O_RDWR opens a pipe at once with no other end present, whereas O_WRONLY with
  // O_NONBLOCK would fail for lack of a reader.
  const int writer = ::open("pipe", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::mkfifo("lone pipe", 0600), 0);
  // A reader that waits on the lone pipe ends the test here instead of hanging it.
  ::alarm(60);
  struct Case {
    const char* path;
    bool result;
    std::string bytes;  // what data holds afterwards; "keep" for the untouched sentinel
    int error;          // errno after a false answer: nothing there, or there but unreadable
  };
  const Case cases[] = {
      {"DATA\\BYTES.BIN", true, std::string("a\r\n\0z", 5), 0},  // raw bytes, any spelling
      {"empty.bin", true, "", 0},
      {"missing.bin", false, "keep", ENOENT},
      {"nowhere/missing.bin", false, "keep", ENOENT},
      {"folder", false, "keep", EISDIR},
      {"huge.bin", false, "keep", EFBIG},
      {"pipe", false, "keep", ESPIPE},
      // No writer ever comes: an open to read would wait for one for ever.
      {"lone pipe", false, "keep", ESPIPE},
      {"/dev/null", false, "keep", ENODEV},
      {nullptr, false, "keep", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "null");
    // The sentinel is the four bytes of "keep" with no terminator, so one comparison with c.bytes
    // also covers the false answers, which must leave data and length as they were.
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[4]{'k', 'e', 'e', 'p'});
    std::int32_t length = 4;
    errno = 0;
    EXPECT_EQ(ReadWholeFileBytes(c.path, data, length), c.result);
    if (!c.result) {
      EXPECT_EQ(errno, c.error);
    }
    // This must be an ASSERT: the string below is built from length bytes of data, so a wrong
    // length could read past the buffer.
    ASSERT_EQ(length, static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_EQ(data == nullptr, c.bytes.empty());
    if (data) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), length), c.bytes);
    }
  }
  ::alarm(0);
  ::close(writer);
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeNeverFollowsLinks) {
  Put("outside/keep.txt", "keep");
  Put("tree/a.txt", "a");
  Put("tree/sub/deeper/b.txt", "b");
  fs::create_directory_symlink(root_ / "outside", "tree/sub/link");
  fs::create_symlink(root_ / "outside" / "keep.txt", "tree/filelink");

  EXPECT_TRUE(DeleteDirectoryTree("tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("tree")));
  EXPECT_EQ(Get("outside/keep.txt"), "keep");

  EXPECT_FALSE(DeleteDirectoryTree("missing"));
  EXPECT_FALSE(DeleteDirectoryTree("o"));  // too short to be a tree
  EXPECT_FALSE(DeleteDirectoryTree(""));
  EXPECT_TRUE(fs::exists("outside"));
}

TEST_F(FileUtilsTest, VersionAndDataFolder) {
  EXPECT_TRUE(IsWindows6OrLater());
  EXPECT_FALSE(IsWindows9x());

  const std::string saved = GetDataFolder();
  SetDataFolder("data");
  EXPECT_EQ(GetDataFolder(), "data\\");
  SetDataFolder("data/");
  EXPECT_EQ(GetDataFolder(), "data/");
  SetDataFolder("");
  EXPECT_EQ(GetDataFolder(), "");
  // Assigned directly, because SetDataFolder would add a backslash to a saved value without a
  // trailing slash.
  gDataFolder = saved;
}

TEST_F(FileUtilsTest, LoadFolderPathFunction) {
  const std::string home = (root_ / "xdg").string();
  const char* oldValue = ::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv; afterwards oldValue serves
  // only as a null test.
  const std::string saved = oldValue != nullptr ? oldValue : "";
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);

  const int references = w32::testing::ModuleReferenceCount("shell32.dll");
  FolderPathFunction loaded = LoadFolderPathFunction("shell32.dll");
  ASSERT_NE(loaded.function, nullptr);
  ASSERT_NE(loaded.module, nullptr);
  char path[260] = {};
  EXPECT_EQ(loaded.function(nullptr, w32::CSIDL_COMMON_APPDATA, nullptr, 0, path), 0);
  EXPECT_EQ(std::string(path), home);
  // A successful load hands the caller one module reference, and freeing it brings the count back
  // to the start.
  EXPECT_TRUE(w32::FreeLibrary(loaded.module));
  EXPECT_EQ(w32::testing::ModuleReferenceCount("shell32.dll"), references);

  {
    // The library is there but the function is missing, so the loader must not keep a module
    // reference when it answers with two nulls.
    w32::testing::RemoveExport removed("shell32.dll", "SHGetFolderPathA");
    loaded = LoadFolderPathFunction("shell32.dll");
    EXPECT_EQ(loaded.function, nullptr);
    EXPECT_EQ(loaded.module, nullptr);
    EXPECT_EQ(w32::testing::ModuleReferenceCount("shell32.dll"), references);
  }
  loaded = LoadFolderPathFunction("shfolder.dll");
  EXPECT_EQ(loaded.function, nullptr);
  EXPECT_EQ(loaded.module, nullptr);

  if (oldValue != nullptr) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

// The report names the time of the layer's clock, so these run on the manual clock in UTC.
class LeakReportTest : public FileUtilsTest {
 protected:
  // The base SetUp must run first, or the report would be written outside the scratch folder.
  void SetUp() override {
    FileUtilsTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  w32::testing::ManualClock clock_{0x10000, 1000000000};
  w32::testing::CaptureDebugOutput debug_;
};

// This is 1000000000 seconds after the start of 1970 in UTC, the start value given to clock_, so
// the two change together.
constexpr const char* kHeader = "Memory Leak Report for Sun Sep 09 01:46:40 2001\n\n";
constexpr const char* kDashes = "-----------------------------------------------------------\n";

TEST_F(LeakReportTest, EmptyReport) {
  AllocationTracker tracker;
  tracker.WriteLeakReport();
  const std::string expected = std::string(kHeader) + kDashes + "Total Unfreed: 0 bytes (0KB)\n\n";
  EXPECT_EQ(Get("mem_leaks.txt"), expected);
  EXPECT_EQ(debug_.Text(), "\n" + expected);
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(LeakReportTest, BlocksInAddressOrderWithSingularAndPlural) {
  AllocationTracker tracker;
  // The tracker is handed addresses with made-up sizes, and the elements of one array have a known
  // address order. They are recorded as 2, 0, 1, so a report in insertion order would fail the
  // test.
  static char blocks[3];
  tracker.Record(&blocks[2], 2048, "b.cpp", 20);
  tracker.Record(&blocks[0], 1, "a.cpp", 10);
  tracker.Record(&blocks[1], 77, "gone.cpp", 30);
  // The forgotten 77 bytes leave both the list and the total: 1 + 2048 = 2049 bytes, shown as 2
  // KB.
  tracker.Forget(&blocks[1]);
  Put("mem_leaks.txt", "an older report that is replaced");
  tracker.WriteLeakReport();

  const std::string expected = std::string(kHeader) + "a.cpp(10) : Leak 1 byte\n" +
                               "b.cpp(20) : Leak 2048 bytes\n" + kDashes +
                               "Total Unfreed: 2049 bytes (2KB)\n\n";
  EXPECT_EQ(Get("mem_leaks.txt"), expected);
  EXPECT_EQ(debug_.Text(), "\n" + expected);
}

TEST_F(LeakReportTest, ReportAtExitOnlyWhenSwitchedOn) {
  { AllocationTracker quiet; }
  EXPECT_FALSE(fs::exists("mem_leaks.txt"));
  {
    AllocationTracker tracker;
    static char block;
    // The name is a temporary that dies with this statement, while the report is written when
    // tracker is destroyed, so Record has to keep a copy. The report shows the first 264
    // characters of it.
    tracker.Record(&block, 3, std::string(300, 'f').c_str(), 1);
    tracker.SetReportAtExit(true);
  }
  const std::string report = Get("mem_leaks.txt");
  EXPECT_NE(report.find(std::string(264, 'f') + "(1) : Leak 3 bytes\n"), std::string::npos);
  EXPECT_EQ(report.find(std::string(265, 'f')), std::string::npos);
}

TEST(DebugPrintTest, FormatsAndAddsNoLineEnd) {
  w32::testing::CaptureDebugOutput debug;
  DebugPrint("%s=%d", "x", 5);
  DebugPrint("%s", std::string(500, 'z').c_str());
  EXPECT_EQ(debug.Text(), "x=5" + std::string(500, 'z'));
}

}  // namespace
}  // namespace Wexo

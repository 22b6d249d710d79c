// The run-time library's file calls: modes, text-mode reading and positions, directories.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/faults_files.h"
#include "platform/w32/crt.h"
#include "tests/platform/files_fixture.h"

namespace {

using files_test::TempFolder;

// Checks the C-style file calls of `plat` against real files in a fresh folder that is the current
// directory during each test. A typical test lays down raw bytes with `Put`, acts through `plat`
// under another letter case or separator, then compares the result with `Get`, `std::filesystem`
// or a second stream. Reading in text mode turns CR LF into LF, while binary reads and all the
// writes tried here leave bytes alone. Failures are judged by the return value and mostly by
// `errno` too. Calls that might block on a pipe run under an alarm.
class Crt : public TempFolder {};

// Reads the whole stream in pieces of `piece` bytes.
std::string ReadAll(std::FILE* file, std::size_t piece) {
  // Starts at the stream's current position, so callers can seek first and compare only the tail.
  // The loop ends when `fread` returns 0, which covers both end of file and an error.
  std::string text;
  std::vector<char> buffer(piece);
  while (std::size_t n = std::fread(buffer.data(), 1, piece, file)) text.append(buffer.data(), n);
  return text;
}

TEST_F(Crt, TextModeDropsTheCarriageReturnOfEachPair) {
  // CR LF pairs whose CR is the last byte of a read of any usual buffer size.
  std::string straddle;
  std::string straddleText;
  for (std::size_t boundary : {4096u, 8192u, 16384u, 65536u}) {
    // Must run before the resize, because it uses the raw size so far. At 8192, for example, the
    // raw text already holds 4097 bytes, so 4094 more 'x' bring it to 8191; the CR then sits at
    // index 8191 and its LF at 8192.
    straddleText += std::string(boundary - 1 - straddle.size(), 'x') + "\n";
    straddle.resize(boundary - 1, 'x');
    straddle += "\r\n";
  }
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  // Only a CR directly before an LF disappears: "a\r\r\nb" loses one CR of two, and a CR with
  // nothing after it stays.
  const std::vector<Case> cases = {
      {"pairs and a lone CR", "A\r\nB\rC\n", "A\nB\rC\n"},
      {"0x1A is ordinary", "x\x1Ay\r\n\x1A", "x\x1Ay\n\x1A"},
      {"CR CR LF", "a\r\r\nb", "a\r\nb"},
      {"CR at the end", "end\r", "end\r"},
      {"only pairs", "\r\n\r\n", "\n\n"},
      {"buffer straddle", straddle, straddleText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("t.txt", c.raw);
    for (const char* mode : {"r", "rt", "r+", "a+"}) {
      // Piece sizes of 1 and 7 make the caller's reads end between a CR and its LF, which must not
      // change the result.
      for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(mode) + " piece " + std::to_string(piece));
        std::FILE* file = plat::fopen("T.TXT", mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file, piece), c.text);
        std::fclose(file);
      }
    }
    // The same file read in binary must still give the raw bytes, every CR included.
    std::FILE* binary = plat::fopen("t.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(binary, 4096), c.raw);
    std::fclose(binary);
  }
}

// A named pipe with no writer, where a file to read was expected: opening it to read never waits
// for a writer, and what it gives reads as empty.
TEST_F(Crt, OpeningAPipeToReadNeverWaitsForAWriter) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  for (const char* mode : {"rb", "r"}) {
    SCOPED_TRACE(mode);
    // The open runs in a child because a blocked open could not be abandoned from within the same
    // thread; the parent can kill a child that hangs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Ends the child by SIGALRM even if the parent is gone and can no longer kill it.
      alarm(30);
      std::FILE* file = plat::fopen("PIPE", mode);
      // A refused open is as good as an empty read; only a byte actually delivered gives exit code
      // 2. `_exit` keeps the child from running the test program's exit handlers or flushing its
      // inherited output.
      if (file == nullptr) _exit(0);
      char byte;
      const bool empty = std::fread(&byte, 1, 1, file) == 0;
      std::fclose(file);
      _exit(empty ? 0 : 2);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t done = 0;
    // `waitpid` with WNOHANG gives 0 while the child still runs, so the loop polls every 2 ms for
    // at most about ten seconds.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(2000);
    }
    if (done != child) {
      kill(child, SIGKILL);
      // Collects the killed child so that it doesn't remain as a zombie during the next mode.
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the open still waits for a writer";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

// The one bounded read: a longer file is read as far as the bound and said to be longer, or
// refused unread when the caller takes no longer file; a lone pipe is refused without waiting.
TEST_F(Crt, ReadFileHeadReadsNoFurtherThanItsBound) {
  Put("ten.bin", "0123456789");
  ASSERT_EQ(::mkfifo("lone pipe", 0600), 0);
  // A read that waits on the pipe ends the test here instead of hanging it.
  ::alarm(60);
  struct Case {
    const char* path;
    std::size_t most;
    bool takesLonger;
    bool result;
    std::string bytes;
    bool longer;
    int error;
  };
  // The bound is inclusive: ten bytes with a bound of 10 are a whole file, while a bound of 9
  // gives either a cut read or EFBIG. A bound of 0 still reports that more follows.
  const Case cases[] = {
      {"TEN.BIN", 4, true, true, "0123", true, 0},
      {"ten.bin", 10, true, true, "0123456789", false, 0},
      {"ten.bin", 0, true, true, "", true, 0},
      {"ten.bin", 9, false, false, "", false, EFBIG},
      {"ten.bin", 10, false, true, "0123456789", false, 0},
      {"lone pipe", 4, true, false, "", false, ESPIPE},
      {"missing.bin", 4, true, false, "", false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " most " + std::to_string(c.most) + (c.takesLonger ? "" : ", no longer file"));
    std::unique_ptr<std::uint8_t[]> data;
    // 99 is a marker no case yields, so the check after a failure proves that the length was left
    // untouched.
    std::size_t length = 99;
    // Starts as the opposite of the expected answer, so the check passes only if the call really
    // writes it.
    bool longer = !c.longer;
    errno = 0;
    ASSERT_EQ(plat::ReadFileHead(c.path, c.most, data, length, c.takesLonger ? &longer : nullptr), c.result);
    if (!c.result) {
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(length, 99u);
      continue;
    }
    // An empty result may come with no buffer, and a string must not be built from a null pointer.
    EXPECT_EQ(data ? std::string(reinterpret_cast<const char*>(data.get()), length) : std::string(), c.bytes);
    if (c.takesLonger) {
      EXPECT_EQ(longer, c.longer);
    }
  }
  ::alarm(0);
}

TEST_F(Crt, TextPositionsCountTranslatedBytes) {
  Put("t.txt", "ab\r\ncd\r\nef");  // text: "ab\ncd\nef" (8 bytes)
  std::FILE* file = plat::fopen("t.txt", "r");
  ASSERT_NE(file, nullptr);
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "ab\n");
  // The position is 3 although four raw bytes were consumed: the dropped CR doesn't count.
  EXPECT_EQ(std::ftell(file), 3);
  ASSERT_EQ(std::fseek(file, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(file), 8);
  ASSERT_EQ(std::fseek(file, -2, SEEK_END), 0);
  EXPECT_EQ(ReadAll(file, 16), "ef");
  // Offset 5 is the second '\n' of the translated text. Reading it moves to 6, so going back 3
  // lands on 'c' at offset 3.
  ASSERT_EQ(std::fseek(file, 5, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(file), '\n');
  ASSERT_EQ(std::fseek(file, -3, SEEK_CUR), 0);
  EXPECT_EQ(ReadAll(file, 16), "cd\nef");
  std::rewind(file);
  EXPECT_EQ(std::fgetc(file), 'a');
  EXPECT_NE(std::fseek(file, -1, SEEK_SET), 0);
  std::fclose(file);
}

TEST_F(Crt, WritesAreNeverTranslated) {
  for (const char* mode : {"w", "wt", "wb", "w+b", "w+"}) {
    SCOPED_TRACE(mode);
    std::FILE* file = plat::fopen("out.txt", mode);
    ASSERT_NE(file, nullptr);
    std::fputs("one\ntwo\r\n", file);
    std::fclose(file);
    EXPECT_EQ(Get("out.txt"), "one\ntwo\r\n");
  }
  // Appending in text mode keeps the old bytes, adds at the end, and still reads translated.
  std::FILE* log = plat::fopen("OUT.TXT", "a+");
  ASSERT_NE(log, nullptr);
  std::fputs("three\n", log);
  // Moves to the start for reading, and C also requires a flush or a positioning call between
  // writing and reading on one update stream.
  std::rewind(log);
  EXPECT_EQ(ReadAll(log, 64), "one\ntwo\nthree\n");
  std::fclose(log);
  EXPECT_EQ(Get("out.txt"), "one\ntwo\r\nthree\n");
}

TEST_F(Crt, ModesAndErrors) {
  Put("data/file.bin", "x");
  struct Case {
    const char* mode;
    bool opens;
  };
  // The file exists, so a failure here can come only from the mode. Both orders of 'b' and '+' are
  // accepted, but a repeated '+' or 'b' together with 't' is not.
  for (const Case& c : {Case{"rb", true}, Case{"r+b", true}, Case{"rb+", true}, Case{"ab", true},
                        Case{"", false}, Case{"x", false}, Case{"rw", false}, Case{"rbt", false},
                        Case{"r++", false}}) {
    SCOPED_TRACE(c.mode);
    errno = 0;
    std::FILE* file = plat::fopen("DATA\\FILE.BIN", c.mode);
    EXPECT_EQ(file != nullptr, c.opens);
    if (file != nullptr) {
      std::fclose(file);
    } else {
      EXPECT_EQ(errno, EINVAL);
    }
  }
  errno = 0;
  EXPECT_EQ(plat::fopen("data/missing.bin", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::fopen("C:\\data\\file.bin", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The name exceeds the 255-byte limit for one path component.
  EXPECT_EQ(plat::fopen(std::string(300, 'n').c_str(), "wb"), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(plat::fopen(nullptr, "rb"), nullptr);
}

TEST_F(Crt, CreateFileFaultAlsoFailsOpen) {
  Put("data/file.bin", "x");
  {
    // With no error code given, the fault shows up as EACCES; the one below carries its own code
    // and shows up as ENOENT. Both last until the end of this block.
    plat::testing::FailCreateFile fault("Data\\File.Bin");
    plat::testing::FailCreateFile missing("data/none.bin", w32::ERROR_FILE_NOT_FOUND);
    for (const char* mode : {"rb", "r", "r+b", "wb", "ab"}) {
      SCOPED_TRACE(mode);
      errno = 0;
      EXPECT_EQ(plat::fopen("DATA/FILE.BIN", mode), nullptr);
      EXPECT_EQ(errno, EACCES);
    }
    errno = 0;
    // "wb" would normally create the file, so ENOENT here comes from the fault alone.
    EXPECT_EQ(plat::fopen("data/none.bin", "wb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists("data/none.bin"));
  }
  // The refused writes changed nothing, and the file opens again once the fault has gone.
  EXPECT_EQ(Get("data/file.bin"), "x");
  std::FILE* file = plat::fopen("data/file.bin", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(Crt, DirectoriesThroughTheResolver) {
  ASSERT_EQ(plat::mkdir("Saves"), 0);
  EXPECT_EQ(plat::mkdir("SAVES"), -1);  // the same folder under another spelling
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(plat::mkdir("saves\\Slot1"), 0);
  EXPECT_TRUE(std::filesystem::is_directory("Saves/Slot1"));
  EXPECT_EQ(plat::mkdir("none/deeper"), -1);
  EXPECT_EQ(errno, ENOENT);

  ASSERT_EQ(plat::chdir("SAVES/slot1"), 0);
  char cwd[4096];
  ASSERT_NE(plat::getcwd(cwd, sizeof cwd), nullptr);
  // The reported path has the spelling on disk, not the one passed to `chdir`.
  EXPECT_EQ(std::string(cwd), (root_ / "Saves" / "Slot1").string());
  EXPECT_EQ(plat::getcwd(cwd, 2), nullptr);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(plat::getcwd(nullptr, 0), nullptr);
  // Climbs back to the test's root, since the relative paths below start there.
  ASSERT_EQ(plat::chdir("..\\.."), 0);

  Put("Saves/Slot1/a.tmp", "new");
  Put("Saves/Slot1/A.dat", "old");
  // The target keeps its existing spelling, "A.dat", and takes the content of the source.
  ASSERT_EQ(plat::rename("saves/slot1/A.TMP", "saves/slot1/a.DAT"), 0);  // replaces A.dat
  EXPECT_EQ(Get("Saves/Slot1/A.dat"), "new");
  EXPECT_FALSE(std::filesystem::exists("Saves/Slot1/a.tmp"));
  EXPECT_EQ(plat::rmdir("saves/SLOT1"), -1);
  EXPECT_EQ(errno, ENOTEMPTY);
  // The syncs of a written file and of its folder, also spelled otherwise.
  std::FILE* written = plat::fopen("saves/slot1/a.dat", "ab");
  ASSERT_NE(written, nullptr);
  std::fputs("er", written);
  EXPECT_EQ(plat::fsync(written), 0);
  // Read before `fclose`, so the sync must also have pushed the stream's own buffer to the file.
  EXPECT_EQ(Get("Saves/Slot1/A.dat"), "newer");
  std::fclose(written);
  EXPECT_EQ(plat::fsyncdir("SAVES\\slot1"), 0);
  EXPECT_EQ(plat::fsyncdir("saves/none"), -1);
  EXPECT_EQ(errno, ENOENT);
  // A stream read through the text-mode translation has no descriptor to sync.
  std::FILE* text = plat::fopen("saves/slot1/a.dat", "r+");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(plat::fsync(text), -1);
  EXPECT_EQ(errno, EBADF);
  std::fclose(text);
  // Goes from the inside out, as a folder must be empty before it can go. The last call shows that
  // `remove` takes an empty folder as well as a file.
  ASSERT_EQ(plat::remove("SAVES/SLOT1/A.DAT"), 0);
  ASSERT_EQ(plat::rmdir("saves/SLOT1"), 0);
  ASSERT_EQ(plat::remove("saves"), 0);
  EXPECT_FALSE(std::filesystem::exists("Saves"));
}

TEST_F(Crt, StatFollowsLinksThroughTheResolver) {
  Put("Data/File.txt", "12345");
  std::filesystem::create_directory_symlink("Data", "ToData");
  std::filesystem::create_symlink("Data/File.txt", "ToFile");
  // This link exists but its target doesn't, and the next one points at itself; following them
  // gives ENOENT and ELOOP.
  std::filesystem::create_symlink("Nowhere", "Gone");
  std::filesystem::create_symlink("Loop", "Loop");
  struct stat folder {};
  struct stat linked {};
  ASSERT_EQ(plat::stat("DATA", &folder), 0);
  ASSERT_EQ(plat::stat("todata", &linked), 0);
  EXPECT_TRUE(S_ISDIR(linked.st_mode));
  // Equal inode numbers show that the link was followed to the folder itself.
  EXPECT_EQ(linked.st_ino, folder.st_ino);
  ASSERT_EQ(plat::stat("ToData/FILE.TXT", &linked), 0);
  EXPECT_EQ(linked.st_size, 5);
  ASSERT_EQ(plat::stat("tofile", &linked), 0);
  EXPECT_TRUE(S_ISREG(linked.st_mode));
  EXPECT_EQ(plat::stat("gone", &linked), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::stat("LOOP", &linked), -1);
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace

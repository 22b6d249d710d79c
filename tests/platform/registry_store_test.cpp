// The registry store: the file's exact text, reading it back, bad input, atomic rewrites and
// case-insensitive names.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/src/registry/StoreFormat.h"
#include "platform/testing/faults.h"
#include "platform/w32/registry.h"

namespace {

using namespace w32;
namespace fs = std::filesystem;

// Calls the registry functions and checks both what they return and the registry.txt they leave in
// a temporary folder. SetUp makes that folder and points the store at it through a RegistryFolder.
// WriteFile plants a file for the store to read, FileText fetches what the store wrote, and
// Restart drops the loaded state so that the next call reads from disk. A successful change is in
// the file when the call returns, unless a RegistryBatch is open, which writes at its end. Fault
// objects make a write fail or kill the process for as long as they live. The last test parses and
// serializes text with no file at all.
class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "registry-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so root_ can be taken from it only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = std::make_unique<w32::testing::RegistryFolder>(root_.string());
  }
  void TearDown() override {
    // The store lets go of the folder before it is deleted. The error code keeps remove_all from
    // throwing when something cannot be removed.
    folder_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Forgets the stores read so far, as a new run of the program would.
  void Restart() {
    // The old object must be gone before the new one is made; the assignment alone would build the
    // new one first and destroy the old one after it.
    folder_.reset();
    folder_ = std::make_unique<w32::testing::RegistryFolder>(root_.string());
  }

  // Gives the bytes as they are on disk, line ends included. A missing file gives an empty text.
  std::string FileText(const std::string& key = "Wexo") {
    std::ifstream in(root_ / key / "registry.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Replaces the whole file, making its folder if needed. The stream is closed at the end of the
  // statement, so the text is there for the next read. A store already loaded does not show it
  // until Restart.
  void WriteFile(const std::string& text, const std::string& key = "Wexo") {
    fs::create_directories(root_ / key);
    std::ofstream(root_ / key / "registry.txt", std::ios::binary) << text;
  }

  // Opens the key if it exists already. A failure is recorded in the running test, but the test
  // goes on, so callers that depend on the handle check it for null.
  HKEY Create(const char* path = "SOFTWARE\\Wexo") {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    return key;
  }

  // Gives null when the key cannot be opened and records no failure, so the caller decides what
  // that means.
  HKEY Open(const char* path = "SOFTWARE\\Wexo") {
    HKEY key = nullptr;
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key
                                                                                       : nullptr;
  }

  // Lays the value out with the low byte first whatever the machine, so 42 becomes 2a 00 00 00.
  // The status is handed back because several tests expect the write to fail.
  static LONG SetDword(HKEY key, const char* name, DWORD value) {
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                     static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return RegSetValueExA(key, name, 0, REG_DWORD, bytes, 4);
  }

  // False for a missing value, one longer than four bytes, or another type or size. The output is
  // filled before the type is checked, so it counts only when the result is true.
  static bool GetDword(HKEY key, const char* name, DWORD* value) {
    // The size goes in as the room in the buffer and comes back as the length of the value.
    DWORD type = 0, size = 4;
    BYTE bytes[4] = {};
    if (RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS) return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return type == REG_DWORD && size == 4;
  }

  // Any failure, another type, or a text too long for the 256 bytes gives the marker text, which
  // then shows up in the failed comparison.
  static std::string GetString(HKEY key, const char* name) {
    char text[256] = {};
    DWORD type = 0, size = sizeof text;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      return "<missing>";
    }
    // The stored size counts the closing null: "ok A" is held in 5 bytes and gives 4 characters.
    // An empty value has no null to take off.
    return std::string(text, size ? size - 1 : 0);
  }

  fs::path root_;
  std::unique_ptr<w32::testing::RegistryFolder> folder_;
};

TEST_F(RegistryStore, WritesExactTextAndReadsItBack) {
  HKEY key = Create();
  ASSERT_EQ(SetDword(key, "MusicVolume", 42), ERROR_SUCCESS);
  // Holds a quote, a backslash, a byte above 127 and a control character, each of which the file
  // has to write as an escape. Passing sizeof stores the closing null as well.
  const char text[] = "say \"hi\" \\ caf\xE9\x01";
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           sizeof text),
            ERROR_SUCCESS);
  BYTE blob[16];
  // 17 is 0x11, so the bytes run 00, 11, 22 up to ff and each hex digit appears.
  for (int i = 0; i < 16; ++i) blob[i] = static_cast<BYTE>(i * 17);
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  HKEY sub = Create("SOFTWARE\\Wexo\\Test3D");
  ASSERT_EQ(SetDword(sub, "RuntimeError", 0xFFFFFFFF), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(key);

  // Values stand in the order of their names, not of their setting: Blob was set last and comes
  // first. The closing null of the text is not written, and 42 appears as 0000002a.
  EXPECT_EQ(FileText(),
            "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n"
            "\"Blob\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff\n"
            "\"MusicVolume\"=dword:0000002a\n"
            "\"Name\"=sz:\"say \\\"hi\\\" \\\\ caf\\xe9\\x01\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\Test3D]\n"
            "\"RuntimeError\"=dword:ffffffff\n");

  Restart();
  key = Open();
  ASSERT_NE(key, nullptr);
  DWORD value = 0;
  ASSERT_TRUE(GetDword(key, "MusicVolume", &value));
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(GetString(key, "Name"), std::string(text));
  // Twice the room needed, so the size must be brought down to 16 by the call.
  BYTE back[32];
  DWORD type = 0, size = sizeof back;
  ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(back, blob, 16), 0);
  HKEY test3d = Open("SOFTWARE\\Wexo\\Test3D");
  ASSERT_NE(test3d, nullptr);
  ASSERT_TRUE(GetDword(test3d, "RuntimeError", &value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST_F(RegistryStore, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  HKEY key = Create();
  SetDword(key, "MusicVolume", 57);
  DWORD value = 0;
  EXPECT_TRUE(GetDword(key, "Musicvolume", &value));
  EXPECT_EQ(value, 57u);
  // Another spelling changes the same value, and the file keeps the name as it was first written;
  // 58 is 3a in hex.
  SetDword(key, "MUSICVOLUME", 58);
  EXPECT_NE(FileText().find("\"MusicVolume\"=dword:0000003a"), std::string::npos);
  HKEY other = Open("software\\WEXO");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(GetDword(other, "musicvolume", &value));
  EXPECT_EQ(value, 58u);
  // A folder already on disk in another case is the same store.
  Restart();
  // Where file names are case-sensitive, no folder has the key's own spelling after this, so the
  // store must find it by comparing without case. The second Restart makes it look again.
  fs::rename(root_ / "Wexo", root_ / "WEXO");
  Restart();
  key = Open("SOFTWARE\\Wexo");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(GetDword(key, "MusicVolume", &value));
}

TEST_F(RegistryStore, SizesTypesAndMissingValues) {
  HKEY key = Create();
  const char text[] = "hello";
  RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  DWORD type = 0, size = 0;
  // Without a buffer the call succeeds and tells the size: five letters and the closing null.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  BYTE small[3];
  size = sizeof small;
  // A buffer too small still gets the type and the full size, so a caller can make room and ask
  // again.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  // The call before left 6 here; the size must again say what the buffer holds, which is 3 bytes.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, small, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "TEXT"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  const BYTE three[3] = {1, 2, 3};
  // A dword must come with exactly four bytes.
  EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, three, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_EXPAND_SZ, three, 3), ERROR_INVALID_PARAMETER);
  // A value this large is turned down before anything is stored. The test does not fix where the
  // limit lies.
  std::vector<BYTE> huge(40000, 0xAB);
  EXPECT_EQ(RegSetValueExA(key, "Huge", 0, REG_BINARY, huge.data(), 40000),
            ERROR_INVALID_PARAMETER);
  // A number that was not handed out as a key must give an error, not be followed as a pointer.
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(std::uintptr_t{0x1234}), "x", nullptr, &type,
                             nullptr, &size),
            ERROR_INVALID_HANDLE);
  RegCloseKey(key);
  // A closed handle is no longer known, so closing it twice is told as an error.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStore, OnlyTheApplicationKeysAreStored) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Opening must not make the key: the folder is still empty when it is checked below.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_ACCESS_DENIED);
  // The same path under the other root is refused too, so the root counts as well as the path.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wexo", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_ACCESS_DENIED);
  // SOFTWARE alone names no application, and so there is no folder to store it in.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_ACCESS_DENIED);
  // A closing bracket would end the section line early when the file is read back. The path is
  // otherwise allowed, hence the different error.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo\\bad]name", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_INVALID_PARAMETER);
  // None of the refused calls may leave a folder behind.
  EXPECT_TRUE(fs::is_empty(root_));

  HKEY app = Create();
  HKEY sub = nullptr;
  // The name is taken relative to the open key. The full path in another case then reaches the
  // same key and reports it as existing.
  EXPECT_EQ(RegCreateKeyExA(app, "Test3D", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo\\test3d", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryStore, KeyNamesCannotLeaveTheConfigFolder) {
  // Each name would be a path step, a folder reference or an unprintable character if it were used
  // as a folder name unchanged.
  for (const char* name : {"a/b", "..", ".", "x\x7Fy"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string("SOFTWARE\\") + name;
    HKEY key = Create(path.c_str());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(SetDword(key, "V", 1), ERROR_SUCCESS);
  }
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(root_)) {
    entries.push_back(entry.path().filename().string());
    EXPECT_TRUE(fs::exists(entry.path() / "registry.txt"));
  }
  std::sort(entries.begin(), entries.end());
  // Slash, dots and the control character each become an underscore: "." gives "_", ".." gives
  // "__" and "a/b" gives "a_b". The entries are sorted first because a directory is listed in no
  // fixed order.
  EXPECT_EQ(entries, (std::vector<std::string>{"_", "__", "a_b", "x_y"}));
  // This is where the file would land if ".." were followed.
  EXPECT_FALSE(fs::exists(root_.parent_path() / "registry.txt"));
}

TEST_F(RegistryStore, BadLinesAreSkippedAndTheRestLoads) {
  // The overlong line must be dropped whole, with reading resumed at the line after it.
  const std::string longLine = "\"Long\"=hex:" + std::string(70000, '0');
  // A section line decides where the values after it go. Those under another application or under
  // a malformed section line are dropped until the next good one, which is why K is lost and L is
  // found. Section names match without case, and both kinds of line end are accepted.
  WriteFile(
      "garbage without meaning\n"
      "\"Early\"=dword:00000001\n"  // before any section: no key
      "[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n"
      "\"Foreign\"=dword:00000001\n"
      "[hkey_current_user\\software\\wexo]\r\n"
      "\"A\"=dword:00000001\r\n"
      "\"B\"=dword:xyz\n"
      "\"C\"=qword:0000000000000001\n"
      "\"D\"=sz:\"bad escape \\q\"\n"
      "\"E\"=sz:\"unterminated\n"
      "\"F\"=hex:01,2\n"
      "\"G\"=hex:01,,02\n" +
      longLine +
      "\n"
      "\"A\"=dword:00000002\n"  // duplicate: the last wins
      "\"H\"=sz:\"ok \\x41\"\n"
      "\"I\"=hex:\n"
      "\"J\"=dword:123456789\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\]\n"
      "\"K\"=dword:00000001\n"
      "\xFF\xFE\x02\x01 binary junk\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\Sub]\n"
      "\"L\"=dword:00000003");  // no final line end
  HKEY key = Open();
  ASSERT_NE(key, nullptr);
  DWORD value = 0;
  EXPECT_TRUE(GetDword(key, "A", &value));
  EXPECT_EQ(value, 2u);
  // B has no hex digits, C an unknown type, D an unknown escape, E no closing quote, F half a
  // byte, G an empty byte, and J nine digits. Each costs its own line and nothing after it.
  for (const char* skipped : {"Early", "Foreign", "B", "C", "D", "E", "F", "G", "Long", "J", "K"}) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, skipped, nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND)
        << skipped;
  }
  EXPECT_EQ(GetString(key, "H"), "ok A");
  // Starts at 99 so that the 0 must come from the call: an empty hex list is a value without
  // bytes, not a missing one.
  DWORD size = 99;
  EXPECT_EQ(RegQueryValueExA(key, "I", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  HKEY sub = Open("SOFTWARE\\Wexo\\Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(GetDword(sub, "L", &value));
  EXPECT_EQ(value, 3u);
}

// A file with lines the store cannot read is kept beside the new one, at its first rewrite
// only, and said so on stderr; a clean file is simply rewritten.
TEST_F(RegistryStore, ADamagedFileIsKeptAsideAtItsFirstRewrite) {
  const std::string damaged =
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n\"B\"=dword:xyz\n";
  WriteFile(damaged);
  // An aside file from an earlier time, put there to show that the new one takes its place.
  std::ofstream(root_ / "Wexo" / "registry.txt.bad") << "older";
  HKEY key = Open();
  ASSERT_NE(key, nullptr);
  const std::string file = (root_ / "Wexo" / "registry.txt").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetDword(key, "C", 3), ERROR_SUCCESS);
  // One name keeps it: the newer damaged file replaces the older one there.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            file + " was damaged; it is kept as " + file + ".bad and written anew\n");
  std::ifstream kept(file + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
  // The line for B could not be read, so the new file lacks it; the kept file is the one place
  // where it survives.
  EXPECT_EQ(FileText(),
            "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n\"C\"=dword:00000003\n");

  ::testing::internal::CaptureStderr();
  // The file is now one the store wrote itself, so a second change keeps nothing aside and prints
  // nothing.
  EXPECT_EQ(SetDword(key, "C", 4), ERROR_SUCCESS);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(file + ".bad1"));

  // Comments and blank lines are no damage.
  Restart();
  WriteFile("; a note\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n");
  // Removed so that finding the name again below could only come from this rewrite.
  fs::remove(file + ".bad");
  key = Open();
  ASSERT_NE(key, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetDword(key, "C", 5), ERROR_SUCCESS);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(file + ".bad"));
}

// The damaged file holds its name until the new one takes it: a failed step or a kill anywhere
// in the rewrite leaves it in place, and the next run reads it (and keeps it aside) again.
TEST_F(RegistryStore, ADamagedFileHoldsItsNameThroughAFailedOrKilledRewrite) {
  using plat::testing::FileStep;
  const std::string damaged =
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n\"B\"=dword:xyz\n";
  const std::string file = (root_ / "Wexo" / "registry.txt").string();
  // Lists the store's folder in sorted order, so that a leftover temporary file shows up in the
  // comparison.
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root_ / "Wexo")) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // Six runs, each of the three steps once failed and once killed.
  for (FileStep step : {FileStep::kSync, FileStep::kLink, FileStep::kRename}) {
    for (bool killed : {false, true}) {
      SCOPED_TRACE(std::string(killed ? "killed" : "failed") + " at step " +
                   std::to_string(static_cast<int>(step)));
      // Each run starts from the damaged file alone, and the Restart below drops what the run
      // before had loaded.
      fs::remove_all(root_ / "Wexo");
      WriteFile(damaged);
      Restart();
      HKEY key = Open();
      ASSERT_NE(key, nullptr);
      if (killed) {
        // The statement runs in a child process, so the kill spares the test. The child's changes
        // in memory are lost with it; what it did to the files stays. Reaching the exit would end
        // it normally and fail the check for the signal.
        EXPECT_EXIT(
            {
              const plat::testing::KillAtFileStep kill(file, step);
              SetDword(key, "C", 3);
              std::_Exit(0);  // not reached
            },
            ::testing::KilledBySignal(SIGKILL), "");
      } else {
        // Without a second name the file is copied: a copy that cannot be synced fails too.
        const plat::testing::FailFileStep fault(file, step);
        // Matters most for the link step: with the link alone refused, the rewrite succeeds by
        // copying, as the end of this test shows.
        const plat::testing::FailFileStep noCopy(file + ".bad", FileStep::kSync);
        EXPECT_EQ(SetDword(key, "C", 3), ERROR_ACCESS_DENIED);
      }
      // Holds for the failed and the killed runs alike: the name still leads to the damaged text,
      // byte for byte.
      EXPECT_EQ(FileText(), damaged);
      // The next run removes the killed run's temporary file, reads the damaged file again and
      // keeps it aside at its first rewrite.
      Restart();
      key = Open();
      ASSERT_NE(key, nullptr);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(SetDword(key, "C", 4), ERROR_SUCCESS);
      EXPECT_NE(::testing::internal::GetCapturedStderr().find("was damaged; it is kept as"), std::string::npos);
      // Whatever a killed rewrite left, the next one keeps the file under the one name, and
      // the killed run's temporary files are gone.
      EXPECT_EQ(names(), (std::vector<std::string>{"registry.txt", "registry.txt.bad"}));
      std::ifstream kept(root_ / "Wexo" / "registry.txt.bad", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
      DWORD value = 0;
      EXPECT_TRUE(GetDword(key, "A", &value));
      EXPECT_EQ(value, 1u);
    }
  }
  // A file system without second names: the damaged file is copied aside whole.
  fs::remove_all(root_ / "Wexo");
  WriteFile(damaged);
  Restart();
  HKEY key = Open();
  ASSERT_NE(key, nullptr);
  {
    // Refuses the link alone and leaves the copy free to succeed, unlike the runs above.
    const plat::testing::FailFileStep noLinks(file, FileStep::kLink);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SetDword(key, "C", 3), ERROR_SUCCESS);
    ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"registry.txt", "registry.txt.bad"}));
  std::ifstream kept(file + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
  struct stat one {}, other {};
  ASSERT_EQ(stat(file.c_str(), &one), 0);
  ASSERT_EQ(stat((file + ".bad").c_str(), &other), 0);
  // Different inode numbers mean that the two names stand for two files, not for two links to one.
  EXPECT_NE(one.st_ino, other.st_ino);
}

// Temporary files of a rewrite carry the writer's process id; those of a process that has gone
// are removed when the store is first read, those of a live one and foreign names stay.
TEST_F(RegistryStore, TemporariesOfAGoneProcessAreRemovedAtStart) {
  // Process ids stay below pid_max: that one never runs.
  unsigned long gone = 4194304;
  // If the file cannot be opened, the number set above stands.
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;
  const std::string dead = "registry.txt." + std::to_string(gone) + ".3.tmp";
  // The copy of a damaged file on its way to its aside name, on a file system without links.
  const std::string deadCopy = "registry.txt.bad." + std::to_string(gone) + ".4.tmp";
  // The test's own process id, which is sure to be running while the store looks.
  const std::string live = "registry.txt." + std::to_string(getpid()) + ".5.tmp";
  // Has the same ending but no process id where one belongs, so the store cannot take it for its
  // own.
  const std::string other = "registry.txt.AbC123.tmp";
  WriteFile("[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n");
  for (const std::string& name : {dead, deadCopy, live, other}) std::ofstream(root_ / "Wexo" / name) << "x";
  // This first read of the store is what clears out the old temporary files.
  HKEY key = Open();
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(fs::exists(root_ / "Wexo" / dead));
  EXPECT_FALSE(fs::exists(root_ / "Wexo" / deadCopy));
  EXPECT_TRUE(fs::exists(root_ / "Wexo" / live));
  EXPECT_TRUE(fs::exists(root_ / "Wexo" / other));
  // A rewrite's own temporary file is gone once it is done.
  EXPECT_EQ(SetDword(key, "A", 2), ERROR_SUCCESS);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "Wexo")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3u);  // the file, the live and the foreign temporary
}

TEST_F(RegistryStore, AFailedRewriteLeavesFileAndMemoryAsTheyWere) {
  HKEY key = Create();
  SetDword(key, "MusicVolume", 1);
  const std::string before = FileText();
  {
    // Lasts to the end of the block, so each kind of change is refused: altering a value, adding
    // one, deleting one and adding a key.
    w32::testing::FailRegistryWrite fail;
    EXPECT_EQ(SetDword(key, "MusicVolume", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(key, "New", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "MusicVolume"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(FileText(), before);
  DWORD value = 0;
  // Read without a Restart, so this checks the values in memory; the comparison above covers the
  // file.
  EXPECT_TRUE(GetDword(key, "MusicVolume", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(GetDword(key, "New", &value));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(root_ / "Wexo")) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"registry.txt"});  // no temporary left behind
  // With the fault gone the same handle writes again, so a failed rewrite does not lock the store.
  EXPECT_EQ(SetDword(key, "MusicVolume", 2), ERROR_SUCCESS);
}

// A batch whose write at its end fails leaves the file and the values read back as they were
// before the batch, as a failed change outside a batch does; the failure is told.
TEST_F(RegistryStore, ABatchWhoseWriteFailsLeavesTheValuesAsWritten) {
  HKEY key = Create();
  SetDword(key, "MusicVolume", 1);
  const std::string before = FileText();
  {
    w32::testing::FailRegistryWrite fail;
    // Declared after the fault and so destroyed before it: the batch writes while writing still
    // fails. In the other order the write would succeed.
    plat::RegistryBatch batch;
    // Inside a batch a change is only noted in memory and reports success; the failure comes at
    // the batch's end, where no call returns it.
    EXPECT_EQ(SetDword(key, "MusicVolume", 2), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, "New", 3), ERROR_SUCCESS);
  }
  EXPECT_EQ(FileText(), before);
  DWORD value = 0;
  EXPECT_TRUE(GetDword(key, "MusicVolume", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(GetDword(key, "New", &value));
  std::string file;
  std::string reason;
  // With no status to return from the end of a batch, the failure is asked for by the path of the
  // key.
  EXPECT_TRUE(plat::RegistryWriteFailure("SOFTWARE\\Wexo", file, reason));
  // The next batch that can write writes its own changes, and only them.
  {
    plat::RegistryBatch batch;
    EXPECT_EQ(SetDword(key, "New", 4), ERROR_SUCCESS);
  }
  // Reads from disk again, so the 1 and the 4 show what was written: nothing of the failed batch's
  // 2 and 3 came along.
  Restart();
  key = Create();
  EXPECT_TRUE(GetDword(key, "MusicVolume", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_TRUE(GetDword(key, "New", &value));
  EXPECT_EQ(value, 4u);
}

TEST_F(RegistryStore, NoChangeNoRewrite) {
  HKEY key = Create();
  SetDword(key, "X", 5);
  // Taken after the first changes, so that the checks below depend on the difference and not on
  // how many writes went before.
  const int writes = w32::testing::RegistryWriteCount();
  EXPECT_EQ(SetDword(key, "X", 5), ERROR_SUCCESS);
  // Another spelling with an equal value is no change either, and must not rewrite the file to
  // respell the name.
  EXPECT_EQ(SetDword(key, "x", 5), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(Create(), nullptr);
  EXPECT_EQ(w32::testing::RegistryWriteCount(), writes);
  EXPECT_EQ(SetDword(key, "X", 6), ERROR_SUCCESS);
  // A real change costs exactly one write, which also shows that the counter works.
  EXPECT_EQ(w32::testing::RegistryWriteCount(), writes + 1);
}

// What cannot even be examined (a loop of links) is left alone: the store is empty and every
// write fails.
TEST_F(RegistryStore, AFileThatCannotBeExaminedGivesAnEmptyStoreWhoseWritesFail) {
  fs::create_directories(root_ / "Wexo");
  // The relative target is looked up in the link's own folder, so the link leads to itself and
  // examining it fails.
  fs::create_symlink("registry.txt", root_ / "Wexo" / "registry.txt");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The link is neither replaced nor moved aside, unlike a damaged file.
  EXPECT_TRUE(fs::is_symlink(root_ / "Wexo" / "registry.txt"));
  EXPECT_FALSE(fs::exists(root_ / "Wexo" / "registry.txt.bad"));

  w32::testing::RegistryFolder nowhere("");
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
}

// Anything but a regular file in the file's place (a folder, a pipe no writer holds open) is
// damage: it is read as an empty store without waiting, kept aside at the first rewrite and
// said so.
TEST_F(RegistryStore, SomethingOtherThanAFileIsKeptAsideWithoutWaiting) {
  const fs::path file = root_ / "Wexo" / "registry.txt";
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a folder");
    Restart();
    fs::remove_all(root_ / "Wexo");
    fs::create_directories(root_ / "Wexo");
    if (pipe) {
      // Opening a pipe for reading normally waits until someone opens it for writing, and here
      // nobody does.
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      // The inner folder shows later that the whole folder was moved, not made anew.
      fs::create_directories(file / "inside");
    }
    // An open that waits for a writer ends the test here instead of hanging it.
    alarm(60);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ::testing::internal::CaptureStderr();
    // Creating the key is the first change, so this call moves the odd entry aside and prints the
    // message.
    key = Create();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              file.string() + " was damaged; it is kept as " + file.string() + ".bad and written anew\n");
    // Called off before the next assertion, which may leave the function and would let the alarm
    // strike a later test.
    alarm(0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(SetDword(key, "A", 7), ERROR_SUCCESS);
    EXPECT_EQ(FileText(), "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000007\n");
    EXPECT_EQ(pipe ? fs::is_fifo(file.string() + ".bad") : fs::is_directory(file.string() + ".bad/inside"), true);
  }
}

TEST(RegistryFormat, ReadingWhatWasWrittenGivesTheSameValues) {
  const std::string root = "HKEY_CURRENT_USER\\SOFTWARE\\Wexo";
  // An empty store, an empty name with an empty text, a nested key with escapes in name and value,
  // and one key given twice in different case, whose second value replaces the first.
  const char* inputs[] = {
      "",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"\"=sz:\"\"\n",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\A\\B]\n\"x\\\\y\"=hex:00\n\"z\"=sz:\"\\x00\\x0a\"\n",
      "[HKEY_CURRENT_USER\\SOFTWARE\\WEXO]\n\"N\"=dword:1\n[HKEY_CURRENT_USER\\SOFTWARE\\wexo]\n\"n\"=dword:2\n",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const registry::Store first = registry::ParseStore(input, root);
    const std::string written = registry::SerializeStore(first);
    const registry::Store second = registry::ParseStore(written, root);
    // The comparison is with the text written first, not with the input, since the input need not
    // be in the form the store writes.
    EXPECT_EQ(registry::SerializeStore(second), written);
    // Equal texts would not reveal a value that writing had dropped, so the stores are compared as
    // well.
    ASSERT_EQ(first.keys.size(), second.keys.size());
    for (const auto& [path, key] : first.keys) {
      // A path or name missing from the second store makes at() throw, which fails the test.
      const auto& other = second.keys.at(path);
      ASSERT_EQ(key.values.size(), other.values.size());
      for (const auto& [name, value] : key.values) {
        EXPECT_EQ(value.data, other.values.at(name).data);
        EXPECT_EQ(value.type, other.values.at(name).type);
      }
    }
  }
}

}  // namespace

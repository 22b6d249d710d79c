// The path resolver: splitting, case-insensitive matching, caching and hostile paths.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/pathsplit.h"
#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "tests/platform/files_fixture.h"

namespace {

using files_test::TempFolder;

std::string Joined(const plat::PathParts& parts) {
  std::string out = parts.absolute ? "/" : "";
  for (unsigned i = 0; i < parts.parentSteps; ++i) out += "../";
  for (std::string_view c : parts.components) {
    out.append(c);
    out += '|';
  }
  return out;
}

TEST(PathSplit, SeparatorsDotsAndErrors) {
  struct Case {
    std::string path;
    w32::DWORD error;
    std::string parts;
  };
  const std::vector<Case> cases = {
      {"DATA\\Objects\\HERO\\cat.ini", w32::ERROR_SUCCESS, "DATA|Objects|HERO|cat.ini|"},
      {"data//objects\\\\hero/CAT.INI", w32::ERROR_SUCCESS, "data|objects|hero|CAT.INI|"},
      {"\\\\server\\share", w32::ERROR_SUCCESS, "/server|share|"},
      {"/a/./b/", w32::ERROR_SUCCESS, "/a|b|"},
      {"a\\b\\..\\c", w32::ERROR_SUCCESS, "a|c|"},
      {"../../x", w32::ERROR_SUCCESS, "../../x|"},
      {"a/../../x", w32::ERROR_SUCCESS, "../x|"},
      {"/../../etc/x", w32::ERROR_SUCCESS, "/etc|x|"},     // stops at the root
      {"..a/b..", w32::ERROR_SUCCESS, "..a|b..|"},         // dots inside names are names
      {".", w32::ERROR_SUCCESS, ""},
      {"", w32::ERROR_PATH_NOT_FOUND, ""},
      {"C:\\game\\data", w32::ERROR_PATH_NOT_FOUND, ""},
      {"c:relative", w32::ERROR_PATH_NOT_FOUND, ""},
      {std::string("a\0b", 3), w32::ERROR_PATH_NOT_FOUND, ""},
      {std::string(255, 'n'), w32::ERROR_SUCCESS, std::string(255, 'n') + "|"},
      {"d/" + std::string(256, 'n'), w32::ERROR_FILENAME_EXCED_RANGE, ""},
      {std::string(plat::kMaxPathBytes + 1, '/'), w32::ERROR_FILENAME_EXCED_RANGE, ""},
  };
  plat::PathParts parts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    EXPECT_EQ(plat::SplitPath(c.path, parts), c.error);
    if (c.error == w32::ERROR_SUCCESS) {
      EXPECT_EQ(Joined(parts), c.parts);
    }
  }
}

class Resolver : public TempFolder {};

std::string ReadVia(const char* path) {
  std::FILE* file = plat::fopen(path, "rb");
  if (file == nullptr) return "<missing>";
  std::string text;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST_F(Resolver, MatchesEveryComponentWithoutRegardToCase) {
  Put("data/objects/hero/cat.ini", "cat");
  for (const char* spelling : {"DATA\\Objects\\HERO\\cat.ini", "data//objects\\\\hero/CAT.INI",
                               "./Data/x/../Objects/./Hero/Cat.Ini",
                               "data\\objects\\hero\\..\\..\\OBJECTS\\hero\\cat.ini"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(ReadVia(spelling), "cat");
  }
  const std::string absolute = root_.string() + "\\DATA\\objects\\Hero\\CAT.ini";
  EXPECT_EQ(ReadVia(absolute.c_str()), "cat");
}

TEST_F(Resolver, ExactSpellingWinsElseFirstInByteOrder) {
  Put("A.txt", "upper");
  Put("a.txt", "lower");
  Put("b.TXT", "bT");
  Put("b.Txt", "bt");
  EXPECT_EQ(ReadVia("a.TXT"), "upper");  // no exact match: "A.txt" sorts first
  EXPECT_EQ(ReadVia("a.txt"), "lower");
  EXPECT_EQ(ReadVia("A.txt"), "upper");
  EXPECT_EQ(ReadVia("B.txt"), "bT");
}

TEST_F(Resolver, NewNamesKeepTheirSpellingUnderExistingFolders) {
  Put("data/keep", "");
  std::FILE* file = plat::fopen("Data\\New.WAV", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("RIFF", file);
  std::fclose(file);
  EXPECT_EQ(Get("data/New.WAV"), "RIFF");
  ASSERT_EQ(plat::mkdir("DATA\\Sub"), 0);
  EXPECT_TRUE(std::filesystem::is_directory("data/Sub"));
  EXPECT_EQ(ReadVia("DATA/NEW.wav"), "RIFF");
}

TEST_F(Resolver, SeesChangesMadeOutsideTheLayer) {
  Put("dir/old.txt", "old");
  // An old modification time makes the cached listing one that is trusted until the time moves.
  std::filesystem::last_write_time("dir", std::filesystem::file_time_type::clock::now() -
                                              std::chrono::hours(1));
  EXPECT_EQ(ReadVia("DIR/OLD.TXT"), "old");
  EXPECT_EQ(ReadVia("DIR/NEW.TXT"), "<missing>");  // the listing is now cached
  Put("dir/new.txt", "new");                         // same clock tick, as likely as not
  EXPECT_EQ(ReadVia("DIR/NEW.TXT"), "new");
  std::filesystem::remove("dir/old.txt");
  Put("dir/Old.TXT", "again");
  EXPECT_EQ(ReadVia("DIR/OLD.TXT"), "again");
}

TEST_F(Resolver, PathsFoundAsSpelledSeeChangesAnywhereAlongThem) {
  // A path that exists exactly as spelled is remembered after one look-up. Each change below is
  // made behind the layer's back in another folder along the path (the file's, the one above,
  // the one the path starts from); after it the same spelling must find the file in its new
  // case, from a relative, an absolute and a climbing path alike.
  std::filesystem::create_directory("sub");
  struct Form {
    const char* what;
    std::string path;
    const char* from;  // the current directory, under the root
  };
  const Form forms[] = {{"relative", "top/mid/file.txt", "."},
                        {"absolute", (root_ / "top/mid/file.txt").string(), "."},
                        {"climbing", "../top/mid/file.txt", "sub"}};
  struct Rename {
    const char* from;
    const char* to;
  };
  const Rename renames[] = {
      {"top/mid/file.txt", "top/mid/FILE.txt"}, {"top/mid", "top/MID"}, {"top", "TOP"}};
  for (const Form& form : forms) {
    ASSERT_EQ(plat::chdir((root_ / form.from).c_str()), 0);
    for (const Rename& rename : renames) {
      SCOPED_TRACE(std::string(form.what) + ", " + rename.to);
      std::filesystem::remove_all(root_ / "top");
      std::filesystem::remove_all(root_ / "TOP");
      Put(root_ / "top/mid/file.txt", "spelled");
      ASSERT_EQ(ReadVia(form.path.c_str()), "spelled");
      ASSERT_EQ(ReadVia(form.path.c_str()), "spelled");  // the remembered answer
      std::filesystem::rename(root_ / rename.from, root_ / rename.to);
      EXPECT_EQ(ReadVia(form.path.c_str()), "spelled");
    }
  }
  ASSERT_EQ(plat::chdir(root_.c_str()), 0);
}

TEST_F(Resolver, FoldersThatDifferOnlyInCaseAreAllSearched) {
  // A program that made "data" meets a tree written as "Data/...": the exact "data" wins the
  // first step but holds nothing further, so the walk goes on in "Data". The file appears after
  // a first, failed look-up in the same folder.
  Put("data/resources.dtm", "index");
  Put("Data/Objects/Hero/Stand.tga", "stand");
  EXPECT_EQ(ReadVia("data\\objects\\hero\\stand.tga"), "stand");
  EXPECT_EQ(ReadVia("data\\objects\\hero\\cat.ini"), "<missing>");
  Put("Data/Objects/Hero/Cat.ini", "cat");
  const struct {
    const char* path;
    const char* expected;
  } reads[] = {
      {"data\\objects\\hero\\cat.ini", "cat"},
      {"DATA/OBJECTS/HERO/CAT.INI", "cat"},
      {"data/resources.dtm", "index"},
      {"Data/Resources.DTM", "index"},  // the exact "Data" holds no such file; "data" does
      {"data/objects/hero/none.ini", "<missing>"},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.path);
    EXPECT_EQ(ReadVia(read.path), read.expected);
  }
  // A new file goes into the folder that exists furthest down.
  std::FILE* file = plat::fopen("data\\objects\\hero\\New.ini", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  std::fclose(file);
  EXPECT_EQ(Get("Data/Objects/Hero/New.ini"), "new");
}

TEST_F(Resolver, ManySpellingsOfOneFolderStayBounded) {
  // 2^8 spellings of one folder name, none holding the file: the walk gives up on the extra
  // spellings after its budget and answers "missing" instead of reading every one.
  for (int mask = 0; mask < 256; ++mask) {
    std::string name = "abcdefgh";
    for (int bit = 0; bit < 8; ++bit) {
      if ((mask >> bit) & 1) name[bit] = static_cast<char>(name[bit] - 32);
    }
    Put(name + "/keep", "");
  }
  Put("ABCDEFGH/x.txt", "x");
  EXPECT_EQ(ReadVia("abcdefgh/y.txt"), "<missing>");
  EXPECT_EQ(ReadVia("abcdefgh/X.TXT"), "x");  // "ABCDEFGH" is the first in byte order
}

TEST_F(Resolver, RelativePathsFollowTheCurrentDirectory) {
  // Same spelling asked for in folders whose names differ in case: what was found in one must
  // not be reused in the next, whoever changed the directory and however. In "three" both
  // spellings exist, so a stale answer would still open a file, only the wrong one.
  Put("one/Data/File.txt", "one");
  Put("two/DATA/FILE.TXT", "two");
  Put("three/Data/File.txt", "three-mixed");
  Put("three/DATA/FILE.TXT", "three");
  using Change = bool (*)(const std::filesystem::path&);
  const auto viaFd = [](const std::filesystem::path& to) {
    const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool changed = fd >= 0 && ::fchdir(fd) == 0;
    if (fd >= 0) ::close(fd);
    return changed;
  };
  const std::vector<std::pair<const char*, Change>> changes = {
      {"std::filesystem",
       [](const std::filesystem::path& to) {
         std::error_code error;
         std::filesystem::current_path(to, error);
         return !error;
       }},
      {"chdir", [](const std::filesystem::path& to) { return ::chdir(to.c_str()) == 0; }},
      {"fchdir", viaFd},
      {"plat::chdir", [](const std::filesystem::path& to) { return plat::chdir(to.c_str()) == 0; }},
      {"SetCurrentDirectoryA",
       [](const std::filesystem::path& to) { return w32::SetCurrentDirectoryA(to.c_str()) != 0; }},
  };
  const std::vector<std::pair<std::filesystem::path, std::string>> folders = {
      {root_ / "one", "one"}, {root_ / "two", "two"}, {root_ / "three", "three"},
      {root_ / "one", "one"}};
  for (const auto& [how, change] : changes) {
    SCOPED_TRACE(how);
    for (const auto& [folder, expected] : folders) {
      ASSERT_TRUE(change(folder));
      EXPECT_EQ(ReadVia("data/file.txt"), expected);
    }
  }
  ASSERT_EQ(plat::chdir("..\\ONE"), 0);
  EXPECT_EQ(ReadVia("data/file.txt"), "one");
  std::filesystem::rename(root_ / "one/Data", root_ / "one/Old");
  Put(root_ / "one/data/FILE.txt", "renamed");
  EXPECT_EQ(ReadVia("data/file.txt"), "renamed");
  // A failed change leaves the directory, and what was found in it, as they were.
  EXPECT_NE(::chdir("no such folder"), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadVia("data/file.txt"), "renamed");
}

TEST_F(Resolver, AForkedChildLeavesTheParentsChangesToIt) {
  Put("dir/x.txt", "lower");
  EXPECT_EQ(ReadVia("DIR/X.TXT"), "lower");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A change followed by look-ups in the child: they must not take the parent's notice of it.
    Put("dir/X.TXT", "exact");
    const bool seen = ReadVia("DIR/X.TXT") == "exact" && ReadVia("dir/x.txt") == "lower";
    ::_exit(seen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadVia("DIR/X.TXT"), "exact");
}

TEST_F(Resolver, OwnDeletesAndCreatesInvalidate) {
  Put("dir/A.bin", "a");
  EXPECT_EQ(ReadVia("dir/a.bin"), "a");
  ASSERT_TRUE(w32::DeleteFileA("DIR\\a.BIN"));
  EXPECT_FALSE(std::filesystem::exists("dir/A.bin"));
  EXPECT_EQ(ReadVia("dir/a.bin"), "<missing>");
  std::FILE* file = plat::fopen("dir/a.BIN", "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(std::filesystem::exists("dir/a.BIN"));
  EXPECT_EQ(ReadVia("DIR/A.bin"), "");
}

TEST_F(Resolver, Cp1252NamesMeetUtf8NamesOnDisk) {
  Put("caf\xC3\xA9.txt", "utf8");       // "café" as the file system spells it
  Put("\xE2\x82\xAC" "uro.txt", "euro");  // "€uro"
  EXPECT_EQ(ReadVia("CAF\xE9.TXT"), "utf8");
  EXPECT_EQ(ReadVia("\x80URO.txt"), "euro");
  EXPECT_EQ(ReadVia("caf\xC3\x89.txt"), "<missing>");  // only ASCII letters fold
}

TEST_F(Resolver, HostilePathsFailCleanly) {
  Put("inside/file", "x");
  std::string manyDots;
  for (int i = 0; i < 1000; ++i) manyDots += "..\\";
  std::string manyParts;
  for (int i = 0; i < 1500; ++i) manyParts += "a/";
  struct Case {
    std::string path;
    w32::DWORD error;
  };
  const std::vector<Case> cases = {
      {std::string(5000, 'x'), w32::ERROR_FILENAME_EXCED_RANGE},
      {manyDots + "inside\\file", w32::ERROR_PATH_NOT_FOUND},  // climbs to the root, no further
      {manyParts + "file", w32::ERROR_PATH_NOT_FOUND},
      {"inside/" + std::string(300, 'y'), w32::ERROR_FILENAME_EXCED_RANGE},
      {"inside/\xFF\xFE\x81/file", w32::ERROR_PATH_NOT_FOUND},
      {"inside/missing\xC0", w32::ERROR_FILE_NOT_FOUND},
      {"D:\\inside\\file", w32::ERROR_PATH_NOT_FOUND},
      {"inside/file/below", w32::ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    const w32::HANDLE handle = w32::CreateFileA(c.path.c_str(), w32::GENERIC_READ, 0, nullptr,
                                                w32::OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(handle, w32::INVALID_HANDLE_VALUE);
    EXPECT_EQ(w32::GetLastError(), c.error);
  }
  // ".." never climbs above the root, whatever the count.
  std::string escape = manyDots.substr(0, 600);
  escape.insert(escape.begin(), '/');
  escape += root_.string().substr(1);
  escape += "/INSIDE/FILE";
  EXPECT_EQ(ReadVia(escape.c_str()), "x");
}

}  // namespace

// The Win32-shaped file calls: CreateFileA and I/O, times, deletes, the current directory,
// searches and mappings.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/faults_files.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "tests/platform/files_fixture.h"

namespace {

using namespace w32;
using files_test::TempFolder;

// Exercises the Win32 file calls against real files, with the host's own filesystem functions used
// to prepare the folder and cross-check results. The tests on the Files fixture work in its folder
// as the current directory, so a relative path names the same file to Put, std::filesystem and the
// Win32 calls. Paths are often passed in another case or with backslashes, which tests the name
// lookup along with the call itself. GetLastError is read straight after the call it belongs to,
// because a later call may replace it. The named block test needs no folder, since its mappings
// have no file behind them.
constexpr DWORD kSharingViolation = 32;

class Files : public TempFolder {};

// Fixes the arguments these tests don't vary: read sharing, default security, normal attributes
// and no template. A failure comes back as INVALID_HANDLE_VALUE, not null, and the caller closes
// the handle.
HANDLE Open(const char* path, DWORD access, DWORD disposition) {
  return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Runs each disposition against a present and an absent file, plus one value outside the valid
// range. Contents show whether the call truncated, kept or created the file: CREATE_ALWAYS on
// "old" leaves "", while OPEN_ALWAYS leaves "old".
TEST_F(Files, CreationDispositions) {
  struct Case {
    const char* name;
    bool exists;
    DWORD disposition;
    bool opens;
    // Checked on success too. OPEN_ALWAYS and CREATE_ALWAYS succeed on a present file yet report
    // ERROR_ALREADY_EXISTS, which is how a caller learns that the file was there.
    DWORD error;           // last error after the call
    const char* contents;  // afterwards ("-" when absent)
  };
  const Case cases[] = {
      {"new1", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"new2", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {"ca1", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"ca2", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"oe1", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, "-"},
      {"oe2", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {"oa1", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"oa2", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {"te1", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, "-"},
      {"te2", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
      {"bad", true, 9, false, ERROR_INVALID_PARAMETER, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists) Put(c.name, "old");
    std::string upper(c.name);
    // The file is stored in lower case and opened in upper case, so a row with a present file
    // passes only if lookup ignores case. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const HANDLE h = Open(upper.c_str(), GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // A successful open must also reset the error: row new2 leaves ERROR_FILE_EXISTS behind, and
    // ca1 right after it expects ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // A created file keeps the spelling given; an existing one is found under any spelling.
    const std::string onDisk = c.exists ? c.name : upper;
    // The host's own case-sensitive view is used here, so ca1 must be found as "CA1" and ca2 as
    // "ca2". "-" separates an absent file from an empty one.
    EXPECT_EQ(std::filesystem::exists(onDisk) ? Get(onDisk) : "-", c.contents);
  }
}

TEST_F(Files, ReadWriteSeekAndSize) {
  const HANDLE h = Open("data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  // Starts at a nonzero value so the check below proves that the call wrote the high half instead
  // of leaving it alone.
  DWORD high = 77;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);

  // Size 10 moved by -4 from the end gives offset 6, so the read returns the 4 bytes "6789"
  // although 16 were asked for.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "6789");
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));  // the end is not an error
  EXPECT_EQ(done, 0u);

  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
  // From offset 5, moving by -6 would land at -1. The call must refuse this instead of wrapping to
  // a huge offset.
  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // With a high half given, the distance is (1 << 32) + 1 = 4294967297. The low half of the new
  // position is returned and the high half is written back, so both read 1.
  LONG moveHigh = 1;  // 4 GiB + 1: the 64-bit form
  EXPECT_EQ(SetFilePointer(h, 1, &moveHigh, FILE_BEGIN), 1u);
  EXPECT_EQ(moveHigh, 1);
  EXPECT_TRUE(CloseHandle(h));

  const HANDLE readOnly = Open("DATA.BIN", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  // The refusal comes from the access the handle was opened with, since the same file was written
  // through an earlier handle.
  EXPECT_FALSE(WriteFile(readOnly, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(readOnly));

  // A closed handle is refused everywhere, not reused.
  EXPECT_FALSE(ReadFile(readOnly, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetFileSize(readOnly, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(readOnly));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  std::filesystem::create_directory("folder");
  // Opening a folder as a file reports access denied, not file not found, so a caller can tell it
  // from a missing name.
  EXPECT_EQ(Open("Folder", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, FileTimesAndCalendar) {
  Put("stamp", "x");
  // utimensat takes the access time first and the modification time second. Both are set to
  // 1000000000 seconds after 1970, with no fraction.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "stamp", times, 0), 0);
  const HANDLE h = Open("STAMP", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  // FILETIME counts 100 ns ticks from 1601, so the expected value is 1000000000 * 10000000 plus
  // 116444736000000000, the ticks between 1601 and 1970.
  const auto value = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  EXPECT_EQ(value, 126444736000000000ull);

  struct Case {
    std::uint64_t fileTime;
    SYSTEMTIME expected;  // year, month, day of week, day, h, m, s, ms
  };
  // The rows cover the first representable moment, the Unix epoch, a leap day and the largest
  // accepted value. In the leap day row 9999999 ticks are 999.9999 ms, which must be cut to 999
  // and not rounded into the next second. Sunday is day 0.
  const Case cases[] = {
      {126444736000000000ull, {2001, 9, 0, 9, 1, 46, 40, 0}},
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125962560000000000ull + 9999999, {2000, 2, 2, 29, 0, 0, 0, 999}},  // leap day
      {0x7FFFFFFFFFFFFFFFull, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileTime);
    const FILETIME ft{static_cast<DWORD>(c.fileTime), static_cast<DWORD>(c.fileTime >> 32)};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    // SYSTEMTIME is eight WORDs with no padding, so a byte comparison covers every field,
    // including the day of week.
    EXPECT_EQ(std::memcmp(&st, &c.expected, sizeof st), 0)
        << st.wYear << "-" << st.wMonth << "-" << st.wDay << " dow " << st.wDayOfWeek << " "
        << st.wHour << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds;
  }
  // Bit 63 alone is set, one tick above the last table row. Such a value is negative as a signed
  // count and has no calendar date.
  const FILETIME negative{0, 0x80000000u};
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Files, DeleteAndCurrentDirectory) {
  Put("Sub/Inner/file.txt", "x");
  // Three failures must stay distinct: the target is a folder (access denied), only the last part
  // is missing (file not found), or a parent folder is missing (path not found).
  EXPECT_FALSE(DeleteFileA("sub\\inner"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("sub\\inner\\none.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA("sub\\none\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_TRUE(SetCurrentDirectoryA("SUB\\INNER"));
  char buffer[4096];
  const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  // The folder was entered as SUB\INNER, but the reported path must carry the spelling on disk. On
  // success the returned length leaves out the terminating null.
  EXPECT_EQ(std::string(buffer, length), (root_ / "Sub" / "Inner").string());
  // The size needed counts the terminating null, hence one more than the length returned on
  // success.
  EXPECT_EQ(GetCurrentDirectoryA(3, buffer), length + 1);  // too small: the size needed
  EXPECT_TRUE(DeleteFileA("FILE.TXT"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "Sub/Inner/file.txt"));
  // Climbs back out of both folders, which also proves that ".." and backslashes are understood in
  // a relative path.
  ASSERT_TRUE(SetCurrentDirectoryA("..\\.."));
  EXPECT_EQ(std::filesystem::current_path(), root_);
  EXPECT_FALSE(SetCurrentDirectoryA("missing"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Deleting must act on the link itself. If the call resolved the link first, it would remove
// target.txt, or refuse the second case as a folder.
TEST_F(Files, DeletingALinkLeavesItsTarget) {
  Put("outside/keep.txt", "keep");
  std::filesystem::create_directory_symlink("outside", "link");
  Put("target.txt", "t");
  std::filesystem::create_symlink("target.txt", "file-link");
  EXPECT_TRUE(DeleteFileA("FILE-LINK"));
  EXPECT_EQ(Get("target.txt"), "t");
  EXPECT_TRUE(DeleteFileA("Link"));  // a link to a folder is removed as a file
  EXPECT_EQ(Get("outside/keep.txt"), "keep");
}

// name -> attributes, for one whole search.
std::vector<std::pair<std::string, DWORD>> Search(const char* pattern) {
  // Keeps the order in which the calls return names, so callers compare order as well. A failed
  // first call gives an empty list.
  std::vector<std::pair<std::string, DWORD>> found;
  WIN32_FIND_DATAA data;
  const HANDLE h = FindFirstFileA(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  // FindFirstFileA has already filled in the first match, so it is recorded before the next one is
  // requested.
  do {
    found.emplace_back(data.cFileName, data.dwFileAttributes);
  } while (FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return found;
}

TEST_F(Files, SearchPatternsAndAttributes) {
  Put("Data/b.png", "12345");
  Put("Data/a.PNG", "");
  Put("Data/base01.dmo", "");
  Put("Data/BASE02.DMO", "");
  Put("Data/other.dmo", "");
  Put("Data/README", "");
  Put("Data/x.png.txt", "");
  std::filesystem::create_directory("Data/Sub.d");
  // A symlink target is resolved from the folder holding the link, so "Sub.d" here means
  // Data/Sub.d.
  std::filesystem::create_directory_symlink("Sub.d", "Data/dirlink");
  const DWORD N = FILE_ATTRIBUTE_NORMAL;
  const DWORD D = FILE_ATTRIBUTE_DIRECTORY;
  const DWORD L = FILE_ATTRIBUTE_REPARSE_POINT;
  using Found = std::vector<std::pair<std::string, DWORD>>;
  struct Case {
    const char* pattern;
    Found expected;
  };
  // Expected lists are in byte order, upper case before lower: BASE02.DMO precedes base01.dmo. A
  // pattern must match the whole name, so *.png skips x.png.txt and *.d skips the .dmo files. *.*
  // also matches README, which has no dot, and yields "." and "..". The link to a folder carries
  // only the reparse attribute, not the directory one.
  const Case cases[] = {
      {"data\\*.png", {{"a.PNG", N}, {"b.png", N}}},
      {"DATA/base*.dmo", {{"BASE02.DMO", N}, {"base01.dmo", N}}},
      {"data/*.*",
       {{".", D}, {"..", D}, {"BASE02.DMO", N}, {"README", N}, {"Sub.d", D}, {"a.PNG", N},
        {"b.png", N}, {"base01.dmo", N}, {"dirlink", L}, {"other.dmo", N}, {"x.png.txt", N}}},
      {"data/?.png", {{"a.PNG", N}, {"b.png", N}}},
      {"data/*.d", {{"Sub.d", D}}},
      {"data/readme", {{"README", N}}},
      {"data/sub.*", {{"Sub.d", D}}},
      {"data/*link*", {{"dirlink", L}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Search(c.pattern), c.expected);
  }

  WIN32_FIND_DATAA data;
  const HANDLE h = FindFirstFileA("data\\b.PNG", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  FindClose(h);
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  struct Miss {
    const char* pattern;
    DWORD error;
  };
  // An existing folder without a match, or with an empty pattern after the slash, gives file not
  // found. A folder that can't be reached gives path not found, and C:\data is not taken to mean
  // the local Data folder.
  for (const Miss& m : {Miss{"data/*.jpg", ERROR_FILE_NOT_FOUND}, Miss{"data/", ERROR_FILE_NOT_FOUND},
                        Miss{"nowhere/*.*", ERROR_PATH_NOT_FOUND},
                        Miss{"C:\\data\\*.*", ERROR_PATH_NOT_FOUND}}) {
    SCOPED_TRACE(m.pattern);
    EXPECT_EQ(FindFirstFileA(m.pattern, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), m.error);
  }
}

TEST_F(Files, FileMappingsShowTheWholeFile) {
  Put("pack.bin", "PACKDATA");
  Put("empty.bin", "");
  const HANDLE file = Open("PACK.BIN", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 8, nullptr);
  ASSERT_NE(mapping, nullptr);
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 8));
  ASSERT_NE(view, nullptr);
  // The view outlives both handles.
  CloseHandle(mapping);
  CloseHandle(file);
  EXPECT_EQ(std::string(view, 8), "PACKDATA");
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The first unmap ended the view, so the same address no longer names one and must be refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  const HANDLE again = Open("pack.bin", GENERIC_READ, OPEN_EXISTING);
  struct Refused {
    const char* what;
    DWORD protect;
    DWORD size;
    DWORD error;
  };
  // The handle was opened for reading only, so a writable mapping is denied. The file has 8 bytes
  // and a read-only mapping can't grow it, so 9 fails.
  for (const Refused& r : {Refused{"writable", PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},
                           Refused{"larger than the file", PAGE_READONLY, 9, ERROR_NOT_ENOUGH_MEMORY}}) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(CreateFileMappingA(again, nullptr, r.protect, 0, r.size, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), r.error);
  }
  // Size 0 means the whole file, here 8 bytes.
  const HANDLE whole = CreateFileMappingA(again, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(MapViewOfFile(whole, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Offset 4 plus 5 bytes ends at 9, one past the 8-byte mapping. The next call passes size 0,
  // which means everything from the offset on: the 4 bytes "DATA".
  EXPECT_EQ(MapViewOfFile(whole, FILE_MAP_READ, 0, 4, 5), nullptr);  // past the end
  const auto* tail = static_cast<const char*>(MapViewOfFile(whole, FILE_MAP_READ, 0, 4, 0));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(std::string(tail, 4), "DATA");
  EXPECT_TRUE(UnmapViewOfFile(tail));
  CloseHandle(whole);
  CloseHandle(again);

  const HANDLE empty = Open("empty.bin", GENERIC_READ, OPEN_EXISTING);
  // Size 0 takes the length from the file, and an empty file leaves nothing to map, so this gets
  // its own error.
  EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  CloseHandle(empty);
}

// Follows a named block from creation through sharing to release. A pointer written through one
// handle's view must be readable through a second handle opened by name.
TEST(FileMappings, NamedBlockIsSharedAndKeepsItsFirstSize) {
  const char* name = "gPakInterfaceP_4242";
  const HANDLE first = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(void*), name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* slot = static_cast<void**>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(void*)));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, nullptr);  // a new block is zeroed
  int published = 0;
  *slot = &published;  // a full pointer fits

  // Asks for only 4 bytes, but the existing block keeps its size, so mapping a full pointer below
  // still works. The call succeeds, and only the last error tells that the block already existed.
  const HANDLE second = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* other = static_cast<void**>(MapViewOfFile(second, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(void*)));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(*other, &published);

  // The name differs only in its last digit, so a null slot shows that the full name selects the
  // block.
  const HANDLE unrelated = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8,
                                              "gPakInterfaceP_4243");
  auto* fresh = static_cast<void**>(MapViewOfFile(unrelated, FILE_MAP_ALL_ACCESS, 0, 0, 8));
  EXPECT_EQ(*fresh, nullptr);

  // Without a file there is no length to fall back on, so size 0 is invalid here. The next
  // request, with both halves at their maximum, is for 2^64 - 1 bytes and must fail as out of
  // memory.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "zero"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0xFFFFFFFF,
                               0xFFFFFFFF, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

  // Each successful MapViewOfFile needs its own unmap, even when two views show the same block.
  // One view left behind would keep the name in use for the check below.
  for (const void* view : {static_cast<void*>(slot), static_cast<void*>(other), static_cast<void*>(fresh)})
    EXPECT_TRUE(UnmapViewOfFile(view));
  for (HANDLE h : {first, second, unrelated}) EXPECT_TRUE(CloseHandle(h));
  // With every handle and view gone the name is free again, and a new block is zeroed.
  const HANDLE reborn = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* zero = static_cast<void**>(MapViewOfFile(reborn, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  EXPECT_EQ(*zero, nullptr);
  UnmapViewOfFile(zero);
  CloseHandle(reborn);
}

// Checks that the fault objects hit just the call they aim at and that their effect ends with
// their scope.
TEST_F(Files, FaultHooks) {
  Put("pack.bin", "PACK");
  const HANDLE file = Open("pack.bin", GENERIC_READ, OPEN_EXISTING);
  {
    plat::testing::FailNextMapping fault;
    // A block does not use the fault up.
    const HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, nullptr);
    EXPECT_NE(block, nullptr);
    CloseHandle(block);
    EXPECT_FALSE(fault.Used());
    // The first file-backed mapping takes the fault, and only then does Used() turn true.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(fault.Used());
    const HANDLE next = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    EXPECT_NE(next, nullptr);  // only the next one fails
    CloseHandle(next);
  }
  {
    plat::testing::FailNextMapping unused;
  }
  const HANDLE after = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  EXPECT_NE(after, nullptr);  // an unused fault ends with its object
  CloseHandle(after);
  CloseHandle(file);

  {
    // The fault's path, the created file and the opened path differ in case and slashes, so the
    // fault must match by the same loose rules as the lookup. Other paths, such as pack.bin, still
    // open.
    plat::testing::FailCreateFile fault("Data\\Main.PAK", kSharingViolation);
    Put("data/main.pak", "x");
    EXPECT_EQ(Open("DATA/MAIN.PAK", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kSharingViolation);
    const HANDLE other = Open("pack.bin", GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);
  }
  // The same file now opens, which shows that the earlier refusal came from the fault and not from
  // the file.
  const HANDLE restored = Open("data/main.pak", GENERIC_READ, OPEN_EXISTING);
  EXPECT_NE(restored, INVALID_HANDLE_VALUE);
  CloseHandle(restored);
}

}  // namespace

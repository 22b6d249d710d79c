// The pack layer: mounting, reading entries through handles, the disk fallback, name
// normalisation, searches, publication and the pack writer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/w32/files.h"
#include "formats/PakFile.h"
#include "formats/PakFormat.h"
#include "formats/PakInterface.h"
#include "formats/PakWriter.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::Bytes;
using testing::PakItem;
using testing::ToBytes;

// Drives the pack layer through real files: a test writes packs and loose files into its folder
// with Put, mounts them into its own PakInterface and reads them back through handles. A handle
// with a non-null entry comes from a pack and one with a null entry from the disk, so many tests
// give both places different contents to tell them apart. The free PakFile functions take no
// object and reach a pack through the published one, which a scoped publication swaps. The writer
// tests collect a folder into entries, write a pack from them and mount the result, so the writer
// and the reader check each other.
class PakTest : public testing::ResourceFolderTest {
 protected:
  // Writes the pack and mounts it into this test's own object.
  bool Mount(const std::string& name, const Bytes& bytes) {
    Put(name, bytes);
    return pak_.MountPak(name);
  }

  std::string ReadAll(const char* name, const char* mode = "rb") {
    PakFileHandle* handle = pak_.OpenFile(name, mode);
    if (handle == nullptr) return "<none>";
    std::string text;
    // Seven bytes is shorter than several of the entries, so the handle has to keep its position
    // between calls: eight bytes arrive as 7 and then 1.
    char buffer[7];
    int n;
    while ((n = pak_.Read(buffer, 1, sizeof buffer, handle)) > 0) text.append(buffer, n);
    pak_.CloseFile(handle);
    return text;
  }

  // Tells a pack entry from a disk file, and also proves that an entry is listed when its contents
  // read as empty.
  bool IsPackEntry(const char* name) {
    PakFileHandle* handle = pak_.OpenFile(name, "rb");
    const bool inPack = handle != nullptr && handle->entry != nullptr;
    if (handle != nullptr) pak_.CloseFile(handle);
    return inPack;
  }

  // The test framework builds a new fixture for each test, so no mount carries over from one test
  // to the next.
  PakInterface pak_;
};

TEST_F(PakTest, MountedEntryReadsBackUnderAnyEquivalentName) {
  // The zero in the middle and the 0xFF at the end would expose code that treats entry data as a C
  // string.
  const Bytes png = {0x89, 'P', 'N', 'G', 0, 1, 2, 0xFF};
  Bytes pack = testing::Scrambled(testing::PlainPak({PakItem("Data\\Img\\a.png", png)}));
  // Every byte is stored scrambled, the header included.
  std::uint32_t magic = 0;
  // Undoes the XOR byte by byte and assembles the value with the first byte lowest.
  for (int i = 0; i < 4; ++i) magic |= std::uint32_t(pack[i] ^ kPakScrambleByte) << (8 * i);
  EXPECT_EQ(magic, kPakMagic);
  EXPECT_NE(pack[0], 0xC0);
  ASSERT_TRUE(Mount("main.pak", pack));

  // Forward slashes, a doubled separator and other letter cases all reduce to the key of the
  // stored name. The next line shows that the mode is matched without regard to case too.
  EXPECT_EQ(ReadAll("data/img//A.PNG"), std::string(png.begin(), png.end()));
  EXPECT_EQ(ReadAll("DATA\\IMG\\a.png", "RT"), std::string(png.begin(), png.end()));
  EXPECT_EQ(ReadAll("Data\\Img\\a.png", "r"), std::string(png.begin(), png.end()));
  // Writing and appending never look in the pack.
  Put("data/img/other", std::string());
  // "wb" has to come first: it creates a.png on the disk, and "r+" opens only a file that already
  // exists.
  for (const char* mode : {"wb", "a", "r+"}) {
    PakFileHandle* handle = pak_.OpenFile("data/img/a.png", mode);
    ASSERT_NE(handle, nullptr) << mode;
    EXPECT_EQ(handle->entry, nullptr) << mode;
    pak_.CloseFile(handle);
  }
}

TEST_F(PakTest, RejectedPacksFallBackToTheDisk) {
  Put("data/x.txt", std::string("disk"));
  // The same name as the disk file once normalised, but other contents, so the text read back
  // shows which source was used.
  Bytes good = testing::PlainPak({PakItem("data\\x.txt", "pack")});
  Bytes wrongMagic = good;
  // The bytes are altered before scrambling, so each case unscrambles to a header that differs in
  // just the intended place.
  wrongMagic[0] ^= 1;
  Bytes version1 = good;
  // Byte 4 is the first one after the four-byte magic and belongs to the version. The six-byte
  // case below therefore keeps the whole magic and ends inside the version.
  version1[4] = 1;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"wrong magic", testing::Scrambled(wrongMagic)},
      {"version 1", testing::Scrambled(version1)},
      {"unscrambled", good},
      {"empty file", {}},
      {"header cut short", testing::Scrambled(Bytes(good.begin(), good.begin() + 6))},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps one failed mount from influencing the next. It is also
    // destroyed before the next turn overwrites bad.pak.
    PakInterface pak;
    Put("bad.pak", c.bytes);
    EXPECT_FALSE(pak.MountPak("bad.pak")) << c.what;
    PakFileHandle* handle = pak.OpenFile("DATA\\X.TXT", "rb");
    ASSERT_NE(handle, nullptr) << c.what;
    EXPECT_EQ(handle->entry, nullptr) << c.what;
    pak.CloseFile(handle);
  }
  EXPECT_FALSE(pak_.MountPak("missing.pak"));
  Put("fine.pak", testing::Scrambled(good));
  {
    // The pack itself is valid here, so only the injected fault can make the mount fail. Used()
    // confirms that the mount got as far as the mapping.
    plat::testing::FailNextMapping failing;
    EXPECT_FALSE(pak_.MountPak("fine.pak"));
    EXPECT_TRUE(failing.Used());
  }
  {
    plat::testing::FailCreateFile failing("fine.pak");
    EXPECT_FALSE(pak_.MountPak("fine.pak"));
  }
  // None of the failed mounts above may leave an entry behind, or this would read "pack".
  EXPECT_EQ(ReadAll("data/x.txt"), "disk");
  // A mount path that normalisation changes cannot find its own entry: the header is then read
  // from the disk unscrambled, and the mount fails.
  EXPECT_FALSE(pak_.MountPak("./fine.pak"));
  // The same file mounts under its plain name, so the refusal above came from the path and not
  // from the contents or from leftovers of the earlier failures.
  EXPECT_TRUE(pak_.MountPak("fine.pak"));
  EXPECT_EQ(ReadAll("data/x.txt"), "pack");
}

TEST_F(PakTest, LaterRecordsAndLaterPacksReplaceEarlierOnes) {
  // Same name in two letter cases: the later wins, the earlier's data keep their place.
  ASSERT_TRUE(Mount("one.pak", testing::Scrambled(testing::PlainPak(
                                   {PakItem("a.txt", "first"), PakItem("A.TXT", "second"),
                                    PakItem("b.txt", "bee"), PakItem("c.txt", "sea")}))));
  // The replaced record still counts when data positions are worked out. The data are first,
  // second, bee, sea, so b.txt starts at 5 + 6 = 11. If the five bytes of "first" were left out,
  // it would start at 6 and read "eco".
  EXPECT_EQ(ReadAll("a.txt"), "second");
  EXPECT_EQ(ReadAll("b.txt"), "bee");
  ASSERT_TRUE(Mount("two.pak", testing::Scrambled(testing::PlainPak({PakItem("b.txt", "BEE2")}))));
  EXPECT_EQ(ReadAll("b.txt"), "BEE2");
  // Mounting a second pack replaces only the keys it contains, and the first pack's data must stay
  // readable.
  EXPECT_EQ(ReadAll("c.txt"), "sea");
}

TEST_F(PakTest, RecordsPastTheEndAreCutAtTheEndOfTheFile) {
  Bytes plain = testing::PlainPak({PakItem("a.txt", "0123456789"), PakItem("b.txt", "xyz")});
  plain.resize(plain.size() - 5);  // b's data and half of a's are gone
  ASSERT_TRUE(Mount("cut.pak", testing::Scrambled(plain)));
  // The two entries hold 10 + 3 = 13 data bytes. Cutting 5 leaves 8, all of them belonging to
  // a.txt.
  EXPECT_EQ(ReadAll("a.txt"), "01234567");
  // The data of b.txt would start beyond the new end of the file. The entry stays listed with
  // nothing to read, and the name does not fall through to the disk.
  EXPECT_TRUE(IsPackEntry("b.txt"));
  EXPECT_EQ(ReadAll("b.txt"), "");

  // A size near 4 GiB, and a directory without its closing byte.
  Bytes huge = testing::PlainPak({PakItem("h.txt", "hi")});
  // The size follows 8 header bytes, 2 bytes ahead of the name and the 5 characters of h.txt, so
  // it occupies bytes 15 to 18.
  const std::size_t sizeField = 8 + 2 + 5;
  // With a size of 0xFFFFFFFF, offset plus size wraps in 32 bits to offset minus 1, which would
  // pass a plain comparison with the file length. The size must be cut to the bytes that remain.
  huge[sizeField] = huge[sizeField + 1] = huge[sizeField + 2] = huge[sizeField + 3] = 0xFF;
  ASSERT_TRUE(Mount("huge.pak", testing::Scrambled(huge)));
  EXPECT_EQ(ReadAll("h.txt"), "hi");
  // An empty entry leaves no data after the directory, so the last byte of the pack is the closing
  // byte itself.
  Bytes open = testing::PlainPak({PakItem("o.txt", "")});
  open.pop_back();  // the closing byte
  ASSERT_TRUE(Mount("open.pak", testing::Scrambled(open)));
  EXPECT_TRUE(IsPackEntry("o.txt"));
  EXPECT_EQ(ReadAll("o.txt"), "");
}

TEST_F(PakTest, HandleOperationsClampAndSkipCarriageReturns) {
  ASSERT_TRUE(Mount("h.pak", testing::Scrambled(testing::PlainPak(
                                 {PakItem("crlf.txt", "A\r\nB"), PakItem("abc.bin", "abcde")}))));
  PakFileHandle* h = pak_.OpenFile("abc.bin", "rb");
  ASSERT_NE(h, nullptr);
  // The cases run in order on one handle, so SEEK_CUR starts from the position the previous case
  // left. -5 from 2 stops at 0, the unknown origin 77 leaves 3 unchanged, and 0x7FFFFFFF from 3
  // would overflow an int but stops at the length, 5.
  struct SeekCase {
    long offset;
    int origin;
    int position;
  } seeks[] = {{0, SEEK_END, 5}, {-1, SEEK_SET, 0}, {10, SEEK_END, 5}, {2, SEEK_SET, 2},
               {-5, SEEK_CUR, 0}, {3, SEEK_CUR, 3}, {1, 77, 3}, {0x7FFFFFFF, SEEK_CUR, 5}};
  for (const SeekCase& s : seeks) {
    // Seeking in a pack entry reports success even when the target was clamped, unlike the disk
    // file in DiskFilesReportStdioResults.
    EXPECT_EQ(pak_.Seek(h, s.offset, s.origin), 0);
    EXPECT_EQ(pak_.Tell(h), s.position) << s.offset << " from " << s.origin;
  }
  // 3 elements of 4 bytes with 5 left: 5 bytes copied, one whole element counted.
  pak_.Seek(h, 0, SEEK_SET);
  char buffer[16];
  // The fill makes a write past the five copied bytes visible: the sixth character must still be
  // '#'.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(pak_.Read(buffer, 4, 3, h), 1);
  EXPECT_EQ(std::string(buffer, 6), "abcde#");
  EXPECT_NE(pak_.AtEnd(h), 0);
  EXPECT_EQ(pak_.Read(buffer, 4, 3, h), 0);
  pak_.Seek(h, 0, SEEK_SET);
  // A zero element size must be caught before the copied bytes are divided by it.
  EXPECT_EQ(pak_.Read(buffer, 0, 3, h), 0);
  // The product is 2 to the power 60, which 32-bit arithmetic would reduce to 0. The request is
  // cut to the 5 bytes left, and 5 / 0x40000000 counts no whole element, yet the position moves to
  // the end, as the Tell below shows.
  EXPECT_EQ(pak_.Read(buffer, 0x40000000, 0x40000000, h), 0);  // product beyond int
  EXPECT_EQ(pak_.Tell(h), 5);
  // For a pack entry this only steps back one byte, from 5 to 4, and returns its argument. The
  // character is not stored.
  EXPECT_EQ(pak_.UngetChar('z', h), 'z');
  EXPECT_EQ(pak_.GetChar(h), 'e');  // the pack's byte, not the one handed back
  pak_.Seek(h, 0, SEEK_SET);
  // At the start there is nothing to step back over, so the position stays 0 instead of going
  // negative.
  EXPECT_EQ(pak_.UngetChar('q', h), 'q');
  EXPECT_EQ(pak_.Tell(h), 0);
  // Returns null although the entry exists and OpenFile opens it.
  EXPECT_EQ(pak_.OpenFileVariant("abc.bin", "rb"), nullptr);
  EXPECT_EQ(pak_.GetLineVariant(buffer, 4, h), buffer);
  pak_.CloseFile(h);

  h = pak_.OpenFile("crlf.txt", "rb");
  std::vector<int> chars;
  // The entry holds four bytes, but the carriage return is skipped, so the fourth call already
  // meets the end.
  for (int i = 0; i < 4; ++i) chars.push_back(pak_.GetChar(h));
  EXPECT_EQ(chars, (std::vector<int>{'A', '\n', 'B', EOF}));
  pak_.Seek(h, 0, SEEK_SET);
  EXPECT_EQ(pak_.Read(buffer, 1, 16, h), 4);  // Read keeps the carriage return
  EXPECT_EQ(std::string(buffer, 4), "A\r\nB");
  pak_.Seek(h, 0, SEEK_SET);
  char line[8];
  // The line keeps its '\n' and loses the '\r' before it. The last line has no newline and is
  // still returned; only the call after it gives null.
  ASSERT_NE(pak_.GetLine(line, sizeof line, h), nullptr);
  EXPECT_STREQ(line, "A\n");
  ASSERT_NE(pak_.GetLine(line, sizeof line, h), nullptr);
  EXPECT_STREQ(line, "B");
  EXPECT_EQ(pak_.GetLine(line, sizeof line, h), nullptr);
  pak_.Seek(h, 0, SEEK_SET);
  // With a size of 0 there is no room even for the terminator, so the buffer must stay untouched
  // and the position must not move. The next call still reads the 'A'.
  line[0] = 'x';
  EXPECT_EQ(pak_.GetLine(line, 0, h), nullptr);
  EXPECT_EQ(line[0], 'x');
  ASSERT_NE(pak_.GetLine(line, 2, h), nullptr);  // room for one character
  EXPECT_STREQ(line, "A");
  pak_.CloseFile(h);
}

TEST_F(PakTest, DiskFilesReportStdioResults) {
  Put("d.txt", std::string("xy"));
  // The file was written as d.txt, so the disk lookup ignores letter case as well.
  PakFileHandle* h = pak_.OpenFile("D.TXT", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->entry, nullptr);
  // The result of stdio comes through: a seek to before the start fails here, where a pack entry
  // would clamp to 0.
  EXPECT_NE(pak_.Seek(h, -1, SEEK_SET), 0);
  char buffer[4];
  // Asking for more than the two bytes present is what sets the end-of-file state that AtEnd
  // reports next.
  EXPECT_EQ(pak_.Read(buffer, 1, 4, h), 2);
  EXPECT_NE(pak_.AtEnd(h), 0);
  EXPECT_EQ(pak_.Tell(h), 2);
  pak_.CloseFile(h);
  EXPECT_EQ(pak_.OpenFile("none.txt", "rb"), nullptr);
}

TEST(PakNormalizeTest, KeysFoldSeparatorsParentStepsAndCase) {
  // A ".." at the very start stays, but in a/../../x the second step has nothing left to drop and
  // disappears. In a/b/..c the two dots count as a parent step even without a separator after
  // them, so b is dropped and c remains. A single "." is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"data/Images//a.png", "DATA\\IMAGES\\A.PNG"},
      {"a\\b\\..\\c", "A\\C"},
      {"a\\.\\b", "A\\.\\B"},
      {"..\\x", "..\\X"},
      {"a/../../x", "X"},
      {"a/b/..c", "A\\C"},
      {"\\\\lead", "\\LEAD"},
      {"", ""},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(NormalizePakPath(path), key) << path;
  // Only ASCII letters are folded. The byte 0xE9 stays as it is, so keys do not depend on a
  // locale.
  EXPECT_EQ(ToUpperCopy("aZ\xe9."), "AZ\xe9.");
}

TEST_F(PakTest, OverlongNamesAreNeverPackEntries) {
  const std::string longName(300, 'n');
  Bytes plain = testing::PlainPak({PakItem(std::string(255, 'n'), "max")});
  ASSERT_TRUE(Mount("l.pak", testing::Scrambled(plain)));
  // 255 characters is the longest name the writer accepts, and such an entry must still be found.
  EXPECT_TRUE(IsPackEntry(std::string(255, 'n').c_str()));
  // A key longer than 259 characters goes to the disk unchanged.
  EXPECT_EQ(pak_.OpenFile((std::string(250, 'd') + "/" + std::string(255, 'n')).c_str(), "rb"),
            nullptr);
  w32::WIN32_FIND_DATAA found{};
  EXPECT_EQ(pak_.FindFirst((longName + "*").c_str(), &found), w32::INVALID_HANDLE_VALUE);
}

TEST_F(PakTest, SearchesListPackEntriesInKeyOrderThenDiskFiles) {
  // The sizes differ on purpose: a.png has 4 bytes on the disk and 1 in the pack, so the results
  // show which source each line came from.
  Put("data/disk.png", std::string("d"));
  Put("data/a.png", std::string("both"));
  ASSERT_TRUE(Mount("s.pak", testing::Scrambled(testing::PlainPak(
                                 {PakItem("Data\\Zed.png", "zz"), PakItem("data\\a.png", "a"),
                                  PakItem("data\\sub\\b.png", "bbb"), PakItem("data\\c.txt", "c"),
                                  PakItem("other.png", "o")}))));
  // Turns each match into "name|size|directory bit", the bit being 16 or 0. The name is the last
  // path component in the pack's own spelling, such as Zed.png. Since '*' also spans separators,
  // DATA\*.PNG finds b.png in the sub folder, and its key DATA\SUB\B.PNG places it before
  // DATA\ZED.PNG.
  auto collect = [&](const char* pattern) {
    std::vector<std::string> names;
    w32::WIN32_FIND_DATAA found{};
    w32::HANDLE search = pak_.FindFirst(pattern, &found);
    if (search == w32::INVALID_HANDLE_VALUE) return names;
    // FindFirst has already filled in the first match, so it is recorded before FindNext is asked
    // for another.
    do {
      names.push_back(std::string(found.cFileName) + "|" +
                      std::to_string(found.nFileSizeLow) + "|" +
                      std::to_string(found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY));
    } while (pak_.FindNext(search, &found));
    EXPECT_TRUE(pak_.EndFind(search));
    return names;
  };
  // Pack matches first in key order (a file in both places is reported twice), then the disk.
  EXPECT_EQ(collect("DATA\\*.PNG"),
            (std::vector<std::string>{"a.png|1|0", "b.png|3|0", "Zed.png|2|0", "a.png|4|0",
                                      "disk.png|1|0"}));
  // A separator within the part after '*' marks the match as a directory.
  EXPECT_EQ(collect("DATA\\*\\B.PNG"), (std::vector<std::string>{"b.png|3|16"}));
  // Without '*' only disk files are reported.
  EXPECT_EQ(collect("data\\a.png"), (std::vector<std::string>{"a.png|4|0"}));
  EXPECT_EQ(collect("data\\c*"), (std::vector<std::string>{"c.txt|1|0"}));
  EXPECT_EQ(collect("DATA\\*.*").size(), 8u);  // 4 pack keys, then ".", "..", a.png, disk.png
  EXPECT_TRUE(collect("nothing\\*.x").empty());

  w32::WIN32_FIND_DATAA found{};
  // A marker value that shows whether the search writes this field for a pack entry.
  found.nFileSizeHigh = 77;
  w32::HANDLE search = pak_.FindFirst("DATA\\Z*", &found);
  ASSERT_NE(search, w32::INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.nFileSizeHigh, 77u);  // left as it was
  // Half of the last-write time and half of the creation time are compared, so the search has to
  // fill in both.
  EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, 0x12345678u);
  EXPECT_EQ(found.ftCreationTime.dwHighDateTime, 0x01D00000u);
  pak_.EndFind(search);
}

TEST_F(PakTest, FileFunctionsForwardToThePublishedObjectOrUseStdio) {
  ASSERT_TRUE(Mount("f.pak", testing::Scrambled(testing::PlainPak({PakItem("f.txt", "pack")}))));
  Put("f.txt", std::string("disk"));
  // Uses just the free functions, so the text it returns depends on which object is published at
  // that moment.
  auto readVia = [](const char* name) {
    PakFileHandle* h = PakFileOpen(name, "rb");
    if (h == nullptr) return std::string("<none>");
    char buffer[8] = {};
    const int n = PakFileRead(buffer, 1, 8, h);
    PakFileClose(h);
    return std::string(buffer, n);
  };
  EXPECT_NE(FindPakInterface(), nullptr);
  {
    ScopedPakPublication mine(&pak_);
    EXPECT_EQ(FindPakInterface(), &pak_);
    EXPECT_EQ(readVia("F.TXT"), "pack");
  }
  {
    // With null published the same functions work on plain disk files, although pak_ still has the
    // pack mounted.
    ScopedPakPublication none(nullptr);
    EXPECT_EQ(FindPakInterface(), nullptr);
    EXPECT_EQ(readVia("F.TXT"), "disk");
    PakFileHandle* h = PakFileOpen("f.txt", "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PakFileGetChar(h), 'd');
    EXPECT_EQ(PakFileUngetChar('d', h), 'd');
    EXPECT_EQ(PakFileSeek(h, 0, SEEK_END), 0);
    EXPECT_EQ(PakFileTell(h), 4);
    // The read past the end has to come before AtEnd: stdio sets its end flag on a failed read,
    // not on a seek to the end.
    EXPECT_EQ(PakFileGetChar(h), EOF);
    EXPECT_NE(PakFileAtEnd(h), 0);
    PakFileClose(h);
    EXPECT_EQ(PakFileOpen("missing", "rb"), nullptr);
  }
  // The process's own instance is published and never replaced by a passing object.
  PakInterfaceBase* published = FindPakInterface();
  // Both scoped publications have ended by now, so this also proves that they put the earlier
  // object back.
  EXPECT_EQ(published, GetPakInterface());
  { PakInterface passing; }
  EXPECT_EQ(FindPakInterface(), published);
}

TEST_F(PakTest, WriterPacksAFolderInNameOrderWithTimes) {
  // The files are created out of order, so the order checked below has to come from
  // CollectPakFolder.
  Put("in/b.txt", std::string("bb"));
  Put("in/A/z.bin", Bytes{1, 2, 3});
  Put("in/a.txt", std::string(""));
  std::vector<PakWriterEntry> entries;
  std::string error;
  ASSERT_TRUE(CollectPakFolder("in", entries, &error)) << error;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Names are compared by their bytes: 'A' (0x41) precedes 'a' (0x61). With case folded, '.' would
  // sort before the backslash and a.txt would come first.
  EXPECT_EQ(names, (std::vector<std::string>{"A\\z.bin", "a.txt", "b.txt"}));
  w32::WIN32_FIND_DATAA disk{};
  w32::HANDLE probe = w32::FindFirstFileA("in/b.txt", &disk);
  ASSERT_NE(probe, w32::INVALID_HANDLE_VALUE);
  w32::FindClose(probe);
  EXPECT_EQ(entries[2].fileTime.dwLowDateTime, disk.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(entries[2].fileTime.dwHighDateTime, disk.ftLastWriteTime.dwHighDateTime);

  ASSERT_TRUE(WritePakFile("out.pak", entries, &error)) << error;
  const Bytes first = Get("out.pak");
  ASSERT_TRUE(WritePakFile("out.pak", entries, &error));
  EXPECT_EQ(Get("out.pak"), first);  // same input, same bytes
  ASSERT_TRUE(pak_.MountPak("out.pak"));
  EXPECT_EQ(ReadAll("a\\z.bin"), std::string("\x01\x02\x03"));
  EXPECT_EQ(ReadAll("B.TXT"), "bb");

  // Refusals leave no file behind.
  EXPECT_FALSE(WritePakFile("bad.pak", {PakItem(std::string(256, 'x'), "")}, &error));
  EXPECT_NE(error.find("255"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("bad.pak"));
  EXPECT_FALSE(WritePakFile("no/such/folder/x.pak", entries, &error));
  EXPECT_FALSE(CollectPakFolder("missing", entries, &error));
  size_t files = 0;
  // Counts regular files only, so the folder "in" does not add to the total.
  for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // only out.pak: no temporary file stays
}

// A tree with every kind of link: to a folder outside it (twice), to a file, to nowhere, to
// itself, and back up to a folder already packed.
TEST_F(PakTest, WriterFollowsLinksAndPacksEachFolderOnce) {
  namespace fs = std::filesystem;
  Put("in/a.txt", std::string("top"));
  Put("in/sub/b.bin", Bytes{0, 1, 2, 0xFF, 0x9E});
  Put("shared/s.txt", std::string("shared"));
  Put("shared/deep/d.txt", std::string("deep"));
  Bytes big(200000);
  // i * 7 alone repeats every 256 bytes. The i / 251 term shifts the pattern slowly, so a block
  // copied to the wrong place would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  Put("f.bin", big);
  // A relative target is resolved from the folder holding the link, so this leads from in/ to the
  // shared folder beside it.
  fs::create_directory_symlink("../shared", "in/dir");
  fs::create_directory_symlink("../shared", "in/dir2");
  fs::create_symlink("../f.bin", "in/file");
  fs::create_symlink("missing", "in/gone");
  fs::create_symlink("loop", "in/loop");
  // Seen from in/sub, ".." is the folder "in" itself, so following it would start the whole walk
  // again.
  fs::create_directory_symlink("..", "in/sub/up");
  fs::create_directory_symlink("../in", "shared/back");

  std::vector<PakWriterEntry> entries;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(CollectPakFolder("in", entries, &error, &warnings)) << error;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Files behind a link are named after the link, not its target. dir comes before dir2 and claims
  // the shared folder, so dir2 adds no entries.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dir\\deep\\d.txt", "dir\\s.txt", "file",
                                             "sub\\b.bin"}));
  // One line for each link not followed: the second link to the folder, the dangling one, the
  // self-loop and the two cycles.
  ASSERT_EQ(warnings.size(), 5u);
  // Path and reason must occur in the same line, otherwise two unrelated warnings could satisfy
  // the check together.
  const auto warned = [&](const std::string& path, const std::string& reason) {
    for (const std::string& w : warnings) {
      if (w.find(path) != std::string::npos && w.find(reason) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(warned("in/dir2", "already packed as dir"));
  EXPECT_TRUE(warned("in/gone", "leads nowhere"));
  EXPECT_TRUE(warned("in/loop", "leads nowhere"));
  EXPECT_TRUE(warned("in/sub/up", "as the top folder"));
  EXPECT_TRUE(warned("in/dir/back", "as the top folder"));
  // A linked file carries its target's time.
  w32::WIN32_FIND_DATAA disk{};
  w32::HANDLE probe = w32::FindFirstFileA("f.bin", &disk);
  ASSERT_NE(probe, w32::INVALID_HANDLE_VALUE);
  w32::FindClose(probe);
  EXPECT_EQ(entries[3].fileTime.dwLowDateTime, disk.ftLastWriteTime.dwLowDateTime);

  ASSERT_TRUE(WritePakFile("out.pak", entries, &error)) << error;
  ASSERT_TRUE(pak_.MountPak("out.pak"));
  const std::pair<const char*, Bytes> expected[] = {
      {"a.txt", ToBytes("top")},          {"dir\\deep\\d.txt", ToBytes("deep")},
      {"dir\\s.txt", ToBytes("shared")}, {"file", big},
      {"sub\\b.bin", Get("in/sub/b.bin")}};
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(IsPackEntry(name)) << name;
    EXPECT_EQ(ReadAll(name), std::string(bytes.begin(), bytes.end())) << name;
  }
  // The fixtures build the same pack on their own, so this compares the writer's whole layout and
  // scrambling byte for byte.
  EXPECT_EQ(Get("out.pak"), testing::Scrambled(testing::PlainPak(entries)));
}

TEST_F(PakTest, WriterRefusesAFileThatChangedSinceItWasListed) {
  Put("in/a.txt", std::string("abc"));
  Put("in/b.txt", std::string("xyz"));
  std::vector<PakWriterEntry> entries;
  std::string error;
  ASSERT_TRUE(CollectPakFolder("in", entries, &error)) << error;
  // b.txt was listed with three bytes. One replacement is shorter and the other longer, so both a
  // missing and an extra byte must be noticed. The entries are not collected again, and a.txt
  // still matches its record.
  for (const auto& [name, text] : {std::pair{"in/b.txt", "xy"}, {"in/b.txt", "wxyz"}}) {
    Put(name, std::string(text));
    EXPECT_FALSE(WritePakFile("out.pak", entries, &error)) << text;
    EXPECT_NE(error.find("changed"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("out.pak"));
  }
  // A file that is gone gives a different message from one that changed, with the path as it was
  // collected.
  std::filesystem::remove("in/b.txt");
  EXPECT_FALSE(WritePakFile("out.pak", entries, &error));
  EXPECT_NE(error.find("cannot read in/b.txt"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists("out.pak"));
}

}  // namespace
}  // namespace Wexo

// Tunable source constants: tag texts, value parsers, the line scanner's errors, sites found in
// the program image, registered and filled by a reload; and the address-space calls under them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/faults_host.h"
#include "platform/w32/kernel.h"
#include "platform/w32/memory.h"
#include "resources/ModVal.h"
#include "tests/support/formats/PakFixtures.h"

// Sites as a declaring macro would leave them in the read-only data: the flag byte, room for
// the entry's address, then the tag text naming a fixture file, counter and line.
#define WEXO_TEST_SITE(name, text) \
  extern const char name[];        \
  const char name[] = "\x01" "\0\0\0\0\0\0\0\0" "WEXO" "MODVAL" text

// Covers the path of a tunable constant from its tag in the program image to its value. The sites
// declared here are found by scanning for tags, which give file, counter and line; a reload then
// reads the named source file, matches the constants on each line to that line's sites in counter
// order, and parses them into entries. Errors surface as message boxes, which the tests read from
// the host session. The file table is shared by the whole process, so tests that add to it affect
// later ones. The memory tests at the end check the region queries and protection changes.
WEXO_TEST_SITE(kSiteA, "modval_fixture.cpp" "1,3");
WEXO_TEST_SITE(kSiteB, "modval_fixture.cpp" "2,3");
WEXO_TEST_SITE(kSiteC, "modval_fixture.cpp" "3,3");
WEXO_TEST_SITE(kSiteF, "modval_fixture.cpp" "4,4");
WEXO_TEST_SITE(kSiteD, "modval_fixture.cpp" "5,5");
WEXO_TEST_SITE(kSiteE, "modval_fixture.cpp" "6,6");
WEXO_TEST_SITE(kSiteBad, "modval_bad.cpp" "1,2");

namespace Wexo {
namespace {

namespace fs = std::filesystem;

// The tag built at run time, so that no other copy of it lies in the program image.
std::string Tag() {
  // Spelled backwards and reversed at run time; a plain literal would itself be found when the
  // image is scanned.
  std::string tag = "LAVDOMOXEW";
  std::reverse(tag.begin(), tag.end());
  return tag;
}

TEST(ModValTest, TagSuffixes) {
  struct Case {
    const char* text;
    bool ok;
    const char* path;
    int counter;
    int line;
  } cases[] = {
      {"src/a.cpp12,34", true, "src/a.cpp", 12, 34},
      {"a1,2,3", true, "a1,", 2, 3},
      {"12,34", false, "12,34", 0, 0},
      {"a.cpp", false, "a.cpp", 0, 0},
      {"a.cpp,34", false, "a.cpp,34", 0, 0},
      {"a.cpp12,", false, "a.cpp12,", 0, 0},
      {"a.cpp1234", false, "a.cpp1234", 0, 0},
      {"", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    int counter = 0;
    int line = 0;
    EXPECT_EQ(ModVal::SplitTagSuffix(text, counter, line), c.ok);
    EXPECT_EQ(text, c.path);
    EXPECT_EQ(counter, c.counter);
    EXPECT_EQ(line, c.line);
  }
}

// A value must start at the first character and be followed directly by the closing parenthesis,
// so " 1)", "1 )" and "12" all fail, while text after the parenthesis is ignored. Names are looked
// up in the named value table, which is why NAMED_FIVE is entered first.
TEST(ModValTest, ValueParsers) {
  ModValNamedValues()["NAMED_FIVE"] = 5;
  struct IntCase {
    const char* text;
    bool ok;
    int value;
  } ints[] = {
      {"0x1F)", true, 31}, {"-7)", true, -7},  {"NAMED_FIVE) + 1", true, 5}, {"2.5)", false, 0},
      {" 1)", false, 0},   {"12", false, 0},   {"UNKNOWN)", false, 0},       {"1 )", false, 0},
  };
  for (const IntCase& c : ints) {
    int value = 0;
    EXPECT_EQ(ModVal::ParseIntValue(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  struct DoubleCase {
    const char* text;
    bool ok;
    double value;
  } doubles[] = {
      {"2.5)", true, 2.5}, {"2.5f)", true, 2.5}, {"-0.25)", true, -0.25}, {"3)", true, 3.0},
      {"2.5x)", false, 0}, {" 2)", false, 0},    {"2.5", false, 0},       {"2.5f", false, 0},
  };
  // The f suffix is accepted only when the parenthesis follows it: "2.5f)" reads as 2.5, "2.5f"
  // fails.
  for (const DoubleCase& c : doubles) {
    double value = 0;
    EXPECT_EQ(ModVal::ParseDoubleValue(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  struct StringCase {
    const char* text;
    bool ok;
    const char* value;
  } strings[] = {
      {"\"x\")", true, "x"},
      {"\"a\\\"b\\\\c\\nd\\te\") ignored", true, "a\"b\\c\nd\te"},
      {"\"bad\\q\")", false, ""},
      {"\"open", false, ""},
      {"x\")", false, ""},
  };
  // The escapes for quote, backslash, newline and tab are decoded. An unknown escape such as \q
  // fails the whole text and leaves the value empty, even though characters before it were fine.
  for (const StringCase& c : strings) {
    std::string value;
    EXPECT_EQ(ModVal::ParseStringValue(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Gives each test a folder for its source files and a host session of its own, so the message
// boxes counted in a test are the ones raised by that test.
class ModValFileTest : public testing::ResourceFolderTest {
 protected:
  w32::testing::NullHostSession session_;
};

TEST_F(ModValFileTest, ScannerErrorsNameFileAndLine) {
  struct Case {
    const char* source;
    const char* error;  // empty when the file reads cleanly
  } cases[] = {
      {"a = \"open\nb;\n", "ERROR in f.cpp on line 1: Error parsing quotes"},
      {"a = \"open \\\nstill\" ok;\n", ""},
      {"a = \"x\\\\\" b;\n", ""},
      {"a = \"x\\\" b;\n", "ERROR in f.cpp on line 1: Error parsing quotes"},
      {"a;\nb = \"open \\", "ERROR in f.cpp on line 2: Error parsing quotes"},
      {"// comment \\\n continued \"\nc;\n", ""},
      {"a;\n// comment \\\n", "ERROR in f.cpp on line 2: Error parsing c++ comment"},
      {"/* open\nstill \"\n", "ERROR in f.cpp on line 2: Error parsing c comment"},
      {"/*/ closed \"q\";\n", ""},
      {"/* a */ \"q\" /* b\n*/\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Put("f.cpp", std::string(c.source));
    ModVal::FileSites sites;
    // Boxes pile up over the cases in one session, so each case is judged by the growth since this
    // count.
    const std::size_t before = session_.Boxes().size();
    EXPECT_EQ(ModVal::ReparseFile("f.cpp", sites), *c.error == '\0');
    const auto boxes = session_.Boxes();
    if (*c.error == '\0') {
      EXPECT_EQ(boxes.size(), before);
    } else {
      ASSERT_EQ(boxes.size(), before + 1);
      EXPECT_EQ(boxes.back().captionUtf8, "MODVAL ERROR");
      EXPECT_EQ(boxes.back().textUtf8, c.error);
    }
  }
}

// Three tags count here: the one for mem/x.cpp and the two overlapping ones. The early tag lacks
// room in front, "no suffix" does not split, and the last tag has no text before the block ends.
TEST(ModValTest, ScanTagsRecordsEveryCompleteTag) {
  const std::string tag = Tag();
  std::string block = tag + "early1,1";  // too close to the start to have a flag and address
  block += std::string("junk") + '\x01' + std::string(8, '\0');
  // One flag byte and eight address bytes stand before the tag, so the site starts 9 bytes back
  // from the current end.
  const std::size_t site = block.size() - 9;
  block += tag + "mem/x.cpp7,9" + '\0';
  // Overlapping tags: the search resumes one byte further, and both texts split.
  block += tag + tag + "mem/y.cpp2,3" + '\0';
  block += tag + "no suffix" + '\0' + tag;
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  EXPECT_EQ(ModVal::ScanTags(bytes, block.size()), 3);
  auto& files = ModVal::GetEntryMap();
  ASSERT_EQ(files.count("mem/x.cpp"), 1u);
  EXPECT_EQ(files["mem/x.cpp"].sites[7].site, bytes + site);
  EXPECT_EQ(files["mem/x.cpp"].sites[7].line, 9);
  EXPECT_FALSE(files["mem/x.cpp"].used);
  ASSERT_EQ(files.count("mem/y.cpp"), 1u);
  EXPECT_EQ(files["mem/y.cpp"].sites[2].line, 3);
  // The first of the two overlapping tags takes the second one as part of its path.
  EXPECT_EQ(files.count(tag + "mem/y.cpp"), 1u);
  EXPECT_EQ(files.count("early"), 0u);
  // The table outlives this test; these made-up files must not stay in it for a later reload.
  for (const std::string& path : {std::string("mem/x.cpp"), std::string("mem/y.cpp"), tag + "mem/y.cpp"})
    files.erase(path);
}

TEST_F(ModValFileTest, SitesInTheImageTakeTheirValues) {
  // The program calls RegisterSite the first time a constant is used.
  ModVal::RegisterSite(kSiteA);
  ASSERT_TRUE(ModVal::IsSiteRegistered(kSiteA));
  ModValEntry* a = ModVal::SiteEntry(kSiteA);
  ASSERT_NE(a, nullptr);
  // Registering creates the entry but gives it no value; the mark changes to 1 when the reload
  // fills it.
  EXPECT_EQ(a->mSetByReload, 0);
  EXPECT_FALSE(ModVal::IsSiteRegistered(kSiteB));

  Put("modval_fixture.cpp",
      std::string("// Tunable constants: \"quoted // not a comment\"\n"
                  "/* a block comment with M(9) */ int x = M(5);\n"
                  "float a = M(1.5f) + EM(3) + M2(\"x\");\n"
                  "const char* s = \"M(4)\"; int f = M(6);\n"
                  "int hex = M(0x1F); // a comment\n"
                  "/* M(8) */ int e = M(-7);\n"));
  // Newer than the program file, whatever the clock's resolution.
  fs::last_write_time("modval_fixture.cpp",
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));

  ASSERT_TRUE(ModVal::ReloadChangedSources());
  EXPECT_TRUE(session_.Boxes().empty());
  // "1.5f" is a double and neither an int nor a string, so the other two fields keep their empty
  // values.
  EXPECT_EQ(a->mSetByReload, 1);
  EXPECT_EQ(a->mDouble, 1.5);
  EXPECT_EQ(a->mInt, 0);
  EXPECT_EQ(a->mString, "");
  // The second site of the line takes the third constant: EM( is not one.
  ASSERT_TRUE(ModVal::IsSiteRegistered(kSiteB));
  EXPECT_EQ(ModVal::SiteEntry(kSiteB)->mString, "x");
  EXPECT_FALSE(ModVal::IsSiteRegistered(kSiteC));
  struct Case {
    const char* site;
    int value;
  } ints[] = {{kSiteD, 31}, {kSiteE, -7}, {kSiteF, 6}};
  for (const Case& c : ints) {
    ASSERT_TRUE(ModVal::IsSiteRegistered(c.site));
    EXPECT_EQ(ModVal::SiteEntry(c.site)->mInt, c.value);
    EXPECT_EQ(ModVal::SiteEntry(c.site)->mSetByReload, 1);
  }
  const auto& file = ModVal::GetEntryMap().at("modval_fixture.cpp");
  EXPECT_TRUE(file.used);
  // All six tags naming this file are counted, including the one that got no value.
  EXPECT_EQ(file.sites.size(), 6u);

  // Nothing changed since: a warning listing the parsed files.
  EXPECT_FALSE(ModVal::ReloadChangedSources());
  ASSERT_EQ(session_.Boxes().size(), 1u);
  EXPECT_EQ(session_.Boxes()[0].captionUtf8, "MODVAL WARNING!");
  EXPECT_EQ(session_.Boxes()[0].textUtf8,
            "WARNING: No file changes detected.  Files parsed: \r\n  modval_fixture.cpp");

  // A file of another registered site with a space after the parenthesis; then without it.
  ModVal::RegisterSite(kSiteBad);
  Put("modval_bad.cpp", std::string("int ok = 1;\nint b = M( 1);\n"));
  EXPECT_FALSE(ModVal::ReloadChangedSources());
  ASSERT_EQ(session_.Boxes().size(), 2u);
  EXPECT_EQ(session_.Boxes()[1].captionUtf8, "MODVAL ERROR");
  EXPECT_EQ(session_.Boxes()[1].textUtf8, "ERROR in modval_bad.cpp on line 2.  Parsing Error.");
  // With the file gone, a registered site leads to the open error instead of the warning about no
  // changes.
  fs::remove("modval_bad.cpp");
  EXPECT_FALSE(ModVal::ReloadChangedSources());
  ASSERT_EQ(session_.Boxes().size(), 3u);
  EXPECT_EQ(session_.Boxes()[2].captionUtf8, "MODVAL ERROR!");
  EXPECT_EQ(session_.Boxes()[2].textUtf8, "ERROR: Unable to open modval_bad.cpp for reparsing.");
}

// The address-space calls under the scanner.
alignas(65536) unsigned char gWritablePage[65536];

TEST(MemoryRegionTest, QueriesDescribeTheMappings) {
  struct Case {
    const char* name;
    const void* address;
    w32::DWORD type;
    w32::DWORD protect;
  } cases[] = {
      {"code", reinterpret_cast<const void*>(&ModVal::ScanTags), w32::MEM_IMAGE,
       w32::PAGE_EXECUTE_READ},
      {"read-only data", kSiteA, w32::MEM_IMAGE, w32::PAGE_READONLY},
      {"zeroed data", gWritablePage, w32::MEM_IMAGE, w32::PAGE_READWRITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32::MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(w32::VirtualQuery(c.address, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, w32::MEM_COMMIT);
    EXPECT_EQ(info.Type, c.type);
    EXPECT_EQ(info.Protect, c.protect);
    const auto base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    const auto where = reinterpret_cast<std::uintptr_t>(c.address);
    // The region must contain the address: base <= where < base + size.
    EXPECT_LE(base, where);
    EXPECT_GT(base + info.RegionSize, where);
  }
  std::vector<int> heap(100000);
  w32::MEMORY_BASIC_INFORMATION info{};
  ASSERT_NE(w32::VirtualQuery(heap.data(), &info, sizeof info), 0u);
  EXPECT_EQ(info.Type, w32::MEM_PRIVATE);
  EXPECT_EQ(info.Protect, w32::PAGE_READWRITE);
  // Address 0 is answered as a free region with a size above 0, which lets the walk below start
  // there and step on.
  ASSERT_NE(w32::VirtualQuery(nullptr, &info, sizeof info), 0u);
  EXPECT_EQ(info.State, w32::MEM_FREE);
  EXPECT_EQ(info.BaseAddress, nullptr);
  EXPECT_GT(info.RegionSize, 0u);
  // A buffer one byte too short is refused with a result of 0.
  EXPECT_EQ(w32::VirtualQuery(nullptr, &info, sizeof info - 1), 0u);

  // The walk from 0 meets the read-only site, region after region without gaps.
  std::uintptr_t address = 0;
  bool seen = false;
  while (w32::VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != 0) {
    const auto base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    // Each region has to begin exactly where the last one ended; a skipped gap would fail here.
    ASSERT_EQ(base, address);
    const auto site = reinterpret_cast<std::uintptr_t>(kSiteA);
    if (base <= site && site < base + info.RegionSize) seen = true;
    // Stops the walk if the next address would not move forward, as when the sum wraps past the
    // top of the address space.
    if (base + info.RegionSize <= address) break;
    address = base + info.RegionSize;
  }
  EXPECT_TRUE(seen);
}

TEST(MemoryRegionTest, ProtectionChangesAndComesBack) {
  w32::DWORD old = 0;
  // Protection applies to whole pages, not to 16 bytes. The array is 65536 bytes in size and
  // alignment, so no neighbouring data shares the pages made read-only.
  ASSERT_TRUE(w32::VirtualProtect(gWritablePage, 16, w32::PAGE_READONLY, &old));
  EXPECT_EQ(old, w32::PAGE_READWRITE);
  w32::MEMORY_BASIC_INFORMATION info{};
  ASSERT_NE(w32::VirtualQuery(gWritablePage + 8, &info, sizeof info), 0u);
  EXPECT_EQ(info.Protect, w32::PAGE_READONLY);
  // old serves as both input and output: its value is passed before the call overwrites it with
  // the protection being replaced.
  ASSERT_TRUE(w32::VirtualProtect(gWritablePage, 16, old, &old));
  EXPECT_EQ(old, w32::PAGE_READONLY);
  // This write would fault if the pages were still read-only, so it has to follow the restore.
  gWritablePage[0] = 1;  // writable again
  ASSERT_NE(w32::VirtualQuery(gWritablePage, &info, sizeof info), 0u);
  EXPECT_EQ(info.Protect, w32::PAGE_READWRITE);

  // The two failures differ in their error code: an unacceptable protection value gives invalid
  // parameter, an address with nothing mapped gives invalid address.
  EXPECT_FALSE(w32::VirtualProtect(gWritablePage, 16, 0x3, &old));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(w32::VirtualProtect(reinterpret_cast<void*>(0x1000), 16, w32::PAGE_READONLY, &old));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_ADDRESS);
}

}  // namespace
}  // namespace Wexo

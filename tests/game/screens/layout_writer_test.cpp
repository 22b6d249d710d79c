// The layout writer: the bytes it builds, the text form both ways, and its failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/screens/layout/LayoutFile.h"
#include "platform/testing/faults_files.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tools/makelayout/LayoutText.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

using Wexo::LayoutWriter;

// Offsets follow from the sizes in file order: a 36-byte file header, then the section's node at
// 36 with a 36-byte header and a 10-byte property, so the image table starts at 82, the text table
// at 118 and the directory at 154.
TEST(LayoutWriterTest, OneNodeFileBytes) {
  LayoutWriter writer;
  writer.AddSection("mnA").Node("mnA", 1, 0).Prop("_intX", "5");
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  std::vector<std::uint8_t> expected = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // words 0-2
      154, 0, 0, 0, 1, 0, 0, 0,            // directory at 154, one section
      82, 0, 0, 0, 36, 0, 0, 0,            // image table at 82, 36 bytes
      118, 0, 0, 0, 36, 0, 0, 0,           // text table at 118, 36 bytes
  };
  // A node header is the name padded with zeros to 24 bytes, then three 4-byte little-endian
  // words, of which the first is the type and the last the property count: 36 bytes in all.
  auto header = [&](const std::string& name, std::uint8_t type, std::uint8_t props) {
    std::vector<std::uint8_t> h(name.begin(), name.end());
    h.resize(24, 0);
    std::vector<std::uint8_t> rest = {type, 0, 0, 0, 0, 0, 0, 0, props, 0, 0, 0};
    h.insert(h.end(), rest.begin(), rest.end());
    return h;
  };
  auto append = [&](const std::vector<std::uint8_t>& v) {
    expected.insert(expected.end(), v.begin(), v.end());
  };
  append(header("mnA", 1, 1));
  // A property starts with two lengths, low byte first: 5 for "_intX" and 1 for "5". The
  // characters follow with no terminator, 4 + 5 + 1 = 10 bytes.
  append({5, 0, 1, 0, '_', 'i', 'n', 't', 'X', '5'});
  // With no images or texts added, each table is still one nameless header without properties,
  // which is why both have a size of 36.
  append(header("", 0, 0));
  append(header("", 0, 0));
  std::vector<std::uint8_t> entry = {'m', 'n', 'A'};
  entry.resize(24, 0);
  append(entry);
  // The section starts at 36, right after the file header, and spans 36 + 10 = 46 bytes.
  append({36, 0, 0, 0, 46, 0, 0, 0});
  EXPECT_EQ(built.bytes, expected);
}

// The dump is compared with this text character for character, so it must stay in the form the
// dump writes: two spaces per level, and quotes only where a value or key needs them. A backslash
// stands for itself in a bare value, as in the image path, but is doubled inside quotes.
constexpr const char* kEveryConstruct =
    "section Parlor\n"
    "  node \"\" 0 0\n"
    "    _strNameGame = My Game\n"
    "section mnMain\n"
    "  node mnMain 1 0\n"
    "    node sprBack 3 0\n"
    "      _keyImg = back\n"
    "      empty = \"\"\n"
    "      quoted = \"  lead\\ttab\\x01 \\\"q\\\" \\\\ \"\n"
    "      \"odd key\" = x\n"
    "    node txt 4 0\n"
    "      _keyText = hello\n"
    "      node deep 6 7\n"
    "        a = b\n"
    "    node btn 5 2\n"
    "image\n"
    "  key = back\n"
    "  path = data\\img.v2.png\n"
    "  preload = 0\n"
    "image\n"
    "  key = two\n"
    "text\n"
    "  key = hello\n"
    "  text = \"Hello\\nworld\"\n";

// A section whose bytes hold no root node (here its offset points past the file) is named in a
// comment: a section line without its node would not read back.
TEST(LayoutWriterTest, ADumpNamesASectionWithoutNodesInACommentAndReadsBack) {
  LayoutWriter writer;
  writer.AddSection("mnA").Node("mnA", 1, 0).Prop("_intX", "5");
  writer.AddSection("mnB").Node("mnB", 1, 0);
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  std::vector<std::uint8_t> bytes = built.bytes;
  // The directory offset is the little-endian word at byte 12. The top byte is widened before its
  // shift so that it cannot reach the sign bit of an int.
  const std::size_t directory = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<std::size_t>(bytes[15]) << 24;
  ASSERT_LT(directory + 32, bytes.size());
  // A directory entry is 32 bytes, a 24-byte name and then offset and size, so this overwrites the
  // offset of the first entry, mnA, and leaves mnB's whole.
  for (std::size_t i = 0; i < 4; ++i) bytes[directory + 24 + i] = 0xF0;
  const std::string dump = Wexo::DumpLayoutText(bytes.data(), bytes.size());
  EXPECT_NE(dump.find("# section mnA has no readable root node\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("section mnB\n  node mnB 1 0\n"), std::string::npos) << dump;
  LayoutWriter again;
  std::string error;
  EXPECT_TRUE(Wexo::ParseLayoutText(dump, again, &error)) << error;
}

TEST(LayoutWriterTest, TextRoundTripsThroughTheFile) {
  Wexo::testing::ScratchFolder folder("layoutw");
  LayoutWriter writer;
  std::string error;
  // The comment and the blank line are accepted but not stored, so the dump below must equal the
  // text without them.
  ASSERT_TRUE(Wexo::ParseLayoutText(std::string("# comment\n\n") + kEveryConstruct, writer, &error))
      << error;
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  EXPECT_EQ(Wexo::DumpLayoutText(built.bytes.data(), built.bytes.size()), kEveryConstruct);

  // Entries of unequal length load with the intended values: "two" inherits the path.
  Wexo::testing::FakeLayoutImages images;
  ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(1, entry));
  EXPECT_EQ(entry.key, "two");
  EXPECT_EQ(entry.path, "data\\img.v2.png");
  EXPECT_FALSE(entry.preload);
  EXPECT_EQ(Wexo::GetLayoutText("hello"), "Hello\nworld");
}

// A layout file is replaced whole or not at all: a full disk keeps the old one byte for byte.
TEST(LayoutWriterTest, AFailedWriteKeepsTheOldFile) {
  Wexo::testing::ScratchFolder folder("layoutw");
  LayoutWriter writer;
  ASSERT_TRUE(Wexo::ParseLayoutText(kEveryConstruct, writer, nullptr));
  const std::string old = "the layout file as it was";
  Wexo::testing::WriteFileBytes("resources.dtm", old);
  std::string error;
  {
    // The fault must end with this block, because the same writer has to succeed on the same path
    // further down.
    plat::testing::FailFileStep full("resources.dtm", plat::testing::FileStep::kWrite);
    EXPECT_FALSE(writer.WriteFile("resources.dtm", &error));
  }
  EXPECT_EQ(error, "cannot write resources.dtm");
  EXPECT_EQ(Wexo::testing::ReadFileText("resources.dtm"), old);
  ASSERT_TRUE(writer.WriteFile("resources.dtm", &error)) << error;
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  EXPECT_EQ(Wexo::testing::ReadFileText("resources.dtm"),
            std::string(built.bytes.begin(), built.bytes.end()));
}

TEST(LayoutWriterTest, DescriptionErrorsNameTheLine) {
  Wexo::testing::ScratchFolder folder("layoutw");
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"section a\n  node x 1\n", "line 2: "},
      {"section a\n  node x 1 0\n  node y 1 0\n", "line 3: "},
      {"section a\nimage\n  key = k\n", "line 2: "},
      {"section a\n  node x 1 0\n   a = b\n", "line 3: "},
      {"node x 1 0\n", "line 1: "},
      {"section a\n  node x 1 0\n    a = \"open\n", "line 3: "},
      {"section a\n  node x 1 0\n    a = \"\\q\"\n", "line 3: "},
      {"section a\n  node waytoolongnameforalayoutnode 1 0\n", "name longer"},
      {"section a\n", "line 1: "},
      // The reader ends stored text at a NUL: such text would not read back as written.
      {"section a\n  node x 1 0\n    a = \"x\\x00y\"\n", "line 3: a NUL byte in a value"},
      {"section a\n  node \"n\\x00m\" 1 0\n", "line 2: a NUL byte in a node name"},
      {"image\n  \"k\\x00\" = v\n", "line 2: a NUL byte in a key"},
      {"section \"s\\x00\"\n", "line 1: a NUL byte in a section name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LayoutWriter writer;
    std::string error;
    // A description may fail in the parser or only when written, so both steps run under one
    // result; a failed parse skips the write.
    bool ok = Wexo::ParseLayoutText(row.text, writer, &error) && writer.WriteFile("out.dtm", &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    // The rows share one folder, so a file left by one row would also fail those after it.
    EXPECT_TRUE(Wexo::testing::ReadFileBytes("out.dtm").empty());
  }
}

}  // namespace

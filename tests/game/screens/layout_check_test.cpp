// The start's check of the layout file: a file the layout writer builds passes whole, and damage
// anywhere in it (cut parts, stray or missing bytes in a section, kinds, names and values out of
// range) is named by the part it lies in and the byte where reading it stopped.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/screens/layout/LayoutCheck.h"
#include "game/screens/layout/LayoutFactory.h"
#include "tests/support/ScratchFolder.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<std::uint8_t>(v);
  bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Check(const Bytes& bytes) { return Wexo::CheckLayoutFileBytes(bytes.data(), bytes.size()); }

// The application section, a screen with two objects and a dialog with a nested button; an
// image and a text entry. Where each field lies is in the index.
Wexo::LayoutBytes SmallFile() {
  Wexo::LayoutWriter writer;
  writer.AddSection("Parlor").Node("", 0, 0).Prop("_intXResolution", "800").Prop("_strNameGame", "Cat");
  auto& menu = writer.AddSection("mnMenu").Node("mnMenu", 1, 0);
  menu.Child("sprBack", 3, 0).Prop("_keyImg", "back").Prop("_intWidth", "180");
  menu.Child("fishHorde", 3, 7).Prop("_floatScale", "0.5").Prop("_colorItemSpr", "16777215");
  writer.AddSection("dlgOk").Node("dlgOk", 2, 0).Child("panel", 1, 0).Child("btnOk", 5, 0).Prop("_intDeltaX", "-3");
  writer.AddImageEntry({{"key", "back"}, {"path", "data/back.tga"}, {"preload", "1"}});
  writer.AddTextEntry({{"key", "title"}, {"text", "Two\nlines"}});
  Wexo::LayoutBytes built;
  EXPECT_TRUE(writer.Build(built));
  return built;
}

TEST(LayoutCheck, WhatTheWriterBuildsPasses) {
  EXPECT_EQ(Check(SmallFile().bytes), "");

  // Every kind the factory builds, under a root of a container kind, with every key its readers
  // take, valued as its prefix names in every form the C library reads; the longest key and
  // value the readers take.
  Wexo::LayoutWriter writer;
  auto& root = writer.AddSection("all").Node("all", 1, 0);
  const char* const numbers[] = {"-.5", "1e-3", "7.", "+12"};
  int next = 0;
  for (std::size_t row = 0; row < Wexo::LayoutKinds().size(); ++row) {
    const Wexo::LayoutKind& kind = Wexo::LayoutKinds()[row];
    const auto subtype = static_cast<std::uint32_t>(kind.subtype == Wexo::kAnyLayoutSubtype ? 99 : kind.subtype);
    auto& node = root.Child(kind.name, static_cast<std::uint32_t>(kind.type), subtype);
    for (const std::string_view key : Wexo::LayoutKindKeys(static_cast<int>(row))) {
      const bool text = key.starts_with("_key") || key.starts_with("_str");
      const bool whole = key.starts_with("_i") || key.starts_with("_color");
      node.Prop(std::string(key), text ? "ADD \xE9 bytes" : whole ? "+12" : numbers[next++ % 4]);
    }
  }
  auto& application = writer.AddSection("Parlor").Node("", 0, 0);
  for (const std::string_view key : Wexo::LayoutKindKeys(Wexo::kLayoutApplicationRow)) {
    application.Prop(std::string(key), key.starts_with("_int") ? "640" : "");
  }
  writer.AddSection("one").Node("", 6, 0xFFFFFFFFu).Prop("_intX", std::string(2047, '7'));
  writer.AddImageEntry({{std::string(2047, 'k'), std::string(2047, 'v')}});
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  EXPECT_EQ(Check(built.bytes), "");
}

TEST(LayoutCheck, DamageIsNamedByItsPartAndByte) {
  const Wexo::LayoutBytes built = SmallFile();
  const Wexo::LayoutIndex& ix = built.index;
  const std::size_t size = built.bytes.size();
  // Sections: Parlor (nodes 0), mnMenu (nodes 1 to 3), dlgOk (nodes 4 to 6).
  const std::string parlor = "its section \"Parlor\" (" + std::to_string(ix.sections[1] - 36) + " bytes from byte 36)";
  const std::string menu = "its section \"mnMenu\" (" + std::to_string(ix.sections[2] - ix.sections[1]) +
                           " bytes from byte " + std::to_string(ix.sections[1]) + ")";
  const std::string dialog = "its section \"dlgOk\" (" + std::to_string(ix.imageTable - ix.sections[2]) +
                             " bytes from byte " + std::to_string(ix.sections[2]) + ")";
  const std::size_t backWidth = ix.propertyRecords[3];  // sprBack's "_intWidth"
  std::string zeros12;
  for (int i = 0; i < 12; ++i) zeros12 += "\\x00";
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string fault;
  };
  const Case cases[] = {
      {"shorter than the header", [](Bytes& b) { b.resize(20); },
       "is cut short: it holds 20 bytes, less than its header's 36"},
      {"cut before the directory ends", [&](Bytes& b) { b.resize(size - 1); },
       "is cut short: its section directory (96 bytes from byte " + std::to_string(ix.directoryEntries[0]) +
           ") reaches past its end at byte " + std::to_string(size - 1)},
      // A cut loses the file's tail, so a file cut inside its sections has lost its tables and
      // directory with them; one cut inside its directory, the last part, keeps the rest whole.
      {"cut in half", [&](Bytes& b) { b.resize(size / 2); },
       "is cut short: its section directory (96 bytes from byte " + std::to_string(ix.directoryEntries[0]) +
           ") reaches past its end at byte " + std::to_string(size / 2)},
      {"cut right after the header", [&](Bytes& b) { b.resize(36); },
       "is cut short: its section directory (96 bytes from byte " + std::to_string(ix.directoryEntries[0]) +
           ") reaches past its end at byte 36"},
      // Random bytes in the header's words place a part where no cut could have left it: past
      // a part still whole that lies after it, starting past the end while the sections are all
      // seen, or ending past the largest file the check reads.
      {"a text table longer than the bytes after it", [&](Bytes& b) { Put32(b, ix.headerWords[8], 0x7FFFFFFFu); },
       "is damaged: its header places its text table (2147483647 bytes from byte " + std::to_string(ix.textTable) +
           ") past its end at byte " + std::to_string(size)},
      {"a text table's place and size of random bytes",
       [&](Bytes& b) {
         Put32(b, ix.headerWords[7], 811716850u);
         Put32(b, ix.headerWords[8], 3635797041u);
       },
       "is damaged: its header places its text table (3635797041 bytes from byte 811716850) past its end at byte " +
           std::to_string(size)},
      {"an image table's place of random bytes", [&](Bytes& b) { Put32(b, ix.headerWords[5], 811716850u); },
       "is damaged: its header places its image table (" + std::to_string(ix.textTable - ix.imageTable) +
           " bytes from byte 811716850) past its end at byte " + std::to_string(size)},
      {"a section count of random bytes", [&](Bytes& b) { Put32(b, ix.headerWords[4], 3635797041u); },
       "is damaged: its header places its section directory (116345505312 bytes from byte " +
           std::to_string(ix.directoryEntries[0]) + ") past its end at byte " + std::to_string(size)},
      {"no section", [&](Bytes& b) { Put32(b, ix.headerWords[4], 0); },
       "is damaged: its section directory names no section"},
      {"a section name of zeros", [&](Bytes& b) { std::memset(&b[ix.directoryEntries[1]], 0, 24); },
       "is damaged: entry 2 of its section directory (at byte " + std::to_string(ix.directoryEntries[1]) +
           ") holds no section name"},
      // The tables and the directory lie after the sections, whole: no cut leaves a section past
      // the end, random bytes in its directory entry do.
      {"a section length past the end", [&](Bytes& b) { Put32(b, ix.directoryEntries[2] + 28, 0xFFFFFFF0u); },
       "is damaged: entry 3 of its section directory (at byte " + std::to_string(ix.directoryEntries[2]) +
           ") places its section \"dlgOk\" (4294967280 bytes from byte " + std::to_string(ix.sections[2]) +
           ") past its end at byte " + std::to_string(size)},
      {"a section offset of random bytes", [&](Bytes& b) { Put32(b, ix.directoryEntries[1] + 24, 777142666u); },
       "is damaged: entry 2 of its section directory (at byte " + std::to_string(ix.directoryEntries[1]) +
           ") places its section \"mnMenu\" (" + std::to_string(ix.sections[2] - ix.sections[1]) +
           " bytes from byte 777142666) past its end at byte " + std::to_string(size)},
      {"a section name byte beyond ASCII, its node zeroed",
       [&](Bytes& b) {
         b[ix.directoryEntries[2]] = 0xAA;
         std::memset(&b[ix.nodeHeaders[5]], 0, 36);
       },
       "is damaged: its section \"\\xAAlgOk\" (" + std::to_string(ix.imageTable - ix.sections[2]) +
           " bytes from byte " + std::to_string(ix.sections[2]) + ") holds a node of no kind the game builds (type 0) at byte " +
           std::to_string(ix.nodeHeaders[5])},
      // A block of zeros over a node header: it reads as no kind at all.
      {"a node header zeroed", [&](Bytes& b) { std::memset(&b[ix.nodeHeaders[2]], 0, 36); },
       "is damaged: " + menu + " holds a node of no kind the game builds (type 0) at byte " +
           std::to_string(ix.nodeHeaders[2])},
      {"a type past the kinds", [&](Bytes& b) { Put32(b, ix.nodeHeaders[5] + 24, 7); },
       "is damaged: " + dialog + " holds a node of no kind the game builds (type 7) at byte " +
           std::to_string(ix.nodeHeaders[5])},
      {"a node name without its end", [&](Bytes& b) { std::memset(&b[ix.nodeHeaders[3]], 'n', 24); },
       "is damaged: " + menu + " holds an unreadable node name at byte " + std::to_string(ix.nodeHeaders[3])},
      {"a node name with a control byte", [&](Bytes& b) { b[ix.nodeHeaders[3] + 1] = 0x01; },
       "is damaged: " + menu + " holds an unreadable node name at byte " + std::to_string(ix.nodeHeaders[3])},
      // Two flipped bytes in a value: "180" no longer a number.
      {"flipped digits", [&](Bytes& b) { b[backWidth + 4 + 9] ^= 0xFF, b[backWidth + 4 + 10] ^= 0xFF; },
       "is damaged: " + menu + " holds a value of _intWidth that is not a whole number at byte " +
           std::to_string(backWidth)},
      {"a float that is no number", [&](Bytes& b) { b[ix.propertyRecords[4] + 4 + 11 + 1] = 'x'; },
       "is damaged: " + menu + " holds a value of _floatScale that is not a number at byte " +
           std::to_string(ix.propertyRecords[4])},
      {"a name value with a control byte", [&](Bytes& b) { b[ix.propertyRecords[2] + 4 + 7] = '\n'; },
       "is damaged: " + menu + " holds a value of _keyImg that is not text at byte " +
           std::to_string(ix.propertyRecords[2])},
      {"a key of zeros", [&](Bytes& b) { std::memset(&b[ix.propertyRecords[1] + 4], 0, 12); },
       "is damaged: " + parlor + " holds an unreadable property key " + zeros12 +
           " at byte " + std::to_string(ix.propertyRecords[1])},
      // A flipped bit in a key the kind reads makes a key no reader takes: the object would lose
      // its caption or its place without a word.
      {"a flipped bit in a sprite's key", [&](Bytes& b) { b[backWidth + 4 + 4] ^= 0x01; },
       "is damaged: " + menu + " holds a key _intVidth that no sprite reads (in node \"sprBack\") at byte " +
           std::to_string(backWidth)},
      {"a flipped bit in a button's key", [&](Bytes& b) { b[ix.propertyRecords[6] + 4 + 4] ^= 0x20; },
       "is damaged: " + dialog + " holds a key _intdeltaX that no button reads (in node \"btnOk\") at byte " +
           std::to_string(ix.propertyRecords[6])},
      {"a key of the application flipped", [&](Bytes& b) { b[ix.propertyRecords[0] + 4 + 1] ^= 0x04; },
       "is damaged: " + parlor + " holds a key _mntXResolution that no application root reads (in node \"\") at byte " +
           std::to_string(ix.propertyRecords[0])},
      {"a key byte beyond ASCII", [&](Bytes& b) { b[backWidth + 4 + 5] = 0xAA; },
       "is damaged: " + menu + " holds an unreadable property key _intW\\xAAdth at byte " + std::to_string(backWidth)},
      {"a key length of 0", [&](Bytes& b) { Put16(b, ix.propertyRecords[6], 0); },
       "is damaged: " + dialog + " holds a property without a key at byte " + std::to_string(ix.propertyRecords[6])},
      {"a value past the section", [&](Bytes& b) { Put16(b, ix.propertyRecords[6] + 2, 40000); },
       "is damaged: " + dialog + " holds a property that runs past its end at byte " +
           std::to_string(ix.propertyRecords[6])},
      {"a child the section lacks", [&](Bytes& b) { Put16(b, ix.nodeHeaders[1] + 34, 3); },
       "is damaged: " + menu + " holds a node that runs past its end at byte " + std::to_string(ix.sections[2])},
      {"a child the section holds no count for", [&](Bytes& b) { Put16(b, ix.nodeHeaders[1] + 34, 1); },
       "is damaged: " + menu + " holds " + std::to_string(ix.sections[2] - ix.nodeHeaders[3]) +
           " bytes after its last record at byte " + std::to_string(ix.nodeHeaders[3])},
      {"a text table entry the table lacks", [&](Bytes& b) { Put16(b, ix.textTable + 34, 2); },
       "is damaged: its text table (" + std::to_string(ix.directoryEntries[0] - ix.textTable) + " bytes from byte " +
           std::to_string(ix.textTable) + ") holds a property that runs past its end at byte " +
           std::to_string(ix.directoryEntries[0])},
      {"an image table key of control bytes", [&](Bytes& b) { b[ix.propertyRecords[7] + 4] = 0x7F; },
       "is damaged: its image table (" + std::to_string(ix.textTable - ix.imageTable) + " bytes from byte " +
           std::to_string(ix.imageTable) + ") holds an unreadable property key \\x7Fey at byte " +
           std::to_string(ix.propertyRecords[7])},
      {"an image table key byte beyond ASCII", [&](Bytes& b) { b[ix.propertyRecords[7] + 4 + 1] = 0xAA; },
       "is damaged: its image table (" + std::to_string(ix.textTable - ix.imageTable) + " bytes from byte " +
           std::to_string(ix.imageTable) + ") holds an unreadable property key k\\xAAy at byte " +
           std::to_string(ix.propertyRecords[7])},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = built.bytes;
    c.damage(bytes);
    EXPECT_EQ(Check(bytes), c.fault);
  }
}

TEST(LayoutCheck, NestingAndLengthsPastTheReadersLimits) {
  Wexo::LayoutWriter deep;
  Wexo::LayoutNodeBuilder* node = &deep.AddSection("deep").Node("n0", 1, 0);
  for (int i = 1; i <= Wexo::kLayoutMaxDepth + 1; ++i) node = &node->Child("n", 1, 0);
  Wexo::LayoutWriter longValue;
  longValue.AddSection("long").Node("n", 1, 0).Prop("_strText", std::string(2048, 'v'));
  struct Case {
    const Wexo::LayoutWriter* writer;
    std::string fault;
  };
  const std::size_t deepest = 36 + 36 * static_cast<std::size_t>(Wexo::kLayoutMaxDepth + 1);
  const Case cases[] = {
      {&deep, "is damaged: its section \"deep\" (" + std::to_string(deepest) +
                  " bytes from byte 36) holds nodes nested deeper than 64 at byte " + std::to_string(deepest)},
      {&longValue, "is damaged: its section \"long\" (2096 bytes from byte 36) holds a property _strText longer "
                   "than 2047 bytes at byte 72"},
  };
  for (const Case& c : cases) {
    Wexo::LayoutBytes built;
    ASSERT_TRUE(c.writer->Build(built));
    EXPECT_EQ(Check(built.bytes), c.fault);
  }
}

TEST(LayoutCheck, AFileThatIsNoneIsToldSo) {
  Wexo::testing::ScratchFolder folder{"layout-check"};
  std::filesystem::create_directory("folder.dtm");
  Wexo::testing::WriteFileBytes("empty.dtm", Bytes());
  Wexo::testing::WriteFileBytes("whole.dtm", SmallFile().bytes);
  struct Case {
    const char* path;
    const char* fault;
  } cases[] = {
      {"folder.dtm", "is a folder, not a file"},
      {"absent.dtm", "is missing"},
      {"empty.dtm", "is empty"},
      {"whole.dtm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Wexo::LayoutFileFault(c.path), c.fault);
  }
}

}  // namespace

// The byte stream, the value primitives in both forms, property blocks read through an owner,
// the skip of unhandled values, the whole-file reader and the pointer array. Truncated blocks
// are read from buffers of exactly their length, so any read past them trips AddressSanitizer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Properties.h"
#include "game/core/PtrArray.h"
#include "game/core/cStream.h"
#include "tests/support/ScratchFolder.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace Wexo {
namespace {


// Drives the value primitives and ReadProperties through one Owner, whose Transfer maps tags 1 to
// 9 to the fields of a Values. AllPrimitives writes the records and Written states what they must
// read back as, so the two have to change together. Inputs that end early are copied by Exact, and
// whole Values are compared so that a stray write to another field also shows. The stream's
// growth, ReadWholeFile and PtrArray are then tested without an owner.
constexpr std::uint16_t kMask = 0x0100;

struct Values {
  std::uint8_t u8 = 1;
  // The bit of kMask is clear here while neighbouring bits are set, so a transfer that touches
  // more than its one bit changes the comparison.
  std::uint16_t flags = 0xF0F0;
  std::int16_t s16 = 2;
  std::uint16_t u16 = 3;
  std::int32_t s32 = 4;
  std::uint32_t u32 = 5;
  float real = 6.5f;
  float coord = 7.5f;
  // The initialiser zero-fills the rest of the array, and the defaulted comparison covers all of
  // it, so bytes after the NUL count too.
  char text[kPropertyStringSize] = "none";
  bool operator==(const Values&) const = default;
};

// Tags 1 to 9 in the order of the primitives' table; other tags are skipped by their code.
class Owner : public cTransfer {
 public:
  // The result tells only whether the tag is known; a value that could not be read shows in the
  // stream's Failed().
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    switch (tag) {
      case 1: TransferU8(read, text, stream, v.u8); return true;
      case 2: TransferFlagBit(read, text, stream, kMask, v.flags); return true;
      case 3: TransferS16(read, text, stream, v.s16); return true;
      case 4: TransferU16(read, text, stream, v.u16); return true;
      case 5: TransferS32(read, text, stream, v.s32); return true;
      case 6: TransferU32(read, text, stream, v.u32); return true;
      case 7: TransferFloat(read, text, stream, v.real); return true;
      case 8: TransferCoord(read, text, stream, v.coord); return true;
      case 9: TransferString(read, text, stream, v.text); return true;
      // The value has to be passed over by its type code, or the next record would be read from
      // the middle of this one.
      default: SkipPropertyValue(type, stream); return false;
    }
  }
  int BindResources() override { return 0; }

  Values v;
};

// One record of each primitive and one unhandled value, with their end offsets.
struct Block {
  std::vector<std::uint8_t> bytes;
  // ends[i] is the block's length once record i is complete, so a cut at n bytes keeps the records
  // whose end is at most n.
  std::vector<std::size_t> ends;
};

Block AllPrimitives(bool text) {
  PropertyWriter writer(text);
  Block block;
  // The writer call is the argument, so it has finished before the body takes the length; the
  // parameter itself is not needed.
  auto mark = [&](PropertyWriter&) { block.ends.push_back(writer.Bytes().size()); };
  mark(writer.U8(1, 200));
  mark(writer.FlagBit(2, kMask, kMask));
  mark(writer.S16(3, -12345));
  mark(writer.U16(4, 54321));
  mark(writer.S32(5, -123456789));
  mark(writer.U32(6, 4000000000u));
  mark(writer.Float(7, -1.25f));
  // The text form keeps only whole coordinates, so -9.75 could not come back from it.
  mark(writer.Coord(8, text ? -9.0f : -9.75f));
  mark(writer.String(9, "objects/coin.tga"));
  // No case in Owner takes tag 77, so the binary block ends with a skip of four bytes. The text
  // form has no type code to skip by, so the record is left out there.
  if (!text) mark(writer.Raw(77, 4, "abcd"));
  block.bytes = writer.Bytes();
  return block;
}

Values Written(bool text) {
  Values v;
  v.u8 = 200;
  // 0xF0F0 with the bit 0x0100 added.
  v.flags = 0xF1F0;
  v.s16 = -12345;
  v.u16 = 54321;
  v.s32 = -123456789;
  v.u32 = 4000000000u;
  v.real = -1.25f;
  v.coord = text ? -9.0f : -9.75f;
  std::strcpy(v.text, "objects/coin.tga");
  return v;
}

// A copy of exactly `length` bytes, so that ASan sees any read beyond them.
std::unique_ptr<std::uint8_t[]> Exact(const std::vector<std::uint8_t>& bytes, std::size_t length) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length == 0 ? 1 : length]);
  // An empty vector may give a null data(), which memcpy must not receive even for a length of 0.
  if (length > 0) std::memcpy(copy.get(), bytes.data(), length);
  return copy;
}

// Built from the position, not from a terminator, so NULs inside the data are kept and an
// uncounted one after it is left out.
std::string Text(const cStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<std::size_t>(stream.Position()));
}

TEST(PropertiesTest, EveryPrimitiveRoundTripsInBothForms) {
  const Block binary = AllPrimitives(false);
  Owner owner;
  cStream stream(binary.bytes.data(), static_cast<std::int32_t>(binary.bytes.size()));
  EXPECT_TRUE(ReadProperties(stream.Capacity(), stream, owner));
  EXPECT_EQ(owner.v, Written(false));
  EXPECT_EQ(stream.Position(), stream.Capacity());

  // Text values carry no headers: read them back tag by tag.
  const Block text = AllPrimitives(true);
  Owner textOwner;
  cStream textStream(text.bytes.data(), static_cast<std::int32_t>(text.bytes.size()));
  // Without tags in the data, the loop must follow the order of writing. The type is 0 because
  // none of these tags reaches the skip.
  for (std::int16_t tag = 1; tag <= 9; ++tag) EXPECT_TRUE(textOwner.Transfer(tag, true, true, textStream, 0));
  EXPECT_FALSE(textStream.Failed());
  EXPECT_EQ(textOwner.v, Written(true));
  // The position is where reading stopped, so this also shows that everything was consumed. The
  // string follows -9 with no space: the number ends at the 'o', and the string's own NUL is
  // counted.
  EXPECT_EQ(Text(textStream),
            std::string(" 200 1 -12345 54321 -123456789 4000000000 -1.250000 -9objects/coin.tga") + '\0');
}

// What a text read stores and how far it moves, for each primitive.
TEST(PropertiesTest, TextReads) {
  struct Case {
    std::int16_t tag;
    const char* text;
    Values expected;
    int used;
  };
  // Each case starts from default Values and names only its own change, so the comparison also
  // catches writes to other fields.
  auto with = [](auto change) {
    Values v;
    change(v);
    return v;
  };
  // The last number is the characters consumed: " 0x1FF," uses the space and five more, stops at
  // the comma and keeps the low 8 bits of 511, which is 255. 40000 wraps to -25536 in 16 bits, a
  // leading 0 means octal, and a 32-bit overflow stops at the largest value. A coordinate reads as
  // an integer, so 3.9 stops before the point.
  const Case cases[] = {
      {1, " 0x1FF,", with([](Values& v) { v.u8 = 0xFF; }), 6},
      {1, "-1", with([](Values& v) { v.u8 = 0xFF; }), 2},
      {2, "0", with([](Values& v) { v.flags = 0xF0F0 & ~kMask; }), 1},
      {2, "256", with([](Values& v) { v.flags = 0xF0F0 & ~kMask; }), 3},  // low 8 bits only
      {2, "3", with([](Values& v) { v.flags = 0xF0F0 | kMask; }), 1},
      {3, "-5", with([](Values& v) { v.s16 = -5; }), 2},
      {3, "40000", with([](Values& v) { v.s16 = 40000 - 65536; }), 5},
      {4, "0x1F", with([](Values& v) { v.u16 = 31; }), 4},
      {4, "65537", with([](Values& v) { v.u16 = 1; }), 5},
      {5, "-0x10", with([](Values& v) { v.s32 = -16; }), 5},
      {5, "010", with([](Values& v) { v.s32 = 8; }), 3},
      {5, "99999999999", with([](Values& v) { v.s32 = INT32_MAX; }), 11},
      {5, "x", with([](Values& v) { v.s32 = 0; }), 0},  // no number: 0, nothing used
      {6, "-1", with([](Values& v) { v.u32 = UINT32_MAX; }), 2},
      {7, "2.5e1x", with([](Values& v) { v.real = 25.0f; }), 5},
      {8, "-12", with([](Values& v) { v.coord = -12.0f; }), 3},
      {8, "3.9", with([](Values& v) { v.coord = 3.0f; }), 1},
      {9, "abc\0def", with([](Values& v) { std::strcpy(v.text, "abc"); }), 4},
  };
  for (const Case& c : cases) {
    // strlen would stop at the NUL inside "abc\0def", so the string case gives its 7 bytes
    // directly. The numbers get no NUL in the buffer, so parsing has to stop at the stream's end.
    const std::size_t length = c.tag == 9 ? 7 : std::strlen(c.text);
    const auto bytes = Exact(std::vector<std::uint8_t>(c.text, c.text + length), length);
    cStream stream(bytes.get(), static_cast<std::int32_t>(length));
    Owner owner;
    owner.Transfer(c.tag, true, true, stream, 0);
    EXPECT_EQ(owner.v, c.expected) << c.text;
    EXPECT_EQ(stream.Position(), c.used) << c.text;
    EXPECT_FALSE(stream.Failed()) << c.text;
  }
}

TEST(PropertiesTest, TextWrites) {
  struct Case {
    std::int16_t tag;
    Values values;
    const char* text;
  };
  auto with = [](auto change) {
    Values v;
    change(v);
    return v;
  };
  // The flag cases show that only the masked bit decides: 0xFEFF has every other bit set and still
  // gives 0. No space precedes these values, unlike those in PropertyWriter's text.
  const Case cases[] = {
      {1, with([](Values& v) { v.u8 = 200; }), "200"},
      {2, with([](Values& v) { v.flags = kMask; }), "1"},
      {2, with([](Values& v) { v.flags = 0xFEFF; }), "0"},
      {3, with([](Values& v) { v.s16 = -32768; }), "-32768"},
      {4, with([](Values& v) { v.u16 = 65535; }), "65535"},
      {6, with([](Values& v) { v.u32 = 4294967295u; }), "4294967295"},
      {7, with([](Values& v) { v.real = 0.5f; }), "0.500000"},
      {8, with([](Values& v) { v.coord = 3.4f; }), "3"},
      {8, with([](Values& v) { v.coord = 3.6f; }), "4"},
      {8, with([](Values& v) { v.coord = 2.5f; }), "2"},  // ties to even
      {8, with([](Values& v) { v.coord = -2.5f; }), "-2"},
  };
  for (const Case& c : cases) {
    Owner owner;
    owner.v = c.values;
    // One byte is too small for any of these texts with its NUL, so each write has to grow the
    // buffer.
    cStream stream(1);
    owner.Transfer(c.tag, false, true, stream, 0);
    EXPECT_EQ(Text(stream), c.text);
    // The terminating NUL is stored but not counted.
    ASSERT_GT(stream.Capacity(), stream.Position());
    EXPECT_EQ(stream.Data()[stream.Position()], 0) << c.text;
  }
}

TEST(PropertiesTest, Strings) {
  // 200 characters keep 127 and a NUL; the position passes all of them and the NUL.
  const std::string longName(200, 'n');
  std::vector<std::uint8_t> bytes(longName.begin(), longName.end());
  bytes.push_back(0);
  // A byte after the NUL tells stopping behind the string, at 201, from running to the end, at
  // 202.
  bytes.push_back('z');
  cStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  char field[kPropertyStringSize];
  TransferString(true, false, stream, field);
  EXPECT_EQ(std::string(field), longName.substr(0, 127));
  EXPECT_EQ(stream.Position(), 201);

  // Written back, the field gives its 127 characters and a counted NUL.
  cStream out(0);
  TransferString(false, false, out, field);
  // 127 characters and the NUL: strings count their terminator, whereas text numbers store one
  // without counting it.
  EXPECT_EQ(out.Position(), 128);
  EXPECT_EQ(out.Data()[127], 0);

  // Without a NUL before the end: failed, the field kept.
  const auto open = Exact(std::vector<std::uint8_t>{'a', 'b'}, 2);
  cStream unterminated(open.get(), 2);
  std::strcpy(field, "kept");
  TransferString(true, true, unterminated, field);
  EXPECT_STREQ(field, "kept");
  EXPECT_TRUE(unterminated.Failed());
  // A failed read still moves to the end of the stream.
  EXPECT_EQ(unterminated.Position(), 2);
}

TEST(PropertiesTest, SkipByCode) {
  struct Case {
    std::uint8_t code;
    int moved;
  };
  // 0 and 10 lie just outside the codes that move, and 255 is the largest a byte can hold.
  const Case cases[] = {{1, 4}, {2, 2}, {3, 1}, {4, 4}, {5, 2}, {6, 1}, {7, 4}, {8, 4}, {9, 4}, {0, 0}, {10, 0}, {255, 0}};
  const std::uint8_t bytes[] = {'a', 'b', 'c', 0, 'd', 'e'};
  for (const Case& c : cases) {
    cStream stream(bytes, sizeof bytes);
    SkipPropertyValue(c.code, stream);
    // The cast prints the code as a number; a uint8_t would be printed as a character.
    EXPECT_EQ(stream.Position(), c.moved) << int{c.code};
    EXPECT_FALSE(stream.Failed());
  }
  // Codes outside 1 to 9 move nothing: the next bytes are read as the next record.
  const std::vector<std::uint8_t> block =
      PropertyWriter().Raw(50, 0, "").U8(1, 9).Raw(51, 10, "").S16(3, -4).Raw(52, 255, "").Bytes();
  cStream stream(block.data(), static_cast<std::int32_t>(block.size()));
  Owner owner;
  EXPECT_TRUE(ReadProperties(stream.Capacity(), stream, owner));
  // The records 50, 51 and 52 carry no value bytes, so the end is reached only if each of them
  // used up its header alone.
  EXPECT_EQ(stream.Position(), stream.Capacity());
  EXPECT_EQ(owner.v.u8, 9);
  EXPECT_EQ(owner.v.s16, -4);
}

// Every cut of a block leaves the records before the cut read, the cut one untouched and the
// stream failed; nothing beyond the cut is read.
TEST(PropertiesTest, TruncatedBlocks) {
  const Block block = AllPrimitives(false);
  // The full length is left out, because every cut here must fail.
  for (std::size_t cut = 0; cut < block.bytes.size(); ++cut) {
    // Counts the records that end at or before the cut. If the first two ended at 5 and 11, a cut
    // at 10 would keep one.
    std::size_t whole = 0;
    while (whole < block.ends.size() && block.ends[whole] <= cut) ++whole;
    Owner expected;
    cStream full(block.bytes.data(), static_cast<std::int32_t>(block.bytes.size()));
    if (whole > 0) {
      // The expected values come from the same reader, given the uncut bytes but a size that ends
      // with the last whole record. With no whole record they stay at their defaults.
      ASSERT_TRUE(ReadProperties(static_cast<std::int32_t>(block.ends[whole - 1]), full, expected));
    }

    const auto bytes = Exact(block.bytes, cut);
    cStream stream(bytes.get(), static_cast<std::int32_t>(cut));
    Owner owner;
    // The size passed is that of the uncut block, so a cut exactly between two records must fail
    // as well.
    EXPECT_FALSE(ReadProperties(static_cast<std::int32_t>(block.bytes.size()), stream, owner)) << cut;
    EXPECT_EQ(owner.v, expected.v) << cut;
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(stream.Position(), stream.Capacity());
  }
}

TEST(PropertiesTest, FailedStreamsStayFailed) {
  const std::uint8_t bytes[] = {'7', 0, 0, 0};
  // The stream covers only the '7'; the zeros behind it lie outside and must not be needed to end
  // the number.
  cStream stream(bytes, 1);
  std::int32_t value = 0;
  TransferS32(true, true, stream, value);  // a number at the very end, no NUL
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(stream.Failed());
  TransferS32(true, true, stream, value);  // nothing left
  EXPECT_TRUE(stream.Failed());
  stream.SetPosition(0);
  // Replaces the 7, so the check below shows that the failed read stored nothing.
  value = 1;
  TransferS32(true, false, stream, value);
  EXPECT_EQ(value, 1);
  Owner owner;
  EXPECT_FALSE(ReadProperties(1, stream, owner));

  cStream positioned(bytes, sizeof bytes);
  positioned.SetPosition(4);
  // A position equal to the capacity is valid and means that nothing is left; one beyond it fails
  // the stream.
  EXPECT_FALSE(positioned.Failed());
  positioned.SetPosition(5);
  EXPECT_TRUE(positioned.Failed());
  EXPECT_EQ(positioned.Position(), 4);

  // A reading stream takes no appends.
  cStream reading(bytes, sizeof bytes);
  reading.AppendByte(1);
  EXPECT_TRUE(reading.Failed());
  EXPECT_EQ(bytes[0], '7');
}

TEST(StreamTest, GrowthLeavesRoomForTheTerminator) {
  struct Case {
    std::int32_t capacity;
    std::int32_t filled;
    std::int32_t appended;
    std::int32_t grownTo;
  };
  // The buffer grows when the new position reaches the capacity, to 3/2 of that position but at
  // least one byte more than it. Ten bytes into a capacity of 4 give 10 x 3 / 2 = 15; one byte
  // into a capacity of 1 gives 1 x 3 / 2 = 1, raised to 2.
  const Case cases[] = {
      {10, 9, 1, 15},  // position 9 + 1 reaches the capacity: (9 + 1) x 3 / 2
      {10, 8, 1, 10},  // one byte still spare
      {0, 0, 0, 1},    // the spare byte of a terminated empty append
      {0, 0, 1, 2},    // 1 x 3 / 2 would leave no room for the NUL
      {1, 0, 1, 2},
      {4, 0, 10, 15},
  };
  for (const Case& c : cases) {
    cStream stream(c.capacity);
    // The fill stays below the capacity, so it causes no growth itself and the append under test
    // starts from the capacity given.
    for (int i = 0; i < c.filled; ++i) stream.AppendByte(static_cast<std::uint8_t>('a' + i));
    const std::string more(static_cast<std::size_t>(c.appended), 'z');
    EXPECT_EQ(stream.Append(more.data(), c.appended, true), c.filled + c.appended);
    EXPECT_EQ(stream.Capacity(), c.grownTo) << c.capacity << " " << c.filled << " " << c.appended;
    EXPECT_EQ(stream.Data()[c.filled + c.appended], 0);
    // The first byte shows that growing kept the earlier contents.
    EXPECT_EQ(Text(stream).substr(0, 1), c.filled > 0 ? "a" : (c.appended > 0 ? "z" : ""));
  }

  cStream values(0);
  values.AppendShort(-2);
  values.AppendInt(0x01020304);
  values.AppendFloatText(1.5f);
  // Integers are stored low byte first, so -2 is FE FF. The literal is split because the 1 of
  // "1.500000" would otherwise be read as part of the \x01 escape. The length is 2 + 4 + 8.
  EXPECT_EQ(Text(values), std::string("\xFE\xFF\x04\x03\x02\x01" "1.500000", 14));
  EXPECT_FALSE(values.Failed());
}

TEST(StreamTest, ReadWholeFile) {
  testing::ScratchFolder folder("wexo-stream");
  testing::WriteFileBytes("maps/m.map", std::string("MAP\0\r\n", 6));
  testing::WriteFileBytes("empty.map", "");
  // Starts non-null, so the checks show that a failed or empty read resets the buffer.
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[1]);
  EXPECT_EQ(ReadWholeFile("missing.map", buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(ReadWholeFile("empty.map", buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  // Other case and a backslash still find maps/m.map, and its NUL and line ending come back
  // unchanged.
  EXPECT_EQ(ReadWholeFile("MAPS\\M.MAP", buffer), 6);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), 6), std::string("MAP\0\r\n", 6));
}

TEST(PtrArrayTest, PushRemoveCompact) {
  // Only the addresses matter. The objects live on the stack, so the array must not delete what it
  // points to.
  int objects[8] = {};
  PtrArray<int> array;
  std::vector<int> capacities;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(array.Push(&objects[i]), i);
    capacities.push_back(array.Capacity());
  }
  // A full array grows to capacity x 3 / 2 + 1: 0, 1, 2, 4, 7, 11.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 7, 7, 7, 11}));
  array.Remove(&objects[1]);
  array.Remove(&objects[6]);
  int absent = 0;
  array.Remove(&absent);
  // Remove only nulls the slot, so the count and the other indices hold until Compact closes the
  // gaps in order.
  EXPECT_EQ(array.Count(), 8);
  EXPECT_EQ(array[1], nullptr);
  array.Compact();
  std::vector<int*> kept(array.begin(), array.end());
  EXPECT_EQ(kept, (std::vector<int*>{&objects[0], &objects[2], &objects[3], &objects[4], &objects[5], &objects[7]}));
  EXPECT_TRUE(array.Reserve(100));
  EXPECT_EQ(array.Capacity(), 100);
  // Two slots before it were closed, so the object pushed at 7 is now at 5, and Reserve keeps it
  // there.
  EXPECT_EQ(array[5], &objects[7]);
  array.Free();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 0);
  // A freed array can be used again and starts at index 0.
  EXPECT_EQ(array.Push(&objects[0]), 0);
}

}  // namespace
}  // namespace Wexo

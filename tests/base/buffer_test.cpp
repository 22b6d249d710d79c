// The byte and bit buffer: layout of written bits, reading past the end, strings and limits.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Buffer.h"

namespace Wexo {
namespace {

std::vector<std::uint8_t> Bytes(const Buffer& buffer) {
  const std::uint8_t* data = buffer.Data();
  return data == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(data, data + buffer.ByteSize());
}

TEST(BufferTest, BitsThenByteLayoutAndReadBack) {
  Buffer buffer;
  EXPECT_EQ(buffer.PutBits(5, 3), 3);
  buffer.PutByte(0xFF);
  EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xFD, 0x07}));
  EXPECT_EQ(buffer.DataBitSize(), 11);
  EXPECT_EQ(buffer.ByteSize(), 2);

  EXPECT_EQ(buffer.GetBits(3, false), 5);
  EXPECT_EQ(buffer.GetByte(), 0xFF);
  EXPECT_TRUE(buffer.ReadDone());

  buffer.RewindRead();
  EXPECT_EQ(buffer.GetBits(3, true), -3);  // bits 1, 0, 1: the last one set extends the sign
  buffer.RewindRead();
  EXPECT_EQ(buffer.GetBits(2, true), 1);
}

TEST(BufferTest, MultiByteValuesAreLittleEndianAtAnyBitOffset) {
  for (int offset : {0, 1, 7}) {
    Buffer buffer;
    buffer.PutBits(0, offset);
    buffer.PutU16(0xBEEF);
    buffer.PutU32(0x89ABCDEFu);
    buffer.PutBool(true);
    const std::uint8_t raw[] = {1, 2, 3};
    buffer.PutBytes(raw, 3);
    if (offset == 0) {
      EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xEF, 0xBE, 0xEF, 0xCD, 0xAB, 0x89, 1, 1, 2, 3}));
    }
    EXPECT_EQ(buffer.GetBits(offset, false), 0) << offset;
    EXPECT_EQ(buffer.GetU16(), 0xBEEF) << offset;
    EXPECT_EQ(static_cast<std::uint32_t>(buffer.GetU32()), 0x89ABCDEFu) << offset;
    EXPECT_TRUE(buffer.GetBool()) << offset;
    std::uint8_t back[3] = {};
    buffer.GetBytes(back, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 3), (std::vector<std::uint8_t>{1, 2, 3})) << offset;
    EXPECT_TRUE(buffer.ReadDone()) << offset;
  }
}

TEST(BufferTest, ReadingPastTheEndGivesZerosAndDoesNotMove) {
  Buffer buffer;
  buffer.PutByte(0xAB);
  buffer.GetBits(3, false);
  EXPECT_EQ(buffer.GetByte(), 0);  // would need a second byte
  EXPECT_EQ(buffer.ReadBitPosition(), 3);
  EXPECT_EQ(buffer.GetU16(), 0);
  EXPECT_EQ(buffer.GetU32(), 0);
  EXPECT_EQ(buffer.GetString(), "");
  EXPECT_EQ(buffer.ReadBitPosition(), 3);

  // GetBits stops at the end and leaves the missing bits 0.
  EXPECT_EQ(buffer.GetBits(32, false), 0xAB >> 3);
  EXPECT_EQ(buffer.ReadBitPosition(), 8);
  EXPECT_EQ(buffer.GetBits(0, true), 0);
}

TEST(BufferTest, BitCountsAtTheEdges) {
  Buffer buffer;
  EXPECT_EQ(buffer.PutBits(0xFFFFFFFFu, 0), 0);
  EXPECT_EQ(buffer.PutBits(0xFFFFFFFFu, -4), 0);
  EXPECT_EQ(buffer.PutBits(0x80000001u, 32), 32);
  EXPECT_EQ(buffer.PutBits(0xFFFFFFFFu, 33), 65);  // the 33rd bit is above the value: 0
  EXPECT_EQ(static_cast<std::uint32_t>(buffer.GetBits(32, true)), 0x80000001u);
  EXPECT_EQ(static_cast<std::uint32_t>(buffer.GetBits(33, false)), 0xFFFFFFFFu);
  EXPECT_EQ(buffer.ReadBitPosition(), 65);
}

TEST(BufferTest, Strings) {
  Buffer buffer;
  buffer.PutString("");
  EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0, 0}));
  buffer.PutString("hi");
  EXPECT_EQ(buffer.GetString(), "");
  EXPECT_EQ(buffer.GetString(), "hi");

  // A length of 0x8000 or more reads as a negative length: empty, nothing more is read.
  Buffer big;
  big.PutU16(0x8000);
  big.PutByte('z');
  EXPECT_EQ(big.GetString(), "");
  EXPECT_EQ(big.GetByte(), 'z');

  // Longer texts are cut to 32,767 characters so the stream stays in step.
  Buffer cut;
  const std::string text(40000, 'q');
  cut.PutString(text);
  cut.PutU16(0x1234);
  EXPECT_EQ(cut.ByteSize(), 2 + 32767 + 2);
  EXPECT_EQ(cut.GetString(), text.substr(0, 32767));
  EXPECT_EQ(cut.GetU16(), 0x1234);
}

TEST(BufferTest, ResetAndAssign) {
  Buffer buffer;
  buffer.PutBits(1, 1);
  EXPECT_EQ(buffer.ByteSize(), 1);
  buffer.Reset();
  EXPECT_EQ(buffer.ByteSize(), 0);
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.WriteBitPosition(), 0);

  const std::uint8_t bytes[] = {0x34, 0x12, 0x7F};
  buffer.Assign(bytes, 3);
  EXPECT_EQ(buffer.DataBitSize(), 24);
  EXPECT_EQ(buffer.GetU16(), 0x1234);
  EXPECT_EQ(buffer.GetByte(), 0x7F);
  EXPECT_TRUE(buffer.ReadDone());

  // Refused lengths leave the data as they were; the huge one is refused before any byte of
  // the (short) source is touched.
  buffer.Assign(bytes, -1);
  buffer.Assign(bytes, 0x10000000);
  buffer.Assign(nullptr, 5);
  EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0x34, 0x12, 0x7F}));
}

TEST(BufferTest, GrowthPastTheIntBitCounterIsRefusedWhole) {
  Buffer buffer;
  buffer.PutByte(0x5A);
  // Both are refused before a bit is written (or a byte of the short source read).
  EXPECT_EQ(buffer.PutBits(0xFFFFFFFFu, 0x7FFFFFFF), 8);
  const std::uint8_t source[1] = {1};
  buffer.PutBytes(source, 0x10000000);
  EXPECT_EQ(buffer.WriteBitPosition(), 8);
  EXPECT_EQ(buffer.DataBitSize(), 8);
  EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0x5A}));
}

TEST(BufferTest, WritesAfterAShorterAssignKeepTheDataAsLongAsTheSize) {
  // Writing moved the write position to 20 bits; the new data hold nothing. Every later write
  // must leave Data() covering ByteSize() bytes.
  Buffer buffer;
  buffer.PutBits(0, 20);
  buffer.Assign(nullptr, 0);
  buffer.PutByte(0xAA);
  buffer.PutBits(1, 3);
  EXPECT_EQ(buffer.DataBitSize(), 31);
  ASSERT_NE(buffer.Data(), nullptr);
  const std::vector<std::uint8_t> bytes = Bytes(buffer);
  EXPECT_EQ(bytes.size(), 4u);
}

}  // namespace
}  // namespace Wexo

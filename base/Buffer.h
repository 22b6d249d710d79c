#pragma once
// A growable byte store written and read at bit level. Bits go least significant first within
// each byte; multi-byte values are little-endian. Writing appends at the end; reading walks its
// own position from the start and never fails: past the end it yields zeros.

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo {

class Buffer {
 public:
  Buffer() = default;
  virtual ~Buffer() = default;

  // Writes. The bit counters are ints, so a write that would take the stream past 2^31 - 1 bits
  // is refused as a whole and leaves the buffer as it was.
  void PutByte(std::uint8_t value);
  // The low `count` bits of value, bit 0 first (bits above 31 are zero). Returns the new write
  // position.
  int PutBits(std::uint32_t value, int count);
  void PutBool(bool flag);
  void PutU16(std::uint16_t value);
  void PutU32(std::uint32_t value);
  // A 16-bit length, then the characters. Texts longer than 32,767 characters are cut there,
  // since GetString reads larger lengths as empty.
  void PutString(const std::string& text);
  void PutBytes(const std::uint8_t* bytes, int length);

  // Replaces the data by a copy of the bytes; the read and write positions stay where they
  // were. A negative or too large length (over 2^31 - 1 bits) is refused.
  void Assign(const std::uint8_t* bytes, int length);

  // Reads.
  std::uint8_t GetByte();
  int GetBits(int count, bool isSigned);
  bool GetBool();
  std::uint16_t GetU16();
  int GetU32();
  std::string GetString();
  void GetBytes(std::uint8_t* bytes, int length);

  void RewindRead() { mReadBitPos = 0; }
  void Reset();

  // The first byte, or null when the buffer holds no bytes.
  const std::uint8_t* Data() const { return mData.empty() ? nullptr : mData.data(); }
  int ByteSize() const;
  int DataBitSize() const { return mDataBitSize; }
  int ReadBitPosition() const { return mReadBitPos; }
  int WriteBitPosition() const { return mWriteBitPos; }
  bool ReadDone() const { return mReadBitPos >= mDataBitSize; }

 private:
  bool CanGrowBy(std::int64_t bits) const;
  void PutByteUnchecked(std::uint8_t value);
  void FinishWrite();

  std::vector<std::uint8_t> mData;
  int mDataBitSize = 0;
  int mReadBitPos = 0;
  int mWriteBitPos = 0;
};

}  // namespace Wexo

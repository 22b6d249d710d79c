/*
 * Packs values into a bit stream where any of them may start in the middle of a byte. The public
 * writers check the full size with CanGrowBy before touching anything, append, and end with
 * FinishWrite, which brings the bit size and the vector back in line with the write position. The
 * readers move only mReadBitPos, and the wider ones are built on GetByte. PutByteUnchecked neither
 * checks the limit nor updates mDataBitSize, so its callers have to keep that order.
 */
#include "base/Buffer.h"

#include <climits>

namespace Wexo {
namespace {

// GetString reads its length as a signed 16-bit number, so this is the longest text that
// survives the round trip.
constexpr int kMaxStringLength = 32767;

}  // namespace

bool Buffer::CanGrowBy(std::int64_t bits) const {
  // The sum is made in 64 bits, so it cannot wrap before it is compared with the int limit.
  return bits >= 0 && mWriteBitPos + bits <= INT_MAX;
}

void Buffer::PutByteUnchecked(std::uint8_t value) {
  const int shift = mWriteBitPos % 8;
  if (shift == 0) {
    mData.push_back(value);
  } else {
    // After an Assign of fewer bytes than were written there may be no last byte to share.
    if (mData.empty()) mData.push_back(0);
    // The low bits fill the free top of the last byte and the rest opens a new one. At write
    // position 3, 0xFF adds 0xF8 here and then pushes 0x07.
    mData.back() |= static_cast<std::uint8_t>(value << shift);
    mData.push_back(static_cast<std::uint8_t>(value >> (8 - shift)));
  }
  mWriteBitPos += 8;
}

// Raises the data size to the write position. Data() must always hold ByteSize() bytes, which
// writes after an Assign that moved the data behind the write position would otherwise break.
void Buffer::FinishWrite() {
  if (mDataBitSize < mWriteBitPos) mDataBitSize = mWriteBitPos;
  const auto needed = static_cast<std::size_t>(ByteSize());
  if (mData.size() < needed) mData.resize(needed, 0);
}

void Buffer::PutByte(std::uint8_t value) {
  if (!CanGrowBy(8)) return;
  PutByteUnchecked(value);
  FinishWrite();
}

int Buffer::PutBits(std::uint32_t value, int count) {
  if (count <= 0 || !CanGrowBy(count)) return mWriteBitPos;
  for (int i = 0; i < count; ++i) {
    // A new byte is started just at a byte boundary; the bits after it go into the same byte.
    if (mWriteBitPos % 8 == 0) mData.push_back(0);
    // The test on i comes first because shifting a 32-bit value by 32 or more is undefined.
    if (i < 32 && ((value >> i) & 1u) != 0) {
      const auto place = static_cast<std::size_t>(mWriteBitPos / 8);
      // After an Assign of fewer bytes the write position can lie beyond the vector, so the gap is
      // filled with zeros.
      if (place >= mData.size()) mData.resize(place + 1, 0);
      mData[place] |= static_cast<std::uint8_t>(1u << (mWriteBitPos % 8));
    }
    ++mWriteBitPos;
  }
  FinishWrite();
  return mWriteBitPos;
}

void Buffer::PutBool(bool flag) { PutByte(flag ? 1 : 0); }

void Buffer::PutU16(std::uint16_t value) {
  if (!CanGrowBy(16)) return;
  PutByteUnchecked(static_cast<std::uint8_t>(value));
  PutByteUnchecked(static_cast<std::uint8_t>(value >> 8));
  FinishWrite();
}

void Buffer::PutU32(std::uint32_t value) {
  if (!CanGrowBy(32)) return;
  for (int shift = 0; shift < 32; shift += 8) PutByteUnchecked(static_cast<std::uint8_t>(value >> shift));
  FinishWrite();
}

void Buffer::PutString(const std::string& text) {
  const int length = text.size() > kMaxStringLength ? kMaxStringLength : static_cast<int>(text.size());
  // Length and characters are checked together, so no length is ever written without its text.
  // Three characters need 16 + 24 = 40 bits.
  if (!CanGrowBy(16 + std::int64_t{8} * length)) return;
  PutByteUnchecked(static_cast<std::uint8_t>(length));
  PutByteUnchecked(static_cast<std::uint8_t>(length >> 8));
  for (int i = 0; i < length; ++i) PutByteUnchecked(static_cast<std::uint8_t>(text[i]));
  FinishWrite();
}

void Buffer::PutBytes(const std::uint8_t* bytes, int length) {
  if (bytes == nullptr || length <= 0 || !CanGrowBy(std::int64_t{8} * length)) return;
  for (int i = 0; i < length; ++i) PutByteUnchecked(bytes[i]);
  FinishWrite();
}

void Buffer::Assign(const std::uint8_t* bytes, int length) {
  // The upper bound keeps length * 8 within an int. Null with length 0 is accepted and empties the
  // data.
  if (length < 0 || length > INT_MAX / 8 || (bytes == nullptr && length > 0)) return;
  mData.assign(bytes, bytes + length);
  mDataBitSize = length * 8;
}

std::uint8_t Buffer::GetByte() {
  const std::int64_t r = mReadBitPos;
  // (r + 7) / 8 is the last byte the read touches: position 8 needs byte 1, position 9 needs bytes
  // 1 and 2. When that byte is missing the result is 0 and the position does not move. The second
  // test keeps the position from overflowing.
  if ((r + 7) / 8 >= static_cast<std::int64_t>(mData.size()) || r > INT_MAX - 8) return 0;
  const auto index = static_cast<std::size_t>(r / 8);
  const int shift = static_cast<int>(r % 8);
  std::uint8_t value = mData[index];
  if (shift != 0) {
    value = static_cast<std::uint8_t>((mData[index] >> shift) | (mData[index + 1] << (8 - shift)));
  }
  mReadBitPos += 8;
  return value;
}

int Buffer::GetBits(int count, bool isSigned) {
  std::uint32_t result = 0;
  std::uint32_t lastBit = 0;
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<std::size_t>(mReadBitPos / 8);
    // Running out of data ends the loop, and the bits read so far are kept.
    if (index >= mData.size() || mReadBitPos == INT_MAX) break;
    lastBit = (mData[index] >> (mReadBitPos % 8)) & 1u;
    if (i < 32) result |= lastBit << i;
    ++mReadBitPos;
  }
  // The last bit read serves as the sign and is copied into the bits above. With count 4, the bits
  // of 13 (1101) become -3. For a count of 0 or less lastBit is 0, so the shift is not evaluated.
  if (isSigned && lastBit != 0 && count < 32) result |= ~0u << count;
  return static_cast<int>(result);
}

bool Buffer::GetBool() { return GetByte() != 0; }

std::uint16_t Buffer::GetU16() {
  // Read in separate statements because the order of two GetByte calls inside one expression is
  // unspecified.
  const std::uint16_t low = GetByte();
  const std::uint16_t high = GetByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

int Buffer::GetU32() {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(GetByte()) << shift;
  return static_cast<int>(value);
}

std::string Buffer::GetString() {
  // Lengths from 0x8000 up turn negative here and give an empty text, with just the length
  // consumed.
  const auto length = static_cast<std::int16_t>(GetU16());
  std::string text;
  if (length <= 0) return text;
  text.resize(static_cast<std::size_t>(length));
  // If the data ends early, the text keeps its announced length and is padded with zero
  // characters.
  for (char& c : text) c = static_cast<char>(GetByte());
  return text;
}

void Buffer::GetBytes(std::uint8_t* bytes, int length) {
  if (bytes == nullptr) return;
  for (int i = 0; i < length; ++i) bytes[i] = GetByte();
}

void Buffer::Reset() {
  mData.clear();
  mDataBitSize = 0;
  mReadBitPos = 0;
  mWriteBitPos = 0;
}

// Rounds up, so 9 bits take 2 bytes; 64 bits keep the + 7 from overflowing near INT_MAX.
int Buffer::ByteSize() const { return static_cast<int>((std::int64_t{mDataBitSize} + 7) / 8); }

}  // namespace Wexo

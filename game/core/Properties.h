#pragma once
// Tagged properties: every level object describes itself as records of a 16-bit tag, an 8-bit
// value type code and a value. The class that owns a tag decides what the value means and reads
// it with the primitive it assigns to that tag, whatever code the record carries; the code only
// tells how far to skip a value that nobody handles.
//
// Each value primitive exchanges one value in the direction `read` gives, in binary form or as
// text. Binary values are little-endian. Text reads convert as the C library's base-0
// conversions with a 32-bit long do ("0x" hexadecimal, a leading 0 octal, saturating), from
// at most 63 bytes at the position, and move the position past the number; text writes append
// the decimal text terminated. A read that does not fit leaves the storage as it was and the
// stream failed (see cStream).

#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "game/core/cStream.h"

namespace Wexo {

// The owner of tagged properties, root of the level objects and of the prototype.
class cTransfer {
 public:
  // Exchanges the tag's value with the tag's primitive and answers true when the owner knows
  // the tag; otherwise passes the call to its base, the roots answering false. `type` is the
  // record's value type code, which only the skip of unhandled values looks at.
  virtual bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) = 0;
  // Binds the images and other resources the properties named; answers 0.
  virtual int BindResources() = 0;
  virtual ~cTransfer() = default;
};

// Size of a string property's field: 127 characters and a NUL.
constexpr int kPropertyStringSize = 128;

// The parts of the primitives that run outside map loading: text reads and all writes. The
// binary reads below are inline, as a map loads every value through them.
namespace property_detail {
bool ReadIntegerText(cStream& stream, bool isSigned, std::uint32_t& bits);
void WriteInteger(cStream& stream, bool text, bool isSigned, int width, std::uint32_t bits);
bool ReadFloatText(cStream& stream, float& value);
void WriteFloat(cStream& stream, bool text, float value);

// The value's own width in binary form; as text a 32-bit signed or unsigned conversion of
// which the storage keeps the low bits.
template <typename T>
void TransferInteger(bool read, bool text, cStream& stream, T& value) {
  constexpr bool kSigned = std::is_signed_v<T>;
  if (!read) {
    WriteInteger(stream, text, kSigned, sizeof(T), static_cast<std::uint32_t>(value));
    return;
  }
  std::uint32_t bits = 0;
  if (text ? ReadIntegerText(stream, kSigned, bits) : stream.ReadLittleEndian<sizeof(T)>(bits)) {
    value = static_cast<T>(bits);
  }
}
}  // namespace property_detail

inline void TransferU8(bool read, bool text, cStream& stream, std::uint8_t& value) {
  property_detail::TransferInteger(read, text, stream, value);
}

// One bit of a flag word: reading, a value whose low 8 bits are non-zero sets `mask` and zero
// clears it, the other bits stay; writing, 1 or 0 as TransferU8 writes them.
inline void TransferFlagBit(bool read, bool text, cStream& stream, std::uint16_t mask, std::uint16_t& flags) {
  std::uint8_t byte = (flags & mask) != 0 ? 1 : 0;
  if (!read) {
    TransferU8(false, text, stream, byte);
    return;
  }
  TransferU8(true, text, stream, byte);
  if (stream.Failed()) return;
  flags = static_cast<std::uint16_t>(byte != 0 ? flags | mask : flags & ~mask);
}

// The 16-bit text reads keep the low 16 bits of the 32-bit conversion.
inline void TransferS16(bool read, bool text, cStream& stream, std::int16_t& value) {
  property_detail::TransferInteger(read, text, stream, value);
}
inline void TransferU16(bool read, bool text, cStream& stream, std::uint16_t& value) {
  property_detail::TransferInteger(read, text, stream, value);
}
inline void TransferS32(bool read, bool text, cStream& stream, std::int32_t& value) {
  property_detail::TransferInteger(read, text, stream, value);
}
inline void TransferU32(bool read, bool text, cStream& stream, std::uint32_t& value) {
  property_detail::TransferInteger(read, text, stream, value);
}

// Text: "%f" written, the C library's floating conversion read.
inline void TransferFloat(bool read, bool text, cStream& stream, float& value) {
  if (!read) {
    property_detail::WriteFloat(stream, text, value);
    return;
  }
  if (text) {
    property_detail::ReadFloatText(stream, value);
    return;
  }
  std::uint32_t bits = 0;
  if (stream.ReadLittleEndian<4>(bits)) value = std::bit_cast<float>(bits);
}

// Positions, sizes, angles and offsets: an IEEE single in binary form, keeping fractions; a whole
// number as text, written rounded to the nearest (ties to even: 2.5 gives 2) and read as a
// signed integer.
void ReadCoordText(cStream& stream, float& value);
inline void ReadCoord(bool text, cStream& stream, float& value) {
  if (text) {
    ReadCoordText(stream, value);
  } else {
    TransferFloat(true, false, stream, value);
  }
}
void WriteCoord(bool text, cStream& stream, float value);
inline void TransferCoord(bool read, bool text, cStream& stream, float& value) {
  if (read) {
    ReadCoord(text, stream, value);
  } else {
    WriteCoord(text, stream, value);
  }
}

// A NUL-terminated string in both forms. Reading keeps 127 characters and moves past the whole
// string and its NUL; writing appends the field's text (at most 127 characters) and a NUL.
void TransferString(bool read, bool text, cStream& stream, char (&value)[kPropertyStringSize]);
bool ReadString128(cStream& stream, char (&value)[kPropertyStringSize]);

// Reads records (tag, code, then the owner's Transfer in binary form) while the position is
// below `end`, and leaves the position where the last record ended; callers re-position to the
// block's end themselves. An end beyond the data is itself a truncation: the records inside are
// read, then the stream fails. False once the stream has failed.
bool ReadProperties(std::int32_t end, cStream& stream, cTransfer& owner);

// The loop of ReadProperties with the exchange of one record given as read(tag, type), for an
// owner whose exact class is known, so that its Transfer is called without a virtual call.
template <typename Read>
bool ReadPropertyRecords(std::int32_t end, cStream& stream, Read&& read) {
  const bool beyondData = end > stream.Capacity();
  if (beyondData) end = stream.Capacity();
  // Every pass consumes the 3 header bytes or fails, so the loop ends.
  std::uint32_t header = 0;
  while (stream.Position() < end && stream.ReadLittleEndian<3>(header)) {
    read(static_cast<std::int16_t>(header & 0xFFFF), static_cast<std::uint8_t>(header >> 16));
  }
  if (beyondData) stream.Fail();
  return !stream.Failed();
}

// Moves past one value of the given code: 2 and 5 two bytes, 3 and 6 one byte, 1, 4, 7 and 8
// four bytes, 9 a string with its NUL. Other codes have no known width and move nothing.
void SkipPropertyValue(std::uint8_t type, cStream& stream);

// The whole file as raw bytes from the disk (never the pack layer): its length, with the bytes
// in `buffer`. A missing or empty file gives 0 and no buffer.
std::int32_t ReadWholeFile(const char* path, std::unique_ptr<std::uint8_t[]>& buffer);

}  // namespace Wexo

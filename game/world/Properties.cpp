/*
 * Moves single property values between a stream and memory, in either direction and in binary or
 * text form, and walks the tagged property blocks built from them. ReadProperties reads a tag and
 * a type before each value and leaves the value itself to the owner's Transfer. Integers of
 * different widths share one template, while floats, coordinates and strings have their own paths.
 * A numeric or string read that fails leaves the caller's variable as it was, so failure shows in
 * the stream and not in the value.
 */
#include "game/world/Properties.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "graphics/IntConvert.h"

namespace Wexo {
namespace {

// Longest text a number read looks at.
constexpr int kTextWindow = 63;

// Runs a C-style conversion over the bytes at the position, copied and terminated so that the
// conversion cannot run past the stream, and moves past what it used. False, with the stream
// failed, when nothing is left.
template <typename Convert>
bool ReadText(cStream& stream, Convert convert) {
  if (stream.Failed() || stream.Left() <= 0) {
    stream.Fail();
    return false;
  }
  char text[kTextWindow + 1];
  // At most 63 bytes are looked at and one more is kept for the terminator. A longer run of digits
  // is cut there, and its rest stays in the stream for the next read.
  const int length = std::min(stream.Left(), kTextWindow);
  std::memcpy(text, stream.Data() + stream.Position(), static_cast<std::size_t>(length));
  text[length] = '\0';
  const char* end = convert(text);
  // The conversion reports where it stopped inside the copy, and that distance is what the stream
  // moves by, so bytes copied but not used stay unread.
  return stream.Skip(static_cast<std::int32_t>(end - text));
}

bool ReadBinary(cStream& stream, int width, std::uint32_t& bits) {
  if (width == 1) {
    std::uint8_t byte = 0;
    if (!stream.ReadU8(byte)) return false;
    bits = byte;
    return true;
  }
  if (width == 2) {
    std::uint16_t half = 0;
    if (!stream.ReadU16(half)) return false;
    bits = half;
    return true;
  }
  return stream.ReadU32(bits);
}

// The casts only choose how many low bytes are written. A 16-bit -2 arrives widened as 0xFFFFFFFE
// and leaves as the two bytes of 0xFFFE, which ReadBinary brings back as the same value.
void AppendBinary(cStream& stream, int width, std::uint32_t bits) {
  if (width == 1) {
    stream.AppendByte(static_cast<std::uint8_t>(bits));
  } else if (width == 2) {
    stream.AppendShort(static_cast<std::int16_t>(bits));
  } else {
    stream.AppendInt(static_cast<std::int32_t>(bits));
  }
}

void AppendSignedText(cStream& stream, std::int32_t value) {
  // The longest number, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  stream.Append(text, length, true);
}

void AppendUnsignedText(cStream& stream, std::uint32_t value) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  stream.Append(text, length, true);
}

// The integer primitives: the value's own width in binary form; text read as a 32-bit signed or
// unsigned conversion of which the storage keeps the low bits.
template <typename T>
void TransferInteger(bool read, bool text, cStream& stream, T& value) {
  constexpr int kWidth = sizeof(T);
  if (read) {
    std::uint32_t bits = 0;
    bool ok = false;
    if (!text) {
      ok = ReadBinary(stream, kWidth, bits);
    } else if constexpr (std::is_signed_v<T>) {
      ok = ReadText(stream, [&bits](const char* start) {
        const char* end = start;
        bits = static_cast<std::uint32_t>(StrToInt32(start, &end, 0));
        return end;
      });
    } else {
      ok = ReadText(stream, [&bits](const char* start) {
        const char* end = start;
        bits = StrToUInt32(start, &end, 0);
        return end;
      });
    }
    // Narrowing keeps the low bits without a range check: the text 300 read into an 8-bit value
    // gives 300 - 256 = 44.
    if (ok) value = static_cast<T>(bits);
  } else if (!text) {
    AppendBinary(stream, kWidth, static_cast<std::uint32_t>(value));
  } else if constexpr (std::is_signed_v<T>) {
    AppendSignedText(stream, value);
  } else {
    AppendUnsignedText(stream, value);
  }
}

bool ReadBinaryFloat(cStream& stream, float& value) {
  std::uint32_t bits = 0;
  if (!stream.ReadU32(bits)) return false;
  value = std::bit_cast<float>(bits);
  return true;
}

void AppendBinaryFloat(cStream& stream, float value) {
  stream.AppendInt(std::bit_cast<std::int32_t>(value));
}

}  // namespace

void TransferU8(bool read, bool text, cStream& stream, std::uint8_t& value) {
  TransferInteger(read, text, stream, value);
}

// One bit of a flag word travels as a whole number, 0 or 1, so each flag can be a property of its
// own. The other bits of the word are never changed.
void TransferFlagBit(bool read, bool text, cStream& stream, std::uint16_t mask, std::uint16_t& flags) {
  std::uint8_t byte = (flags & mask) != 0 ? 1 : 0;
  if (!read) {
    TransferInteger(false, text, stream, byte);
    return;
  }
  TransferInteger(true, text, stream, byte);
  // After a failed read the byte still holds the old flag or nothing useful, so the flag word is
  // left alone.
  if (stream.Failed()) return;
  // Any value but 0 sets the bit. With flags 0x0005 and mask 0x0004, a byte of 0 leaves 0x0001.
  flags = static_cast<std::uint16_t>(byte != 0 ? flags | mask : flags & ~mask);
}

void TransferS16(bool read, bool text, cStream& stream, std::int16_t& value) {
  TransferInteger(read, text, stream, value);
}

void TransferU16(bool read, bool text, cStream& stream, std::uint16_t& value) {
  TransferInteger(read, text, stream, value);
}

void TransferS32(bool read, bool text, cStream& stream, std::int32_t& value) {
  TransferInteger(read, text, stream, value);
}

void TransferU32(bool read, bool text, cStream& stream, std::uint32_t& value) {
  TransferInteger(read, text, stream, value);
}

void TransferFloat(bool read, bool text, cStream& stream, float& value) {
  if (!read) {
    if (text) {
      stream.AppendFloatText(value);
    } else {
      AppendBinaryFloat(stream, value);
    }
  } else if (!text) {
    ReadBinaryFloat(stream, value);
  } else {
    float number = 0;
    const bool ok = ReadText(stream, [&number](const char* start) {
      char* end = nullptr;
      number = static_cast<float>(std::strtod(start, &end));
      return end;
    });
    if (ok) value = number;
  }
}

void ReadCoord(bool text, cStream& stream, float& value) {
  if (!text) {
    ReadBinaryFloat(stream, value);
    return;
  }
  std::int32_t number = 0;
  const bool ok = ReadText(stream, [&number](const char* start) {
    const char* end = start;
    number = StrToInt32(start, &end, 0);
    return end;
  });
  if (ok) value = static_cast<float>(number);
}

void WriteCoord(bool text, cStream& stream, float value) {
  if (text) {
    // Out of range, the rounding gives an unspecified number, never undefined behaviour.
    AppendSignedText(stream, static_cast<std::int32_t>(RoundHalfEven(value)));
  } else {
    AppendBinaryFloat(stream, value);
  }
}

void TransferCoord(bool read, bool text, cStream& stream, float& value) {
  if (read) {
    ReadCoord(text, stream, value);
  } else {
    WriteCoord(text, stream, value);
  }
}

bool ReadString128(cStream& stream, char (&value)[kPropertyStringSize]) {
  const char* text = stream.ReadString();
  if (text == nullptr) return false;
  // The last byte is kept for the terminator, so longer text is cut to kPropertyStringSize - 1
  // characters.
  const std::size_t length = strnlen(text, kPropertyStringSize - 1);
  std::memcpy(value, text, length);
  value[length] = '\0';
  return true;
}

void TransferString(bool read, bool /*text: both forms are the same*/, cStream& stream,
                    char (&value)[kPropertyStringSize]) {
  if (read) {
    ReadString128(stream, value);
    return;
  }
  // The bounded length keeps the scan inside the array even if no terminator is in it. The zero
  // byte is then appended separately, because the length does not count it.
  const std::size_t length = strnlen(value, kPropertyStringSize - 1);
  stream.Append(value, static_cast<std::int32_t>(length), false);
  stream.AppendByte(0);
}

bool ReadProperties(std::int32_t end, cStream& stream, cTransfer& owner) {
  // An end past the data is pulled back so that the properties present are still handed to the
  // owner, but the stream is failed afterwards and the caller gets false.
  const bool beyondData = end > stream.Capacity();
  if (beyondData) end = stream.Capacity();
  // Every pass consumes the 3 header bytes or fails, so the loop ends.
  while (!stream.Failed() && stream.Position() < end) {
    std::uint16_t tag = 0;
    std::uint8_t type = 0;
    if (!stream.ReadU16(tag) || !stream.ReadU8(type)) break;
    // The owner has to consume exactly the value's bytes, since the next header is read from
    // wherever it stops. The end is checked only between properties, so a last value may run past
    // it. The type is passed along because it gives the size of a value whose tag the owner does
    // not know.
    owner.Transfer(static_cast<std::int16_t>(tag), true, false, stream, type);
  }
  if (beyondData) stream.Fail();
  return !stream.Failed();
}

// Moves past a value by its type alone. An unlisted type consumes nothing, so reading goes on
// directly after its header.
void SkipPropertyValue(std::uint8_t type, cStream& stream) {
  switch (type) {
    case 1:
    case 4:
    case 7:
    case 8:
      stream.Skip(4);
      break;
    case 2:
    case 5:
      stream.Skip(2);
      break;
    case 3:
    case 6:
      stream.Skip(1);
      break;
    case 9:
      // Read only to move past the text, so the result is dropped.
      stream.ReadString();
      break;
    default:
      break;
  }
}

// Returns 0 for a file that cannot be read as well as for an empty one, so the length alone does
// not tell them apart.
std::int32_t ReadWholeFile(const char* path, std::unique_ptr<std::uint8_t[]>& buffer) {
  buffer.reset();
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(path, buffer, length)) return 0;
  return length;
}

}  // namespace Wexo
